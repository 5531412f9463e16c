/*
 * Produces a tagged PDF from the working PDF in two stages: the exporter writes the page contents
 * and yields a catalog path, then the maker takes that path with the source PDF, password and
 * language and writes the output. The second stage runs only if the sources opened and the export
 * succeeded. The caller gets the maker's result code and a message that matches it.
 */
#include "tagged/CTaggedPdfExport.h"

#include "corvres/AppTexts.h"
#include "export/COutputPdfxml.h"
#include "export/ExportServices.h"
#include "tagged/CPageContentSources.h"
#include "tagged/CTaggedPdfMaker.h"

// Option 0 gives "en"; every other value gives "ja".
QString CTaggedPdfExport::LanguageTag(int languageOption) {
    return languageOption == 0 ? QStringLiteral("en") : QStringLiteral("ja");
}

int CTaggedPdfExport::SaveTaggedPdf(CExportServices& services, const QString& outputPath, int currentPage,
                                    QString& message) {
    const Tallowin::CGleanerAppData& data = services.GetGleanerAppData();
    int result = CTaggedPdfMaker::Failed;
    {
        // Declared before the exporter, which holds a pointer to it, so the exporter is destroyed
        // first.
        CPageContentSources sources(data.work_pdf_path, data.password, data.gleaner_template);
        COutputPdfxml pdfxml(services, sources.IsOpen() ? &sources : nullptr);
        pdfxml.SetCurrentPage(currentPage);
        if (sources.IsOpen() && pdfxml.OutputFiles()) {
            CTaggedPdfMaker maker;
            maker.catalogPath = pdfxml.GetCatalogPath();
            maker.SetLanguage(LanguageTag(data.gleaner_template.option.language));
            maker.SetSourcePath(data.work_pdf_path);
            maker.SetPassword(data.password);
            maker.SetOutputPath(outputPath);
            result = maker.Run();
        }
    }
    message = QString::fromUtf8(result == CTaggedPdfMaker::Done ? CorvaneText::kTaggedPdfSaved
                                                                : CorvaneText::kTaggedPdfSaveFailed);
    return result;
}
