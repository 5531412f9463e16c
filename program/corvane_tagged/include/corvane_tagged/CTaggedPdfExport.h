// What the tagged-PDF command does once its dialogs have chosen the output: the open document's
// areas are written as the program's PDF-XML (naming the operators of the working copy that show
// and draw them), the tagged-PDF writer makes the tagged copy of the working copy from it, and
// the user is told how it ended. The PDF-XML files and the writer's work copy are gone when it
// returns. The window's command and tools/tag-pdf both run it.
#pragma once

#include "corvane_tagged_export.h"

#include <QString>

class CExportServices;

class CORVANE_TAGGED_EXPORT CTaggedPdfExport {
public:
    // The document language for the option `language` as a BCP 47 tag: 0 English "en",
    // otherwise (47, Japanese, the default) "ja".
    static QString LanguageTag(int languageOption);

    // Tags the services' document (its working copy with its password, areas of the export page
    // range; currentPage, zero-based, is the page that range means by the current page) into
    // outputPath. message: "タグ付きPDFの保存を終了しました。" or
    // "タグ付きPDFの保存に失敗しました。". The writer's result (CTaggedPdfMaker::Result), or
    // CTaggedPdfMaker::Failed when the PDF-XML could not be written.
    static int SaveTaggedPdf(CExportServices& services, const QString& outputPath, int currentPage, QString& message);
};
