/*
 * Opens a font from memory through FreeType and answers questions about its glyphs and metrics,
 * scaled from font units to thousandths of an em. The file's bytes come from a cache shared by the
 * whole process, while each object has its own FreeType library and face. FreeType reads from
 * those bytes for as long as the face is open, so the object holds on to both.
 */
#include "FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>

namespace testsupport {

// The face has to be released before the library that created it. Either pointer can still be null
// when the constructor throws part way, so both are tested.
struct FontFile::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

// Fixtures use the same few system fonts over and over; read each file once per process.
std::shared_ptr<const std::string> readCached(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<const std::string>> cache;
    // Held during the read as well, so two threads asking for the same new file don't both load
    // it.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(file);
    if (it != cache.end())
        return it->second;
    std::ifstream in(file, std::ios::binary);
    // Throwing before the insertion keeps a failed read out of the cache, and a later call tries
    // the file again.
    if (!in)
        throw std::runtime_error("FontFile: cannot read " + file.string());
    auto bytes = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
    cache.emplace(file, bytes);
    return bytes;
}

} // namespace

FontFile::FontFile(const std::filesystem::path& file)
    : bytes_(readCached(file)), face_(std::make_unique<Face>()) {
    if (FT_Init_FreeType(&face_->library) != 0)
        throw std::runtime_error("FontFile: FreeType failed to start");
    // FreeType doesn't copy this buffer, so bytes_ must outlive the face; declaring it before
    // face_ ensures that, as members are destroyed in reverse order.
    if (FT_New_Memory_Face(face_->library, reinterpret_cast<const FT_Byte*>(bytes_->data()),
                           static_cast<FT_Long>(bytes_->size()), 0, &face_->face) != 0)
        throw std::runtime_error("FontFile: not a font: " + file.string());
    FT_Select_Charmap(face_->face, FT_ENCODING_UNICODE);
}

// Defined here because unique_ptr needs the complete Face type to delete it.
FontFile::~FontFile() = default;

std::string FontFile::postScriptName() const {
    const char* name = FT_Get_Postscript_Name(face_->face);
    return name ? name : "Unnamed";
}

bool FontFile::hasTrueTypeOutlines() const {
    FT_ULong length = 0;
    // A null buffer with length 0 asks only for the table's size; nothing is loaded.
    return FT_Load_Sfnt_Table(face_->face, TTAG_glyf, 0, nullptr, &length) == 0 && length > 0;
}

unsigned FontFile::glyphFor(char32_t c) const {
    return FT_Get_Char_Index(face_->face, c);
}

double FontFile::advance(unsigned glyph) const {
    FT_Fixed units = 0;
    if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &units) != 0)
        return 0;
    // Unscaled advances are in font units: 1024 units in a font with 2048 per em give 500.
    return static_cast<double>(units) * 1000.0 / face_->face->units_per_EM;
}

static double toThousandths(long units, unsigned unitsPerEm) {
    // A font that isn't scalable can report 0 units per em, which would otherwise be a division by
    // zero.
    return unitsPerEm ? static_cast<double>(units) * 1000.0 / unitsPerEm : 0;
}

double FontFile::ascent() const { return toThousandths(face_->face->ascender, face_->face->units_per_EM); }
double FontFile::descent() const { return toThousandths(face_->face->descender, face_->face->units_per_EM); }

double FontFile::capHeight() const {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_->face, FT_SFNT_OS2));
    // The cap height field exists only from version 2 of the OS/2 table; without a usable value
    // the ascent stands in.
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0)
        return toThousandths(os2->sCapHeight, face_->face->units_per_EM);
    return ascent();
}

double FontFile::bbox(int i) const {
    const FT_BBox& b = face_->face->bbox;
    long v = i == 0 ? b.xMin : i == 1 ? b.yMin
                           : i == 2   ? b.xMax
                                      : b.yMax;
    return toThousandths(v, face_->face->units_per_EM);
}

} // namespace testsupport
