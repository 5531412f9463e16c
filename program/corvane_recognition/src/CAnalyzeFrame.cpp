/*
 * Turns a frame of an analysed page into plain text and, when heading detection is on, records
 * lines that look like headings as extra frames. Text is gathered from paragraphs to lines to
 * runs, skipping runs with a z-order of -1. Headings are judged against m_average, which
 * GetAverageFontSize sets by averaging upwards from runs to the page, so it has to run before
 * GetFrameText for the size levels to mean anything.
 */
#include "corvane_recognition/CAnalyzeFrame.h"

#include <cmath>

#include "lorvex/QXPDFXMLReader.h"

using namespace QXPDFXMLReaderNS;

namespace {

QString toQString(const icu::UnicodeString& s) {
    // The length is passed because the ICU buffer need not end in a null character.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.getBuffer()), s.length());
}

bool isVisible(const QxpRun& run) { return run.getZorder() != -1; }

// 0 / 0 stays NaN on purpose: a level with nothing to average makes every mean above it NaN.
float mean(float sum, int n) { return n == 0 ? std::nanf("") : sum / float(n); }

} // namespace

CAnalyzeFrame::CAnalyzeFrame(bool headingDetection, int dpi, std::vector<CFrameRect>* frames, QXPDFXMLReader* reader)
    : m_headingDetection(headingDetection), m_dpi(dpi), m_frames(frames), m_reader(reader) {}

// Both text and count are added to and not reset here, so the blank test below judges this frame
// alone only if the caller passes them in empty and zero.
bool CAnalyzeFrame::GetFrameText(const QxpFrame& frame, QString& text, int& count) {
    const int vertical = frame.getWritingMode() != icu::UnicodeString(u"horizontal") ? 1 : 0;
    for (int p = 0; p < frame.getNumberOfParagraphs(); ++p)
        AppendParagraphText(frame.getParagraph(p), vertical, text, count);
    // A lone run that is only blank is no text; one that merely starts with a blank (" 5") is.
    return !(count == 1 && !text.isEmpty() && text[0] == u' ' && text.trimmed().isEmpty());
}

void CAnalyzeFrame::AppendParagraphText(const QxpParagraph& paragraph, int vertical, QString& text, int& count) {
    for (int l = 0; l < paragraph.getNumberOfLines(); ++l) AppendLineText(paragraph.getLine(l), vertical, text, count);
}

void CAnalyzeFrame::AppendLineText(const QxpLine& line, int vertical, QString& text, int& count) {
    QString lineText;
    int lineCount = 0;
    int level = 0;
    for (int r = 0; r < line.getNumberOfRuns(); ++r) {
        const QxpRun& run = line.getRun(r);
        if (!isVisible(run)) continue;
        // Only the line's first run can set the level; if that run is hidden, r is already past 0
        // at the next visible one and the line is no heading.
        if (m_headingDetection && r == 0 && m_reader) {
            const QxpStyleFont& font = m_reader->getStyles().getStyleRun(run.getSid()).getFont();
            const float s = font.getSize();
            const float a = m_average;
            // With an average of 10, size 13.5 passes 1.3 but not 1.4 and gets level 3. A NaN
            // average fails every comparison, leaving only bold to give level 1.
            if (s > a * 1.6f) level = 6;
            else if (s > a * 1.5f) level = 5;
            else if (s > a * 1.4f) level = 4;
            else if (s > a * 1.3f) level = 3;
            else if (s > a * 1.2f) level = 2;
            else if (s > a * 1.1f) level = 1;
            else if (font.getBold()) level = 1;
        }
        lineText += toQString(run.getCharacters());
        ++lineCount;
    }
    if (level != 0 && m_frames) {
        const QxpRect& rc = line.getRect();
        const Tallowin::GleanerRect rect(PointsToDisplay(rc.getL(), m_dpi), PointsToDisplay(rc.getT(), m_dpi),
                                         PointsToDisplay(rc.getR(), m_dpi), PointsToDisplay(rc.getB(), m_dpi));
        CFrameRect heading(vertical, NormalizeRect(rect), lineCount, level);
        heading.text = lineText;
        m_frames->push_back(heading);
    }
    text += lineText;
    count += lineCount;
}

CAnalyzeFrame& CAnalyzeFrame::GetAverageFontSize(const QxpPage& page) {
    float sum = 0;
    int n = 0;
    for (int s = 0; s < page.getNumberOfSections(); ++s) {
        const QxpSection& section = page.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            if (frame.getFrameType() != FrameTypeText && frame.getFrameType() != FrameTypeTextbox) continue;
            sum += GetFrameFontSize(frame);
            ++n;
        }
    }
    // Each frame weighs the same whatever its length: nine lines of size 10 in one frame and a
    // single line of size 20 in another average 15, not 11.
    m_average = mean(sum, n);
    return *this;
}

float CAnalyzeFrame::GetFrameFontSize(const QxpFrame& frame) {
    float sum = 0;
    for (int p = 0; p < frame.getNumberOfParagraphs(); ++p) sum += GetParagraphFontSize(frame.getParagraph(p));
    return mean(sum, frame.getNumberOfParagraphs());
}

float CAnalyzeFrame::GetParagraphFontSize(const QxpParagraph& paragraph) {
    float sum = 0;
    for (int l = 0; l < paragraph.getNumberOfLines(); ++l) sum += GetLineFontSize(paragraph.getLine(l));
    return mean(sum, paragraph.getNumberOfLines());
}

float CAnalyzeFrame::GetLineFontSize(const QxpLine& line) {
    float sum = 0;
    int n = 0;
    for (int r = 0; r < line.getNumberOfRuns(); ++r) {
        const QxpRun& run = line.getRun(r);
        if (!isVisible(run)) continue;
        // Without a reader, visible runs still count, each with size 0.
        sum += m_reader ? m_reader->getStyles().getStyleRun(run.getSid()).getFont().getSize() : 0.0f;
        ++n;
    }
    return mean(sum, n);
}
