/*
 * Adapts the export code's service interface to the text extractor, the image exporter and the
 * one-page cache, passing page indexes, areas and results through unchanged. Its own decisions are
 * the fallbacks for an absent callable or an unusable scale, and that clearing the cache reaches
 * two objects.
 */
#include "corvane_export/DocsvcExportServices.h"

#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_docsvc/OnePageCache.h"

// Either callable may be empty; that is checked at each call, not here.
CDocsvcExportServices::CDocsvcExportServices(Tallowin::CGleanerAppData& data, Tallowin::TempFileNamer tempFiles,
                                             CAreaTextExtractor& text, CAreaImageExporter& images,
                                             COnePageCache& cache, std::function<double()> displayScale)
    : m_data(data), m_tempFiles(std::move(tempFiles)), m_text(text), m_images(images), m_cache(cache),
      m_displayScale(std::move(displayScale)) {}

// Without a namer the result is an empty string, which makes COutputPdfxml leave its paths empty
// and its writers return false.
QString CDocsvcExportServices::GetTempFilePath(const QString& suffix) {
    return m_tempFiles ? m_tempFiles(suffix) : QString();
}

bool CDocsvcExportServices::GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                                        QList<Tallowin::GleanerRect>& boxes, bool applyRange) {
    return m_text.GetAreaText(page, area, text, boxes, applyRange);
}

bool CDocsvcExportServices::GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                                          Tallowin::GleanerTableText& cells) {
    return m_text.GetTableCells(page, area, applyRange, cells);
}

bool CDocsvcExportServices::ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio,
                                            int useOcr, const Tallowin::GleanerRect& rect, QString& text,
                                            QList<Tallowin::GleanerRect>& boxes, bool applyRange, bool applyExclusion) {
    return m_text.ExtractAreaText(page, percent, omitRatio, overlapRatio, excludeRatio, useOcr, rect, text, boxes,
                                  applyRange, applyExclusion);
}

bool CDocsvcExportServices::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    return m_images.SaveAreaImage(page, area, fileName);
}

// COutputPdfxml calls this after each page and again at the end, so a repeated call with nothing
// held must be harmless.
void CDocsvcExportServices::ClearPageCache() {
    m_cache.Clear();
    m_images.ReleasePageImage();
}

// Callers divide by this, so zero, negative and NaN all become 1.0, while 1.5 is returned as it
// is.
double CDocsvcExportServices::GetDisplayScale() const {
    const double scale = m_displayScale ? m_displayScale() : 1.0;
    return scale > 0 ? scale : 1.0;
}
