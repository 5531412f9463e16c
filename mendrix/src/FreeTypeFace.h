// One FreeType library and face over a font program held in memory, released together.
#pragma once

#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace QXPDFFixUpNS {

class FreeTypeFace {
public:
    // The program's bytes must outlive the face.
    explicit FreeTypeFace(std::string_view program) {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        if (FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(program.data()), FT_Long(program.size()), 0,
                               &m_face) != 0)
            m_face = nullptr;
    }
    ~FreeTypeFace() {
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    FT_Face get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace QXPDFFixUpNS
