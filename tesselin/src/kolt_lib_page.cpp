// The page pipeline: one page loaded from the page source, analysed and written.
#include <algorithm>
#include <cmath>

#include "kolt_error.h"
#include "kolt_lib.h"
#include "kolt_writer_page.h"

namespace KOLT_ANALYZER {

namespace {

// Whether a record's box lies on the page or less than 3.6 pt away from it, both ways.
bool NearPage(double x0, double y0, double x1, double y1, double width, double height) {
    // Distance from an interval to the range 0 to extent, 0 when they touch or overlap. On a page
    // 600 wide, a box from 604 to 610 is 4 away and is dropped; one from -5 to -2 is 2 away and is
    // kept. Taking min and max first allows for swapped corners.
    auto gap = [](double a, double b, double extent) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        if (hi < 0)
            return -hi;
        if (lo > extent)
            return lo - extent;
        return 0.0;
    };
    return gap(x0, x1, width) < 3.6 && gap(y0, y1, height) < 3.6;
}

// Replaces an infinite or NaN page size by 0, so that the boxes and tolerances computed from it
// stay finite.
double Finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

int CKOLT_Lib::BeginPageGeometry(int pageNo) {
    // The box has to be chosen before BeginPage, since the page is begun with it and the sizes are
    // read afterwards. When BeginPage refuses, the page model's geometry is left untouched.
    m_source->SetTargetBoxType(m_targetBox);
    const int begun = m_source->BeginPage(pageNo);
    if (begun != 0)
        return begun;
    const double width = Finite(m_source->GetPageWidth());
    const double height = Finite(m_source->GetPageHeight());
    CKOLT_Page& page = m_page;
    page.width = width;
    page.height = height;
    page.pageBox = page.contentBox = page.objectBox = KOLT_Box{0, 0, width, height};
    // Relative tolerances follow the page size: 600 wide gives 1.5 horizontally, 600 high gives
    // 2.0 vertically, and 842 high would give about 2.8 but is capped at 2.2.
    if (m_options & KOLT_OPT_RELATIVE_TOLERANCES) {
        page.hTolerance = width / 400;
        page.vTolerance = std::min(height / 300, 2.2);
    } else {
        page.hTolerance = page.vTolerance = 2.0;
    }
    return 0;
}

int CKOLT_Lib::LoadPage(int pageNo) {
    if (BeginPageGeometry(pageNo) != 0)
        return KOLT_PDF_READ_ERROR;
    // Set once the page has really begun, so that ConvertPage knows it must call EndPage if the
    // budget runs out while contents are loading.
    m_pageBegun = true;
    CKOLT_Page& page = m_page;
    const double width = page.width;
    const double height = page.height;

    const unsigned mask = ContentMask();
    // Each call moves the source to its next record and tells its kind; the matching getter then
    // fetches that record.
    for (int item = m_source->LoadContents(mask); item != QXPW_ContentEnd; item = m_source->LoadContents(mask)) {
        m_budget.Check();
        switch (item) {
        case QXPW_ContentText:
            if (CQXPW_Text* text = m_source->GetText()) {
                // Leaving here skips RegisterFont as well, so a font used by dropped invisible
                // text alone never enters the registry.
                if ((m_options & KOLT_OPT_DROP_INVISIBLE) && text->renderMode == 3)
                    break;
                // The font is registered first so that the run already has its fontKey when the
                // page takes it.
                RegisterFont(*text);
                page.AddText(*text);
            }
            break;
        case QXPW_ContentGraphic:
            if (const CQXPW_Graphic* g = m_source->GetGraphic())
                if (NearPage(g->x0, g->y0, g->x1, g->y1, width, height))
                    page.AddGraphic(*g);
            break;
        case QXPW_ContentImage:
            if (m_options & KOLT_OPT_TEXT_ONLY)
                break;
            if (const CQXPW_Image* im = m_source->GetImage())
                if (NearPage(im->x0, im->y0, im->x1, im->y1, width, height))
                    page.AddImage(*im);
            break;
        default:
            break;
        }
    }
    // Cleared before EndPage, so that an exception from there cannot make ConvertPage end the page
    // a second time.
    m_pageBegun = false;
    m_source->EndPage();
    return KOLT_NO_ERROR;
}

int CKOLT_Lib::ConvertPage(int pageNo) {
    // The listener hears of the page before its number is checked, and a cancel returns before the
    // budget starts or the page model changes.
    if (m_listener) {
        m_listener->setProcessingPageNo(pageNo);
        bool cancel = false;
        m_listener->isCancel(cancel);
        if (cancel)
            return KOLT_CANCELED;
    }
    if (pageNo < 1 || pageNo > m_pageCount)
        return KOLT_PAGE_ERROR;
    m_budget.Start();
    // The destructor ends the budget on every way out: a normal return, a page over budget, and
    // exceptions that pass through to the caller.
    struct EndBudget {
        KOLT_PageBudget& budget;
        ~EndBudget() { budget.End(); }
    } endBudget{m_budget};
    try {
        return ConvertPageWithinBudget(pageNo);
    } catch (const KOLT_PageOverBudget&) {
        // The page is given up as a whole: nothing of it is written, the next page starts
        // clean.
        if (m_pageBegun) {
            m_pageBegun = false;
            m_source->EndPage();
        }
        m_page.Clear();
        return KOLT_PAGE_ERROR;
    }
}

int CKOLT_Lib::ConvertPageWithinBudget(int pageNo) {
    CKOLT_Page& page = m_page;
    page.Clear();
    m_currentPage = pageNo;
    page.pageNo = pageNo;
    // A document kept in one section has no header and footer bands, whatever the header and
    // footer option says.
    const bool bandMode = (m_options & KOLT_OPT_HEADER_FOOTER) && !(m_options & KOLT_OPT_ONE_SECTION);
    if (bandMode)
        page.headerFooterMode = CKOLT_Page::kHeaderFooterBands;
    // Read before loading, so that it is the first serial number this page can take. With the
    // counter at 40 here and at 47 for lastObjectId, the page's serials are 40 to 46.
    page.firstObjectId = m_serialCounter;
    page.headerBand = m_headerBand;
    page.footerBand = m_footerBand;

    if (LoadPage(pageNo) != KOLT_NO_ERROR)
        return KOLT_PDF_READ_ERROR;

    // Image areas from the settings join the page as image objects that point at their file. They
    // are added after loading, so their serials follow those taken by the page's own contents.
    for (const CKOLT_Area* area : m_areas.AreasOnPage(pageNo)) {
        if (area->type != KOLT_AREA_IMAGE)
            continue;
        CKOLT_PageObject object;
        object.kind = KOLT_PO_IMAGE;
        object.SetBox(area->box);
        object.index = area->fileIndex;
        object.pageNo = pageNo;
        object.memberIds = {-1};
        page.pageObjects[KOLT_ObjectKey::FromSerial(NextSerial())] = object;
    }

    page.MarkOverprintedTexts();
    // Columns of running text stay apart even where no rule divides them.
    page.DetectGutters();
    if (m_relayout)
        page.OrderTexts(false);
    else
        page.OrderTextsByBands();

    // Taken before the region and table stages; the cell stage further down asks page.texts again
    // instead of relying on this value.
    const bool hasTexts = !page.texts.empty();
    if (!(m_options & (KOLT_OPT_TEXT_ONLY | KOLT_OPT_NO_TEXT_IN_FIGURES))) {
        BeginStage(KOLT_PageStage::MarkTextInRegions);
        page.MarkTextInRegions();
    }
    if (!(m_options & KOLT_OPT_NO_TABLES) && hasTexts) {
        BeginStage(KOLT_PageStage::DetectTables);
        page.DetectTables(3.0);
        BeginStage(KOLT_PageStage::ValidateTables);
        page.ValidateTables();
    }
    // Ten rule objects are still examined; with eleven or more the whole list is emptied, so the
    // stages after this one see none.
    if (page.ruleObjects.size() < 11) {
        BeginStage(KOLT_PageStage::DetectDividingRules);
        page.DetectDividingRules();
    } else {
        page.ruleObjects.clear();
    }
    if (!page.texts.empty()) {
        BeginStage(KOLT_PageStage::AssignTextsToCells);
        page.AssignTextsToCells();
    }
    // The stage is announced even when there are no cells or tables, so the observer hears of it
    // on every page that gets this far.
    BeginStage(KOLT_PageStage::CellParagraphs);
    if (!page.cells.empty() && !page.tables.empty()) {
        page.BuildCellParagraphs();
        page.FinishTables();
    }
    if (!(m_options & KOLT_OPT_TEXT_ONLY)) {
        BeginStage(KOLT_PageStage::MarkTableRuleSegments);
        page.MarkTableRuleSegments();
    }
    BeginStage(KOLT_PageStage::GroupFigures);
    page.GroupFigures();

    // The limits go to the pair of fields for the page's writing direction. A footer band of -1,
    // meaning none, becomes 0, while a header band of -1 is passed on unchanged.
    if (page.headerFooterMode > 0) {
        if (page.IsVertical()) {
            page.headerLimitV = page.headerBand;
            page.footerLimitV = std::max(page.footerBand, 0.0);
        } else {
            page.headerLimitH = page.headerBand;
            page.footerLimitH = std::max(page.footerBand, 0.0);
        }
    }
    BuildLinesParagraphsAndFrames();
    // A content box reaching past the right edge is pulled back to 30 inside it: on a page 600
    // wide, 620 becomes 570, but exactly 600 stays.
    if (page.width < page.contentBox.x1)
        page.contentBox.x1 = page.width - 30;
    BeginStage(KOLT_PageStage::BuildSections);
    page.BuildSections();
    // A page without sections gets one with a single column over the content box, so the stages
    // from here on have a section to work with.
    if (page.sections.empty()) {
        std::unique_ptr<CKOLT_Section> section = KOLT_NewSection(page.width, page.height);
        section->SetBox(page.contentBox);
        section->AddColumn(0, CKOLT_SectionColumn{page.contentBox, {}});
        page.EnterSection(std::move(section));
    }
    // NeedsRelayout comes last, so its test runs only when the settings allow a second pass and
    // the page has objects. It still sees the re-layout flag off.
    if (m_secondLayoutPass && !m_relayout && !(m_options & KOLT_OPT_ONE_SECTION) && !page.pageObjects.empty() &&
        NeedsRelayout()) {
        m_relayout = true;
        page.relayoutMark = true;
        BeginStage(KOLT_PageStage::Relayout);
        Relayout();
        m_relayout = false;
        page.relayoutMark = false;
    }
    BeginStage(KOLT_PageStage::AdjustSections);
    page.AdjustSections();
    if (page.headerFooterMode > 0) {
        BeginStage(KOLT_PageStage::BuildHeaderFooterBoxes);
        page.BuildHeaderFooterBoxes();
    }
    if (!(m_options & KOLT_OPT_TEXT_ONLY)) {
        BeginStage(KOLT_PageStage::ExportFigures);
        // A figure file that cannot be written ends the conversion.
        if (!page.ExportFigures())
            KOLT_THROW(KOLT_SVG_ERROR);
    }
    if (!page.sections.empty()) {
        BeginStage(KOLT_PageStage::ConvertNestedTables);
        // Returning here comes before WritePage, so nothing of this page reaches the document
        // file.
        if (!page.tables.empty() && !page.ConvertNestedTables())
            return KOLT_OTHER_ERROR;
    }
    page.lastObjectId = m_serialCounter;
    BeginStage(KOLT_PageStage::WritePage);
    // Without a document writer the page is analysed in full but written nowhere.
    if (m_documentWriter) {
        KOLT_WritePage(page, *m_documentWriter, NamespaceUri());
        // A document file that can no longer be written ends the conversion now.
        if (m_documentWriter->hasError())
            KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
    }
    // Set by any vertical page and not cleared by later horizontal ones.
    if (page.IsVertical())
        m_verticalPageSeen = true;
    m_firstSection = true;
    return KOLT_NO_ERROR;
}

// The order matters: paragraphs are built from the lines, and frames look at both. Each stage is
// announced even when its lists are empty and its work is skipped.
void CKOLT_Lib::BuildLinesParagraphsAndFrames() {
    CKOLT_Page& page = m_page;
    BeginStage(KOLT_PageStage::BuildTextLines);
    page.BuildTextLines();
    BeginStage(KOLT_PageStage::BuildParagraphs);
    if (!page.lines.empty()) {
        page.BuildParagraphs();
        page.ApplyTextBackgrounds();
        if (m_options & KOLT_OPT_TEXT_BORDERS)
            page.DetectTextBoxBorders();
    }
    // Also for a page whose only lines stand apart from the flow, so that they become floating
    // objects rather than vanish.
    BeginStage(KOLT_PageStage::DetectTextFrames);
    if (!page.paragraphs.empty() || !page.tables.empty() || !page.excludedLines.empty() ||
        !page.textboxAreaLines.empty())
        page.DetectTextFrames();
}

} // namespace KOLT_ANALYZER
