/*
 * Opens a PDF held in memory and turns its pages into pixels, image files or vector drawing. A
 * successful openDocument stores an Impl with the source; without one the document counts as
 * closed. The drawing calls get a ShownPage from Impl::shown, built from the current hide rules
 * and rotation, so a changed setting takes effect on the next call without reopening. Bitmap calls
 * go through rasterize, and the PNG, JPEG and BMP ones then pass the pixels to an encoder, while
 * drawPage and makeSvgPage draw on cairo directly. Pages count from 1, and clips come in twips,
 * twentieths of a point.
 */
#include "qxrender/PDFDocument.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <cairo-svg.h>

#include "DocumentSource.h"
#include "ImageWriters.h"
#include "PageRenderer.h"
#include "SizeText.h"
#include "qxcommon/QXSafeOFStream.h"

namespace QXRenderNS {

namespace {

// Both bounds are needed: a square of 30000 a side would hold 900 million pixels. At 4 bytes each,
// 120 million pixels take about 480 MB. The side also stays below cairo's own limit of 32767.
constexpr int kMaxSide = 30000;
constexpr double kMaxPixels = 120e6;

// The last, short block makes read() fail, but gcount() still gives its length, so the loop takes
// it and ends when a read yields nothing: 100000 bytes arrive as 65536 and 34464. The size is
// checked before appending, so out does not grow past kMaxBytes.
bool readStream(std::istream& in, std::string& out) {
    try {
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            if (out.size() + size_t(in.gcount()) > DocumentSource::kMaxBytes) return false;
            out.append(buffer, size_t(in.gcount()));
        }
    } catch (const std::exception&) {
        return false;
    }
    // Reaching the end sets eofbit and failbit, which is normal here; badbit marks a real read
    // error.
    return !in.bad();
}

// Called by cairo with the stream as closure. The error returned for a failed write stays on the
// surface, where makeSvgPage finds it.
cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::ostream*>(closure);
    out->write(reinterpret_cast<const char*>(data), std::streamsize(length));
    return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Writes through a temporary file beside path, renamed over it once write() succeeded.
template <class Write>
bool toFile(const std::string& path, Write&& write) {
    QXCommonNS::QXSafeOFStream out(path);
    if (!out.isOpen()) return false;
    if (!write(static_cast<std::ostream&>(out))) {
        out.discard();
        return false;
    }
    return out.commit();
}

} // namespace

// The rotations set by the caller, by page number, live beside the source, so closing the document
// forgets them. The hide and smoothing settings belong to PDFDocument and outlast it.
struct PDFDocument::Impl {
    DocumentSource source;
    std::map<int, int> rotations;

    HideRules rules(const PDFDocument& d) const {
        return HideRules{d.m_hideText, d.m_hideNonText, !d.m_artifactVisible, !d.m_nonArtifactVisible};
    }
    // A page number out of range gives a ShownPage without a page, which callers detect through
    // valid(). A set rotation replaces the page's own instead of adding to it; ShownPage gets both
    // and turns by the difference.
    ShownPage shown(const PDFDocument& d, int page) {
        if (page < 1 || page > source.pageCount()) return ShownPage(nullptr, 0, 0);
        const int own = source.ownRotation(page);
        auto it = rotations.find(page);
        return ShownPage(source.page(page, rules(d)), it != rotations.end() ? it->second : own, own);
    }
};

PDFDocument::PDFDocument() = default;
PDFDocument::~PDFDocument() = default;

bool PDFDocument::openDocument(const std::string& path, const std::u16string& password) {
    // Closing first means that a failed open leaves the document closed, not showing the previous
    // file.
    closeDocument();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    return openDocument(in, password);
}

bool PDFDocument::openDocument(std::istream& stream, const std::u16string& password) {
    closeDocument();
    std::string bytes;
    if (!readStream(stream, bytes)) return false;
    auto impl = std::make_unique<Impl>();
    if (!impl->source.open(std::move(bytes), password)) return false;
    // Stored after the source has opened, so m_impl is either empty or usable.
    m_impl = std::move(impl);
    return true;
}

void PDFDocument::closeDocument() { m_impl.reset(); }

bool PDFDocument::isOpen() const { return m_impl != nullptr; }

int PDFDocument::getPageCount() const { return m_impl ? m_impl->source.pageCount() : 0; }

