#include "corvane_batch/PageAnalysis.h"

#include <exception>
#include <sstream>

#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_res/AppTexts.h"
#include "corvane_docsvc/PageCopy.h"
#include "qxpdf/QXPDFParse.h"

CPageAnalysis::CPageAnalysis(COpenDocument& document, int pageIndex, bool keepApart, Turn turn)
    : m_pageIndex(pageIndex), m_keepApart(keepApart), m_turn(turn), m_options(document.Data().gleaner_template.option),
      m_page(CorvaneJobs::ClearForRecognition(document, pageIndex)) {
    if (!document.IsPageRenderable(pageIndex + 1, m_options.text_dpi, 0)) {
        m_result = {CorvaneJobs::RecognizePageTooLarge, CorvaneJobs::PageTooLargeMessage(document, pageIndex)};
        m_settled = true;
        return;
    }
    try {
        m_copyTurns = CLayoutRecognizer::AnalysisTurns(m_page);
        m_copy = document.MakePageCopy(pageIndex, m_copyTurns);
    } catch (const std::exception&) {
        // Run fails for want of a copy, as an analysis whose copy fails does.
        m_copy.reset();
    }
}

void CPageAnalysis::Run() {
    if (m_settled) return;
    m_settled = true;
    // Whatever the analyser or the copy throws, the page stays without areas.
    const auto fail = [this] {
        m_result = {CorvaneJobs::RecognizeAnalysisFailed, QString::fromUtf8(CorvaneText::kAnalysisFailed)};
    };
    // The walk is kept only while the page may be read again.
    struct DropWalk {
        std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf>& walk;
        ~DropWalk() { walk.reset(); }
    } dropWalk{m_walk};
    try {
        Recognize(m_page);
    } catch (const CPageOverBudget&) {
        fail();
        m_overBudget = true;
        return;
    } catch (const std::exception&) {
        fail();
        return;
    }
    // A page whose text stands turned is read again as the page turned upright shows it, here
    // on the analysis's thread: from the same copy and its walk where the copy shows it so (a
    // page shown upside down, read turned back), else from the copy turned further.
    const int turns = UprightTurns();
    if (turns < 0) return;
    std::shared_ptr<QXPDFNS::QXPDFParse> copy = m_copy;
    if (turns != m_copyTurns) {
        std::ostringstream turned(std::ios::out | std::ios::binary);
        if (!m_copy || !CPageCopy::TurnPageCopy(m_copy->bytes(), (turns - m_copyTurns + 4) % 4, turned)) return;
        copy = std::make_shared<QXPDFNS::QXPDFParse>(std::make_shared<const std::string>(std::move(turned).str()));
        m_walk.reset();
    }
    Tallowin::CGleanerPage first = m_page;
    const std::shared_ptr<QXPDFNS::QXPDFParse> firstCopy = m_copy;
    const int firstTurns = m_copyTurns;
    m_page.page_rotate = turns;
    m_page.SetDisplayDpi(m_options.text_dpi, false);
    m_copy = std::move(copy);
    m_copyTurns = turns;
    m_asShown = true;
    try {
        Recognize(m_page);
    } catch (const std::exception&) {
        // The page as it was first analysed.
        m_page = std::move(first);
        m_copy = firstCopy;
        m_copyTurns = firstTurns;
        m_asShown = false;
    }
}

void CPageAnalysis::Recognize(Tallowin::CGleanerPage& page) {
    const std::shared_ptr<QXPDFNS::QXPDFParse> copy = m_copy;
    const int pageIndex = m_pageIndex, turns = m_copyTurns;
    // The analyser reads the job's own copy and nothing else.
    CLayoutRecognizer layout(nullptr, m_options);
    layout.SetPageCopies([copy, pageIndex, turns](int index, int rotation) {
        return index == pageIndex && rotation == turns ? copy : nullptr;
    });
    layout.SetReadAsShown(m_asShown);
    layout.RecognizePage(m_pageIndex, page, m_keepApart, &m_walk);
    m_textTurns = layout.TextTurns();
    m_textWithoutUnicode = layout.TextWithoutUnicode();
}

int CPageAnalysis::UprightTurns() const {
    if (m_turn != Turn::Upright) return -1;
    if (m_textTurns < 0 || m_result.status != CorvaneJobs::RecognizeDone) return -1;
    if (m_options.opt_rotate != 0 || m_page.page_rotate != 0) return -1;
    if (!m_page.range_areas.isEmpty() || !m_page.exclude_areas.isEmpty()) return -1;
    // The analysis read the page as shown at that turn already, or it reads again so.
    const int turns = (m_copyTurns + m_textTurns) % 4;
    return turns != m_page.page_rotate || m_copyTurns != m_page.page_rotate ? turns : -1;
}

CorvaneJobs::RecognizeResult CPageAnalysis::Finish(COpenDocument& document) {
    if (!m_settled) Run();
    // The copy, parsed by the analysis, goes to the document's cache for the page's export.
    document.KeepPageCopy(m_pageIndex, m_copyTurns, std::move(m_copy));
    document.Page(m_pageIndex) = m_page;
    m_page = Tallowin::CGleanerPage();
    m_result.textWithoutUnicode = m_result.status == CorvaneJobs::RecognizeDone && m_textWithoutUnicode;
    return m_result;
}
