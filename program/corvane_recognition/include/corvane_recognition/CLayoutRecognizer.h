// Recognition of a page by layout analysis, without a view: the page is handed to the analyser
// as a one-page PDF, its text, table and image frames become areas in reading order.
#pragma once

#include "corvane_recognition_export.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QList>

#include "corvane_recognition/CFrameRect.h"
#include "gleaner/CGleanerArea.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

namespace QXPDFXMLReaderNS {
class QXPDFXMLReader;
class QxpPage;
} // namespace QXPDFXMLReaderNS
namespace KOLT_ANALYZER {
class KOLT_WalkedPdf;
}
namespace QXPDFNS {
class QXPDFParse;
}

// The one exception type of recognition: a page that could not be recognised, what kind of
// failure, a code (the analyser's, 0: none) and the reason in what().
class CORVANE_RECOGNITION_EXPORT CPageError : public std::runtime_error {
public:
    enum Category {
        CopyFailed, // the one-page copy could not be made
        OverBudget, // the analyser gave the page up past its work budget
        NoOcrImage, // the page's OCR image is missing or cannot be read
    };

    CPageError(Category category, const char* what, int page, int code = 0)
        : std::runtime_error(what), m_category(category), m_page(page), m_code(code) {}
    Category category() const { return m_category; }
    int Page() const { return m_page; }
    int code() const { return m_code; }

private:
    Category m_category;
    int m_page;
    int m_code;
};

// A one-page copy could not be made.
class CORVANE_RECOGNITION_EXPORT CPageCopyError : public CPageError {
public:
    explicit CPageCopyError(int page) : CPageError(CopyFailed, "page copy failed", page) {}
};

// The analyser gave the page up past its work budget (time, memory growth of the process or
// bytes written while it analysed the page).
class CORVANE_RECOGNITION_EXPORT CPageOverBudget : public CPageError {
public:
    explicit CPageOverBudget(int page, int code = 0) : CPageError(OverBudget, "page over its work budget", page, code) {}
};

class CORVANE_RECOGNITION_EXPORT CLayoutRecognizer {
public:
    // Writes page pageIndex (zero-based) turned by rotation quarter turns as a one-page PDF.
    using PageWriter = std::function<bool(int pageIndex, int rotation, std::ostream& out)>;

    // Conversion option bits of the analyser for text and tables (one section per page, text
    // only, no text taken into figures; invisible text is read, as area text extraction reads
    // it), and for images (no tables, one section per page, no text in figures, no invisible
    // text).
    static constexpr int kTextOptions = 0x0290;
    static constexpr int kImageOptions = 0x8218;

    // options: read at every call (text_dpi, flow, create_imagearea); not owned.
    CLayoutRecognizer(PageWriter writer, const Tallowin::CGleanerOption& options);

    // The one-page copy of page pageIndex turned by rotation quarter turns with its parse handle
    // (qxpdf/QXPDFParse.h), held by the copy's owner; null when it has none (the writer then
    // writes one).
    using PageCopies = std::function<std::shared_ptr<QXPDFNS::QXPDFParse>(int pageIndex, int rotation)>;
    // Where the copies come from before the writer is asked: the analyser opens a copy from its
    // handle, taking the parse a reader before left there, and leaves its own parse there for
    // the copy's next reader (the text extraction).
    void SetPageCopies(PageCopies copies) { m_copies = std::move(copies); }

    // The analyser's walk of one page shared by its two conversions (text, then images): the
    // first keeps it, the second reads it back instead of walking the page again.
    using WalkedPage = std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf>;

    // Text and table frames of the page in reading order; sets the page's tate flag from the
    // writing direction of most runs. keepApart: neighbouring frames are not merged. walked:
    // see WalkedPage (null: the page is walked for this call alone). On a page shown upside
    // down and read turned back the tables come without their grids, and RecognizePage makes
    // them text areas (see AnalysisTurns). Throws XML2DOCError, CPageCopyError or
    // CPageOverBudget.
    std::vector<CFrameRect> RecognizeTextByAnalysis(int pageIndex, Tallowin::CGleanerPage& page, bool keepApart,
                                                    const WalkedPage& walked = nullptr);
    // Image frames in reading order; none when the option create_imagearea is 0. A picture as
    // large as the page, or pictures across the page that together cover it, count only on a
    // page without text (pageHasText false).
    std::vector<CFrameRect> RecognizeImages(int pageIndex, const Tallowin::CGleanerPage& page, bool keepApart,
                                            bool pageHasText = true, const WalkedPage& walked = nullptr);

