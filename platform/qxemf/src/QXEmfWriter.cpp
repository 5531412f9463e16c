/*
 * Builds an enhanced metafile from drawing calls. Each call appends a finished record to m_out and
 * updates a model of the playback state: transform, selected objects, clip and current position.
 * That model serves to estimate the device area drawn on, collected in m_drawn. Path points gather
 * in m_path and count as drawn only when the path is painted. The header needs totals known only
 * at the end, so finish() puts it in front of the collected records and adds the end-of-file
 * record.
 */
#include "qxemf/QXEmfWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qxemf/QXEmfByteSink.h"

namespace QXEMFNS {

namespace {

constexpr uint32_t kStretchDIBitsFixed = 80;
constexpr uint32_t kBitmapInfoHeader = 40;
constexpr uint32_t kExtTextOutFixed = 76;
// The 92 bytes of the basic font description plus 228 bytes that are written as zeros.
constexpr uint32_t kLogFontPanose = 320;
constexpr size_t kMaxRecordBytes = 0x7FFFFFF0; // keeps every size field positive as int32

// Rounds up to the next multiple of 4, as record sizes require: 5 gives 8, and 8 stays 8.
uint32_t pad4(size_t n) { return uint32_t((n + 3) & ~size_t(3)); }

bool fits16(const QXEmfPoint& p) {
    return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
}

} // namespace

// Composes two transforms so that this one acts first and b second. A shift by 10 followed by a
// scale of 2 gives dx = 20, while the reverse order leaves it at 10. The result is built in a
// separate object, so assigning it back to either operand works.
QXEmfXForm QXEmfXForm::followedBy(const QXEmfXForm& b) const {
    QXEmfXForm c;
    c.m11 = m11 * b.m11 + m12 * b.m21;
    c.m12 = m11 * b.m12 + m12 * b.m22;
    c.m21 = m21 * b.m11 + m22 * b.m21;
    c.m22 = m21 * b.m12 + m22 * b.m22;
    c.dx = dx * b.m11 + dy * b.m21 + b.dx;
    c.dy = dx * b.m12 + dy * b.m22 + b.dy;
    return c;
}

// Derives pixels through inches and micrometres directly: 254 mm at 96 dots per inch gives 960
// pixels and 254000 micrometres.
QXEmfDevice QXEmfDevice::atResolution(double dotsPerInch, double widthMm, double heightMm) {
    QXEmfDevice d;
    d.widthPx = saturatedInt32(std::lround(widthMm / 25.4 * dotsPerInch));
    d.heightPx = saturatedInt32(std::lround(heightMm / 25.4 * dotsPerInch));
    d.widthUm = saturatedInt32(std::lround(widthMm * 1000.0));
    d.heightUm = saturatedInt32(std::lround(heightMm * 1000.0));
    return d;
}

// Converts top-down RGBA to the bottom-up BGR or BGRA order of a bitmap. Bad dimensions or a null
// pointer give a default dib. Without keepAlpha the alpha byte is dropped, not blended.
QXEmfDib QXEmfDib::fromRGBA(int32_t width, int32_t height, const uint8_t* rgba, bool keepAlpha) {
    QXEmfDib dib;
    if (width <= 0 || height <= 0 || !rgba) return dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = keepAlpha ? 32 : 24;
    const size_t stride = rowBytes(width, dib.bitCount);
    const size_t step = keepAlpha ? 4 : 3;
    // Zero filling gives a defined value to any row bytes beyond the last pixel.
    dib.bits.assign(size_t(stride) * size_t(height), 0);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* src = rgba + size_t(row) * size_t(width) * 4;
        // For a height of 3, source row 0 lands in row 2 of the output.
        uint8_t* dst = dib.bits.data() + size_t(height - 1 - row) * stride; // bottom-up
        for (int32_t x = 0; x < width; ++x, src += 4, dst += step) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (keepAlpha) dst[3] = src[3];
        }
    }
    return dib;
}

// --- bounds bookkeeping ---

void QXEmfWriter::Box::add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The first point sets both corners, so that the initial corner values never count as drawn.
    if (!set) {
        x0 = x1 = x;
        y0 = y1 = y;
        set = true;
        return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
}

