#include "corvane_tagged/CTaggedPdfExport.h"

#include <memory>

#include "corvane_res/AppTexts.h"
#include "corvane_export/COutputPdfxml.h"
#include "corvane_export/ExportServices.h"
#include "corvane_tagged/CPageContentSources.h"
#include "corvane_tagged/CTaggedPdfMaker.h"

QString CTaggedPdfExport::LanguageTag(int languageOption) {
    return languageOption == 0 ? QStringLiteral("en") : QStringLiteral("ja");
}

int CTaggedPdfExport::SaveTaggedPdf(CExportServices& services, const QString& outputPath, int currentPage,
                                    QString& message) {
    const Tallowin::CGleanerAppData& data = services.GetGleanerAppData();
    int result = CTaggedPdfMaker::Failed;
    {
        auto sources = std::make_unique<CPageContentSources>(data.work_pdf_path, data.password, data.gleaner_template);
        const bool open = sources->IsOpen();
        COutputPdfxml pdfxml(services, open ? sources.get() : nullptr);
        pdfxml.SetCurrentPage(currentPage);
        const bool described = open && pdfxml.OutputFiles();
        if (!open) result = CTaggedPdfMaker::SourceUnreadable;
        // The sources' reading of the document and the page copies of the area text go before
        // the writer reads it again (a damaged file of many objects costs hundreds of megabytes
        // a reading); the PDF-XML is written.
        sources.reset();
        services.ClearPageCache();
        if (described) {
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
