#include "PageDrawer.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <optional>

#include <cairo-svg.h>
#include <sys/mman.h>
#include <unistd.h>

#include "DocumentSource.h"
#include "qxrender_pixels/ImageWriters.h"
#include "PageRenderer.h"
#include "SizeText.h"

namespace QXRenderNS {

namespace {

constexpr int kMaxSide = kMaxPictureSide;
constexpr double kMaxPixels = kMaxPicturePixels;
// Pixel offsets beyond this are no page's (a side of 30000 pixels at the largest scale).
constexpr double kMaxOffset = 1e9;
// The largest page image kept for cutting clips from it: a Letter or A4 page at 350 dpi.
constexpr double kMaxKeptPixels = 12.5e6;
// Points around a part drawn within which a picture counts as touching it (its smoothed edges).
constexpr double kPictureMargin = 4;
// The resolution large pictures keep in an SVG file.
constexpr double kSvgPictureDpi = 300;

cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::ostream*>(closure);
    out->write(reinterpret_cast<const char*>(data), std::streamsize(length));
    return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

namespace {

// Pixels [x, x + width) x [y, y + height) of the page drawn at scale pixels a point.
struct PixelRect {
    long x = 0, y = 0, width = 0, height = 0;
    bool contains(const PixelRect& r) const {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
};

// The clip's pixels at dpi and the size text: its size rounded, its corner on the nearest
// pixel of the whole page's drawing; false when nothing or too much is asked for.
bool pixelsOf(const PointRect& clip, double dpi, const std::string& sizeText, double& scale, PixelRect& out) {
    if (!(dpi > 0) || !(clip.width() > 0) || !(clip.height() > 0)) return false;
    const double factor = scaleFromSizeText(sizeText, clip.width() / 72.0 * dpi);
    if (!(factor > 0)) return false;
    const double k = dpi / 72.0 * factor;
    const double w = std::round(clip.width() * k), h = std::round(clip.height() * k);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return false;
    const double x = std::round(clip.left * k), y = std::round(clip.top * k);
    if (!(std::fabs(x) <= kMaxOffset) || !(std::fabs(y) <= kMaxOffset)) return false;
    scale = k;
    out = {long(x), long(y), long(w), long(h)};
    return true;
}

// Storage of a page drawing in huge pages where the system lends them on request: a fault
// per 2 MB instead of one per 4 KB page, and fresh memory's faults cost more than the drawing
// on a busy machine. Only the huge pages wholly inside the storage are asked for.
void adviseHugePages(std::vector<uint8_t>& pixels) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (pixels.capacity() < 2 * kHuge) return;
    const auto begin = reinterpret_cast<uintptr_t>(pixels.data());
    const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = (begin + pixels.capacity()) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)pixels;
#endif
}

// Makes the storage's bytes [from, to), not yet written, present in one call before they are
// cleared: written first, fresh memory faults a 4 KB page at a time where huge pages do not
// cover it (the start of every storage, all of a small one), and on a virtual machine each
// such fault costs more than clearing the page. A system without the call faults as before.
void makePresent(std::vector<uint8_t>& pixels, size_t from, size_t to) {
#ifdef MADV_POPULATE_WRITE
    if (to <= from) return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(pixels.data()) + from) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(pixels.data()) + to;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)pixels, (void)from, (void)to;
#endif
}