void QXEmfWriter::Box::add(const Box& b) {
    if (!b.set) return;
    add(b.x0, b.y0);
    add(b.x1, b.y1);
}

void QXEmfWriter::Box::inflate(double d) {
    if (!set) return;
    x0 -= d;
    y0 -= d;
    x1 += d;
    y1 += d;
}

// An unset box stands for an empty area, so the intersection with one is empty too. Boxes that
// merely touch still leave a set box without area.
void QXEmfWriter::Box::intersect(const Box& b) {
    if (!set) return;
    if (!b.set) {
        set = false;
        return;
    }
    x0 = std::max(x0, b.x0);
    y0 = std::max(y0, b.y0);
    x1 = std::min(x1, b.x1);
    y1 = std::min(y1, b.y1);
    if (x0 > x1 || y0 > y1) set = false;
}

QXEmfWriter::QXEmfWriter(const QXEmfDevice& device) : m_device(device) {}

// Transforms every point before taking the extent, which keeps the box right under rotation.
QXEmfWriter::Box QXEmfWriter::deviceBox(const std::vector<QXEmfPoint>& logical) const {
    Box b;
    for (const QXEmfPoint& p : logical) {
        double x, y;
        m_state.xform.apply(p.x, p.y, x, y);
        b.add(x, y);
    }
    return b;
}

// Rounds outwards so that the integer rectangle covers the whole box: 1.2 to 3.4 becomes 1 to 4.
QXEmfRect QXEmfWriter::toRect(const Box& b) {
    if (!b.set) return QXEmfRect{};
    return QXEmfRect{saturatedInt32(std::floor(b.x0)), saturatedInt32(std::floor(b.y0)), saturatedInt32(std::ceil(b.x1)),
                     saturatedInt32(std::ceil(b.y1))};
}

// Estimates the pen's width in device units. The square root of the determinant is the mean scale:
// a pen of width 4 under scales of 2 and 8 gives 4 * sqrt(16) = 16. A visible pen counts as at
// least 1.
double QXEmfWriter::penDeviceWidth() const {
    if (m_state.pen == NULL_PEN) return 0;
    if (isStockObject(m_state.pen) || m_state.pen >= m_objects.size()) return 1;
    const QXEmfXForm& m = m_state.xform;
    const double scale = std::sqrt(std::fabs(double(m.m11) * m.m22 - double(m.m12) * m.m21));
    return std::max(1.0, m_objects[m_state.pen].extent * scale);
}

void QXEmfWriter::addDrawn(Box b) {
    // No clip value means unlimited drawing, whereas a clip holding an unset box means that
    // nothing is visible. The two must not be mixed up.
    if (m_state.clip) b.intersect(*m_state.clip);
    m_drawn.add(b);
}

// Converts to device units at once, because the transform may change before the path is painted.
void QXEmfWriter::addPathPoint(QXEmfPoint p) {
    double x, y;
    m_state.xform.apply(p.x, p.y, x, y);
    m_path.add(x, y);
}

QXEmfRect QXEmfWriter::bounds() const { return toRect(m_drawn); }

// --- records ---

void QXEmfWriter::begin(uint32_t type, uint32_t size) {
    m_out.u32(type);
    m_out.u32(size);
    ++m_recordCount;
}

void QXEmfWriter::recordState(uint32_t type, uint32_t value) {
    begin(type, 12);
    m_out.u32(value);
}

// --- objects ---

uint32_t QXEmfWriter::allocateObject(ObjectKind kind, double extent) {
    size_t index = 1;
    while (index < m_objects.size() && m_objects[index].kind != ObjectKind::Free) ++index;
    if (index > 0xFFFE) return 0; // the header counts handles in 16 bits
    if (index == m_objects.size()) m_objects.emplace_back();
    m_objects[index] = Object{kind, extent};
    // Holds the highest index ever used plus one, so deleting objects does not lower it. If
    // objects 1 to 3 were created and 2 is deleted, the next one gets index 2 and the count stays
    // 4.
    m_handleCount = std::max<uint32_t>(m_handleCount, uint32_t(index) + 1);
    return uint32_t(index);
}

