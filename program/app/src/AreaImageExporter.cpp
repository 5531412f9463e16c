#include "docsvc/AreaImageExporter.h"

#include <algorithm>

#include "brasken/CRVCommon.h"
#include "docsvc/PageCopy.h"
#include "gleaner/GleanerAccess.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxrender/PDFDocument.h"

using Tallowin::GleanerRect;

bool CAreaImageExporter::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    const Tallowin::CGleanerOption& options = Tallowin::GetGleanerOption();
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(page);
    try {
        QXCommonNS::QXSafeOFStream out(fileName.toStdString());
        if (!out.isOpen()) return false;

        GleanerRect range = Tallowin::GetExtractRect(page);
        GleanerRect rect = area.rect;
        range.OffsetRect(record.page_offset_x, record.page_offset_y);
        rect.OffsetRect(record.page_offset_x, record.page_offset_y);
        const GleanerRect region(std::max(range.left, rect.left), std::max(range.top, rect.top),
                                 std::min(range.right, rect.right), std::min(range.bottom, rect.bottom));
        if (region.IsRectEmpty()) return false;

        // The clip in twips measured up from the bottom of the page as displayed, whose height
        // in twips goes to the renderer with it.
        const float dpi = float(options.text_dpi);
        const auto twips = [dpi](int v) { return CRVCommon::disp2Twip(float(v), dpi); };
        const float pageHeight = twips(record.page_height);
        const QXRenderNS::TwipRect clip{long(twips(region.left)), long(pageHeight - twips(region.bottom)),
                                        long(twips(region.right)), long(pageHeight - twips(region.top))};
        const int colorType = options.image_color_type >= 0 && options.image_color_type <= 3 ? options.image_color_type : 0;

        bool written = false;
        {
            // The size check reads the renderer too, so it runs under the lock as well.
            std::lock_guard<std::mutex> lock(m_renderLock);
            if (!CPageCopy::IsPageRenderable(&m_renderer, page + 1, options.image_dpi, options.image_color_type))
                return false;
            if (options.image_color_type == 3) m_renderer.setDirect2D(false);
            m_renderer.setPageRotation(page + 1, (record.page_org_rotate * 90 + record.page_rotate * 90) % 360);
            switch (area.image_type) {
            case Tallowin::GleanerImagePng:
                written = m_renderer.makePngPage(page + 1, options.image_dpi, "100%", int(pageHeight), colorType, clip, out);
                break;
            case Tallowin::GleanerImageJpeg:
                written = m_renderer.makeJpegPage(page + 1, options.image_dpi, "100%", int(pageHeight), colorType,
                                                  options.jpeg_quality, clip, out);
                break;
            case Tallowin::GleanerImageSvg: written = m_renderer.makeSvgPage(page + 1, clip, out); break;
            case Tallowin::GleanerImageBmp: written = m_renderer.makeBmpPage(page + 1, options.image_dpi, "100%", clip, out); break;
            default: break;
            }
            if (options.image_color_type == 3) m_renderer.setDirect2D(true);
        }
        return written && out.commit();
    } catch (const std::exception&) {
        return false;
    }
}

bool CAreaImageExporter::SaveAreaImageById(int page, int id, const QString& fileName) {
    for (const Tallowin::CGleanerArea& area : Tallowin::GetPageData(page).image_areas)
        if (area.id == id) return SaveAreaImage(page, area, fileName);
    return false;
}
