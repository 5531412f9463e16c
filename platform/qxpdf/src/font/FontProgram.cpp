/*
 * Opens an embedded font program with FreeType and answers two questions about it: which glyph a
 * character code selects, and what Unicode text a glyph stands for. load() hands out an object
 * only once FreeType has accepted the data, so the query methods start with a live face. Both
 * lookups change state behind const, the face's selected charmap and the lazily built reverse map,
 * so calls on one object must not overlap.
 */
#include "FontProgram.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_IDS_H

#include "GlyphNames.h"
#include "LibFreeType.h"

namespace QXPDFNS {

struct FontProgram::Face {
    explicit Face(const LibFreeType& ft) : ft(ft) {}
    const LibFreeType& ft;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string data; // FreeType reads from it in place
    ~Face() {
        // The face is released before its library; `data` outlives both, as members are destroyed
        // after this body has run.
        if (face) ft.FT_Done_Face(face);
        if (library) ft.FT_Done_FreeType(library);
    }
};

FontProgram::~FontProgram() = default;

std::unique_ptr<FontProgram> FontProgram::load(std::string data) {
    if (data.empty() || data.size() > (size_t(64) << 20)) return nullptr;
    const LibFreeType* ft = libFreeType();
    if (!ft) return nullptr;
    auto face = std::make_unique<Face>(*ft);
    // The string reaches its final place before FreeType gets a pointer into it.
    face->data = std::move(data);
    if (ft->FT_Init_FreeType(&face->library) != 0) return nullptr;
    if (ft->FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(face->data.data()),
                               FT_Long(face->data.size()), 0, &face->face) != 0)
        return nullptr;
    std::unique_ptr<FontProgram> p(new FontProgram());
    p->m_face = std::move(face);
    return p;
}

int FontProgram::glyphCount() const { return m_face->face ? int(m_face->face->num_glyphs) : 0; }

uint32_t FontProgram::glyphForCode(uint32_t code) const {
    const LibFreeType& ft = m_face->ft;
    FT_Face f = m_face->face;
    if (!f || code > 0xFFFF) return 0;
    for (int i = 0; i < f->num_charmaps; ++i) {
        FT_CharMap cm = f->charmaps[i];
        FT_UInt g = 0;
        if (cm->encoding == FT_ENCODING_ADOBE_CUSTOM || cm->encoding == FT_ENCODING_ADOBE_STANDARD ||
            cm->encoding == FT_ENCODING_ADOBE_EXPERT) {
            if (ft.FT_Set_Charmap(f, cm) == 0) g = ft.FT_Get_Char_Index(f, code);
        } else if (cm->platform_id == TT_PLATFORM_MICROSOFT && cm->encoding_id == TT_MS_ID_SYMBOL_CS) {
            if (ft.FT_Set_Charmap(f, cm) == 0) {
                // Code 0x41 is tried as 0x41, 0xF041, 0xF141 and 0xF241; the first non-zero glyph
                // wins.
                for (uint32_t base : {0u, 0xF000u, 0xF100u, 0xF200u}) {
                    g = ft.FT_Get_Char_Index(f, base + code);
                    if (g) break;
                }
            }
        } else if (cm->platform_id == TT_PLATFORM_MACINTOSH && cm->encoding_id == TT_MAC_ID_ROMAN) {
            if (ft.FT_Set_Charmap(f, cm) == 0) g = ft.FT_Get_Char_Index(f, code);
        }
        if (g) return g;
    }
    return 0;
}

bool FontProgram::unicodeForGlyph(uint32_t glyph, std::u16string& out) const {
    const LibFreeType& ft = m_face->ft;
    FT_Face f = m_face->face;
    if (!f || glyph == 0 || glyph >= FT_ULong(f->num_glyphs)) return false;
    if (FT_HAS_GLYPH_NAMES(f)) {
        char name[128];
        if (ft.FT_Get_Glyph_Name(f, glyph, name, sizeof name) == 0 && name[0]) {
            if (glyphnames::toUnicode(name, out)) return true;
        }
    }
    if (!m_reverseBuilt) {
        // Set before the attempt, so a font without a Unicode charmap is not tried again for each
        // glyph.
        m_reverseBuilt = true;
        if (ft.FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0) {
            FT_UInt g = 0;
            FT_ULong c = ft.FT_Get_First_Char(f, &g);
            // Bounds the walk over the charmap; glyphs met only later stay without text.
            size_t budget = 200000;
            while (g != 0 && budget--) {
                // Keep the smallest code point per glyph (the plain form over compatibility ones).
                auto it = m_reverse.find(g);
                if (it == m_reverse.end() || char32_t(c) < it->second) m_reverse[g] = char32_t(c);
                c = ft.FT_Get_Next_Char(f, c, &g);
            }
        }
    }
    auto it = m_reverse.find(glyph);
    if (it == m_reverse.end()) return false;
    glyphnames::appendCodePoint(out, it->second);
    return true;
}

} // namespace QXPDFNS