bool QXEmfWriter::isLive(uint32_t index) const {
    if (isStockObject(index)) return true;
    return index > 0 && index < m_objects.size() && m_objects[index].kind != ObjectKind::Free;
}

uint32_t QXEmfWriter::extCreatePen(const QXEmfPen& pen) {
    // Tested before a slot is taken, so a refused pen leaves the table unchanged.
    if (pen.styleEntries.size() > EMF_MAX_STYLE_ENTRIES) return 0;
    const bool geometric = (pen.style & PS_GEOMETRIC) != 0;
    // A geometric pen's width is in logical units and feeds the bounds; other pens count as 1.
    const uint32_t index = allocateObject(ObjectKind::Pen, geometric ? double(pen.width) : 1.0);
    if (!index) return 0;
    const uint32_t n = uint32_t(pen.styleEntries.size());
    begin(EMR_EXTCREATEPEN, 52 + 4 * n);
    m_out.u32(index);
    m_out.u32(0); // offBmi
    m_out.u32(0); // cbBmi
    m_out.u32(0); // offBits
    m_out.u32(0); // cbBits
    m_out.u32(pen.style);
    m_out.u32(pen.width);
    m_out.u32(BS_SOLID);
    m_out.u32(pen.colorRef);
    m_out.u32(0); // hatch
    m_out.u32(n);
    for (uint32_t e : pen.styleEntries) m_out.u32(e);
    return index;
}

uint32_t QXEmfWriter::createSolidBrush(uint32_t colorRef) {
    const uint32_t index = allocateObject(ObjectKind::Brush);
    if (!index) return 0;
    begin(EMR_CREATEBRUSHINDIRECT, 24);
    m_out.u32(index);
    m_out.u32(BS_SOLID);
    m_out.u32(colorRef);
    m_out.u32(0);
    return index;
}

uint32_t QXEmfWriter::extCreateFontIndirectW(const QXEmfLogFont& font) {
    // The height may be negative, which selects how the font is measured. Only its magnitude
    // matters for the text bounds.
    const uint32_t index = allocateObject(ObjectKind::Font, std::fabs(double(font.height)));
    if (!index) return 0;
    begin(EMR_EXTCREATEFONTINDIRECTW, 12 + kLogFontPanose);
    m_out.u32(index);
    m_out.i32(font.height);
    m_out.i32(font.width);
    m_out.i32(font.escapement);
    m_out.i32(font.orientation);
    m_out.i32(font.weight);
    for (uint8_t b : {font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                      font.clipPrecision, font.quality, font.pitchAndFamily})
        m_out.u8(b);
    // At most 31 units are copied, so the 32-unit field always ends with a zero.
    const size_t faceUnits = std::min<size_t>(font.faceName.size(), 31);
    for (size_t i = 0; i < 32; ++i) m_out.u16(i < faceUnits ? uint16_t(font.faceName[i]) : 0);
    m_out.zeros(kLogFontPanose - 92); // full name, style, version ... panose: unused
    return index;
}

bool QXEmfWriter::selectObject(uint32_t index) {
    if (!isLive(index)) return false;
    begin(EMR_SELECTOBJECT, 12);
    m_out.u32(index);
    ObjectKind kind = ObjectKind::Free;
    if (isStockObject(index)) {
        // Stock brushes have the numbers up to NULL_BRUSH. What is neither a pen nor such a brush
        // is treated as a font.
        if (index == WHITE_PEN || index == BLACK_PEN || index == NULL_PEN) kind = ObjectKind::Pen;
        else if (index <= NULL_BRUSH) kind = ObjectKind::Brush;
        else kind = ObjectKind::Font;
    } else {
        kind = m_objects[index].kind;
    }
    if (kind == ObjectKind::Pen) m_state.pen = index;
    else if (kind == ObjectKind::Brush) m_state.brush = index;
    else m_state.font = index;
    return true;
}

