// Removes or replaces characters of the extracted text, and spells out the Latin ligatures.
#pragma once

#include <set>
#include <string>

namespace QXToolkitNS::extract {

class CharacterFilter {
public:
    // classes: QXUnicodeClass bits; remove and toSpace: single UTF-16 units; expandLigatures:
    // U+FB00 to U+FB06 become the letters they join (ff, fi, fl, ffi, ffl, st, st).
    CharacterFilter(int classes, std::set<char16_t> remove, std::set<char16_t> toSpace, bool expandLigatures);
    std::u16string apply(const std::u16string& text) const;

private:
    bool removedClass(char32_t cp, bool unpaired) const;

    int m_classes;
    std::set<char16_t> m_remove;
    std::set<char16_t> m_toSpace;
    bool m_expandLigatures;
};

} // namespace QXToolkitNS::extract
