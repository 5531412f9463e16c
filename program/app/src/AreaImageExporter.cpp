#include "docsvc/AreaImageExporter.h"

#include <algorithm>

#include "brasken/CRVCommon.h"
#include "docsvc/PageCopy.h"
#include "gleaner/GleanerAccess.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxrender/PDFDocument.h"

using Tallowin::GleanerRect;

namespace {

// The area's part of the page's extraction range as the renderer's clip: twips measured up
// from the bottom of the page as displayed, whose height in twips (pageHeight) goes to the
// renderer with it. False when the area lies outside the range.
bool ClipOf(int page, const Tallowin::CGleanerArea& area, QXRenderNS::TwipRect& clip, float& pageHeight) {
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(page);
    GleanerRect range = Tallowin::GetExtractRect(page);
    GleanerRect rect = area.rect;
    range.OffsetRect(record.page_offset_x, record.page_offset_y);
    rect.OffsetRect(record.page_offset_x, record.page_offset_y);
    const GleanerRect region(std::max(range.left, rect.left), std::max(range.top, rect.top),
                             std::min(range.right, rect.right), std::min(range.bottom, rect.bottom));
    if (region.IsRectEmpty()) return false;
    const float dpi = float(Tallowin::GetGleanerOption().text_dpi);
    const auto twips = [dpi](int v) { return CRVCommon::disp2Twip(float(v), dpi); };
    pageHeight = twips(record.page_height);
    clip = {long(twips(region.left)), long(pageHeight - twips(region.bottom)), long(twips(region.right)),
            long(pageHeight - twips(region.top))};
    return true;
}

bool IsRaster(int imageType) {
    return imageType == Tallowin::GleanerImagePng || imageType == Tallowin::GleanerImageJpeg ||
           imageType == Tallowin::GleanerImageBmp;
}

double Size(const QXRenderNS::TwipRect& r) { return double(r.right - r.left) * double(r.bottom - r.top); }

// Draws the page once for the picture areas of a page that has several, which then are cut
// from that drawing instead of each drawing the page again (and decoding every picture of it).
// Only where the pictures fill at least half of the rectangle around them: drawing the text
// between small pictures far apart costs more than drawing them one by one.
void KeepPageImageFor(QXRenderNS::PDFDocument& renderer, int page, const QXRenderNS::TwipRect& clip, int pageHeight) {
    const Tallowin::CGleanerOption& options = Tallowin::GetGleanerOption();
    QXRenderNS::TwipRect all = clip;
    double covered = 0;
    int pictures = 0;
    for (const Tallowin::CGleanerArea& other : Tallowin::GetPageData(page).image_areas) {
        QXRenderNS::TwipRect c;
        float height = 0;
        if (!IsRaster(other.image_type) || !ClipOf(page, other, c, height)) continue;
        ++pictures;
        covered += Size(c);
        all = {std::min(all.left, c.left), std::min(all.top, c.top), std::max(all.right, c.right),
               std::max(all.bottom, c.bottom)};
    }
    if (pictures > 1 && Size(all) <= 2 * covered)
        renderer.keepPageImage(page + 1, options.image_dpi, "100%", pageHeight, all);
}

} // namespace

bool CAreaImageExporter::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    const Tallowin::CGleanerOption& options = Tallowin::GetGleanerOption();
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(page);
    try {
        QXCommonNS::QXSafeOFStream out(fileName.toStdString());
        if (!out.isOpen()) return false;

        QXRenderNS::TwipRect clip;
        float pageHeight = 0;
        if (!ClipOf(page, area, clip, pageHeight)) return false;
        const int colorType = options.image_color_type >= 0 && options.image_color_type <= 3 ? options.image_color_type : 0;

        bool written = false;
        {
            // The size check reads the renderer too, so it runs under the lock as well.
            std::lock_guard<std::mutex> lock(m_renderLock);
            if (!CPageCopy::IsPageRenderable(&m_renderer, page + 1, options.image_dpi, options.image_color_type))
                return false;
            if (options.image_color_type == 3) m_renderer.setDirect2D(false);
            m_renderer.setPageRotation(page + 1, (record.page_org_rotate * 90 + record.page_rotate * 90) % 360);
            if (IsRaster(area.image_type)) KeepPageImageFor(m_renderer, page, clip, int(pageHeight));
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

void CAreaImageExporter::ReleasePageImage() {
    std::lock_guard<std::mutex> lock(m_renderLock);
    m_renderer.dropPageImage();
}

bool CAreaImageExporter::SaveAreaImageById(int page, int id, const QString& fileName) {
    for (const Tallowin::CGleanerArea& area : Tallowin::GetPageData(page).image_areas)
        if (area.id == id) return SaveAreaImage(page, area, fileName);
    return false;
}
