// The page renderer: draws the pages of one PDF and makes PNG, JPEG, BMP and SVG page images,
// optionally with text, everything but text, or artifacts left out.
//
// Pages are numbered from 1. A page is shown turned by the rotation set with setPageRotation
// (degrees from its unrotated user space), or by its own /Rotate until one is set; page sizes
// and clip rectangles refer to the page as shown.
//
// Image sizes: the DPI gives pixels per inch of the page, and the size text scales that: "N%"
// (N/100), a plain factor ("1.0", "0.5"), or "Npx" (the image N pixels wide, its height in
// proportion). Images are limited to 30000 pixels a side and 120 million pixels in all; a
// larger request fails.
//
// Pictures beyond what any page image can show (more than 120 million pixels declared, or a
// decoding that would take more memory than a drawing may): drawPage and renderPage, which draw
// a page to show or read it, leave them out (their place shows what lies under them) and name
// them in leftOutPictures; the page images made for files (makePngPage to keepPageImage) are
// refused instead, with DrawFailure::PictureTooLarge, since they are the picture's export.
//
// Leaving things out works on a private one-page copy of the page whose content (with its
// forms and annotation appearances) is rewritten without the operators hidden; poppler renders
// that copy.
//
// Calls on one document come from one thread at a time (the caller locks); separate documents
// may be used on separate threads. Nothing throws; failures answer false, 0 or an empty size.
#pragma once

#include "qxrender_export.h"

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qxrender/RenderTypes.h"

typedef struct _cairo cairo_t;

namespace QXToolkitNS {
class PtlPDFDocument;
}

namespace QXRenderNS {

struct RasterView;
class RenderEngine;

// A PNG or JPEG page image drawn but not yet encoded. It can be written to a file on another
// thread while the document draws the next one; the bytes are those makePngPage or makeJpegPage
// would write. A clip cut from the document's kept page image reads that image where it is and
// keeps it alive (the document draws its next one into fresh storage meanwhile) until release.
class QXRENDER_EXPORT DrawnImage {
public:
    bool writePng(std::ostream& out) const;
    // quality 1 to 100.
    bool writeJpeg(int quality, std::ostream& out) const;
    // The bytes of its pixels (of a clip of a kept page image, those it reads there).
    std::size_t size() const {
        return m_page ? std::size_t(m_width) * std::size_t(m_height) * 4 : m_pixels.pixels.size();
    }
    // Whether it reads a kept page image, which it keeps alive until release.
    bool readsPageImage() const { return m_page != nullptr; }
    // Lets a kept page image it reads go; its own storage stays for the next drawing.
    void release();

private:
    friend class PDFDocument;
    friend class PageDrawer;
    RasterView pixels() const;
    RasterImage m_pixels;
    // The kept page image read, and where in it: the clip's first byte and its size.
    std::shared_ptr<const RasterImage> m_page;
    std::size_t m_offset = 0;
    int m_width = 0;
    int m_height = 0;
    int m_colorType = ColorFull;
    bool m_alpha = false;
    double m_dpi = 0;
};

class QXRENDER_EXPORT PDFDocument {
public:
    PDFDocument();
    ~PDFDocument();
    PDFDocument(const PDFDocument&) = delete;
    PDFDocument& operator=(const PDFDocument&) = delete;

    // Opens the PDF at path (UTF-8) with a password (user or owner; empty for none). A document
    // already open is closed first. The file is read whole (at most 2 GiB).
    bool openDocument(const std::string& path, const std::u16string& password = {});
    // Opens the PDF read from the stream (to its end).
    bool openDocument(std::istream& stream, const std::u16string& password = {});
    // Opens the PDF of these bytes, read where they are (shared, not copied): one copy of a
    // file the caller has read already serves both.
    bool openDocument(std::shared_ptr<const std::string> bytes, const std::u16string& password = {});
    // Opens the PDF the toolkit document has loaded (with this password), through its reading
    // and its bytes, shared rather than read again: the pages are those the toolkit sees. From
    // now on the caller's uses of the toolkit document hold its useLock(), and it is not loaded
    // again while this (or a document opened from this) has it.
    bool openDocument(std::shared_ptr<QXToolkitNS::PtlPDFDocument> reading, const std::u16string& password = {});
    // Opens the document other has open, for drawing on another thread: its bytes (shared, not
    // copied), password, rotations and drawing settings as they are now. Call under other's lock.
    // The drawing engine is not made yet: prepareDrawing (or the first drawing) makes it, and
    // needs no lock of other's.
    bool shareDocument(const PDFDocument& other);
    // Makes the drawing engine with the document read into it, as the first drawing would (it
    // loads the engine's libraries on the first call of the process). False when it cannot.
    bool prepareDrawing();
    void closeDocument();
    bool isOpen() const;
    int getPageCount() const;

    // The page's size as shown, in twips; (0, 0) for a page not in the document.
    TwipSize getPageSize(int page) const;
    // The rotation later renderings of the page show: 0, 90, 180 or 270 (other values fail).
    bool setPageRotation(int page, int degrees);
    int getPageRotation(int page) const;

