// CIDSet bits (bit k set when CID k is present, most significant bit of the first byte is CID 0)
// made from an embedded font program or a CIDToGIDMap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QXPDFFixUpNS {

// From a CFF program (/FontFile3): a CID-keyed font gives the CIDs of its glyphs, any other
// CFF font its glyph indices. False when FreeType cannot read the program.
bool makeCIDSetFromCFF(std::string_view program, std::string& cidSet);
// From a TrueType program (/FontFile2) shown through the identity CID-to-glyph map: CID k is
// present when glyph k holds an outline or has an advance (glyph 0 always).
bool makeCIDSetFromTrueType(std::string_view program, std::string& cidSet);
// From a CIDToGIDMap stream's decoded bytes: CID i is present when its 2-byte entry is not 0;
// CID 0 is always present.
std::string makeCIDSetFromMap(std::string_view map);
// Packs bits into CIDSet bytes (the last byte padded with zeros).
std::string packBits(const std::vector<bool>& bits);
// Unpacks CIDSet bytes.
std::vector<bool> unpackBits(std::string_view bytes);

} // namespace QXPDFFixUpNS
