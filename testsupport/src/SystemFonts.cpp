/*
 * Finds a TrueType font file for Latin text and one for Japanese text on the running system. Each
 * lookup tries a list of fixed paths first and asks fontconfig only when none of them is usable.
 * The result is worked out once and kept for the life of the process, and it is an empty path if
 * nothing fits.
 */
#include "testsupport/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FontFile.h"

namespace testsupport {

namespace {

// A path that cannot be examined, or a file that FontFile rejects with an exception, counts as
// unusable, so the search goes on to the next candidate.
bool usableTrueType(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    try {
        return FontFile(file).hasTrueTypeOutlines();
    } catch (std::exception&) {
        return false;
    }
}

// Asks fontconfig for TrueType fonts matching pattern (e.g. ":lang=ja").
std::filesystem::path findWithFontconfig(const char* pattern, char32_t mustHave) {
    std::filesystem::path found;
    if (!FcInit())
        return found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
    // The names are copied because the strings fontconfig returns belong to the font set, which is
    // destroyed before they are used.
    std::vector<std::string> files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (os)
        FcObjectSetDestroy(os);
    if (pat)
        FcPatternDestroy(pat);
    std::sort(files.begin(), files.end()); // the same choice on every run
    for (const auto& file : files) {
        // The test is case-sensitive and saves opening files with other endings, such as .ttc
        // collections.
        if (file.size() < 4 || file.substr(file.size() - 4) != ".ttf")
            continue;
        // Glyph 0 means a missing character, so a font that merely claims the language is passed
        // over.
        if (usableTrueType(file) && FontFile(file).glyphFor(mustHave) != 0)
            return file;
    }
    return found;
}

std::filesystem::path firstOf(const std::vector<const char*>& candidates) {
    for (const char* c : candidates)
        if (usableTrueType(c))
            return c;
    return {};
}

} // namespace

std::filesystem::path latinFontPath() {
    static const std::filesystem::path path = [] {
        auto p = firstOf({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                          "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"});
        return p.empty() ? findWithFontconfig(":lang=en:fontformat=TrueType", U'A') : p;
    }();
    return path;
}

std::filesystem::path japaneseFontPath() {
    // The probe character, a hiragana letter, is checked only on the fontconfig route; a fixed
    // path just has to be usable.
    static const std::filesystem::path path = [] {
        auto p = firstOf({"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                          "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                          "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
                          "/usr/share/fonts/truetype/takao-gothic/TakaoGothic.ttf"});
        return p.empty() ? findWithFontconfig(":lang=ja:fontformat=TrueType", U'\u3042') : p;
    }();
    return path;
}

} // namespace testsupport
