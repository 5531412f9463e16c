// Record numbers, constants and small value types of the enhanced metafile format (EMF).
// All multi-byte values in a file are little-endian; every record is a multiple of 4 bytes.
#pragma once

#include "qxemf_export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QXEMFNS {

enum QXEmfRecordType : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_MOVETOEX = 27,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_LINETO = 54,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIERTO16 = 88,
    EMR_EXTCREATEPEN = 95,
};

constexpr uint32_t EMF_SIGNATURE = 0x464D4520; // " EMF"
constexpr uint32_t EMF_VERSION = 0x00010000;
constexpr uint32_t EMF_HEADER_SIZE = 108;      // header with both extensions, without description
constexpr uint32_t EMF_MAX_STYLE_ENTRIES = 16; // user dash entries a pen may carry

// Stock objects: selected by index with the high bit set; never created or deleted.
enum QXEmfStockObject : uint32_t {
    WHITE_BRUSH = 0x80000000,
    BLACK_BRUSH = 0x80000004,
    NULL_BRUSH = 0x80000005,
    WHITE_PEN = 0x80000006,
    BLACK_PEN = 0x80000007,
    NULL_PEN = 0x80000008,
    DEVICE_DEFAULT_FONT = 0x8000000E,
};
inline bool isStockObject(uint32_t index) { return (index & 0x80000000u) != 0; }

// Pen styles (EXTCREATEPEN).
constexpr uint32_t PS_SOLID = 0x0;
constexpr uint32_t PS_USERSTYLE = 0x7;
constexpr uint32_t PS_ENDCAP_ROUND = 0x0;
constexpr uint32_t PS_JOIN_ROUND = 0x0;
constexpr uint32_t PS_GEOMETRIC = 0x10000;
constexpr uint32_t PS_STYLE_MASK = 0xF;

constexpr uint32_t BS_SOLID = 0;

constexpr uint32_t MM_TEXT = 1;
constexpr uint32_t TRANSPARENT = 1;
constexpr uint32_t OPAQUE = 2;
constexpr uint32_t ALTERNATE = 1; // even-odd fill
constexpr uint32_t WINDING = 2;   // nonzero fill

// SELECTCLIPPATH region modes.
constexpr uint32_t RGN_AND = 1;
constexpr uint32_t RGN_OR = 2;
constexpr uint32_t RGN_XOR = 3;
constexpr uint32_t RGN_DIFF = 4;
constexpr uint32_t RGN_COPY = 5;

// MODIFYWORLDTRANSFORM modes.
constexpr uint32_t MWT_IDENTITY = 1;
constexpr uint32_t MWT_LEFTMULTIPLY = 2;
constexpr uint32_t MWT_RIGHTMULTIPLY = 3;
constexpr uint32_t MWT_SET = 4;

constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_BASELINE = 24;
constexpr uint32_t GM_ADVANCED = 2;
constexpr uint32_t ETO_PDY = 0x2000; // the spacing array holds an x and a y advance per character

constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t STRETCH_HALFTONE = 4;

// v truncated toward zero and saturated to the int32 range; 0 for NaN.
inline int32_t saturatedInt32(double v) {
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

// A COLORREF: red in the low byte.
inline uint32_t rgbColorRef(int r, int g, int b) {
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

struct QXEMF_EXPORT QXEmfPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const QXEmfPoint&) const = default;
};

// RECTL: both corners inside the rectangle. An empty rectangle is (0, 0, -1, -1).
struct QXEMF_EXPORT QXEmfRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
    bool isEmpty() const { return right < left || bottom < top; }
    bool operator==(const QXEmfRect&) const = default;
};

// XFORM: (x, y) -> (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy).
struct QXEMF_EXPORT QXEmfXForm {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    void apply(double x, double y, double& ox, double& oy) const {
        ox = x * m11 + y * m21 + dx;
        oy = x * m12 + y * m22 + dy;
    }
    // The transform that applies this first, then `then`.
    QXEmfXForm followedBy(const QXEmfXForm& then) const;
    bool operator==(const QXEmfXForm&) const = default;
};

// Reference device: the surface the metafile's device units belong to.
struct QXEMF_EXPORT QXEmfDevice {
    int32_t widthPx = 0;
    int32_t heightPx = 0;
    int32_t widthUm = 0; // micrometres
    int32_t heightUm = 0;

    // A device of the given size in millimetres at `dotsPerInch`.
    static QXEmfDevice atResolution(double dotsPerInch, double widthMm, double heightMm);
    // Hundredths of a millimetre per device unit, across and down.
    double hundredthsMmPerPixelX() const { return widthPx > 0 ? widthUm / 10.0 / widthPx : 0.0; }
    double hundredthsMmPerPixelY() const { return heightPx > 0 ? heightUm / 10.0 / heightPx : 0.0; }
};

// EXTCREATEPEN: a pen drawn with a solid brush of one colour.
struct QXEMF_EXPORT QXEmfPen {
    uint32_t style = PS_GEOMETRIC | PS_SOLID;
    uint32_t width = 1;
    uint32_t colorRef = 0;
    std::vector<uint32_t> styleEntries; // PS_USERSTYLE only: dash, gap, dash, ...
    bool operator==(const QXEmfPen&) const = default;
};

// LOGFONTW with the face name as text (at most 31 UTF-16 units are kept).
struct QXEMF_EXPORT QXEmfLogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1; // DEFAULT_CHARSET
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::u16string faceName;
    bool operator==(const QXEmfLogFont&) const = default;
};

// A device-independent bitmap without colour table: 24 bits (B, G, R) or 32 bits (B, G, R, A)
// per pixel, rows bottom-up, each row padded to 4 bytes.
struct QXEMF_EXPORT QXEmfDib {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    std::vector<uint8_t> bits;

    static size_t rowBytes(int32_t width, uint16_t bitCount) {
        return width <= 0 ? 0 : size_t((uint64_t(width) * bitCount + 31) / 32 * 4);
    }
    // From top-down RGBA pixels. With `keepAlpha` the result has 32 bits and keeps the alpha
    // byte; otherwise 24 bits. Colours are taken as they are (no compositing).
    static QXEmfDib fromRGBA(int32_t width, int32_t height, const uint8_t* rgba, bool keepAlpha);
};

} // namespace QXEMFNS
