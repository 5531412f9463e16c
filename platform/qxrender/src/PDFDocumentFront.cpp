// The renderer document: it reads the PDF through the toolkit, which answers page counts, sizes
// and rotations, and opens the drawing engine (poppler and cairo, a library of its own) only
// when a page is first drawn.
#include "qxrender/PDFDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

#include "qxrender_pixels/ImageWriters.h"
#include "qxrender/RenderEngine.h"
#include "qxrender/SharedReading.h"
#include "qxcommon/QXModule.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxtoolkit/PtlPDFDocument.h"

namespace QXRenderNS {

namespace {

bool readStream(std::istream& in, std::string& out) {
    try {
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            if (out.size() + size_t(in.gcount()) > kMaxDocumentBytes) return false;
            out.append(buffer, size_t(in.gcount()));
        }
    } catch (const std::exception&) {
        return false;
    }
    return !in.bad();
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

// The engine's maker, from its library opened on the first call (null, said once on standard
// error, when the library cannot be loaded). It is not loaded ahead on a thread of its own:
// the loader holds its lock for the whole load (20 to 40 ms, with poppler's and cairo's
// libraries), and meanwhile the caller's new threads, thread-local objects and libraries opened
// on demand wait for it, so the caller loses about what the early load would gain.
MakeRenderEngine engineMaker() {
    static const MakeRenderEngine make = [] {
        std::string error;
        void* module = QXCommonNS::openModule(kRenderEngineLibraryName, reinterpret_cast<const void*>(&engineMaker), error);
        void* entry = module ? QXCommonNS::moduleEntry(module, kRenderEngineEntryName, error) : nullptr;
        if (!entry) std::fprintf(stderr, "The page renderer cannot be loaded: %s\n", error.c_str());
        return reinterpret_cast<MakeRenderEngine>(entry);
    }();
    return make;
}

// A length in millimetres as twips, as the engine rounds points: a value a hair off a half
// twip through the conversion rounds as the points it came from.
long twipsOf(double millimetres) {
    const double twips = millimetres / 25.4 * 1440.0;
    return std::lround(std::round(twips * 1e6) / 1e6);
}

} // namespace

struct PDFDocument::Impl {
    std::shared_ptr<const std::string> bytes;
    std::u16string password;
    // The toolkit's reading of the bytes, shared with the documents opened from this one;
    // null when it cannot read them (the engine then answers everything).
    std::shared_ptr<SharedReading> parsed;
    // Its page count, read once: the reading is not loaded again while it is shared.
    int parsedPages = 0;
    std::map<int, int> rotations;
    std::unique_ptr<RenderEngine> engine;
    bool engineFailed = false;

    ~Impl() { std::fill(password.begin(), password.end(), u'\0'); }

    // The engine with the document open in it, made on the first call; null when it cannot
    // be loaded or cannot read the document.
    RenderEngine* drawing() {
        if (engine || engineFailed) return engine.get();
        engineFailed = true;
        const MakeRenderEngine make = engineMaker();
        std::unique_ptr<RenderEngine> made(make ? make() : nullptr);
        if (!made || !made->open(bytes, password, parsed)) return nullptr;
        for (const auto& [page, degrees] : rotations) made->setPageRotation(page, degrees);
        engine = std::move(made);
        engineFailed = false;
        return engine.get();
    }
    int pageCount() const {
        if (parsed) return parsedPages;
        return engine ? engine->getPageCount() : 0;
    }
    int ownRotation(int page) const {
        if (!parsed) return 0;
        try {
            return parsed->use([page](QXToolkitNS::PtlPDFDocument& doc) { return doc.getPages().get(page - 1).getRotateNative(); });
        } catch (const std::exception&) {
            return 0;
        }
    }
};

PDFDocument::PDFDocument() = default;
PDFDocument::~PDFDocument() = default;

bool PDFDocument::openDocument(const std::string& path, const std::u16string& password) {
    closeDocument();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    return openDocument(in, password);
}

bool PDFDocument::openDocument(std::istream& stream, const std::u16string& password) {
    closeDocument();
    auto bytes = std::make_shared<std::string>();
    if (!readStream(stream, *bytes)) return false;
    return openDocument(std::shared_ptr<const std::string>(std::move(bytes)), password);
}

bool PDFDocument::openDocument(std::shared_ptr<const std::string> bytes, const std::u16string& password) {
    closeDocument();
    if (!bytes || bytes->size() > kMaxDocumentBytes) return false;
    std::shared_ptr<QXToolkitNS::PtlPDFDocument> reading;
    try {
        reading = std::make_shared<QXToolkitNS::PtlPDFDocument>();
        reading->setPassword(QXToolkitNS::PtlParamString(password));
        reading->load(bytes);
    } catch (const std::exception&) {
        // What the toolkit cannot read, poppler may: the engine decides.
        reading.reset();
    }
    return open(std::move(bytes), std::move(reading), password);
}

bool PDFDocument::openDocument(std::shared_ptr<QXToolkitNS::PtlPDFDocument> reading, const std::u16string& password) {
    closeDocument();
    if (!reading) return false;
    std::shared_ptr<const std::string> bytes;
    {
        std::lock_guard<std::recursive_mutex> guard(reading->useLock());
        bytes = reading->getLoadedBytes();
    }
    if (!bytes || bytes->size() > kMaxDocumentBytes) return false;
    return open(std::move(bytes), std::move(reading), password);
}

bool PDFDocument::open(std::shared_ptr<const std::string> bytes, std::shared_ptr<QXToolkitNS::PtlPDFDocument> reading,
                       const std::u16string& password) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->password = password;
    if (reading) {
        impl->parsed = std::make_shared<SharedReading>(std::move(reading));
        impl->parsedPages = impl->parsed->use([](QXToolkitNS::PtlPDFDocument& doc) { return doc.getPages().getCount(); });
    } else if (!impl->drawing()) {
        return false;
    }
    if (impl->pageCount() <= 0 && !impl->drawing()) return false;
    m_impl = std::move(impl);
    return true;
}

