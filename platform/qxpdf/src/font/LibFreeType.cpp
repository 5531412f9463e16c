/*
 * Fills a table of FreeType entry points from the system library at run time, so that its users
 * call through pointers. The table is handed out only when the library opened and each listed
 * entry was found; otherwise the result is null.
 */
#include "LibFreeType.h"

#include <string>

#include "qxcommon/QXModule.h"

namespace QXPDFNS {

namespace {

bool load(LibFreeType& f) {
    using QXCommonNS::moduleEntry;
    std::string e;
    void* library = QXCommonNS::openSystemLibrary(QXPDF_FREETYPE_SONAME, e);
    return library && moduleEntry(library, "FT_Init_FreeType", f.FT_Init_FreeType, e) &&
           moduleEntry(library, "FT_Done_FreeType", f.FT_Done_FreeType, e) &&
           moduleEntry(library, "FT_New_Memory_Face", f.FT_New_Memory_Face, e) &&
           moduleEntry(library, "FT_Done_Face", f.FT_Done_Face, e) &&
           moduleEntry(library, "FT_Set_Charmap", f.FT_Set_Charmap, e) &&
           moduleEntry(library, "FT_Select_Charmap", f.FT_Select_Charmap, e) &&
           moduleEntry(library, "FT_Get_Char_Index", f.FT_Get_Char_Index, e) &&
           moduleEntry(library, "FT_Get_Glyph_Name", f.FT_Get_Glyph_Name, e) &&
           moduleEntry(library, "FT_Get_First_Char", f.FT_Get_First_Char, e) &&
           moduleEntry(library, "FT_Get_Next_Char", f.FT_Get_Next_Char, e);
}

} // namespace

const LibFreeType* libFreeType() {
    // The initialiser runs once even with concurrent first callers, and its outcome is kept: after
    // a failure, later calls return null without another attempt.
    static const LibFreeType* const loaded = [] {
        static LibFreeType functions{};
        return load(functions) ? &functions : nullptr;
    }();
    return loaded;
}

} // namespace QXPDFNS