bool QXEmfWriter::deleteObject(uint32_t index) {
    if (isStockObject(index) || !isLive(index)) return false;
    // An object that is currently selected cannot be deleted; select another one first.
    if (m_state.pen == index || m_state.brush == index || m_state.font == index) return false;
    begin(EMR_DELETEOBJECT, 12);
    m_out.u32(index);
    // Resetting the entry frees the slot for allocateObject().
    m_objects[index] = Object{};
    return true;
}

// --- state ---

void QXEmfWriter::setMapMode(uint32_t mode) { recordState(EMR_SETMAPMODE, mode); }
// This setting and its neighbours only go to the output. The tracked state keeps no copy of them.
void QXEmfWriter::setBkMode(uint32_t mode) { recordState(EMR_SETBKMODE, mode); }
void QXEmfWriter::setTextAlign(uint32_t align) { recordState(EMR_SETTEXTALIGN, align); }
void QXEmfWriter::setTextColor(uint32_t colorRef) { recordState(EMR_SETTEXTCOLOR, colorRef); }
void QXEmfWriter::setStretchBltMode(uint32_t mode) { recordState(EMR_SETSTRETCHBLTMODE, mode); }

void QXEmfWriter::setPolyFillMode(uint32_t mode) {
    recordState(EMR_SETPOLYFILLMODE, mode);
    m_state.polyFillMode = mode;
}

// Saves a copy of the tracked state next to the record, so that restoreDC() brings back the
// transform, the clip and the selected objects together.
void QXEmfWriter::saveDC() {
    begin(EMR_SAVEDC, 8);
    m_saved.push_back(m_state);
}

// Takes a negative count, where -1 is the latest save. With three saved states, -2 gives keep = 1:
// the entry at index 1 is restored, and it and the one above it are dropped. An invalid count
// writes nothing.
bool QXEmfWriter::restoreDC(int32_t relative) {
    if (relative >= 0 || size_t(-int64_t(relative)) > m_saved.size()) return false;
    begin(EMR_RESTOREDC, 12);
    m_out.i32(relative);
    const size_t keep = m_saved.size() - size_t(-int64_t(relative));
    m_state = m_saved[keep];
    m_saved.resize(keep);
    return true;
}

void QXEmfWriter::setWorldTransform(const QXEmfXForm& x) {
    begin(EMR_SETWORLDTRANSFORM, 32);
    for (float v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy}) m_out.f32(v);
    m_state.xform = x;
}

void QXEmfWriter::modifyWorldTransform(const QXEmfXForm& x, uint32_t mode) {
    begin(EMR_MODIFYWORLDTRANSFORM, 36);
    for (float v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy}) m_out.f32(v);
    m_out.u32(mode);
    switch (mode) {
    case MWT_IDENTITY: m_state.xform = QXEmfXForm{}; break;
    // Left multiplication applies the new transform before the current one, right multiplication
    // after it. Swapping them would misplace all later bounds.
    case MWT_LEFTMULTIPLY: m_state.xform = x.followedBy(m_state.xform); break;
    case MWT_RIGHTMULTIPLY: m_state.xform = m_state.xform.followedBy(x); break;
    case MWT_SET: m_state.xform = x; break;
    default: break;
    }
}

// --- paths ---

void QXEmfWriter::beginPath() {
    begin(EMR_BEGINPATH, 8);
    m_inPath = true;
    m_pathClosed = false;
    m_path = Box{};
}

// Keeps m_path, since the painting or clipping call that follows still needs it. Lines drawn from
// here on count as drawn directly.
void QXEmfWriter::endPath() {
    begin(EMR_ENDPATH, 8);
    m_inPath = false;
    m_pathClosed = true;
}

void QXEmfWriter::abortPath() {
    begin(EMR_ABORTPATH, 8);
    m_inPath = false;
    m_pathClosed = false;
    m_path = Box{};
}

// The closing line joins two points already in m_path, so the box needs no update.
void QXEmfWriter::closeFigure() { begin(EMR_CLOSEFIGURE, 8); }