bool PDFDocument::shareDocument(const PDFDocument& other) {
    closeDocument();
    if (!other.m_impl || &other == this) return false;
    auto impl = std::make_unique<Impl>();
    impl->bytes = other.m_impl->bytes;
    impl->password = other.m_impl->password;
    impl->rotations = other.m_impl->rotations;
    impl->parsed = other.m_impl->parsed;
    impl->parsedPages = other.m_impl->parsedPages;
    m_impl = std::move(impl);
    m_deviceDpi = other.m_deviceDpi;
    m_hideText = other.m_hideText;
    m_hideNonText = other.m_hideNonText;
    m_artifactVisible = other.m_artifactVisible;
    m_nonArtifactVisible = other.m_nonArtifactVisible;
    m_smoothText = other.m_smoothText;
    m_smoothGraphics = other.m_smoothGraphics;
    return true;
}

bool PDFDocument::prepareDrawing() { return m_impl && m_impl->drawing(); }

void PDFDocument::closeDocument() { m_impl.reset(); }

bool PDFDocument::isOpen() const { return m_impl != nullptr; }

int PDFDocument::getPageCount() const { return m_impl ? m_impl->pageCount() : 0; }

TwipSize PDFDocument::getPageSize(int page) const {
    if (!m_impl || page < 1 || page > getPageCount()) return {};
    // Once drawn, the size is the engine's, which the drawings use; the toolkit's crop box,
    // turned as shown, is the same.
    if (m_impl->engine) return m_impl->engine->getPageSize(page);
    try {
        const QXToolkitNS::PtlRect box =
            m_impl->parsed->use([page](QXToolkitNS::PtlPDFDocument& doc) { return doc.getPages().get(page - 1).getCropBox(); });
        long width = twipsOf(box.getWidth()), height = twipsOf(box.getHeight());
        if (width <= 0 || height <= 0) return {};
        if (getPageRotation(page) % 180 == 90) std::swap(width, height);
        return {width, height};
    } catch (const std::exception&) {
        return {};
    }
}

bool PDFDocument::setPageRotation(int page, int degrees) {
    if (!m_impl || page < 1 || page > getPageCount()) return false;
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return false;
    m_impl->rotations[page] = degrees;
    if (m_impl->engine) m_impl->engine->setPageRotation(page, degrees);
    return true;
}

int PDFDocument::getPageRotation(int page) const {
    if (!m_impl || page < 1 || page > getPageCount()) return 0;
    auto it = m_impl->rotations.find(page);
    return it != m_impl->rotations.end() ? it->second : m_impl->ownRotation(page);
}

void PDFDocument::setSmoothing(bool text, bool graphics, bool) {
    m_smoothText = text;
    m_smoothGraphics = graphics;
}

RenderEngine* PDFDocument::engine() {
    RenderEngine* engine = m_impl ? m_impl->drawing() : nullptr;
    if (engine)
        engine->setSettings(DrawSettings{m_deviceDpi, m_hideText, m_hideNonText, m_artifactVisible, m_nonArtifactVisible,
                                         m_smoothText, m_smoothGraphics});
    return engine;
}