TwipSize PDFDocument::getPageSize(int page) const {
    if (!m_impl) return {};
    // The size is poppler's, which does not depend on what is hidden.
    const int own = m_impl->source.ownRotation(page);
    auto it = m_impl->rotations.find(page);
    ShownPage s(page >= 1 && page <= getPageCount() ? m_impl->source.page(page, HideRules{}) : nullptr,
                it != m_impl->rotations.end() ? it->second : own, own);
    if (!s.valid()) return {};
    // For A4, 595.276 by 841.89 points become 11906 by 16838 twips. The sides are already swapped
    // for an extra quarter turn.
    return {std::lround(s.width() * 20.0), std::lround(s.height() * 20.0)};
}

// The angle is absolute. Zero is stored as well, so that a page whose own rotation is 90 can be
// shown without it; 360 and negative angles are refused.
bool PDFDocument::setPageRotation(int page, int degrees) {
    if (!m_impl || page < 1 || page > getPageCount()) return false;
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return false;
    m_impl->rotations[page] = degrees;
    return true;
}

int PDFDocument::getPageRotation(int page) const {
    if (!m_impl || page < 1 || page > getPageCount()) return 0;
    auto it = m_impl->rotations.find(page);
    return it != m_impl->rotations.end() ? it->second : m_impl->source.ownRotation(page);
}

void PDFDocument::setSmoothing(bool text, bool graphics, bool) {
    m_smoothText = text;
    m_smoothGraphics = graphics;
}

