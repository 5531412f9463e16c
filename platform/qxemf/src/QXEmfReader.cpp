/*
 * Parses an enhanced metafile held in memory, decodes selected records and checks that they play
 * back consistently. A call to read() copies the bytes, cuts them into records and fills the
 * header; the decoders then work from a record's offset into that copy. All field access goes
 * through bounds-checked helpers that stay inside one record. The checkDrawing() pass walks the
 * record list in order and simulates the handle table, the saved states and the path, using the
 * decoders to test each payload it knows. Both passes stop at the first problem and leave its
 * description in m_error.
 */
#include "qxemf/QXEmfReader.h"

#include <cstring>

namespace QXEMFNS {

namespace {

constexpr uint32_t kMinHeaderSize = 88; // header without extensions
// The first extension adds three 32-bit fields to the 88 bytes: pixel format size, pixel format
// offset and an OpenGL flag.
constexpr uint32_t kHeaderExt1Size = 100;
// Type, size, palette count, palette offset and the repeated size: five 32-bit fields.
constexpr uint32_t kEofSize = 20;

// Builds the common prefix of error messages. The index counts from 0, so the header is record 0.
std::string at(size_t index, const QXEmfRecord& r) {
    return "record " + std::to_string(index) + " (type " + std::to_string(r.type) + ", offset " +
           std::to_string(r.offset) + ")";
}

} // namespace

// Returns false so that a caller can store the message and leave in one statement.
bool QXEmfReader::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

// Tests offset first so that the subtraction cannot wrap. In a 16-byte record, offset 12 with
// length 4 fits, while offset 13 leaves only 3 bytes and fails.
bool QXEmfReader::fits(const QXEmfRecord& r, size_t offset, size_t length) const {
    return offset <= r.size && length <= r.size - offset;
}

// Offsets count from the start of the record, so its type is at 0 and its size at 4. A read
// outside the record gives 0, which means that decoders must check the size themselves wherever 0
// would be a plausible value. Assembling single bytes makes the result independent of host byte
// order and alignment.
uint32_t QXEmfReader::u32(const QXEmfRecord& r, size_t offset) const {
    if (!fits(r, offset, 4)) return 0;
    const uint8_t* p = m_data.data() + r.offset + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t QXEmfReader::u16(const QXEmfRecord& r, size_t offset) const {
    if (!fits(r, offset, 2)) return 0;
    const uint8_t* p = m_data.data() + r.offset + offset;
    return uint16_t(p[0] | (p[1] << 8));
}

// Copies the bit pattern with memcpy, since reading the integer through a float pointer would
// break the aliasing rules.
float QXEmfReader::f32(const QXEmfRecord& r, size_t offset) const {
    const uint32_t bits = u32(r, offset);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QXEmfRect QXEmfReader::rect(const QXEmfRecord& r, size_t offset) const {
    return QXEmfRect{i32(r, offset), i32(r, offset + 4), i32(r, offset + 8), i32(r, offset + 12)};
}

// Replaces whatever an earlier call left. On failure the records accepted so far stay in
// m_records, so go by the return value before using the other methods.
bool QXEmfReader::read(const uint8_t* data, size_t size) {
    m_data.assign(data, data + size);
    m_records.clear();
    m_header = QXEmfHeader{};
    m_error.clear();

    if (size < kMinHeaderSize) return fail("file shorter than a metafile header");
    size_t offset = 0;
    bool sawEof = false;
    while (offset < size) {
        if (sawEof) return fail("data after the end-of-file record at offset " + std::to_string(offset));
        // Ensures that the type and size fields exist before they are read below.
        if (size - offset < 8) return fail("truncated record at offset " + std::to_string(offset));
        QXEmfRecord r{0, 0, offset};
        // With the initial size of 0, u32() would refuse both reads and return 0.
        r.size = 8; // enough to read the record's own type and size
        r.type = u32(r, 0);
        r.size = u32(r, 4);
        // The minimum of 8 also guarantees progress: a size of 0 would keep the loop at the same
        // offset forever.
        if (r.size < 8 || r.size % 4 != 0)
            return fail(at(m_records.size(), r) + ": size " + std::to_string(r.size) + " is not a multiple of 4 of at least 8");
        // Compares with the bytes left instead of adding to offset, which cannot overflow. Once
        // this holds, each later read inside the record is also inside m_data.
        if (r.size > size - offset)
            return fail(at(m_records.size(), r) + ": size " + std::to_string(r.size) + " runs past the end of the file");
        if (m_records.empty() && r.type != EMR_HEADER) return fail("the first record is not a header");
        if (!m_records.empty() && r.type == EMR_HEADER) return fail(at(m_records.size(), r) + ": a second header");
        if (r.type == EMR_EOF) {
            if (r.size < kEofSize) return fail(at(m_records.size(), r) + ": end-of-file record too short");
            // The last four bytes of the record repeat its size, so the field's position depends
            // on r.size, which must already be known to lie in the file.
            if (u32(r, r.size - 4) != r.size)
                return fail(at(m_records.size(), r) + ": end-of-file record's last size field does not match");
            sawEof = true;
        }
        m_records.push_back(r);
        offset += r.size;
    }
    if (!sawEof) return fail("no end-of-file record");

    // At least two records exist here, because an end-of-file record was seen and the first record
    // had to be a header.
    const QXEmfRecord& h = m_records.front();
    if (h.size < kMinHeaderSize) return fail("header record too short");
    QXEmfHeader& hd = m_header;
    hd.bounds = rect(h, 8);
    hd.frame = rect(h, 24);
    hd.signature = u32(h, 40);
    hd.version = u32(h, 44);
    hd.bytes = u32(h, 48);
    hd.records = u32(h, 52);
    // The handle count is 16 bits wide; the two bytes after it are skipped.
    hd.handles = u16(h, 56);
    hd.descriptionUnits = u32(h, 60);
    hd.descriptionOffset = u32(h, 64);
    hd.paletteEntries = u32(h, 68);
    hd.deviceWidthPx = i32(h, 72);
    hd.deviceHeightPx = i32(h, 76);
    hd.deviceWidthMm = i32(h, 80);
    hd.deviceHeightMm = i32(h, 84);
    if (hd.signature != EMF_SIGNATURE) return fail("header signature is not \" EMF\"");
    if (hd.bytes != size) return fail("header byte count " + std::to_string(hd.bytes) + " differs from the file size " + std::to_string(size));
    // The count includes the header and the end-of-file record, as both are in m_records.
    if (hd.records != m_records.size())
        return fail("header record count " + std::to_string(hd.records) + " differs from the " + std::to_string(m_records.size()) + " records found");
    if (hd.handles < 1) return fail("header handle count is 0");
    if (hd.descriptionUnits > 0) {
        // Computed in 64 bits so that a huge offset or length cannot wrap to a small value. An
        // offset of 108 with 5 UTF-16 units ends at 118, which fits in a header of 120 bytes.
        const uint64_t end = uint64_t(hd.descriptionOffset) + 2ull * hd.descriptionUnits;
        if (hd.descriptionOffset < kMinHeaderSize || end > h.size) return fail("header description lies outside the header");
        for (uint32_t i = 0; i < hd.descriptionUnits; ++i) hd.description.push_back(char16_t(u16(h, hd.descriptionOffset + 2 * i)));
    }
    // The size of the header record decides which extensions are present; shorter headers are
    // valid and skip these blocks.
    if (h.size >= kHeaderExt1Size) {
        const uint32_t cbPixelFormat = u32(h, 88), offPixelFormat = u32(h, 92);
        if (cbPixelFormat > 0 && (offPixelFormat < kMinHeaderSize || uint64_t(offPixelFormat) + cbPixelFormat > h.size))
            return fail("header pixel format lies outside the header");
    }
    if (h.size >= EMF_HEADER_SIZE) {
        hd.hasMicrometres = true;
        hd.deviceWidthUm = i32(h, 100);
        hd.deviceHeightUm = i32(h, 104);
    }
    return true;
}

// Returns copies in file order. They hold only type, size and offset, so they have to be decoded
// by the reader that produced them, before its next read().
std::vector<QXEmfRecord> QXEmfReader::recordsOfType(uint32_t type) const {
    std::vector<QXEmfRecord> out;
    for (const QXEmfRecord& r : m_records)
        if (r.type == type) out.push_back(r);
    return out;
}

std::vector<uint32_t> QXEmfReader::recordTypes() const {
    std::vector<uint32_t> out;
    out.reserve(m_records.size());
    for (const QXEmfRecord& r : m_records) out.push_back(r.type);
    return out;
}

// --- decoders ---

std::optional<QXEmfPen> QXEmfReader::pen(const QXEmfRecord& r) const {
    // The 52 fixed bytes end with the count of style entries at offset 48. Only solid pens are
    // decoded; any other brush style gives nullopt.
    if (r.type != EMR_EXTCREATEPEN || r.size < 52) return std::nullopt;
    QXEmfPen p;
    p.style = u32(r, 28);
    p.width = u32(r, 32);
    if (u32(r, 36) != BS_SOLID) return std::nullopt;
    p.colorRef = u32(r, 40);
    const uint32_t n = u32(r, 48);
    // Checks the count against the limit and the record before the loop allocates anything. With n
    // = 2 the entries need bytes 52 to 59.
    if (n > EMF_MAX_STYLE_ENTRIES || !fits(r, 52, size_t(n) * 4)) return std::nullopt;
    for (uint32_t i = 0; i < n; ++i) p.styleEntries.push_back(u32(r, 52 + 4 * i));
    return p;
}

std::optional<uint32_t> QXEmfReader::brushColor(const QXEmfRecord& r) const {
    if (r.type != EMR_CREATEBRUSHINDIRECT || r.size < 24 || u32(r, 12) != BS_SOLID) return std::nullopt;
    return u32(r, 16);
}

std::optional<QXEmfLogFont> QXEmfReader::font(const QXEmfRecord& r) const {
    // Needs the record prefix of 12 bytes plus the 92-byte basic font description; whatever
    // follows is ignored.
    if (r.type != EMR_EXTCREATEFONTINDIRECTW || r.size < 12 + 92) return std::nullopt;
    QXEmfLogFont f;
    f.height = i32(r, 12);
    f.width = i32(r, 16);
    f.escapement = i32(r, 20);
    f.orientation = i32(r, 24);
    f.weight = i32(r, 28);
    // Direct access is covered by the size check above: these eight bytes are at 32 to 39 of at
    // least 104.
    const uint8_t* b = m_data.data() + r.offset + 32;
    f.italic = b[0];
    f.underline = b[1];
    f.strikeOut = b[2];
    f.charSet = b[3];
    f.outPrecision = b[4];
    f.clipPrecision = b[5];
    f.quality = b[6];
    f.pitchAndFamily = b[7];
    // The name field has 32 units. It ends at the first zero, or after 32 units if there is none.
    for (size_t i = 0; i < 32; ++i) {
        const char16_t c = char16_t(u16(r, 40 + 2 * i));
        if (!c) break;
        f.faceName.push_back(c);
    }
    return f;
}

// Returns the points as stored, in logical units. The curve records hold no start point, because
// they continue from the current position.
std::optional<std::vector<QXEmfPoint>> QXEmfReader::points(const QXEmfRecord& r) const {
    std::vector<QXEmfPoint> out;
    switch (r.type) {
    case EMR_MOVETOEX:
    case EMR_LINETO:
        if (r.size != 16) return std::nullopt;
        out.push_back({i32(r, 8), i32(r, 12)});
        return out;
    case EMR_POLYBEZIERTO16:
    case EMR_POLYBEZIERTO: {
        const bool small = r.type == EMR_POLYBEZIERTO16;
        const uint32_t n = u32(r, 24);
        const size_t each = small ? 4 : 8;
        // Dividing first bounds n, so the multiplication after it cannot overflow. The record must
        // then match exactly: three small points take 28 + 12 = 40 bytes.
        if (r.size < 28 || n > (r.size - 28) / each || 28 + ((size_t(n) * each + 3) & ~size_t(3)) != r.size)
            return std::nullopt;
        for (uint32_t i = 0; i < n; ++i) {
            // The cast to int16_t restores the sign, so 0xFFFF becomes -1 and not 65535.
            if (small) out.push_back({int16_t(u16(r, 28 + 4 * i)), int16_t(u16(r, 30 + 4 * i))});
            else out.push_back({i32(r, 28 + 8 * i), i32(r, 32 + 8 * i)});
        }
        return out;
    }
    default: return std::nullopt;
    }
}

std::optional<QXEmfXForm> QXEmfReader::xform(const QXEmfRecord& r) const {
    // Both records keep the six coefficients at offset 8. The modifying one needs four more bytes
    // for its mode, which is not part of the result.
    if (!((r.type == EMR_SETWORLDTRANSFORM && r.size >= 32) || (r.type == EMR_MODIFYWORLDTRANSFORM && r.size >= 36)))
        return std::nullopt;
    return QXEmfXForm{f32(r, 8), f32(r, 12), f32(r, 16), f32(r, 20), f32(r, 24), f32(r, 28)};
}

std::optional<QXEmfStretchDIBits> QXEmfReader::stretchDIBits(const QXEmfRecord& r) const {
    if (r.type != EMR_STRETCHDIBITS || r.size < 80) return std::nullopt;
    QXEmfStretchDIBits s;
    s.bounds = rect(r, 8);
    s.xDest = i32(r, 24);
    s.yDest = i32(r, 28);
    s.xSrc = i32(r, 32);
    s.ySrc = i32(r, 36);
    s.cxSrc = i32(r, 40);
    s.cySrc = i32(r, 44);
    const uint32_t offBmi = u32(r, 48), cbBmi = u32(r, 52), offBits = u32(r, 56), cbBits = u32(r, 60);
    s.usage = u32(r, 64);
    s.rasterOperation = u32(r, 68);
    s.cxDest = i32(r, 72);
    s.cyDest = i32(r, 76);
    // The info header must start after the 80 fixed bytes, and both blocks must lie in this
    // record, since their offsets count from its start.
    if (cbBmi < 40 || offBmi < 80 || !fits(r, offBmi, cbBmi) || !fits(r, offBits, cbBits)) return std::nullopt;
    if (u32(r, offBmi) < 40) return std::nullopt;
    const int32_t width = i32(r, offBmi + 4);
    const int32_t height = i32(r, offBmi + 8);
    const uint16_t bitCount = u16(r, offBmi + 14);
    s.compression = u32(r, offBmi + 16);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    // A negative height marks rows stored from the top. The rows are not reordered; topDown tells
    // the caller how to read them.
    s.topDown = height < 0;
    s.dib.width = width;
    s.dib.height = height < 0 ? -height : height;
    s.dib.bitCount = bitCount;
    // Only for uncompressed pixels does the geometry fix the byte count. Other formats are
    // returned with their bytes as stored.
    if (s.compression == BI_RGB) {
        const uint64_t needed = uint64_t(QXEmfDib::rowBytes(width, bitCount)) * uint64_t(s.dib.height);
        if (bitCount == 0 || needed > cbBits) return std::nullopt;
    }
    const uint8_t* bits = m_data.data() + r.offset + offBits;
    s.dib.bits.assign(bits, bits + cbBits);
    return s;
}

std::optional<QXEmfTextOut> QXEmfReader::extTextOutW(const QXEmfRecord& r) const {
    if (r.type != EMR_EXTTEXTOUTW || r.size < 76) return std::nullopt;
    QXEmfTextOut t;
    t.graphicsMode = u32(r, 24);
    t.reference = {i32(r, 36), i32(r, 40)};
    const uint32_t chars = u32(r, 44), offString = u32(r, 48);
    t.options = u32(r, 52);
    const uint32_t offDx = u32(r, 72);
    // With ETO_PDY each character has a pair of advances, x then y; otherwise it has one.
    const size_t perChar = (t.options & ETO_PDY) ? 2 : 1;
    // Limiting chars to the record size first keeps the products here and below small.
    if (chars > r.size || !fits(r, offString, size_t(chars) * 2)) return std::nullopt;
    // An offset of 0 means that no advances are stored, and dx stays empty.
    if (offDx != 0 && !fits(r, offDx, size_t(chars) * perChar * 4)) return std::nullopt;
    for (uint32_t i = 0; i < chars; ++i) t.text.push_back(char16_t(u16(r, offString + 2 * i)));
    if (offDx != 0)
        for (size_t i = 0; i < chars * perChar; ++i) t.dx.push_back(i32(r, offDx + 4 * i));
    return t;
}

// --- playback bookkeeping ---

bool QXEmfReader::checkDrawing() {
    if (m_records.empty()) return fail("nothing read");
    // One flag per handle slot. Slot 0 belongs to the metafile itself, so created objects start at
    // 1.
    std::vector<bool> live(m_header.handles, false);
    size_t depth = 0;
    enum class PathState {
        None,
        Open,
        Closed
    } path = PathState::None;

    // Starts at 1 to skip the header.
    for (size_t i = 1; i < m_records.size(); ++i) {
        const QXEmfRecord& r = m_records[i];
        const std::string where = at(i, r);
        switch (r.type) {
        case EMR_EXTCREATEPEN:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_EXTCREATEFONTINDIRECTW: {
            const uint32_t ih = u32(r, 8);
            if (ih == 0 || ih >= live.size()) return fail(where + ": object index " + std::to_string(ih) + " outside the handle table");
            if (live[ih]) return fail(where + ": object index " + std::to_string(ih) + " is in use");
            const bool ok = r.type == EMR_EXTCREATEPEN          ? pen(r).has_value()
                            : r.type == EMR_CREATEBRUSHINDIRECT ? brushColor(r).has_value()
                                                                : font(r).has_value();
            if (!ok) return fail(where + ": malformed object");
            live[ih] = true;
            break;
        }
        case EMR_SELECTOBJECT:
        case EMR_DELETEOBJECT: {
            const uint32_t ih = u32(r, 8);
            // Stock objects need no creation record, so they can be selected at any time but not
            // deleted.
            if (isStockObject(ih)) {
                if (r.type == EMR_DELETEOBJECT) return fail(where + ": deletes a stock object");
                break;
            }
            if (ih >= live.size() || !live[ih]) return fail(where + ": object index " + std::to_string(ih) + " names no object");
            // A deleted slot is free again, and a later creation record may use the same index.
            if (r.type == EMR_DELETEOBJECT) live[ih] = false;
            break;
        }
        case EMR_SAVEDC: ++depth; break;
        case EMR_RESTOREDC: {
            const int32_t rel = i32(r, 8);
            // The count is negative and relative: with three saved states, -2 leaves one. Widening
            // to 64 bits keeps the negation defined for INT32_MIN.
            if (rel >= 0 || uint64_t(-int64_t(rel)) > depth) return fail(where + ": restores a state that was not saved");
            depth -= size_t(-int64_t(rel));
            break;
        }
        case EMR_BEGINPATH: path = PathState::Open; break;
        case EMR_ENDPATH:
            if (path != PathState::Open) return fail(where + ": ends a path that is not open");
            path = PathState::Closed;
            break;
        case EMR_ABORTPATH: path = PathState::None; break;
        case EMR_CLOSEFIGURE:
            if (path != PathState::Open) return fail(where + ": closes a figure outside a path");
            break;
        case EMR_FILLPATH:
        case EMR_STROKEPATH:
        case EMR_STROKEANDFILLPATH:
        case EMR_SELECTCLIPPATH:
            // Painting or clipping consumes the path, so a second use without a new one is an
            // error.
            if (path != PathState::Closed) return fail(where + ": uses a path that is not complete");
            path = PathState::None;
            break;
        case EMR_MOVETOEX:
        case EMR_LINETO:
        case EMR_POLYBEZIERTO16:
        case EMR_POLYBEZIERTO:
            if (!points(r)) return fail(where + ": malformed points");
            break;
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM:
            if (!xform(r)) return fail(where + ": malformed transform");
            break;
        case EMR_STRETCHDIBITS:
            if (!stretchDIBits(r)) return fail(where + ": malformed bitmap");
            break;
        case EMR_EXTTEXTOUTW:
            if (!extTextOutW(r)) return fail(where + ": malformed text");
            break;
        default: break;
        }
    }
    if (path == PathState::Open) return fail("a path is left open");
    return true;
}

} // namespace QXEMFNS