    // Draws the page with its top left corner at (x, y) of the context's user space, one point
    // being deviceDpi / 72 x scale units. With background, the page's area is painted white
    // first. The context's state is restored afterwards.
    bool drawPage(int page, cairo_t* cr, double x, double y, double scale, bool background = true);
    void setDeviceDpi(double dpi) { m_deviceDpi = dpi > 0 ? dpi : 96.0; }
    // The clip (null: the whole page) rendered at dpi and the size text, on white.
    bool renderPage(int page, double dpi, const std::string& sizeText, const TwipRect* clip, RasterImage& out);

    // Page images of the clip. pageHeight: the page height (twips) the clip's y values are
    // measured from; 0 for the page's own. transparent: the page's background stays
    // transparent (PNG in full colour only), else it is white. Files are written through a
    // temporary file beside the target and renamed once complete.
    bool makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                     const TwipRect& clip, std::ostream& out, bool transparent = false);
    // The same page image drawn, to be encoded later (the storage of out is reused).
    bool drawImage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                   const TwipRect& clip, DrawnImage& out, bool transparent = false);
    bool makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                     const TwipRect& clip, const std::string& path, bool transparent = false);
    bool makePngPage(int page, int dpi, const std::string& sizeText, const TwipRect& clip, const std::string& path,
                     bool transparent = false);
    // quality 1 to 100.
    bool makeJpegPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType, int quality,
                      const TwipRect& clip, std::ostream& out, bool transparent = false);
    // 24-bit BMP of the clip, or of the whole page.
    bool makeBmpPage(int page, int dpi, const std::string& sizeText, const TwipRect& clip, std::ostream& out,
                     bool transparent = false);
    bool makeBmpPage(int page, int dpi, const std::string& sizeText, std::ostream& out, bool transparent = false);
    // Vector SVG of the clip, one unit a point.
    bool makeSvgPage(int page, const TwipRect& clip, std::ostream& out);

    // Every clip is drawn on the pixel grid of its whole page (its corner on the nearest
    // pixel), so that clips of one page can be cut from one drawing of it: keepPageImage draws
    // the region of the page (twips, measured as the clips above) once, and later page images
    // on white whose clip lies inside it and whose page, scale, rotation, hidden things and
    // smoothing match are cut from it, pixel for pixel what drawing them would give. One page
    // image is kept at a time (none larger than an A4 page at 350 dpi); keeping another or
    // dropPageImage frees it (and the storage kept for the next drawing) once no DrawnImage
    // reads it. False when the region cannot be drawn or is too large to keep.
    bool keepPageImage(int page, int dpi, const std::string& sizeText, int pageHeight, const TwipRect& region);
    void dropPageImage();
    // Lets the drawing engine go with all it has read of the document (every page it has drawn,
    // with its annotations, and the fonts); the next drawing opens it again. The engine keeps
    // those until the document closes, which a long run of drawings feels. Images drawn before
    // keep the page image they read.
    void releaseEngine();

    // Why the last drawing call (drawPage to makeSvgPage) failed: None when it did not fail, or
    // when only writing to its stream did.
    DrawFailure lastDrawFailure() const { return m_failure; }
    // The pictures the last drawing call left out (drawPage and renderPage only; see above).
    const std::vector<LeftOutPicture>& leftOutPictures() const { return m_leftOut; }

    // What later renderings leave out.
    void setHideText(bool hide) { m_hideText = hide; }
    void setHideNonText(bool hide) { m_hideNonText = hide; }
    void setArtifactVisible(bool visible) { m_artifactVisible = visible; }
    void setNonArtifactVisible(bool visible) { m_nonArtifactVisible = visible; }

    // Anti-aliasing of text and of graphics; images are always smoothed by poppler.
    void setSmoothing(bool text, bool graphics, bool images);
    // Accepted for callers of the interface; this renderer has nothing they select.
    void setLoadPageCount(int) {}
    void setSearchedColor(uint32_t, uint32_t, uint32_t, uint32_t) {}
    void setDirect2D(bool) {}

private:
    // Opens the bytes with the toolkit's reading of them (null: none could be had).
    bool open(std::shared_ptr<const std::string> bytes, std::shared_ptr<QXToolkitNS::PtlPDFDocument> reading,
              const std::u16string& password);
    // The drawing engine, loaded and given the document on the first call, with this
    // document's settings; null when it cannot be had.
    RenderEngine* engine();
    // ok, with the failure noted from engine (null: none could be had) when not.
    bool drew(RenderEngine* engine, bool ok);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    double m_deviceDpi = 96.0;
    DrawFailure m_failure = DrawFailure::None;
    std::vector<LeftOutPicture> m_leftOut;
    bool m_hideText = false;
    bool m_hideNonText = false;
    bool m_artifactVisible = true;
    bool m_nonArtifactVisible = true;
    bool m_smoothText = true;
    bool m_smoothGraphics = true;
};

// Writes pixels renderPage drew as the PNG page image makePngPage would write of them (its colour
// type, at dpi), through a temporary file beside path renamed over it once complete.
QXRENDER_EXPORT bool writePngFile(const RasterImage& image, int colorType, int dpi, const std::string& path);

// The name the program's renderer document goes by.
using PDFDocumentExt = PDFDocument;

} // namespace QXRenderNS
