/*
 * Turns page records into EMF records by handing each one to a path, image or text painter that
 * draws on a shared canvas. The canvas exists only between a successful createEMFFile and
 * closeEMFFile, and its presence is the test for an open file. Paths and images are drawn inside a
 * saved device context that carries their clips, so a clip ends with the record it belongs to.
 */
#include "sorrindel/CEMFCreate.h"

#include <qxcommon/QXString.h>

#include "EMFCanvas.h"
#include "EMFImagePainter.h"
#include "EMFPathPainter.h"
#include "EMFTextPainter.h"

namespace {
// Device units stand for the pixels of a 96-dpi display magnified by the resolution factor.
constexpr double kDisplayDotsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;
} // namespace

// 96 / 72 × 10 gives 40/3. The factor must stay declared before m_scale in the class, since
// members are initialized in that order.
CEMFCreate::CEMFCreate() : m_scale(kDisplayDotsPerInch / kPointsPerInch * m_resolutionFactor) {}

// Defined here because the header only declares EMFCanvas, and unique_ptr needs the full type to
// delete it.
CEMFCreate::~CEMFCreate() = default;

bool CEMFCreate::fail(const icu::UnicodeString& message) {
    m_lastError = message;
    return false;
}

bool CEMFCreate::createEMFFile(const icu::UnicodeString& path, const QXCommonNS::QXRectT<double>& frame,
                               const icu::UnicodeString& /*description*/) {
    if (m_used) return fail("the EMF writer was opened before");
    // Set before the file is opened, so a failed open also uses up this writer.
    m_used = true;
    m_frame = frame;
    auto canvas = std::make_unique<Sorrindel::EMFCanvas>(kDisplayDotsPerInch * m_resolutionFactor);
    std::string error;
    if (!canvas->open(QXCommonNS::toUTF8(path), error)) return fail(QXCommonNS::fromUTF8(error));
    m_canvas = std::move(canvas);
    m_lastError.remove();
    return true;
}

bool CEMFCreate::setClippingPath(const CQXPW_ClipList& clips) {
    if (clips.empty()) return false;
    m_canvas->writer().saveDC();
    m_savedState = m_canvas->writer().saveDepth();
    Sorrindel::EMFPathPainter(*m_canvas).clip(clips);
    return true;
}

void CEMFCreate::endClipping() {
    if (!m_savedState) return;
    m_canvas->writer().restoreDC(-1);
    m_savedState = 0;
}

bool CEMFCreate::outPutGraphics(const CQXPW_Graphic* graphic, const CQXPW_ClipList& clips) {
    if (!m_canvas) return fail("no EMF file is open");
    setClippingPath(clips);
    if (graphic) Sorrindel::EMFPathPainter(*m_canvas).paint(*graphic);
    endClipping();
    m_lastError.remove();
    return true;
}

bool CEMFCreate::outPutImages(const CQXPW_Image* image, const CQXPW_ClipList& clips, int rotation) {
    if (!m_canvas) return fail("no EMF file is open");
    if (!image) return fail("no image");
    Sorrindel::EMFImagePainter painter(*m_canvas);
    std::string error;
    // Prepared before the clip is set, so a refused image leaves no saved context behind.
    if (!painter.prepare(*image, rotation, error)) return fail(QXCommonNS::fromUTF8(error));
    setClippingPath(clips);
    painter.draw();
    endClipping();
    m_lastError.remove();
    return true;
}

bool CEMFCreate::outPutText(const CQXPW_Text* text) {
    if (!m_canvas) return fail("no EMF file is open");
    if (!text || !Sorrindel::EMFTextPainter(*m_canvas).draw(*text)) return fail("no text to draw");
    m_lastError.remove();
    return true;
}

bool CEMFCreate::closeEMFFile() {
    if (!m_canvas) return fail("no EMF file is open");
    std::string error;
    const bool written = m_canvas->close(error);
    // Dropped whether or not the write worked, so a failed close cannot be repeated.
    m_canvas.reset();
    if (!written) return fail(QXCommonNS::fromUTF8(error));
    m_lastError.remove();
    return true;
}
