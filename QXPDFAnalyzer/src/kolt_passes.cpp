// The page and document passes that plug into the pipelines. The text passes that run right
// after loading (overprint, reading order) are part of the pipeline itself; the table,
// figure, line, paragraph, frame and section passes and the PDF-XML writers are installed
// here as they are built. Until then their stages are skipped and the document file holds
// an empty root element.
#include "kolt_hfband.h" // frames, sections and columns
#include "kolt_error.h"
#include "kolt_lib.h"
#include "kolt_writer_page.h"

namespace KOLT_ANALYZER {

void KOLT_InstallPasses(CKOLT_Lib& lib)
{
    // Tables.
    lib.SetPagePass(KOLT_PageStage::DetectTables, [](CKOLT_Lib&, CKOLT_Page& page) { return page.DetectTables(3.0); });
    lib.SetPagePass(KOLT_PageStage::ValidateTables, [](CKOLT_Lib&, CKOLT_Page& page) {
        page.ValidateTables();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::DetectDividingRules, [](CKOLT_Lib&, CKOLT_Page& page) {
        page.DetectDividingRules();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::AssignTextsToCells, [](CKOLT_Lib&, CKOLT_Page& page) {
        page.AssignTextsToCells();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::CellParagraphs, [](CKOLT_Lib&, CKOLT_Page& page) {
        if (page.cells.empty() || page.tables.empty())
            return true;
        page.BuildCellParagraphs();
        page.FinishTables();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::MarkTableRuleSegments,
                    [](CKOLT_Lib&, CKOLT_Page& page) { return page.MarkTableRuleSegments(); });

    // Figures: texts inside figure regions, figure grouping and the figure files; clipped images
    // are drawn as figures while the page loads. The second layout pass groups from nothing. A
    // figure file that cannot be written ends the conversion with KOLT_SVG_ERROR.
    lib.SetPagePass(KOLT_PageStage::MarkTextInRegions, [](CKOLT_Lib& l, CKOLT_Page& page) {
        if (l.IsRelayout())
            page.ClearFigureRegions();
        page.MarkTextInRegions();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::GroupFigures, [](CKOLT_Lib& l, CKOLT_Page& page) {
        if (l.IsRelayout())
            page.ClearFigureRegions();
        page.GroupFigures();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::ExportFigures, [](CKOLT_Lib&, CKOLT_Page& page) {
        if (!page.ExportFigures())
            KOLT_THROW(KOLT_SVG_ERROR);
        return true;
    });
    lib.SetImageFigureExporter(
        [](CKOLT_Lib&, CKOLT_Page& page, const CQXPW_Image& image) { return page.ExportImageFigure(image); });

    // Lines and paragraphs.
    lib.SetPagePass(KOLT_PageStage::BuildTextLines, [](CKOLT_Lib&, CKOLT_Page& page) { return page.BuildTextLines(); });
    lib.SetPagePass(KOLT_PageStage::BuildParagraphs, [](CKOLT_Lib&, CKOLT_Page& page) {
        if (page.lines.empty())
            return true;
        page.BuildParagraphs();
        page.ApplyTextBackgrounds();
        if (page.Options() & KOLT_OPT_TEXT_BORDERS)
            page.DetectTextBoxBorders();
        return true;
    });

    // Frames, sections and columns. The frame pass also runs for a page whose only lines
    // stand apart from the flow, so that they become floating objects rather than vanish.
    lib.SetPagePass(KOLT_PageStage::DetectTextFrames, [](CKOLT_Lib&, CKOLT_Page& page) {
        if (page.paragraphs.empty() && page.tables.empty() && page.excludedLines.empty() &&
            page.textboxAreaLines.empty())
            return true;
        return page.DetectTextFrames();
    });
    lib.SetPagePass(KOLT_PageStage::BuildSections, [](CKOLT_Lib&, CKOLT_Page& page) { return page.BuildSections(); });
    lib.SetPagePass(KOLT_PageStage::AdjustSections, [](CKOLT_Lib&, CKOLT_Page& page) { return page.AdjustSections(); });
    lib.SetPagePass(KOLT_PageStage::BuildHeaderFooterBoxes, [](CKOLT_Lib&, CKOLT_Page& page) {
        page.BuildHeaderFooterBoxes();
        return true;
    });
    lib.SetPagePass(KOLT_PageStage::ConvertNestedTables, [](CKOLT_Lib&, CKOLT_Page& page) {
        return page.tables.empty() || page.ConvertNestedTables();
    });
    lib.SetDocumentPass(KOLT_DocumentStage::HeaderFooterPrepass, [](CKOLT_Lib& l) {
        KOLT_HeaderFooterDetector detector(l);
        detector.DetectHeaderFooterBands();
        l.SetHeaderFooterBands(detector.HeaderBand(), detector.FooterBand());
    });

    // PDF-XML writers: the root element's attributes, the article and outline files at the
    // start, the style, XMP and embedded files at the end.
    lib.SetDocumentPass(KOLT_DocumentStage::DocumentAttributes, [](CKOLT_Lib& l) { l.WriteDocumentInfo(); });
    lib.SetDocumentPass(KOLT_DocumentStage::ArticleAndOutline, [](CKOLT_Lib& l) {
        l.WriteArticleFile();
        l.WriteOutlineFile();
    });
    lib.SetDocumentPass(KOLT_DocumentStage::StyleFile, [](CKOLT_Lib& l) { l.WriteStyleFile(); });
    lib.SetDocumentPass(KOLT_DocumentStage::XmpAndEmbedded, [](CKOLT_Lib& l) {
        l.WriteXmpFile();
        l.WriteEmbeddedFiles();
    });
    lib.SetPagePass(KOLT_PageStage::WritePage, [](CKOLT_Lib& l, CKOLT_Page& page) {
        QXCommonNS::QXXmlSerializer* w = l.DocumentWriter();
        if (!w)
            return true;
        KOLT_WritePage(page, *w, l.NamespaceUri());
        // A document file that can no longer be written ends the conversion now.
        if (w->hasError())
            KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
        return true;
    });
    // The cell writer's paragraphs.
    lib.SetParagraphWriter([](QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                              CKOLT_Para& para, const KOLT_LineMap& lines, const KOLT_Box& frame) {
        return para.WriteXml(w, ns, page, lines, frame);
    });
}

} // namespace KOLT_ANALYZER
