// The text areas of every page as a reduced PDF-XML file set (catalog, style and document
// files) in the application's work folder: one run style, one section per page, one text
// frame with one paragraph and one line per area, one run per character. The files live as
// long as the object.
#pragma once

#include <QString>

class CExportServices;

class COutputPdfxml {
public:
    // Reserves a base name in the work folder (the model host's GetTempFilePath); nothing is
    // written yet. services is not owned.
    explicit COutputPdfxml(CExportServices& services);
    // Deletes the three files.
    virtual ~COutputPdfxml();
    COutputPdfxml(const COutputPdfxml&) = delete;
    COutputPdfxml& operator=(const COutputPdfxml&) = delete;

    QString GetCatalogPath() const { return m_catalogPath; }
    // The base the three names are made from ("<base>_catalog.xml", "<base>_style.xml", "<base>.xml").
    QString GetBasePath() const { return m_basePath; }

    // Catalog, style, document; false at the first that fails.
    bool OutputFiles();
    bool WriteCatalog();
    bool WriteStyle();
    bool WriteDocument();

private:
    CExportServices& m_services;
    QString m_basePath;
    QString m_catalogPath;
    QString m_stylePath;
    QString m_documentPath;
};
