// Turns ordered lines into runs: the glyphs' texts with spaces where words stand apart and
// where one line goes on from another, one quadrilateral per run and per UTF-16 unit.
#pragma once

#include <functional>
#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class WordSets;

class RunBuilder {
public:
    // Glyphs further apart than this (em, beyond the character spacing) have a space put
    // between them: Latin and other spaced scripts; beside CJK text, where a quarter em often
    // parts Latin from kana; between two CJK characters, which are often set with spacing.
    static constexpr double kSpaceGap = 0.1;
    static constexpr double kMixedSpaceGap = 0.3;
    static constexpr double kCjkSpaceGap = 1.0;
    // Character spacing of this much or more (em) between letters or digits is no letter
    // spacing but sets them apart, as values along a table row drawn as one string; CJK text
    // spread that wide (a label set across its box) stays together.
    static constexpr double kApartSpacing = 1.0;
    // The width of the space put at the end of a line that the next one continues (em).
    static constexpr double kLineEndSpace = 0.25;

    // lineOverlap: how much two lines must overlap across to stand on one row (a line that
    // follows another on its row, further on, starts with a space).
    RunBuilder(bool needSpace, bool perCharacter, double lineOverlap)
        : m_needSpace(needSpace), m_perCharacter(perCharacter), m_lineOverlap(lineOverlap) {}
    // The words of the whole page, read when first asked for (null when there are none): where
    // the lines do not write a word a hyphen breaks at a line end, the page may.
    using PageWords = std::function<const WordSets*()>;

    std::vector<KeldTool_ExtractedText> build(const std::vector<Glyph>& glyphs, const std::vector<Line>& lines,
                                              const PageWords& pageWords = {}) const;

private:
    bool spaceBetween(const Glyph& a, const Glyph& b, Direction d) const;
    // Whether the gap from glyph a to glyph b holds a space, where the text before it ends with
    // before and the text after it starts with after (neither empty).
    bool spaceBetween(const Glyph& a, const Glyph& b, Direction d, const std::u16string& before,
                      const std::u16string& after) const;
    bool furtherAlongRow(const Line& before, const Line& line) const;
    // Whether a note mark raised above the line is set apart from the word it meets at glyph k
    // of the line ("differences" + "35", "e" + "Estimated"), where the line's text before k is
    // before.
    bool markApart(const std::vector<Glyph>& glyphs, const Line& line, size_t k, const std::u16string& before) const;

    bool m_needSpace;
    bool m_perCharacter;
    double m_lineOverlap;
};

} // namespace QXToolkitNS::extract