// Moving leaves no ink, so outside a path only the position changes.
void QXEmfWriter::moveTo(QXEmfPoint p) {
    begin(EMR_MOVETOEX, 16);
    m_out.i32(p.x);
    m_out.i32(p.y);
    m_position = p;
    if (m_inPath) addPathPoint(p);
}

void QXEmfWriter::lineTo(QXEmfPoint p) {
    begin(EMR_LINETO, 16);
    m_out.i32(p.x);
    m_out.i32(p.y);
    if (m_inPath) {
        // A path may continue from a position set before it began, so the start point is added as
        // well.
        addPathPoint(m_position);
        addPathPoint(p);
    } else {
        Box b = deviceBox({m_position, p});
        // The line extends half the pen width to each side. Inside a path this is left to
        // paintPath().
        b.inflate(penDeviceWidth() / 2);
        addDrawn(b);
    }
    m_position = p;
}

void QXEmfWriter::polyBezierTo(const std::vector<QXEmfPoint>& points) {
    // Each curve segment takes three points, so leftovers are dropped: 7 points are written as 6.
    const size_t n = points.size() - points.size() % 3;
    if (n == 0) return;
    std::vector<QXEmfPoint> all{m_position};
    all.insert(all.end(), points.begin(), points.begin() + std::ptrdiff_t(n));
    // A Bezier curve stays inside the hull of its control points, so the box of these points and
    // the start encloses it, though it may be larger than the curve.
    Box box = deviceBox(all);
    // The compact form needs every written coordinate to fit in 16 bits. For three points it takes
    // 40 bytes and not 52.
    const bool small = std::all_of(points.begin(), points.begin() + std::ptrdiff_t(n), fits16);
    begin(small ? EMR_POLYBEZIERTO16 : EMR_POLYBEZIERTO, uint32_t(28 + n * (small ? 4 : 8)));
    m_out.rect(toRect(box));
    m_out.u32(uint32_t(n));
    for (size_t i = 0; i < n; ++i) {
        if (small) {
            m_out.u16(uint16_t(int16_t(points[i].x)));
            m_out.u16(uint16_t(int16_t(points[i].y)));
        } else {
            m_out.i32(points[i].x);
            m_out.i32(points[i].y);
        }
    }
    if (m_inPath) {
        m_path.add(box);
    } else {
        box.inflate(penDeviceWidth() / 2);
        addDrawn(box);
    }
    m_position = points[n - 1];
}

void QXEmfWriter::paintPath(uint32_t type, bool stroke) {
    // The box is already in device units. The pen width is taken now, from the pen and transform
    // in force when painting. The record gets the unclipped box, while addDrawn() applies the
    // clip.
    Box box = m_path;
    if (stroke) box.inflate(penDeviceWidth() / 2);
    begin(type, 24);
    m_out.rect(toRect(box));
    addDrawn(box);
    m_path = Box{};
    m_pathClosed = false;
}

void QXEmfWriter::strokePath() { paintPath(EMR_STROKEPATH, true); }
void QXEmfWriter::fillPath() { paintPath(EMR_FILLPATH, false); }
void QXEmfWriter::strokeAndFillPath() { paintPath(EMR_STROKEANDFILLPATH, true); }

// Tracks the clip as a bounding box, which may be larger than the real region. The path is used
// up, as with painting.
void QXEmfWriter::selectClipPath(uint32_t regionMode) {
    recordState(EMR_SELECTCLIPPATH, regionMode);
    const Box path = m_path;
    switch (regionMode) {
    case RGN_AND:
        if (m_state.clip) m_state.clip->intersect(path);
        else m_state.clip = path;
        break;
    case RGN_COPY: m_state.clip = path; break;
    case RGN_OR:
    case RGN_XOR:
        // The box around both areas also encloses their exclusive-or. Without a clip, drawing was
        // unlimited and is left so.
        if (m_state.clip) m_state.clip->add(path);
        break;
    default: break; // RGN_DIFF only takes away
    }
    m_path = Box{};
    m_pathClosed = false;
}

// --- bitmaps and text ---