// The page's pixels of rect at scale pixels a point. cairo draws straight into the image's
// own pixels, which start as the background: white (every byte 0xFF is opaque white) or
// transparent.
bool rasterize(ShownPage& s, const PixelRect& rect, double scale, bool transparent, bool smoothText,
               bool smoothGraphics, RasterImage& out) {
    if (!s.valid()) return false;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(rect.width));
    if (stride <= 0) return false;
    const size_t size = size_t(stride) * size_t(rect.height);
    if (size > out.pixels.capacity()) {
        // Never two page images at once: storage too small goes before the new one is made.
        // Room for the whole page costs nothing until drawn into, and spares the next, larger
        // clips of the page fresh memory.
        std::vector<uint8_t>().swap(out.pixels);
        const double page = (std::ceil(s.width() * scale) + 2) * (std::ceil(s.height() * scale) + 2) * 4;
        out.pixels.reserve(std::max(size, size_t(std::min(page, kMaxKeptPixels * 4))));
        adviseHugePages(out.pixels);
    }
    // Storage is written up to its size (each drawing clears what it draws into); new storage
    // has none.
    makePresent(out.pixels, out.pixels.size(), size);
    out.pixels.assign(size, transparent ? 0x00 : 0xFF);
    SurfacePtr surface(cairo_image_surface_create_for_data(out.pixels.data(), CAIRO_FORMAT_ARGB32, int(rect.width),
                                                           int(rect.height), stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
        CairoPtr cr(cairo_create(surface.get()));
        cairo_set_antialias(cr.get(), smoothGraphics ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_font_options_t* fonts = cairo_font_options_create();
        cairo_font_options_set_antialias(fonts, smoothText ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr.get(), fonts);
        cairo_font_options_destroy(fonts);
        s.drawFromPixel(cr.get(), rect.x, rect.y, scale);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    cairo_surface_flush(surface.get());
    surface.reset();
    out.width = int(rect.width);
    out.height = int(rect.height);
    out.stride = stride;
    return true;
}

// The part rect of image, whose own pixels are at `at` of the page's drawing.
RasterView partOf(const RasterImage& image, const PixelRect& at, const PixelRect& rect) {
    return RasterView(image.pixels.data() + size_t(rect.y - at.y) * size_t(image.stride) + size_t(rect.x - at.x) * 4,
                      int(rect.width), int(rect.height), image.stride);
}

} // namespace

struct PageDrawer::Impl {
    // What a drawing of a page depends on besides the clip.
    struct Drawing {
        int page = 0;
        int rotation = 0;
        int hidden = 0;
        int smoothing = 0;
        double scale = 0;
        bool operator==(const Drawing&) const = default;
    };
    // What the page image clips are cut from shows.
    struct Kept {
        Drawing drawing;
        PixelRect rect;
    };

    DocumentSource source;
    std::map<int, int> rotations;
    // The kept page image, or the last clip drawn while none is kept: its storage stays for
    // the next drawing, since fresh memory costs more than the drawing itself. Drawn images
    // cut from it share it; while one does, the next drawing goes to fresh storage.
    std::shared_ptr<RasterImage> storage = std::make_shared<RasterImage>();
    std::optional<Kept> kept;
    // Why the last drawing call failed, and the pictures it left out.
    DrawFailure failure = DrawFailure::None;
    std::vector<LeftOutPicture> leftOut;

    // A drawing call starts.
    void start() {
        failure = DrawFailure::None;
        leftOut.clear();
    }

    bool fail(DrawFailure why) {
        failure = why;
        return false;
    }

    // The storage, to draw into: none other reads it.
    RasterImage& ownStorage() {
        if (storage.use_count() > 1) {
            kept.reset();
            storage = std::make_shared<RasterImage>();
        }
        // What the last reader did with the pixels happens before they are drawn over.
        std::atomic_thread_fence(std::memory_order_acquire);
        return *storage;
    }

    int rotation(int page) {
        auto it = rotations.find(page);
        return it != rotations.end() ? it->second : source.ownRotation(page);
    }
    Drawing drawing(const PageDrawer& d, int page, double scale) {
        return {page, rotation(page), rules(d).key(), int(d.m_settings.smoothText) | int(d.m_settings.smoothGraphics) << 1, scale};
    }
    // The clip's pixels: a part of the kept page image when it holds them, else drawn (into
    // drawn while a page image is kept or when intoDrawn). view is valid until the next call.
    // leaveOut: pictures beyond any page are left out rather than refused.
    bool pixels(const PageDrawer& d, ShownPage& s, int page, const PointRect& clip, double dpi,
                const std::string& sizeText, bool transparent, RasterImage& drawn, RasterView& view,
                bool intoDrawn = false, bool leaveOut = false) {
        double scale = 0;
        PixelRect rect;
        if (!s.valid()) return fail(DrawFailure::Unreadable);
        if (!pixelsOf(clip, dpi, sizeText, scale, rect)) return fail(DrawFailure::TooLarge);
        if (kept && !transparent && kept->drawing == drawing(d, page, scale) && kept->rect.contains(rect)) {
            view = partOf(*storage, kept->rect, rect);
            return true;
        }
        RasterImage& into = kept || intoDrawn ? drawn : ownStorage();
        std::optional<ShownPage> part;
        if (!bounded(d, s, page, shownPart(rect, scale), scale, part, leaveOut)) return false;
        if (!part) part = forPart(d, s, page, rect, scale);
        if (!rasterize(part ? *part : s, rect, scale, transparent, d.m_settings.smoothText, d.m_settings.smoothGraphics, into))
            return fail(DrawFailure::Drawing);
        view = into;
        return true;
    }

    // The points of the shown page that the pixels rect at scale may show, with the margin of
    // the pictures touching it.
    static PointRect shownPart(const PixelRect& rect, double scale) {
        return {double(rect.x) / scale - kPictureMargin, double(rect.y) / scale - kPictureMargin,
                double(rect.x + rect.width) / scale + kPictureMargin, double(rect.y + rect.height) / scale + kPictureMargin};
    }

    // The page to draw part (points of the shown page) of at scale when its large pictures must
    // be bounded (into bounded, else left empty); false with the failure set when the part shows
    // a picture beyond what any page can show, unless leaveOut leaves such pictures out.
    bool bounded(const PageDrawer& d, const ShownPage& s, int page, const PointRect& part, double scale,
                 std::optional<ShownPage>& out, bool leaveOut = false) {
        if (!source.hasLargePictures(page)) return true;
        UserRect keep;
        const bool inPart = s.toUser(part, keep);
        PopplerPagePtr copy;
        switch (source.boundedPage(page, rules(d), scale, inPart ? &keep : nullptr, copy, leaveOut ? &leftOut : nullptr)) {
        case PictureFit::Refused: return fail(DrawFailure::PictureTooLarge);
        case PictureFit::Bounded: out = s.withPage(std::move(copy)); return true;
        default: return true;
        }
    }

    // The page to draw a part of it from: a copy without the large pictures wholly outside the
    // part when the part is small beside the page and the page has such pictures, else none (s).
    std::optional<ShownPage> forPart(const PageDrawer& d, const ShownPage& s, int page, const PixelRect& rect, double scale) {
        const PointRect part = shownPart(rect, scale);
        UserRect keep;
        if (rules(d).any() || part.width() * part.height() * 4 > s.width() * s.height() || !s.toUser(part, keep))
            return std::nullopt;
        PopplerPagePtr copy = source.pageShowing(page, keep);
        if (!copy) return std::nullopt;
        return s.withPage(std::move(copy));
    }

    HideRules rules(const PageDrawer& d) const {
        return HideRules{d.m_settings.hideText, d.m_settings.hideNonText, !d.m_settings.artifactVisible, !d.m_settings.nonArtifactVisible};
    }
    ShownPage shown(const PageDrawer& d, int page) {
        if (page < 1 || page > source.pageCount()) return ShownPage(nullptr, 0, 0);
        return ShownPage(source.page(page, rules(d)), rotation(page), source.ownRotation(page));
    }
};

PageDrawer::PageDrawer() = default;
PageDrawer::~PageDrawer() = default;

bool PageDrawer::open(std::shared_ptr<const std::string> bytes, const std::u16string& password,
                      std::shared_ptr<SharedReading> parsed) {
    auto impl = std::make_unique<Impl>();
    if (!impl->source.open(std::move(bytes), password, std::move(parsed))) return false;
    m_impl = std::move(impl);
    return true;
}

int PageDrawer::getPageCount() const { return m_impl ? m_impl->source.pageCount() : 0; }

TwipSize PageDrawer::getPageSize(int page) const {
    if (!m_impl) return {};
    // The size is poppler's, which does not depend on what is hidden.
    const int own = m_impl->source.ownRotation(page);
    auto it = m_impl->rotations.find(page);
    ShownPage s(page >= 1 && page <= getPageCount() ? m_impl->source.page(page, HideRules{}) : nullptr,
                it != m_impl->rotations.end() ? it->second : own, own);
    if (!s.valid()) return {};
    return {std::lround(s.width() * 20.0), std::lround(s.height() * 20.0)};
}

bool PageDrawer::setPageRotation(int page, int degrees) {
    if (!m_impl) return false;
    m_impl->start();
    m_impl->rotations[page] = degrees;
    return true;
}

void PageDrawer::setSettings(const DrawSettings& settings) {
    m_settings = settings;
}

bool PageDrawer::drawPage(int page, cairo_t* cr, double x, double y, double scale, bool background) {
    if (!m_impl || !cr || !(scale > 0) || !std::isfinite(scale)) return false;
    m_impl->start();
    ShownPage s = m_impl->shown(*this, page);
    if (!s.valid()) return false;
    const double k = m_settings.deviceDpi / 72.0 * scale;
    std::optional<ShownPage> bounded;
    if (!m_impl->bounded(*this, s, page, s.whole(), k, bounded, true)) return false;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_set_antialias(cr, m_settings.smoothGraphics ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    (bounded ? *bounded : s).draw(cr, s.whole(), k, background);
    cairo_restore(cr);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

bool PageDrawer::renderPage(int page, double dpi, const std::string& sizeText, const TwipRect* clip, RasterImage& out) {
    if (!m_impl) return false;
    m_impl->start();
    try {
        ShownPage s = m_impl->shown(*this, page);
        const PointRect area = clip ? s.fromTwips(*clip, 0) : s.whole();
        RasterImage drawn;
        RasterView view;
        if (!m_impl->pixels(*this, s, page, area, dpi, sizeText, false, drawn, view, false, true)) return false;
        out.width = view.width;
        out.height = view.height;
        out.stride = view.width * 4;
        out.pixels.resize(size_t(out.stride) * size_t(out.height));
        for (int y = 0; y < view.height; ++y)
            std::memcpy(out.pixels.data() + size_t(y) * size_t(out.stride), view.row(y), size_t(out.stride));
        return true;
    } catch (const std::bad_alloc&) {
        return m_impl->fail(DrawFailure::OutOfMemory);
    }
}

bool PageDrawer::keepPageImage(int page, int dpi, const std::string& sizeText, int pageHeight,
                               const TwipRect& region) {
    if (!m_impl) return false;
    m_impl->start();
    try {
        ShownPage s = m_impl->shown(*this, page);
        double scale = 0;
        PixelRect rect;
        if (!s.valid() || !pixelsOf(s.fromTwips(region, pageHeight), dpi, sizeText, scale, rect)) return false;
        // A clip inside the region rounds to at most a pixel past the region's rounded edges.
        rect = {rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2};
        const Impl::Drawing drawing = m_impl->drawing(*this, page, scale);
        std::optional<Impl::Kept>& kept = m_impl->kept;
        if (kept && kept->drawing == drawing && kept->rect.contains(rect)) return true;
        kept.reset();
        if (double(rect.width) * double(rect.height) > kMaxKeptPixels) {
            dropPageImage();
            return false;
        }
        std::optional<ShownPage> bounded;
        if (!m_impl->bounded(*this, s, page, Impl::shownPart(rect, scale), scale, bounded)) return false;
        if (!rasterize(bounded ? *bounded : s, rect, scale, false, m_settings.smoothText, m_settings.smoothGraphics,
                       m_impl->ownStorage()))
            return false;
        kept = Impl::Kept{drawing, rect};
        return true;
    } catch (const std::bad_alloc&) {
        dropPageImage();
        return m_impl->fail(DrawFailure::OutOfMemory);
    }
}

DrawFailure PageDrawer::lastFailure() const { return m_impl ? m_impl->failure : DrawFailure::Unreadable; }

const std::vector<LeftOutPicture>& PageDrawer::leftOut() const {
    static const std::vector<LeftOutPicture> none;
    return m_impl ? m_impl->leftOut : none;
}

void PageDrawer::dropPageImage() {
    if (!m_impl) return;
    m_impl->kept.reset();
    m_impl->storage = std::make_shared<RasterImage>();
}

bool PageDrawer::drawImage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                           const TwipRect& clip, DrawnImage& out, bool transparent) {
    if (!m_impl) return false;
    m_impl->start();
    try {
        ShownPage s = m_impl->shown(*this, page);
        const bool alpha = transparent && (colorType == ColorFull);
        RasterView image;
        out.m_page.reset();
        if (!m_impl->pixels(*this, s, page, s.fromTwips(clip, pageHeight), dpi, sizeText, alpha, out.m_pixels,
                            image, true))
            return false;
        // A part of the kept page image is read where it is: the image keeps it alive.
        if (image.data != out.m_pixels.pixels.data()) {
            const RasterImage& kept = *m_impl->storage;
            out.m_page = m_impl->storage;
            out.m_offset = size_t(image.data - kept.pixels.data());
            out.m_width = image.width;
            out.m_height = image.height;
        }
        out.m_colorType = colorType;
        out.m_alpha = alpha;
        out.m_dpi = dpi;
        return true;
    } catch (const std::bad_alloc&) {
        return m_impl->fail(DrawFailure::OutOfMemory);
    }
}

bool PageDrawer::makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                             const TwipRect& clip, std::ostream& out, bool transparent) {
    if (!m_impl) return false;
    m_impl->start();
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage drawn;
        RasterView image;
        const bool alpha = transparent && (colorType == ColorFull);
        if (!m_impl->pixels(*this, s, page, s.fromTwips(clip, pageHeight), dpi, sizeText, alpha, drawn, image))
            return false;
        return encodePng(image, colorType, alpha, dpi, out);
    } catch (const std::bad_alloc&) {
        return m_impl->fail(DrawFailure::OutOfMemory);
    }
}

