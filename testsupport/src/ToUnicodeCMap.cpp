/*
 * Writes a ToUnicode CMap as text: a fixed header, one codespace range as wide as the codes, the
 * map's entries in counted bfchar blocks, and a fixed footer.
 */
#include "ToUnicodeCMap.h"

#include <algorithm>
#include <iterator>

namespace testsupport {

namespace {

std::string code(std::uint32_t value, int bytes) {
    std::string raw;
    // The most significant byte comes first, so 0x41 gives the bytes 00 41 for a two-byte code and
    // 41 for a one-byte code.
    for (int i = bytes - 1; i >= 0; --i)
        raw += static_cast<char>((value >> (8 * i)) & 0xFF);
    return pdfHex(raw);
}

} // namespace

std::string toUnicodeCMap(const ToUnicodeMap& map, int codeBytes) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n" +
        code(0, codeBytes) + " " + code(codeBytes == 1 ? 0xFF : 0xFFFF, codeBytes) +
        "\nendcodespacerange\n";
    // A bfchar block holds at most 100 entries.
    for (auto it = map.begin(); it != map.end();) {
        // The count is written before the entries, so the end of the block is found first: 250
        // entries give blocks of 100, 100 and 50.
        auto end = it;
        std::advance(end, std::min<std::ptrdiff_t>(100, std::distance(it, map.end())));
        out += std::to_string(std::distance(it, end)) + " beginbfchar\n";
        for (; it != end; ++it)
            out += code(it->first, codeBytes) + " " + pdfHex(utf16be(it->second)) + "\n";
        out += "endbfchar\n";
    }
    out +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return out;
}

} // namespace testsupport
