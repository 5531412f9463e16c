/*
 * Builds CIDSet data, one bit per CID with the highest bit first, from a CFF program, a TrueType
 * program or a map with two bytes per CID. Each builder marks CIDs in a bit vector, always
 * including CID 0, and packs it with packBits(); unpackBits() is the reverse. The font builders
 * return false and leave cidSet untouched when no face can be opened.
 */
#include "CIDSetBuilder.h"

#include <algorithm>

#include "FreeTypeFace.h"
#include FT_CID_H

namespace QXPDFFixUpNS {

namespace {

// Glyphs beyond this index are not looked at (CIDs are 16-bit).
constexpr long kMaxGlyphs = 65536;

void setBit(std::vector<bool>& bits, unsigned cid) {
    if (cid >= unsigned(kMaxGlyphs)) return;
    if (bits.size() <= cid) bits.resize(cid + 1, false);
    bits[cid] = true;
}

} // namespace

// Bits 0 and 9, for example, give the two bytes 0x80 0x40.
std::string packBits(const std::vector<bool>& bits) {
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) out[i / 8] = char(static_cast<unsigned char>(out[i / 8]) | (0x80u >> (i % 8)));
    return out;
}

std::vector<bool> unpackBits(std::string_view bytes) {
    std::vector<bool> bits(bytes.size() * 8, false);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8)) & 1u;
    return bits;
}

bool makeCIDSetFromCFF(std::string_view program, std::string& cidSet) {
    FreeTypeFace face(program);
    if (!face.get()) return false;
    FT_Bool cidKeyed = 0;
    if (FT_Get_CID_Is_Internally_CID_Keyed(face.get(), &cidKeyed) != 0) cidKeyed = 0;
    std::vector<bool> bits;
    const long n = std::min<long>(face.get()->num_glyphs, kMaxGlyphs);
    for (long g = 0; g < n; ++g) {
        FT_UInt cid = FT_UInt(g);
        // In a font that is not CID-keyed the glyph index itself serves as the CID.
        if (cidKeyed && FT_Get_CID_From_Glyph_Index(face.get(), FT_UInt(g), &cid) != 0) continue;
        setBit(bits, cid);
    }
    setBit(bits, 0);
    cidSet = packBits(bits);
    return true;
}

bool makeCIDSetFromTrueType(std::string_view program, std::string& cidSet) {
    FreeTypeFace face(program);
    if (!face.get()) return false;
    std::vector<bool> bits;
    const long n = std::min<long>(face.get()->num_glyphs, kMaxGlyphs);
    for (long g = 0; g < n; ++g) {
        if (FT_Load_Glyph(face.get(), FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot slot = face.get()->glyph;
        // A glyph with neither contours nor an advance is taken as an empty slot; a space still
        // counts through its advance.
        if (g == 0 || slot->outline.n_contours != 0 || slot->advance.x != 0 || slot->advance.y != 0)
            setBit(bits, unsigned(g));
    }
    setBit(bits, 0);
    cidSet = packBits(bits);
    return true;
}

std::string makeCIDSetFromMap(std::string_view map) {
    std::vector<bool> bits(map.size() / 2, false);
    // A CID is present when its glyph index, read from both bytes, is not 0.
    for (size_t i = 0; i + 1 < map.size(); i += 2)
        bits[i / 2] = map[i] != 0 || map[i + 1] != 0;
    if (bits.empty()) bits.push_back(true);
    bits[0] = true;
    return packBits(bits);
}

} // namespace QXPDFFixUpNS