bool PDFDocument::drawPage(int page, cairo_t* cr, double x, double y, double scale, bool background) {
    RenderEngine* e = engine();
    return drew(e, e && e->drawPage(page, cr, x, y, scale, background));
}

bool PDFDocument::renderPage(int page, double dpi, const std::string& sizeText, const TwipRect* clip, RasterImage& out) {
    RenderEngine* e = engine();
    return drew(e, e && e->renderPage(page, dpi, sizeText, clip, out));
}

bool PDFDocument::makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                              const TwipRect& clip, std::ostream& out, bool transparent) {
    RenderEngine* e = engine();
    return drew(e, e && e->makePngPage(page, dpi, sizeText, pageHeight, colorType, clip, out, transparent));
}

bool PDFDocument::drawImage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                            const TwipRect& clip, DrawnImage& out, bool transparent) {
    RenderEngine* e = engine();
    return drew(e, e && e->drawImage(page, dpi, sizeText, pageHeight, colorType, clip, out, transparent));
}

bool PDFDocument::makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                              const TwipRect& clip, const std::string& path, bool transparent) {
    return toFile(path, [&](std::ostream& out) {
        return makePngPage(page, dpi, sizeText, pageHeight, colorType, clip, out, transparent);
    });
}

bool PDFDocument::makePngPage(int page, int dpi, const std::string& sizeText, const TwipRect& clip,
                              const std::string& path, bool transparent) {
    return makePngPage(page, dpi, sizeText, 0, ColorFull, clip, path, transparent);
}

bool PDFDocument::makeJpegPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                               int quality, const TwipRect& clip, std::ostream& out, bool transparent) {
    RenderEngine* e = engine();
    return drew(e, e && e->makeJpegPage(page, dpi, sizeText, pageHeight, colorType, quality, clip, out, transparent));
}

bool PDFDocument::makeBmpPage(int page, int dpi, const std::string& sizeText, const TwipRect& clip, std::ostream& out,
                              bool) {
    RenderEngine* e = engine();
    return drew(e, e && e->makeBmpPage(page, dpi, sizeText, &clip, out));
}

bool PDFDocument::makeBmpPage(int page, int dpi, const std::string& sizeText, std::ostream& out, bool) {
    RenderEngine* e = engine();
    return drew(e, e && e->makeBmpPage(page, dpi, sizeText, nullptr, out));
}

bool PDFDocument::makeSvgPage(int page, const TwipRect& clip, std::ostream& out) {
    RenderEngine* e = engine();
    return drew(e, e && e->makeSvgPage(page, clip, out));
}

bool PDFDocument::keepPageImage(int page, int dpi, const std::string& sizeText, int pageHeight,
                                const TwipRect& region) {
    RenderEngine* e = engine();
    return e && e->keepPageImage(page, dpi, sizeText, pageHeight, region);
}

bool PDFDocument::drew(RenderEngine* engine, bool ok) {
    m_failure = ok ? DrawFailure::None : engine ? engine->lastFailure()
                                                : DrawFailure::Unreadable;
    if (engine) m_leftOut = engine->leftOut();
    else m_leftOut.clear();
    return ok;
}

void PDFDocument::dropPageImage() {
    // Nothing is kept before the first drawing.
    if (m_impl && m_impl->engine) m_impl->engine->dropPageImage();
}

void PDFDocument::releaseEngine() {
    // One that could not be had is not tried again.
    if (m_impl) m_impl->engine.reset();
}

bool writePngFile(const RasterImage& image, int colorType, int dpi, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 ||
        image.pixels.size() < size_t(image.stride) * size_t(image.height))
        return false;
    return toFile(path, [&](std::ostream& out) {
        try {
            return encodePng(RasterView(image), colorType, false, dpi, out);
        } catch (const std::bad_alloc&) {
            return false;
        }
    });
}

RasterView DrawnImage::pixels() const {
    if (!m_page) return RasterView(m_pixels);
    return RasterView(m_page->pixels.data() + m_offset, m_width, m_height, m_page->stride);
}

void DrawnImage::release() { m_page.reset(); }

bool DrawnImage::writePng(std::ostream& out) const {
    try {
        return encodePng(pixels(), m_colorType, m_alpha, m_dpi, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DrawnImage::writeJpeg(int quality, std::ostream& out) const {
    try {
        return QXRenderNS::writeJpeg(forColorType(pixels(), m_colorType, false), quality, m_dpi, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace QXRenderNS
