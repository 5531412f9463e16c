// The glyphs of an embedded font program, read with FreeType: which glyph a code or CID selects,
// and that glyph's advance width in thousandths of text space.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QXPDFFixUpNS {

class FreeTypeFace;

class FontProgramGlyphs {
public:
    // What the program says of one code: unknown when the program cannot tell (no charmap that
    // fits); otherwise whether it selects .notdef (a glyph the program does not hold) and, when it
    // does not, the glyph's width.
    struct Glyph {
        bool known = false;
        bool notdef = false;
        double width = 0;
    };

    // Null when FreeType cannot read the program.
    static std::unique_ptr<FontProgramGlyphs> load(std::string program);
    ~FontProgramGlyphs();

    // A Type 1 or CFF simple font's code: by its glyph name, or through the program's own
    // encoding when the font gives none (builtIn).
    Glyph namedGlyph(unsigned code, const std::string& glyphName, bool builtIn);
    // A TrueType simple font's code: through the symbolic or Macintosh cmap, else the Unicode cmap
    // with the code's text (0 when none). A code no cmap knows stays unknown.
    Glyph trueTypeGlyph(unsigned code, char32_t unicode);
    // A CID of a CIDFont. cidToGid: the CIDFontType2 map (empty: identity).
    Glyph cidGlyph(unsigned cid, const std::vector<unsigned>& cidToGid);

private:
    FontProgramGlyphs() = default;
    Glyph measure(unsigned glyph);

    std::string m_program;
    std::unique_ptr<FreeTypeFace> m_face;
    std::map<unsigned, Glyph> m_widths; // by glyph index
};

} // namespace QXPDFFixUpNS
