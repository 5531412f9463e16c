// The analyser's copy of a text's share of a walker text run. What the texts of one font and
// graphics state have in common (the state, and the font with its names) stands once in a
// shared face; the rest belongs to the text. A page of separately placed glyphs makes tens of
// thousands of texts, and the font's names copied into each cost more than the glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pathwen/QXPWRecords.h>

#include "kolt_glyph_parts.h"

namespace KOLT_ANALYZER {

// Bit for bit: 0 and -0 (or two NaNs) must not stand for each other.
bool KOLT_SameBits(double a, double b);
// Whether two records are the same, member by member, their numbers bit for bit.
bool KOLT_SameRecord(const CQXPW_GraphicState& a, const CQXPW_GraphicState& b);
bool KOLT_SameRecord(const CQXPW_TextState& a, const CQXPW_TextState& b);
bool KOLT_SameRecord(const CQXPW_FontInfo& a, const CQXPW_FontInfo& b);

// The graphics state and font of texts, one record for all the texts that have both alike.
struct KOLT_TextFace {
    CQXPW_GraphicState state;
    CQXPW_FontInfo fontInfo;
};

// The text parameters a text keeps: the walker's text state without the font's resource name.
struct KOLT_TextSpacing {
    double charSpacing = 0;
    double wordSpacing = 0;
    double fontWidthSize = 1.0;
    double leading = 0;

    KOLT_TextSpacing() = default;
    KOLT_TextSpacing(const CQXPW_TextState& s)
        : charSpacing(s.charSpacing), wordSpacing(s.wordSpacing), fontWidthSize(s.fontWidthSize), leading(s.leading) {
    }
};

// A text's run: the walker's run record cut to the text's glyphs, without the fields the
// analyser never reads (the walker's numbers, which the element keeps, the rise, the angle
// and the clips), and with its state and font in the shared face.
struct KOLT_TextRun {
    KOLT_TextSpacing textState;
    double fontSize = 10.5;
    double totalWidth = 0;
    double originX = 0; // start of the baseline, rise included
    double originY = 0;
    int32_t renderMode = 0;
    int32_t fontKey = -1;
    int32_t textObjectNo = 0;
    bool boldByRendering = false;
    bool oblique = false;
    bool shownByTJ = false;
    // The characters, the glyphs' offsets from the text's start, the bytes that encode the
    // glyphs and the characters of each glyph.
    KOLT_GlyphParts parts;
    std::shared_ptr<const KOLT_TextFace> face;

    // The characters as a read-only alias: valid until the parts change.
    icu::UnicodeString Text() const { return parts.TextAlias(); }
    int TextLength() const { return static_cast<int>(parts.Text().size()); }
    std::span<const double> GlyphOffsets() const { return parts.Offsets(); }
    std::string_view Bytes() const { return parts.Bytes(); }
    std::span<const uint8_t> CharCounts() const { return parts.Counts(); }
    int GlyphCount() const { return static_cast<int>(parts.Counts().size()); }

    const KOLT_TextFace& Face() const;
    const CQXPW_FontInfo& Font() const { return Face().fontInfo; }
    const CQXPW_GraphicState& State() const { return Face().state; }
    // The face of this text alone, to change: the others that shared it keep theirs.
    KOLT_TextFace& EditFace();
};

// The faces of a page's texts: one for each graphics state and font met on the page.
class KOLT_TextFaces {
public:
    std::shared_ptr<const KOLT_TextFace> Share(const CQXPW_GraphicState& state, const CQXPW_FontInfo& font);
    void Clear() { m_byHash.clear(); }
    size_t Count() const;

private:
    std::unordered_map<size_t, std::vector<std::shared_ptr<const KOLT_TextFace>>> m_byHash;
};

} // namespace KOLT_ANALYZER
