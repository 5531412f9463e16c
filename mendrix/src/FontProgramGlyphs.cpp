/*
 * Opens a font program from memory and tells, for a code or CID, whether it selects a real glyph
 * and how wide that glyph is. Each kind of font has its own lookup, which turns the code into a
 * glyph index and passes it to measure(), where results are kept by index. The lookups share one
 * face, and those that go through a charmap select it first rather than rely on what an earlier
 * call left.
 */
#include "FontProgramGlyphs.h"

#include "FreeTypeFace.h"
#include FT_TRUETYPE_IDS_H

namespace QXPDFFixUpNS {

FontProgramGlyphs::~FontProgramGlyphs() = default;

std::unique_ptr<FontProgramGlyphs> FontProgramGlyphs::load(std::string program) {
    std::unique_ptr<FontProgramGlyphs> glyphs(new FontProgramGlyphs());
    glyphs->m_program = std::move(program);
    // The face reads the bytes in place, so the string is moved to its final home before the face
    // is built on it. As m_face is declared after m_program, it is also destroyed first.
    glyphs->m_face = std::make_unique<FreeTypeFace>(glyphs->m_program);
    // measure() divides by units_per_EM, so a face that reports zero is refused here.
    if (!glyphs->m_face->get() || glyphs->m_face->get()->units_per_EM == 0) return nullptr;
    return glyphs;
}

FontProgramGlyphs::Glyph FontProgramGlyphs::measure(unsigned glyph) {
    auto it = m_widths.find(glyph);
    if (it != m_widths.end()) return it->second;
    FT_Face face = m_face->get();
    Glyph g;
    g.known = true;
    // A CID-keyed CFF program is loaded by CID, so a CID it lacks fails to load.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
        g.notdef = true;
    } else {
        g.notdef = glyph == 0;
        // An advance of 1024 units in a 2048-unit em gives 1024 * 1000 / 2048 = 500.
        g.width = double(face->glyph->metrics.horiAdvance) * 1000.0 / double(face->units_per_EM);
    }
    if (m_widths.size() < 65536) m_widths.emplace(glyph, g);
    return g;
}

FontProgramGlyphs::Glyph FontProgramGlyphs::namedGlyph(unsigned code, const std::string& glyphName, bool builtIn) {
    FT_Face face = m_face->get();
    if (!builtIn) {
        if (glyphName.empty() || glyphName == ".notdef") return Glyph{true, true, 0};
        if (!FT_HAS_GLYPH_NAMES(face)) return Glyph();
        const FT_UInt index = FT_Get_Name_Index(face, glyphName.c_str());
        if (index == 0) return Glyph{true, true, 0};
        return measure(index);
    }
    // The first of these charmaps that can be selected decides: a code it lacks is .notdef, and
    // the later ones are not tried.
    for (FT_Encoding encoding : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD, FT_ENCODING_ADOBE_EXPERT}) {
        if (FT_Select_Charmap(face, encoding) != 0) continue;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        return index == 0 ? Glyph{true, true, 0} : measure(index);
    }
    return Glyph();
}

FontProgramGlyphs::Glyph FontProgramGlyphs::trueTypeGlyph(unsigned code, char32_t unicode) {
    FT_Face face = m_face->get();
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap cm = face->charmaps[i];
        const bool symbol = cm->platform_id == TT_PLATFORM_MICROSOFT && cm->encoding_id == TT_MS_ID_SYMBOL_CS;
        const bool roman = cm->platform_id == TT_PLATFORM_MACINTOSH && cm->encoding_id == TT_MAC_ID_ROMAN;
        if ((!symbol && !roman) || FT_Set_Charmap(face, cm) != 0) continue;
        static const unsigned kSymbolBases[] = {0u, 0xF000u, 0xF100u, 0xF200u};
        // In a symbol cmap, code 0x41 is tried as 0x41, 0xF041, 0xF141 and 0xF241; a Roman cmap
        // gets only the plain code.
        for (int b = 0; b < (symbol ? 4 : 1); ++b)
            if (FT_UInt index = FT_Get_Char_Index(face, kSymbolBases[b] + code)) return measure(index);
    }
    if (unicode != 0 && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
        if (FT_UInt index = FT_Get_Char_Index(face, unicode)) return measure(index);
    return Glyph();
}

FontProgramGlyphs::Glyph FontProgramGlyphs::cidGlyph(unsigned cid, const std::vector<unsigned>& cidToGid) {
    if (cid == 0) return Glyph{true, true, 0};
    unsigned glyph = cid;
    if (!cidToGid.empty()) {
        if (cid >= cidToGid.size()) return Glyph{true, true, 0};
        glyph = cidToGid[cid];
    }
    FT_Face face = m_face->get();
    // CID-keyed faces are exempt because their glyphs are loaded by CID, which may lie above the
    // glyph count.
    if (!FT_IS_CID_KEYED(face) && glyph >= unsigned(face->num_glyphs)) return Glyph{true, true, 0};
    return measure(glyph);
}

} // namespace QXPDFFixUpNS
