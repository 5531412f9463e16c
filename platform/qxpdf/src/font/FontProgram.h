// An embedded font program read with FreeType, for text mapping when the PDF gives no usable
// encoding: the program's built-in encoding, its cmaps and its glyph names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace QXPDFNS {

class FontProgram {
public:
    // Null when FreeType cannot read the data.
    static std::unique_ptr<FontProgram> load(std::string data);
    ~FontProgram();

    // The glyph a simple font's code selects: the built-in encoding of Type 1 and CFF programs,
    // the (3,0) cmap (code, 0xF000 + code ...) or the (1,0) cmap of TrueType programs. 0 when none.
    uint32_t glyphForCode(uint32_t code) const;
    // The Unicode text of a glyph: its name through the glyph list, else the Unicode cmap read
    // backwards. False when neither gives anything.
    bool unicodeForGlyph(uint32_t glyph, std::u16string& out) const;
    int glyphCount() const;

private:
    FontProgram() = default;
    struct Face;
    std::unique_ptr<Face> m_face;
    mutable bool m_reverseBuilt = false;
    mutable std::unordered_map<uint32_t, char32_t> m_reverse;
};

} // namespace QXPDFNS