void QXEmfWriter::stretchDIBits(int32_t x, int32_t y, int32_t cx, int32_t cy, const QXEmfDib& dib) {
    const size_t expected = size_t(QXEmfDib::rowBytes(dib.width, dib.bitCount)) * size_t(std::max(dib.height, 0));
    if (dib.width <= 0 || dib.height <= 0 || (dib.bitCount != 24 && dib.bitCount != 32) ||
        dib.bits.size() != expected || expected > kMaxRecordBytes - kStretchDIBitsFixed - kBitmapInfoHeader)
        return;
    // All four corners are needed, because a rotated image can reach its extremes at any of them.
    // Negative extents also work, as the box orders its corners itself.
    const Box box = deviceBox({{x, y}, {x + cx, y}, {x, y + cy}, {x + cx, y + cy}});
    const uint32_t bitsOffset = kStretchDIBitsFixed + kBitmapInfoHeader;
    // The pixels start at 80 + 40 = 120, so 16 bytes of them make a record of 136.
    begin(EMR_STRETCHDIBITS, bitsOffset + pad4(dib.bits.size()));
    m_out.rect(toRect(box));
    m_out.i32(x);
    m_out.i32(y);
    m_out.i32(0); // xSrc
    m_out.i32(0); // ySrc
    m_out.i32(dib.width);
    m_out.i32(dib.height);
    m_out.u32(kStretchDIBitsFixed);
    m_out.u32(kBitmapInfoHeader);
    m_out.u32(bitsOffset);
    m_out.u32(uint32_t(dib.bits.size()));
    m_out.u32(DIB_RGB_COLORS);
    m_out.u32(SRCCOPY);
    m_out.i32(cx);
    m_out.i32(cy);
    // BITMAPINFOHEADER; a positive height means bottom-up rows.
    m_out.u32(kBitmapInfoHeader);
    m_out.i32(dib.width);
    m_out.i32(dib.height);
    m_out.u16(1);
    m_out.u16(dib.bitCount);
    m_out.u32(BI_RGB);
    m_out.u32(uint32_t(dib.bits.size()));
    m_out.zeros(16); // resolution and colour counts
    m_out.append(dib.bits);
    // The padding counts towards the record size but not towards the byte count written above.
    m_out.zeros(pad4(dib.bits.size()) - dib.bits.size());
    addDrawn(box);
}

void QXEmfWriter::extTextOutW(QXEmfPoint reference, const std::u16string& text, const std::vector<int32_t>& dx,
                              uint32_t options) {
    // Caps the length so that the record size, at most 10 bytes per unit plus the fixed part,
    // stays well within 32 bits.
    const size_t n = std::min<size_t>(text.size(), 0x1000000);
    const size_t perChar = (options & ETO_PDY) ? 2 : 1;
    const uint32_t stringBytes = pad4(n * 2);
    const uint32_t offDx = kExtTextOutFixed + stringBytes;

    // An estimate of the inked area: the advances along x, one font height around the baseline.
    double advance = 0, down = 0;
    for (size_t i = 0; i < n; ++i) {
        // With ETO_PDY, even entries advance along x and odd ones along y: {10, 0, 12, 3} gives 22
        // across and 3 down. Missing entries count as 0.
        if (i * perChar < dx.size()) advance += dx[i * perChar];
        if (perChar == 2 && i * 2 + 1 < dx.size()) down += dx[i * 2 + 1];
    }
    double height = 0;
    if (!isStockObject(m_state.font) && m_state.font < m_objects.size()) height = m_objects[m_state.font].extent;
    // With a font height of 20 and a baseline at 100, the box runs from 80 to 105. Stock fonts
    // have no recorded height and give 0.
    const double left = reference.x, top = reference.y - height;
    Box box;
    for (double px : {left, left + advance})
        for (double py : {top, reference.y + down + height / 4}) {
            double ox, oy;
            m_state.xform.apply(px, py, ox, oy);
            box.add(ox, oy);
        }

    // Three characters take 6 bytes, padded to 8, so the advances start at 84 and the record ends
    // at 84 + 12 = 96.
    begin(EMR_EXTTEXTOUTW, uint32_t(offDx + n * perChar * 4));
    m_out.rect(toRect(box));
    m_out.u32(GM_ADVANCED);
    m_out.f32(0); // exScale: used in compatible mode only
    m_out.f32(0);
    m_out.i32(reference.x);
    m_out.i32(reference.y);
    m_out.u32(uint32_t(n));
    m_out.u32(kExtTextOutFixed);
    m_out.u32(options);
    m_out.rect(QXEmfRect{0, 0, 0, 0});
    m_out.u32(offDx);
    for (size_t i = 0; i < n; ++i) m_out.u16(uint16_t(text[i]));
    m_out.zeros(stringBytes - n * 2);
    // Always writes the full number of advances, filling up with zeros, since the record size was
    // computed for all of them.
    for (size_t i = 0; i < n * perChar; ++i) m_out.i32(i < dx.size() ? dx[i] : 0);
    // Empty text still produces a record but does not extend the bounds.
    if (n) addDrawn(box);
}

