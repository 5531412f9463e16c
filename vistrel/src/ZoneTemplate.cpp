/*
 * Reads a zone template into page records and turns those into recognition options and zone
 * requests. load gathers the file's bytes under a size limit and hands them to parse, which walks
 * them with a bounds-checked Reader and replaces the template's contents once every record has
 * been read. The two free functions then work on one record: applyTemplatePage copies its image
 * settings, zoneRequests scales its zones by the template's version. The version and the
 * resolution are passed in separately, as the record doesn't hold the version.
 */
#include "ZoneTemplate.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

namespace QXOCRIRISNS {

namespace {

// Templates are small; anything larger is not one.
constexpr size_t kMaxTemplateBytes = 64u << 20;
// The sum of the fields parse reads ahead of the zones, skipped padding included; it has to change
// along with that list of reads.
constexpr size_t kPageHeader = 40;
// Four corners and a type, 4 bytes each.
constexpr size_t kZoneSize = 20;
constexpr size_t kExtraSize = 56;

// A cursor over the bytes. A read that doesn't fit returns false and moves neither the position
// nor the output, and the position can't pass the end, so the subtractions below don't wrap.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool has(size_t n) const { return n <= m_bytes.size() - m_pos; }
    bool skip(size_t n) {
        if (!has(n)) return false;
        m_pos += n;
        return true;
    }
    bool i32(int32_t& v) { return raw(&v, 4); }
    bool u8(uint8_t& v) { return raw(&v, 1); }
    bool f32(float& v) { return raw(&v, 4); }
    bool raw(void* out, size_t n) {
        if (!has(n)) return false;
        // Little-endian file on a little-endian machine.
        std::memcpy(out, m_bytes.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    size_t remaining() const { return m_bytes.size() - m_pos; }

private:
    // A reference, so the bytes must outlive the reader.
    const std::string& m_bytes;
    size_t m_pos = 0;
};

// The C atoi rule over the 32-byte version text: optional spaces and sign, then digits.
int versionNumber(const char (&text)[33]) {
    // The 33rd character stays zero when 32 bytes are read into the text, so the scans below stop
    // inside the array.
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    while (*p >= '0' && *p <= '9' && v < 1000000000LL) v = v * 10 + (*p++ - '0');
    return static_cast<int>(negative ? -v : v);
}

// Clamps before the cast, as converting a double outside the range of int is undefined. The
// fraction is cut off: 351 * 300 / 350 = 300.86 gives 300.
int scaled(int32_t v, double f) { return static_cast<int>(std::clamp(v * f, double(INT_MIN), double(INT_MAX))); }

} // namespace

bool ZoneTemplate::parse(const std::string& bytes) {
    Reader in(bytes);
    char versionText[33] = {};
    int32_t count = 0;
    if (!in.raw(versionText, 32) || !in.i32(count)) return false;
    std::vector<TemplatePage> read;
    if (count > 0) {
        // Each record needs at least its header and the extra count.
        if (static_cast<uint64_t>(count) * (kPageHeader + 4) > in.remaining()) return false;
        // Reached after the count has been checked against the bytes left, so a false count can't
        // ask for a huge allocation.
        read.reserve(static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        TemplatePage p;
        int32_t zones = 0, extras = 0;
        bool ok = in.i32(p.reserved1) && in.i32(p.reserved2) && in.u8(p.rotateEnabled) && in.u8(p.autoOrientation) &&
                  in.skip(6) && in.i32(p.resolution) && in.i32(p.rotation) && in.u8(p.deskewEnabled) &&
                  in.u8(p.autoDeskew) && in.skip(2) && in.f32(p.deskewAngle) && in.u8(p.optionA) &&
                  in.u8(p.optionB) && in.skip(2) && in.i32(zones);
        // The zone count is checked before the resize for the same reason; widening to 64 bits
        // keeps the product from overflowing.
        if (!ok || zones < 0 || static_cast<uint64_t>(zones) * kZoneSize > in.remaining()) return false;
        p.zones.resize(static_cast<size_t>(zones));
        for (auto& z : p.zones)
            if (!(in.i32(z.left) && in.i32(z.top) && in.i32(z.right) && in.i32(z.bottom) && in.i32(z.type)))
                return false;
        // The extra items must be present but are passed over; just their number is kept.
        if (!in.i32(extras) || extras < 0 || !in.skip(static_cast<size_t>(extras) * kExtraSize)) return false;
        p.extraCount = static_cast<uint32_t>(extras);
        read.push_back(std::move(p));
    }
    // Assigned after the last record, so that a failure part way leaves the earlier version and
    // pages untouched.
    version = versionNumber(versionText);
    pages = std::move(read);
    return true;
}

bool ZoneTemplate::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes;
    char buffer[65536];
    // The last, short block makes read fail but still leaves a count, so it is appended too.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, which bounds the memory used even for an endless input.
        if (bytes.size() > kMaxTemplateBytes) return false;
    }
    // Tells a read error from the normal end of the file.
    if (in.bad()) return false;
    return parse(bytes);
}

double ZoneTemplate::zoneScale(int version, int resolution) {
    if (version == 2) return resolution / 300.0;
    if (version == 3) return resolution / 350.0;
    return 1.0;
}

// Overwrites the settings named here and leaves the other options as they were. A rotation other
// than 1, 2 or 3 means none.
void applyTemplatePage(const TemplatePage& page, OCROPT& options) {
    options.resolution = page.resolution;
    options.deskewEnabled = page.deskewEnabled != 0;
    options.autoDeskew = page.autoDeskew != 0;
    options.rotateEnabled = page.rotateEnabled != 0;
    options.autoOrientation = page.autoOrientation != 0;
    options.deskewAngle = page.deskewAngle;
    options.templateOptionA = page.optionA;
    options.templateOptionB = page.optionB;
    switch (page.rotation) {
    case 1: options.rotateType = ROTATE_90; break;
    case 2: options.rotateType = ROTATE_180; break;
    case 3: options.rotateType = ROTATE_270; break;
    default: options.rotateType = ROTATE_NONE; break;
    }
}

std::vector<QXOCRNS::OcrZoneRequest> zoneRequests(const TemplatePage& page, int version, int resolution) {
    using namespace QXOCRNS;
    const double f = ZoneTemplate::zoneScale(version, resolution);
    std::vector<OcrZoneRequest> requests;
    requests.reserve(page.zones.size());
    for (const auto& z : page.zones) {
        OcrZoneRequest r;
        // OcrRect takes top, left, bottom, right, while the zone is stored left first.
        r.rect = OcrRect{scaled(z.top, f), scaled(z.left, f), scaled(z.bottom, f), scaled(z.right, f)};
        if (r.rect.right < r.rect.left) std::swap(r.rect.left, r.rect.right);
        if (r.rect.bottom < r.rect.top) std::swap(r.rect.top, r.rect.bottom);
        r.type = z.type == 2 ? OcrZoneTable : z.type == 3 ? OcrZonePicture
                                                          : OcrZoneText;
        // Type 1 is a text zone as well; it differs from plain text in its direction alone.
        r.direction = z.type == 1 ? OcrVertical : OcrHorizontal;
        requests.push_back(r);
    }
    return requests;
}

} // namespace QXOCRIRISNS