    // The text and table frames of an analysed page in display units at dpi, cut to the page's
    // box and unordered; the runs of horizontal and vertical frames are added to the totals.
    static std::vector<CFrameRect> TextFrames(const QXPDFXMLReaderNS::QxpPage& analysed,
                                              QXPDFXMLReaderNS::QXPDFXMLReader& reader,
                                              const Tallowin::CGleanerPage& page, int dpi, long long& horizontalRuns,
                                              long long& verticalRuns);
    // The image frames of an analysed page, cut to the page's box and unordered.
    static std::vector<CFrameRect> ImageFrames(const QXPDFXMLReaderNS::QxpPage& analysed,
                                               const Tallowin::CGleanerPage& page, int dpi, bool pageHasText);
    // Which way most lines of the given writing on an analysed page read: 1 backwards, -1 the
    // usual way, 0 when no line says. Backwards, vertical lines read up the page, as text turned
    // a quarter anticlockwise does (a page shown turned 270 degrees, a table set sideways on an
    // upright page), and horizontal lines from right to left, as text upside down does (a page
    // shown turned 180 degrees; Japanese vertical writing on a page shown turned 90 degrees).
    // Counted in characters: of vertical lines with more than one run, whose runs go the way
    // the line reads; of horizontal runs, whose style is turned a half turn when they read so.
    static int LineDirection(const QXPDFXMLReaderNS::QxpPage& analysed, QXPDFXMLReaderNS::QXPDFXMLReader& reader,
                             bool vertical);
    // The user's turn, in quarters, of the page copy the analyser reads: the page's own. A page
    // shown upside down is read turned back, upright: the analyser's passes build lines, columns
    // and tables on text that reads down and to the right, and on upside-down text they lose
    // some of it and join columns. Its frames are turned to the page as shown.
    static int AnalysisTurns(const Tallowin::CGleanerPage& page);
    // asShown: the page is read as the user shows it, upside down or not (for a page already
    // turned so that its text stands upright, see TextTurns); the copy the analyser reads is
    // then turned by the page's own turn. Off at construction.
    void SetReadAsShown(bool asShown) { m_readAsShown = asShown; }
    // Merges neighbouring frames (unless keepApart) and puts them in reading order. backwards:
    // the page's lines read backwards (see LineDirection), so that it reads as the page turned
    // a half turn does: its vertical lines' columns from left to right, its horizontal lines
    // from the bottom up, its blocks from the bottom up. linesAsRows: see
    // CSectionProcessing::SetLinesAboveAsRows.
    std::vector<CFrameRect> Order(const Tallowin::CGleanerPage& page, std::vector<CFrameRect> frames,
                                  bool keepApart, bool backwards = false, bool linesAsRows = false) const;

    // What the ordering reads of a page (its size, tate, extraction and exclusion ranges) as
    // another frame shows it, turned or as the OCR engine read it: width x height, the ranges
    // moved by move.
    static Tallowin::CGleanerPage OrderedPageAs(const Tallowin::CGleanerPage& page, int width, int height,
                                                const std::function<Tallowin::GleanerRect(const Tallowin::GleanerRect&)>& move);

    // Areas for ordered frames: ids 1, 2, … in order.
    static QList<Tallowin::CGleanerArea> ImportFrames(const std::vector<CFrameRect>& ordered);
    // Output order 1, 2, … through the text areas and then the image areas.
    static void RenumberOutputOrder(Tallowin::CGleanerPage& page);

    // Replaces the page's text and image areas by recognised ones; the page is walked once for
    // both conversions. On an exception the two lists stay empty and it is passed on. walk:
    // when given, the walk of the page's copy, kept for a further recognition of the same copy
    // (the same page and turns): one it holds is read back instead of walking the copy again,
    // and afterwards it holds the walk made.
    void RecognizePage(int pageIndex, Tallowin::CGleanerPage& page, bool keepApart, WalkedPage* walk = nullptr);
    // After RecognizePage: the quarter turns, clockwise, that would stand most of the text of
    // the copy it read upright (see KOLT_WalkedPdf::TextTurns; -1 when no turn says). The
    // page's user turn that shows the text upright is AnalysisTurns of the page plus these.
    int TextTurns() const { return m_textTurns; }
    // After RecognizePage: whether the copy it read shows text of which (nearly) nothing has a
    // Unicode value (see KOLT_WalkedPdf::TextWithoutUnicode), so its areas hold no text.
    bool TextWithoutUnicode() const { return m_textWithoutUnicode; }
    // The same with text and table frames found by another recogniser (ordered): the image
    // areas are recognised here.
    void RecognizePage(int pageIndex, Tallowin::CGleanerPage& page, const std::vector<CFrameRect>& text,
                       bool keepApart, const WalkedPage& walked = nullptr);

    // Cuts the frame's rectangle to the page, a table's dividers and merged cells with it; false
    // when nothing of it lies on the page.
    static bool CutToPage(CFrameRect& frame, const Tallowin::CGleanerPage& page);

private:
    // What stays of a picture found without table recognition that reaches into tables among
    // text: nothing when it paints nothing within it but their rules and cell shading (it is
    // those tables); the pictures of what it paints beside them (decoration, or a chart well
    // apart from them), when that is all it paints besides; else the picture as it is.
    std::vector<CFrameRect> PicturesBesideTableRules(const KOLT_ANALYZER::KOLT_WalkedPdf& walked, const CFrameRect& image,
                                                     const std::vector<CFrameRect>& text) const;
    // A picture that paints nothing but straight rules and thin bars is layout, not a picture.
    bool DrawsOnlyRules(const KOLT_ANALYZER::KOLT_WalkedPdf& walked, const CFrameRect& image) const;

    // The copy of page pageIndex with rotation: the one RecognizePage keeps for its page, one of
    // the copies set, or one the writer writes now. Throws CPageCopyError.
    std::shared_ptr<QXPDFNS::QXPDFParse> CopyOf(int pageIndex, int rotation);
    // Converts the page's one-page copy through the analyser into reader.
    void Analyse(int pageIndex, int rotation, int options, QXPDFXMLReaderNS::QXPDFXMLReader& reader,
                 const WalkedPage& walked);

    // The page is read turned back (see AnalysisTurns, SetReadAsShown).
    bool ReadsTurnedBack(const Tallowin::CGleanerPage& page) const;
    // The turns of the copy the analyser reads.
    int CopyTurns(const Tallowin::CGleanerPage& page) const;

    PageWriter m_writer;
    PageCopies m_copies;
    const Tallowin::CGleanerOption& m_options;
    // The one-page copy that RecognizePage writes once for both conversions of its page.
    struct PageCopy {
        int page = -1;
        int rotation = 0;
        std::shared_ptr<QXPDFNS::QXPDFParse> copy; // null until the first conversion takes it
    };
    std::optional<PageCopy> m_copy;
    int m_textTurns = -1;
    bool m_textWithoutUnicode = false;
    bool m_readAsShown = false;
};
