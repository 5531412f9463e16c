// A text frame: a block of running text of a page (paragraphs that follow one another and
// share a box), or in horizontal writing a whole table. The section pass divides the page's
// frames into sections and columns.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kolt_containers.h"
#include "kolt_obj.h"

namespace KOLT_ANALYZER {

struct KOLT_PageElements;

// Frame kinds.
constexpr int KOLT_FRAME_TEXT = 3;  // members are paragraph ids
constexpr int KOLT_FRAME_TABLE = 4; // the one member is a table id

// On frames, paragraphs and lines: taken out of the flow into a floating page object.
constexpr uint32_t KOLT_FLAG_FLOATING = 0x2;

// Frame flag bits (KOLT_FLAG_TAKEN marks a frame absorbed by the merge pass).
constexpr uint32_t KOLT_FRAME_FLOATING = KOLT_FLAG_FLOATING;
constexpr uint32_t KOLT_FRAME_IN_REGION = 0x1000000; // placed in a column region
constexpr uint32_t KOLT_FRAME_RULED = 0x40000000;    // made while the page has dividing rules

class CKOLT_TextFrame : public CKOLT_Obj, public CKOLT_ObjText {
public:
    CKOLT_TextFrame(int frameKind, int frameId) {
        kind = frameKind;
        id = frameId;
    }

    // Replaces the members unless ids is empty; ids is emptied either way.
    void SetMembers(std::vector<int> ids);
    // Puts the paragraph members in reading position order; members the page does not hold
    // are dropped.
    void SortMembers(const KOLT_PageElements& page);

    bool IsFloating() const { return HasFlag(KOLT_FRAME_FLOATING); }

    std::vector<int> memberIds;
    uint8_t vertical = 0;
    double averageHeight = 0; // of the members' first lines
    int columnCount = 1;
};

using KOLT_FrameMap = std::map<int, std::unique_ptr<CKOLT_TextFrame>>;

// The position key of a box: top, then left; in vertical writing the negated right edge,
// then top, so that order runs right to left.
inline KOLT_Point KOLT_PositionKey(const KOLT_Box& b, bool vertical) {
    const double left = b.x0 < b.x1 ? b.x0 : b.x1;
    const double right = b.x0 < b.x1 ? b.x1 : b.x0;
    const double top = b.y0 < b.y1 ? b.y0 : b.y1;
    return vertical ? KOLT_Point{-right, top} : KOLT_Point{top, left};
}

// Enters id under key, raising the key's first coordinate by 0.2 pt while it collides, so that
// nothing is left out of the index. False only when no free key was found.
bool KOLT_InsertStepped(KOLT_PointMap<int>& map, KOLT_Point key, int id);

} // namespace KOLT_ANALYZER