bool PDFDocument::drawPage(int page, cairo_t* cr, double x, double y, double scale, bool background) {
    // Written as !(scale > 0) so that NaN is refused too; infinity needs the separate test.
    if (!m_impl || !cr || !(scale > 0) || !std::isfinite(scale)) return false;
    ShownPage s = m_impl->shown(*this, page);
    if (!s.valid()) return false;
    cairo_save(cr);
    // Comes before the scaling in draw, so x and y are in the caller's units whatever the scale.
    cairo_translate(cr, x, y);
    cairo_set_antialias(cr, m_smoothGraphics ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    s.draw(cr, s.whole(), m_deviceDpi / 72.0 * scale, background);
    cairo_restore(cr);
    // Errors stick to a cairo context, so this one check covers the calls above it.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

namespace {

// The clip rendered into pixels; false when nothing or too much is asked for.
bool rasterize(ShownPage& s, const PointRect& clip, double dpi, const std::string& sizeText, bool transparent,
               bool smoothText, bool smoothGraphics, RasterImage& out) {
    if (!s.valid() || !(dpi > 0) || !(clip.width() > 0) || !(clip.height() > 0)) return false;
    // The second argument is the clip's width in pixels before any scaling: 612 points at 144 dpi
    // give 1224.
    const double scale = scaleFromSizeText(sizeText, clip.width() / 72.0 * dpi);
    if (!(scale > 0)) return false;
    // Pixels per point. At 144 dpi and scale 1 this is 2, so 612 by 792 points become 1224 by 1584
    // pixels.
    const double k = dpi / 72.0 * scale;
    const double w = std::round(clip.width() * k), h = std::round(clip.height() * k);
    // Checked while still doubles: converting a huge value to int would be undefined, and an int
    // product could overflow.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return false;
    // cairo draws straight into the image's own pixels, which start as the background: white
    // (every byte 0xFF is opaque white) or transparent.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(w));
    if (stride <= 0) return false;
    // May throw std::bad_alloc, which the callers catch.
    out.pixels.assign(size_t(stride) * size_t(h), transparent ? 0x00 : 0xFF);
    // The surface borrows these pixels, so the vector must not be resized or freed before the
    // surface is released.
    SurfacePtr surface(cairo_image_surface_create_for_data(out.pixels.data(), CAIRO_FORMAT_ARGB32, int(w), int(h), stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
        CairoPtr cr(cairo_create(surface.get()));
        cairo_set_antialias(cr.get(), smoothGraphics ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_font_options_t* fonts = cairo_font_options_create();
        cairo_font_options_set_antialias(fonts, smoothText ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr.get(), fonts);
        // cairo_set_font_options has made its own copy, so ours can go.
        cairo_font_options_destroy(fonts);
        // No background is asked for: the pixels already hold it, and a white rectangle would undo
        // the transparency.
        s.draw(cr.get(), clip, k, false);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    // Pending drawing reaches the pixels with the flush, so it must come before they are read.
    cairo_surface_flush(surface.get());
    surface.reset();
    out.width = int(w);
    out.height = int(h);
    out.stride = stride;
    return true;
}

} // namespace

bool PDFDocument::renderPage(int page, double dpi, const std::string& sizeText, const TwipRect* clip, RasterImage& out) {
    if (!m_impl) return false;
    try {
        ShownPage s = m_impl->shown(*this, page);
        // Page height 0 makes fromTwips measure from the shown page's own height.
        const PointRect area = clip ? s.fromTwips(*clip, 0) : s.whole();
        return rasterize(s, area, dpi, sizeText, false, m_smoothText, m_smoothGraphics, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PDFDocument::makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                              const TwipRect& clip, std::ostream& out, bool transparent) {
    if (!m_impl) return false;
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage image;
        // Transparency is kept for full colour; with other colour types the page is rendered on
        // white.
        const bool alpha = transparent && (colorType == ColorFull);
        if (!rasterize(s, s.fromTwips(clip, pageHeight), dpi, sizeText, alpha, m_smoothText, m_smoothGraphics, image))
            return false;
        return writePng(forColorType(image, colorType, alpha), dpi, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PDFDocument::makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                              const TwipRect& clip, const std::string& path, bool transparent) {
    // Rendering runs inside the callback, so a page that fails to render leaves an existing file
    // at path untouched.
    return toFile(path, [&](std::ostream& out) {
        return makePngPage(page, dpi, sizeText, pageHeight, colorType, clip, out, transparent);
    });
}

bool PDFDocument::makePngPage(int page, int dpi, const std::string& sizeText, const TwipRect& clip,
                              const std::string& path, bool transparent) {
    return makePngPage(page, dpi, sizeText, 0, ColorFull, clip, path, transparent);
}

bool PDFDocument::makeJpegPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                               int quality, const TwipRect& clip, std::ostream& out, bool) {
    if (!m_impl) return false;
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage image;
        if (!rasterize(s, s.fromTwips(clip, pageHeight), dpi, sizeText, false, m_smoothText, m_smoothGraphics, image))
            return false;
        return writeJpeg(forColorType(image, colorType, false), quality, dpi, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PDFDocument::makeBmpPage(int page, int dpi, const std::string& sizeText, const TwipRect& clip, std::ostream& out,
                              bool) {
    if (!m_impl) return false;
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage image;
        if (!rasterize(s, s.fromTwips(clip, 0), dpi, sizeText, false, m_smoothText, m_smoothGraphics, image))
            return false;
        return writeBmp(toRgb(image, false), dpi, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PDFDocument::makeBmpPage(int page, int dpi, const std::string& sizeText, std::ostream& out, bool) {
    if (!m_impl) return false;
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage image;
        if (!rasterize(s, s.whole(), dpi, sizeText, false, m_smoothText, m_smoothGraphics, image)) return false;
        return writeBmp(toRgb(image, false), dpi, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PDFDocument::makeSvgPage(int page, const TwipRect& clip, std::ostream& out) {
    if (!m_impl) return false;
    ShownPage s = m_impl->shown(*this, page);
    const PointRect area = s.fromTwips(clip, 0);
    if (!s.valid() || !(area.width() > 0) || !(area.height() > 0) || area.width() > 1e6 || area.height() > 1e6)
        return false;
    // The surface is measured in points, hence the scale of 1.0 below. The stream must stay alive
    // until the surface is finished.
    SurfacePtr surface(cairo_svg_surface_create_for_stream(writeToStream, &out, area.width(), area.height()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
        CairoPtr cr(cairo_create(surface.get()));
        // Unlike the prefilled pixels of a bitmap, an SVG starts empty, so the white page is drawn
        // here.
        s.draw(cr.get(), area, 1.0, true);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    // Finishing sends the remaining output through writeToStream, so the status is read afterwards
    // to catch a late write error.
    cairo_surface_finish(surface.get());
    const bool ok = cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
    // Without the flush, a failure to write buffered bytes could still be hidden from the check of
    // out.
    out.flush();
    return ok && bool(out);
}

} // namespace QXRenderNS
