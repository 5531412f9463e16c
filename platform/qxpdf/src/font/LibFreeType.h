// FreeType's functions, from the library opened when the first font program is read: only some
// fonts' codes need their program, so a run without them does not load FreeType and what it
// pulls in.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace QXPDFNS {

struct LibFreeType {
    decltype(&::FT_Init_FreeType) FT_Init_FreeType;
    decltype(&::FT_Done_FreeType) FT_Done_FreeType;
    decltype(&::FT_New_Memory_Face) FT_New_Memory_Face;
    decltype(&::FT_Done_Face) FT_Done_Face;
    decltype(&::FT_Set_Charmap) FT_Set_Charmap;
    decltype(&::FT_Select_Charmap) FT_Select_Charmap;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
    decltype(&::FT_Get_Glyph_Name) FT_Get_Glyph_Name;
    decltype(&::FT_Get_First_Char) FT_Get_First_Char;
    decltype(&::FT_Get_Next_Char) FT_Get_Next_Char;
};

// FreeType, loaded on the first call; null when it cannot be loaded (no font program is read then).
const LibFreeType* libFreeType();

} // namespace QXPDFNS
