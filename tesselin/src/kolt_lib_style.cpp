// The standard styles every PDF-XML file set starts with.
#include <functional>

#include "kolt_const.h"
#include "kolt_error.h"
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

// All three styles are built before the first goes into the map, so running out of memory while
// building leaves m_styles as it was. They hold the fixed ids 0, 1 and 2, and an entry already
// under one of these ids is replaced.
void CKOLT_Lib::CreateStandardStyles() {
    try {
        auto p = std::make_unique<CKOLT_Style>(KOLT_STYLE_PARAGRAPH, 0, u"standard-p");
        p->lineHeight = 10.5;
        p->lineDistance = 15.0;
        auto text = std::make_unique<CKOLT_Style>(KOLT_STYLE_RUN, 1, u"standard-text");
        text->fontName = KOLT_FONT_MS_PMINCHO;
        text->encoding = KOLT_ENCODING_IDENTITY_H;
        text->fontSize = 10.5;
        auto s2 = std::make_unique<CKOLT_Style>(KOLT_STYLE_RUN, 2, u"s2");
        s2->fontName = KOLT_FONT_ARIAL;
        s2->encoding = KOLT_ENCODING_IDENTITY_H;
        s2->fontSize = 8.0;
        s2->invisible = true;
        m_styles[0] = std::move(p);
        m_styles[1] = std::move(text);
        m_styles[2] = std::move(s2);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
}

// Tables: style lookup for the writers of the page tree.
bool CKOLT_Style::IsEqual(const CKOLT_Style& o) const {
    // The range test relies on the numeric order of the style types. A style outside it equals
    // nothing, not even itself, so FindOrAddStyle adds a new entry for it each time. The id and
    // name are not compared at all.
    if (styleType != o.styleType || styleType < KOLT_STYLE_PARAGRAPH || styleType > KOLT_STYLE_PAGENO)
        return false;
    // Compares just the border slots that the caller names for its kind of style; differences in
    // other slots do not count.
    auto bordersEqual = [&](std::initializer_list<int> slots) {
        for (int i : slots)
            if (!(borders[i] == o.borders[i]))
                return false;
        return true;
    };
    // Each kind compares its own attributes, and numbers must match exactly: font sizes 10.5 and
    // 10.51 make two styles. The default case takes the numbering styles left in the range.
    switch (styleType) {
    case KOLT_STYLE_PARAGRAPH:
        return indentStart == o.indentStart && indentEnd == o.indentEnd && indentFirst == o.indentFirst &&
               lineHeight == o.lineHeight && lineDistance == o.lineDistance && mesh == o.mesh &&
               bordersEqual({KOLT_SB_LEFT, KOLT_SB_RIGHT, KOLT_SB_TOP, KOLT_SB_BOTTOM});
    case KOLT_STYLE_RUN:
        return color1.rgb == o.color1.rgb && textColor.rgb == o.textColor.rgb && fontName == o.fontName &&
               encoding == o.encoding && fontSize == o.fontSize && rotation == o.rotation && bold == o.bold &&
               italic == o.italic && fixedPitch == o.fixedPitch && invisible == o.invisible &&
               spaceWidth == o.spaceWidth && mesh == o.mesh && bordersEqual({KOLT_SB_ALL, KOLT_SB_BOTTOM});
    case KOLT_STYLE_CELL:
        return mesh == o.mesh && bordersEqual({KOLT_SB_LEFT, KOLT_SB_RIGHT, KOLT_SB_TOP, KOLT_SB_BOTTOM,
                                               KOLT_SB_RIGHT_UP, KOLT_SB_RIGHT_DOWN});
    case KOLT_STYLE_SECTION:
    case KOLT_STYLE_PAGE:
        return bordersEqual({KOLT_SB_LEFT, KOLT_SB_RIGHT, KOLT_SB_TOP, KOLT_SB_BOTTOM});
    default:
        return startNumber == o.startNumber && numberingType == o.numberingType;
    }
}

// Styles that IsEqual calls equal must hash alike, so only fields it compares for that kind may be
// mixed in. Leaving one out, such as bold, costs extra comparisons but no wrong results.
size_t CKOLT_Style::Hash() const {
    size_t h = std::hash<int>()(styleType);
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    const auto real = [](double v) { return std::hash<double>()(v); }; // 0 and -0 alike
    switch (styleType) {
    case KOLT_STYLE_PARAGRAPH:
        for (double v : {indentStart, indentEnd, indentFirst, lineHeight, lineDistance})
            mix(real(v));
        break;
    case KOLT_STYLE_RUN:
        mix(static_cast<size_t>(fontName.hashCode()));
        mix(real(fontSize));
        mix(std::hash<int>()(rotation));
        mix(std::hash<uint32_t>()(static_cast<uint32_t>(textColor.rgb)));
        break;
    // These kinds hash by type alone, so all cell styles share one hash value and IsEqual tells
    // them apart.
    case KOLT_STYLE_CELL:
    case KOLT_STYLE_SECTION:
    case KOLT_STYLE_PAGE:
        break;
    default:
        mix(std::hash<int>()(startNumber));
        mix(std::hash<int>()(numberingType));
        break;
    }
    return h;
}

int CKOLT_Lib::FindOrAddStyle(const CKOLT_Style& style) {
    // Every style has one index entry, empty ones included, so equal sizes mean the index covers
    // the map. Leaving out the empty ones would force a rebuild on each call.
    if (m_styleIndex.size() != m_styles.size()) {
        m_styleIndex.clear();
        for (const auto& [styleId, registered] : m_styles)
            if (registered)
                m_styleIndex.emplace(registered->Hash(), styleId);
            else
                m_styleIndex.emplace(0, styleId); // counted, never found
    }
    // The lowest id among equal styles, as a walk through all of them would find.
    const size_t hash = style.Hash();
    int found = -1;
    // Entries with the same hash come in no particular order, hence the comparison of ids: if 7
    // and 4 both match, 4 is returned.
    const auto [from, to] = m_styleIndex.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        // find is used because the subscript operator would insert an empty style for an unknown
        // id.
        const auto registered = m_styles.find(it->second);
        if (registered != m_styles.end() && registered->second && registered->second->IsEqual(style) &&
            (found < 0 || it->second < found))
            found = it->second;
    }
    if (found >= 0)
        return found;
    // With ids 0 to 2 the size gives 3. With ids 0, 1 and 5 the size is 3 as well, but the highest
    // id is not below it, so the new id is 6.
    int newId = static_cast<int>(m_styles.size());
    if (!m_styles.empty() && m_styles.rbegin()->first >= newId)
        newId = m_styles.rbegin()->first + 1; // ids are never given twice
    try {
        // The caller's style stays unchanged; the copy takes every attribute and then its own id
        // and name, such as "s6".
        auto copy = std::make_unique<CKOLT_Style>(style);
        copy->id = newId;
        copy->name = u"s" + KOLT_IntToString(newId);
        m_styles[newId] = std::move(copy);
        // The hash computed above still fits the copy, because id and name do not enter it. Adding
        // it here keeps both sizes equal and spares the next call a rebuild.
        m_styleIndex.emplace(hash, newId);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
    return newId;
}

} // namespace KOLT_ANALYZER
