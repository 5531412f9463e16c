// Reads the analyser's result for recognition: the visible text and run count of a frame,
// whether it counts as text, the page's average font size, and (when asked) heading levels for
// lines whose first run is clearly larger than the average or bold.
#pragma once

#include "corvane_recognition_export.h"

#include <vector>

#include <QString>

#include "corvane_recognition/CFrameRect.h"

namespace QXPDFXMLReaderNS {
class QXPDFXMLReader;
class QxpPage;
class QxpFrame;
class QxpParagraph;
class QxpLine;
} // namespace QXPDFXMLReaderNS

class CORVANE_RECOGNITION_EXPORT CAnalyzeFrame {
public:
    // frames: where heading lines go (not owned); reader: the source of run styles (not owned,
    // outlives this object).
    CAnalyzeFrame(bool headingDetection, int dpi, std::vector<CFrameRect>* frames,
                  QXPDFXMLReaderNS::QXPDFXMLReader* reader);
    virtual ~CAnalyzeFrame() = default;

    // The mean of the text and text-box frames' mean font sizes (a mean of means down to the
    // runs); NaN when a level holds nothing to average.
    CAnalyzeFrame& GetAverageFontSize(const QXPDFXMLReaderNS::QxpPage& page);
    float AverageFontSize() const { return m_average; }

    // Appends the frame's visible text (runs whose z-order is not -1, without separators) to
    // text and their number to count; false when the frame's only visible run is blank.
    bool GetFrameText(const QXPDFXMLReaderNS::QxpFrame& frame, QString& text, int& count);

private:
    void AppendParagraphText(const QXPDFXMLReaderNS::QxpParagraph& paragraph, int vertical, QString& text, int& count);
    void AppendLineText(const QXPDFXMLReaderNS::QxpLine& line, int vertical, QString& text, int& count);
    float GetFrameFontSize(const QXPDFXMLReaderNS::QxpFrame& frame);
    float GetParagraphFontSize(const QXPDFXMLReaderNS::QxpParagraph& paragraph);
    float GetLineFontSize(const QXPDFXMLReaderNS::QxpLine& line);

    bool m_headingDetection;
    int m_dpi;
    std::vector<CFrameRect>* m_frames;
    QXPDFXMLReaderNS::QXPDFXMLReader* m_reader;
    float m_average = 10.0f;
};