// --- the file ---

std::vector<uint8_t> QXEmfWriter::finish(const std::optional<QXEmfRect>& frame,
                                         const std::u16string& description) const {
    const QXEmfRect bounds = toRect(m_drawn);
    QXEmfRect frameRect{};
    if (frame) {
        // A frame from the caller is used as given, in hundredths of a millimetre. Otherwise it is
        // derived from the bounds, and it stays zero if nothing was drawn.
        frameRect = *frame;
    } else if (!bounds.isEmpty()) {
        const double kx = m_device.hundredthsMmPerPixelX(), ky = m_device.hundredthsMmPerPixelY();
        frameRect = QXEmfRect{saturatedInt32(std::lround(bounds.left * kx)), saturatedInt32(std::lround(bounds.top * ky)),
                              saturatedInt32(std::lround(bounds.right * kx)),
                              saturatedInt32(std::lround(bounds.bottom * ky))};
    }
    const size_t descUnits = std::min<size_t>(description.size(), 0x100000);
    // The description follows the fixed header fields: 5 units take 10 bytes, padded to 12.
    const uint32_t headerSize = EMF_HEADER_SIZE + pad4(descUnits * 2);
    const uint32_t eofSize = 20;
    const size_t total = size_t(headerSize) + m_out.bytes.size() + eofSize;

    QXEmfByteSink out;
    out.bytes.reserve(total);
    out.u32(EMR_HEADER);
    out.u32(headerSize);
    out.rect(bounds);
    out.rect(frameRect);
    out.u32(EMF_SIGNATURE);
    out.u32(EMF_VERSION);
    out.u32(uint32_t(std::min<size_t>(total, UINT32_MAX)));
    // The two extra records are the header and the end-of-file record, which do not pass through
    // begin().
    out.u32(m_recordCount + 2);
    // Fits in 16 bits because allocateObject() stops at index 0xFFFE.
    out.u16(uint16_t(m_handleCount));
    out.u16(0);
    out.u32(uint32_t(descUnits));
    out.u32(descUnits ? EMF_HEADER_SIZE : 0);
    out.u32(0); // palette entries
    out.i32(m_device.widthPx);
    out.i32(m_device.heightPx);
    // Whole millimetres are truncated; the exact size follows in micrometres at the end of the
    // fixed fields.
    out.i32(m_device.widthUm / 1000);
    out.i32(m_device.heightUm / 1000);
    out.u32(0); // pixel format size
    out.u32(0); // pixel format offset
    out.u32(0); // no OpenGL records
    out.i32(m_device.widthUm);
    out.i32(m_device.heightUm);
    for (size_t i = 0; i < descUnits; ++i) out.u16(uint16_t(description[i]));
    out.zeros(headerSize - EMF_HEADER_SIZE - descUnits * 2);
    out.append(m_out.bytes);
    out.u32(EMR_EOF);
    out.u32(eofSize);
    out.u32(0);  // palette entries
    out.u32(16); // offset to the (absent) palette
    // Repeats the record size as its last field, which QXEmfReader::read() compares with the
    // first.
    out.u32(eofSize);
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return and would be copied.
    return std::move(out.bytes);
}

} // namespace QXEMFNS
