// A figure region of the page: graphics and images drawn together, written as one figure file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

enum KOLT_FigureRegionKind : int {
    KOLT_REGION_GRAPHICS = 0,
    KOLT_REGION_FROM_TABLE = 1
};

// Figures: a graphic grouped into a figure region or written as a figure of its own.
constexpr uint32_t KOLT_GRAPHIC_IN_FIGURE = 0x4;
// Figures: a text that belongs to a figure (a label inside a chart): 0x4 with 0x8, so that
// line and paragraph building leave it out.
constexpr uint32_t KOLT_TEXT_IN_FIGURE = 0x4 | 0x8;

// The smallest box holding both (ordered) boxes.
inline KOLT_Box KOLT_BoxUnion(const KOLT_Box& a, const KOLT_Box& b) {
    return KOLT_Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

struct KOLT_RegionMember {
    int id = 0;
    int kind = 0; // KOLT_KIND_GRAPHIC or KOLT_KIND_IMAGE
    auto operator<=>(const KOLT_RegionMember&) const = default;
};

struct CKOLT_FigureRegion {
    KOLT_Box box;
    int kind = KOLT_REGION_GRAPHICS;
    std::vector<KOLT_RegionMember> members;
    bool manyTexts = false; // eleven or more texts lay between the graphics of its run
    bool isolated = false;  // its run was cut at a curved path or a set of filled rectangles

    int MemberCount() const { return static_cast<int>(members.size()); }
    double Width() const { return box.x1 - box.x0; }
    double Height() const { return box.y1 - box.y0; }
    // Small enough for the figure-text and small-table steps: at most 48400 pt² (220 × 220)
    // with no side over 352 pt.
    bool IsSmall() const { return Width() * Height() <= 48400 && Width() <= 352 && Height() <= 352; }
};

} // namespace KOLT_ANALYZER
