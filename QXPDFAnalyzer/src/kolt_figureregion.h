// A figure region of the page: graphics and images drawn together, written as one figure file.
#pragma once

#include <vector>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

enum KOLT_FigureRegionKind : int { KOLT_REGION_GRAPHICS = 0, KOLT_REGION_FROM_TABLE = 1 };

struct KOLT_RegionMember {
    int id = 0;
    int kind = 0; // KOLT_KIND_GRAPHIC or KOLT_KIND_IMAGE
    auto operator<=>(const KOLT_RegionMember&) const = default;
};

struct CKOLT_FigureRegion {
    KOLT_Box box;
    int kind = KOLT_REGION_GRAPHICS;
    std::vector<KOLT_RegionMember> members;
    bool manyTexts = false;
    bool isolated = false;
};

} // namespace KOLT_ANALYZER
