/*
 * Makes the two callbacks that draw thumbnails: one for a whole page, unrotated, the other for a
 * clipped area at the item's own rotation. Both share one renderer, so the lock is held from the
 * open check through setPageRotation to renderPage; another callback could otherwise change the
 * rotation in between. A null or closed renderer or a failed render gives a null QImage. The
 * callbacks keep only a pointer and a reference, so renderer and mutex must outlive them.
 */
#include "corvane_frame/ThumbRender.h"

#include <string>

#include "qxrender/PDFDocument.h"

namespace {

// Screen pixels per inch; the size text fixes the width, so this only sets the scale steps.
constexpr double kThumbDpi = 96.0;

QImage toImage(const QXRenderNS::RasterImage& raster) {
    if (raster.width <= 0 || raster.height <= 0 || raster.pixels.empty()) return QImage();
    // This QImage only borrows the raster's pixels; converting to another format makes the copy
    // that outlives the raster.
    return QImage(raster.pixels.data(), raster.width, raster.height, raster.stride,
                  QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_RGB32);
}

// A width of 0 or less becomes "1px".
std::string widthText(int width) { return std::to_string(width > 0 ? width : 1) + "px"; }

} // namespace

CKTMakeThumbThread::RenderFn MakePageThumbRender(QXRenderNS::PDFDocument* renderer, std::mutex& lock) {
    return [renderer, &lock](const CRVThumbRequest& request) -> QImage {
        if (!renderer) return QImage();
        QXRenderNS::RasterImage raster;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!renderer->isOpen()) return QImage();
            renderer->setPageRotation(request.page, 0);
            if (!renderer->renderPage(request.page, kThumbDpi, widthText(request.size.width()), nullptr, raster))
                return QImage();
        }
        return toImage(raster);
    };
}

CKTMakeSortThumbThread::ClipRenderFn MakeAreaThumbRender(QXRenderNS::PDFDocument* renderer, std::mutex& lock) {
    return [renderer, &lock](const CKTSrcSortThumbItem& item) -> QImage {
        if (!renderer) return QImage();
        const QXRenderNS::TwipRect clip{item.clip.left, item.clip.top, item.clip.right, item.clip.bottom};
        QXRenderNS::RasterImage raster;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!renderer->isOpen()) return QImage();
            renderer->setPageRotation(item.pageNo, item.rotation);
            if (!renderer->renderPage(item.pageNo, kThumbDpi, widthText(item.thumbSize.width()), &clip, raster))
                return QImage();
        }
        return toImage(raster);
    };
}