bool PageDrawer::makeJpegPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                              int quality, const TwipRect& clip, std::ostream& out, bool) {
    if (!m_impl) return false;
    m_impl->start();
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage drawn;
        RasterView image;
        if (!m_impl->pixels(*this, s, page, s.fromTwips(clip, pageHeight), dpi, sizeText, false, drawn, image))
            return false;
        return writeJpeg(forColorType(image, colorType, false), quality, dpi, out);
    } catch (const std::bad_alloc&) {
        return m_impl->fail(DrawFailure::OutOfMemory);
    }
}

bool PageDrawer::makeBmpPage(int page, int dpi, const std::string& sizeText, const TwipRect* clip, std::ostream& out) {
    if (!m_impl) return false;
    m_impl->start();
    try {
        ShownPage s = m_impl->shown(*this, page);
        RasterImage drawn;
        RasterView image;
        if (!m_impl->pixels(*this, s, page, clip ? s.fromTwips(*clip, 0) : s.whole(), dpi, sizeText, false, drawn,
                            image))
            return false;
        return writeBmp(toRgb(image, false), dpi, out);
    } catch (const std::bad_alloc&) {
        return m_impl->fail(DrawFailure::OutOfMemory);
    }
}

bool PageDrawer::makeSvgPage(int page, const TwipRect& clip, std::ostream& out) {
    if (!m_impl) return false;
    m_impl->start();
    ShownPage s = m_impl->shown(*this, page);
    const PointRect area = s.fromTwips(clip, 0);
    if (!s.valid()) return m_impl->fail(DrawFailure::Unreadable);
    if (!(area.width() > 0) || !(area.height() > 0) || area.width() > 1e6 || area.height() > 1e6)
        return m_impl->fail(DrawFailure::TooLarge);
    // The pictures of an SVG file are kept at the resolution of a printed page.
    std::optional<ShownPage> bounded;
    if (!m_impl->bounded(*this, s, page, area, kSvgPictureDpi / 72.0, bounded)) return false;
    SurfacePtr surface(cairo_svg_surface_create_for_stream(writeToStream, &out, area.width(), area.height()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return m_impl->fail(DrawFailure::Drawing);
    {
        CairoPtr cr(cairo_create(surface.get()));
        (bounded ? *bounded : s).draw(cr.get(), area, 1.0, true);
        // A stream that fails is a failed write, not a failed drawing.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return cairo_status(cr.get()) == CAIRO_STATUS_WRITE_ERROR ? false : m_impl->fail(DrawFailure::Drawing);
    }
    cairo_surface_finish(surface.get());
    const bool ok = cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
    out.flush();
    return ok && bool(out);
}

} // namespace QXRenderNS

extern "C" __attribute__((visibility("default"))) QXRenderNS::RenderEngine* qxrender_make_engine() {
    return new (std::nothrow) QXRenderNS::PageDrawer();
}
