// The areas of the pages in the export range as a reduced PDF-XML file set (catalog, style and
// document files) in the application's work folder, for the tagged-PDF writer: one run style;
// per page one section for each area in output order (a page without areas keeps one empty
// section); a text or heading area as a text frame with one paragraph (named "H1" to "H6" for
// headings) and one line; a table area as a table frame with a paragraph per cell that has
// text; an image area as an image frame. Runs carry the operators that show their characters,
// and an image frame lists the operators that draw its picture, as the given sources find
// them. The files live as long as the object.
#pragma once

#include "corvane_export_export.h"

#include <QString>

class CExportServices;
class CPdfxmlSources;

class CORVANE_EXPORT_EXPORT COutputPdfxml {
public:
    // Reserves a base name in the work folder (the services' GetTempFilePath); nothing is
    // written yet. The pages and options are the services' document's. Neither argument is
    // owned; without sources no operator is named.
    explicit COutputPdfxml(CExportServices& services, CPdfxmlSources* sources = nullptr);
    // Deletes the three files.
    virtual ~COutputPdfxml();
    COutputPdfxml(const COutputPdfxml&) = delete;
    COutputPdfxml& operator=(const COutputPdfxml&) = delete;

    QString GetCatalogPath() const { return m_catalogPath; }
    // The base the three names are made from ("<base>_catalog.xml", "<base>_style.xml", "<base>.xml").
    QString GetBasePath() const { return m_basePath; }

    // The zero-based page written when the options ask for the current page only; without it,
    // the first page.
    void SetCurrentPage(int page) { m_currentPage = page; }

    // Catalog, style, document; false at the first that fails.
    bool OutputFiles();
    bool WriteCatalog();
    bool WriteStyle();
    bool WriteDocument();

private:
    CExportServices& m_services;
    CPdfxmlSources* m_sources;
    int m_currentPage = 0;
    QString m_basePath;
    QString m_catalogPath;
    QString m_stylePath;
    QString m_documentPath;
};
