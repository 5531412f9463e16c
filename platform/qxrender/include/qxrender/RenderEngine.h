// The drawing half of the renderer (poppler and cairo) behind a document: it lives in a library
// of its own, opened on a document's first drawing, so that a process that only opens PDFs and
// reads their page sizes never loads poppler, cairo and what they pull in.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qxrender/PDFDocument.h"

namespace QXRenderNS {

class SharedReading;

// Files above this size are not opened.
inline constexpr size_t kMaxDocumentBytes = size_t(2) << 30;

// The document's settings that drawings depend on.
struct DrawSettings {
    double deviceDpi = 96.0;
    bool hideText = false;
    bool hideNonText = false;
    bool artifactVisible = true;
    bool nonArtifactVisible = true;
    bool smoothText = true;
    bool smoothGraphics = true;
};

// The drawing calls of PDFDocument, with its meanings; rotations and settings are handed over
// by the document before the drawings they apply to.
class RenderEngine {
public:
    virtual ~RenderEngine() = default;

    // The PDF's bytes (kept alive by the engine as long as it reads them) with its password;
    // parsed: the toolkit's reading of the same bytes, or null to read them again when needed.
    virtual bool open(std::shared_ptr<const std::string> bytes, const std::u16string& password,
                      std::shared_ptr<SharedReading> parsed) = 0;
    virtual int getPageCount() const = 0;
    virtual TwipSize getPageSize(int page) const = 0;
    virtual bool setPageRotation(int page, int degrees) = 0;
    virtual void setSettings(const DrawSettings& settings) = 0;

    virtual bool drawPage(int page, cairo_t* cr, double x, double y, double scale, bool background) = 0;
    virtual bool renderPage(int page, double dpi, const std::string& sizeText, const TwipRect* clip,
                            RasterImage& out) = 0;
    virtual bool makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                             const TwipRect& clip, std::ostream& out, bool transparent) = 0;
    virtual bool drawImage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                           const TwipRect& clip, DrawnImage& out, bool transparent) = 0;
    virtual bool makeJpegPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                              int quality, const TwipRect& clip, std::ostream& out, bool transparent) = 0;
    virtual bool makeBmpPage(int page, int dpi, const std::string& sizeText, const TwipRect* clip,
                             std::ostream& out) = 0;
    virtual bool makeSvgPage(int page, const TwipRect& clip, std::ostream& out) = 0;
    virtual bool keepPageImage(int page, int dpi, const std::string& sizeText, int pageHeight,
                               const TwipRect& region) = 0;
    virtual void dropPageImage() = 0;
    // Why the last drawing call failed (None when it did, or when only its stream failed).
    virtual DrawFailure lastFailure() const = 0;
    // The pictures the last drawing call left out.
    virtual const std::vector<LeftOutPicture>& leftOut() const = 0;
};

// The engine's library and its entry, which makes an engine (null when out of memory).
inline constexpr const char* kRenderEngineLibraryName = "libqxrender_draw.so";
inline constexpr const char* kRenderEngineEntryName = "qxrender_make_engine";
using MakeRenderEngine = RenderEngine* (*)();

} // namespace QXRenderNS
