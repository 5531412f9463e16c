// The exporters' services over the program's document services: area text through
// CAreaTextExtractor, area images through CAreaImageExporter, and its one-page cache.
#pragma once

#include "corvane_export_export.h"

#include <functional>

#include "corvane_export/ExportServices.h"

class CAreaTextExtractor;
class CAreaImageExporter;
class COnePageCache;

class CORVANE_EXPORT_EXPORT CDocsvcExportServices : public CExportServices {
public:
    // data: the document exported; tempFiles names the temporary files (none can be made without
    // it). None of them is owned. displayScale: view pixels per display unit, the same function
    // the extractor was given (null: 1).
    CDocsvcExportServices(Tallowin::CGleanerAppData& data, Tallowin::TempFileNamer tempFiles, CAreaTextExtractor& text,
                          CAreaImageExporter& images, COnePageCache& cache, std::function<double()> displayScale = {});

    Tallowin::CGleanerAppData& GetGleanerAppData() override { return m_data; }
    QString GetTempFilePath(const QString& suffix) override;

    bool GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                     QList<Tallowin::GleanerRect>& boxes, bool applyRange) override;
    bool GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                       Tallowin::GleanerTableText& cells) override;
    bool ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes,
                         bool applyRange, bool applyExclusion) override;
    bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) override;
    void ClearPageCache() override;
    double GetDisplayScale() const override;

private:
    Tallowin::CGleanerAppData& m_data;
    Tallowin::TempFileNamer m_tempFiles;
    CAreaTextExtractor& m_text;
    CAreaImageExporter& m_images;
    COnePageCache& m_cache;
    std::function<double()> m_displayScale;
};
