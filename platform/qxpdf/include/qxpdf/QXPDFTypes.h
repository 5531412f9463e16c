// Small value types and result codes shared by the PDF object layer.
#pragma once

#include "qxpdf_export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "qxcommon/QXGeometry.h"
#include "qxcommon/QXRCObject.h"

namespace QXPDFNS {

class QXPDFDocData; // the shared state of one open document (internal)

// Result codes of the document calls. 0 is success; every failure is non-zero.
enum QXPDFResult : int {
    QXPDF_OK = 0,
    QXPDF_ERR_INTERNAL = 1,           // an unexpected failure inside this layer
    QXPDF_ERR_READ = 2,               // the input stream could not be read
    QXPDF_ERR_DAMAGED = 3,            // not a PDF, or damaged beyond repair
    QXPDF_ERR_UNSUPPORTED = 4,        // e.g. an unknown security handler
    QXPDF_ERR_NOT_OPEN = 5,           // no document is open
    QXPDF_ERR_TOO_LARGE = 6,          // input larger than this layer accepts
    QXPDF_ERR_WRITE = 7,              // writing the document failed
    QXPDF_ERR_PASSWORD_NEEDED = 2049, // a user password is needed to open the document
    QXPDF_ERR_PASSWORD_WRONG = 2050,  // the password given matches neither password
};

// Why a document could not be opened, for a message: the reason for a read, damage, security,
// size or password result; nullptr for success and the other results.
QXPDF_EXPORT const char* openFailureReason(int result);

// Which password opened the document.
enum class QXPDFPasswordMatch : int {
    None = 0,
    User = 1,
    Owner = 2
};

// A report handed to the document's error listener: QPDF's warnings while reading a damaged
// file, stream decoding failures, limits reached. Messages never contain passwords.
struct QXPDF_EXPORT QXPDFError {
    int code = 0;
    std::string message;
    int64_t offset = -1; // byte offset in the file when known
};

// Called for each report. Returning true asks the layer to give up on the current operation
// (the open or the stream being read fails); false lets it recover and continue.
using QXPDFErrorListener = bool (*)(void* userData, const QXPDFError& error);

// A rectangle of four floats, all 0 by default, as the PDF array [x0 y0 x1 y1].
struct QXPDF_EXPORT QXPDFRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QXPDFRect() = default;
    QXPDFRect(float a, float b, float c, float d) : x0(a), y0(b), x1(c), y1(d) {}
    float width() const { return x1 > x0 ? x1 - x0 : x0 - x1; }
    float height() const { return y1 > y0 ? y1 - y0 : y0 - y1; }
    bool isEmpty() const { return x0 == x1 || y0 == y1; }
    // Puts the smaller coordinates first.
    void normalize() {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
    }
    bool operator==(const QXPDFRect&) const = default;
};

// An indirect object's number and generation; (0, 0) for a direct object.
struct QXPDF_EXPORT QXPDFObjectIdPair {
    int objectNumber = 0;
    int generation = 0;
    QXPDFObjectIdPair() = default;
    QXPDFObjectIdPair(int n, int g) : objectNumber(n), generation(g) {}
    bool isIndirect() const { return objectNumber > 0; }
    bool operator==(const QXPDFObjectIdPair&) const = default;
};

// Owned bytes handed out by the layer (decoded streams, image data, metadata).
class QXPDF_EXPORT QXPDFBuffer : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFBuffer, QXCommonNS::QXRCObject, 0x51D00001)
public:
    QXPDFBuffer() = default;
    explicit QXPDFBuffer(std::string bytes) : m_bytes(std::move(bytes)) {}
    const unsigned char* getData() const { return reinterpret_cast<const unsigned char*>(m_bytes.data()); }
    size_t getSize() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.empty(); }
    std::string_view view() const { return m_bytes; }
    std::string& bytes() { return m_bytes; }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The resource categories of a page's or form's /Resources, for new names and entries.
enum QXPDFResourceType : int {
    QXPDFResourceExtGState = 0,  // prefix "GS"
    QXPDFResourceColorSpace = 1, // prefix "CS"
    QXPDFResourcePattern = 2,    // prefix "P"
    QXPDFResourceImage = 3,      // /XObject, prefix "Im"
    QXPDFResourceForm = 4,       // /XObject, prefix "Fm"
    QXPDFResourceFont = 5,       // prefix "F"
    QXPDFResourceShading = 6,    // prefix "Sh"
    QXPDFResourceProperties = 7, // prefix "MC"
};

// Operator categories: one bit per row of ISO 32000's table of operator categories, with
// XObjects split by subtype. QXPDFContent::nextOperator(mask) returns the operators whose bit is
// in the mask; every operator is read and applied to the graphics state whatever the mask.
enum OperatorCategories : uint32_t {
    OC_GeneralGraphicsState = 0x1, // w J j M d ri i gs
    OC_SpecialGraphicsState = 0x2, // q Q cm
    OC_PathConstruction = 0x4,     // m l c v y h re
    OC_PathPainting = 0x8,         // S s f F f* B B* b b* n
    OC_Clipping = 0x10,            // W W*
    OC_TextObject = 0x20,          // BT ET
    OC_TextState = 0x40,           // Tc Tw Tz TL Tf Tr Ts
    OC_TextPositioning = 0x80,     // Td TD Tm T*
    OC_TextShowing = 0x100,        // Tj TJ ' "
    OC_Type3Font = 0x200,          // d0 d1
    OC_Color = 0x400,              // CS cs SC SCN sc scn G g RG rg K k
    OC_Shading = 0x800,            // sh
    OC_InlineImage = 0x1000,       // BI ID EI
    OC_XObjectPS = 0x2000,         // Do of a PostScript XObject
    OC_XObjectImage = 0x4000,      // Do of an image XObject
    OC_XObjectForm = 0x8000,       // Do of a form XObject
    OC_MarkedContent = 0x10000,    // MP DP BMC BDC EMC
    OC_Compatibility = 0x20000,    // BX EX
    OC_Unknown = 0x40000,          // any other operator, and Do of a missing or unknown XObject
    OC_All = 0xFFFFFFFF,
};

} // namespace QXPDFNS
