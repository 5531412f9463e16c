// The page and document passes that plug into the pipelines. The text passes that run right
// after loading (overprint, reading order) are part of the pipeline itself; the table,
// figure, line, paragraph, frame and section passes and the PDF-XML writers are installed
// here as they are built. Until then their stages are skipped and the document file holds
// an empty root element.
#include "kolt_lib.h"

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
    // The cell writer's paragraphs.
    lib.SetParagraphWriter([](QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                              CKOLT_Para& para, const KOLT_LineMap& lines, const KOLT_Box& frame) {
        return para.WriteXml(w, ns, page, lines, frame);
    });
}

} // namespace KOLT_ANALYZER
