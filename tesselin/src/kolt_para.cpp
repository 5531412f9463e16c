/*
 * Gathers the line ids of a paragraph and derives its line pitch, extents and character counts
 * from them. Ids are added first; measuring then looks each one up in the caller's line map,
 * passing over missing and deleted lines. The pitch comes from the distance between member lines,
 * or failing that from line height or the next line in the map.
 */
#include "kolt_para.h"

#include <algorithm>
#include <cmath>

namespace KOLT_ANALYZER {

void CKOLT_Para::AddMember(int lineId, const KOLT_ExcludedLineMap* excluded) {
    if (excluded && excluded->count(lineId))
        return;
    lineIds.push_back(lineId);
}

void CKOLT_Para::ComputeLinePitch(const KOLT_LineMap& lines) {
    if (lineIds.empty())
        return;
    // The counts and the pitch are derived from the member lines afresh, so that a paragraph
    // measured twice (after a merge) is not counted twice.
    charCount = 0;
    narrowCount = 0;
    double pitch = 0;
    double r = 0, h = 0;
    double first = 0, second = 0, widest = 0;
    bool haveFirst = false, found = false;
    int lastLookedUp = lineIds.front();
    for (int lineId : lineIds) {
        lastLookedUp = lineId;
        auto it = lines.find(lineId);
        if (it == lines.end() || !it->second)
            continue;
        const CKOLT_TextLine& L = *it->second;
        if (L.HasFlag(KOLT_FLAG_DELETED))
            continue;
        charCount += L.charCount;
        narrowCount += L.narrowCount;
        // Later lines only add to the counts: pitch, second start and widest end are settled once
        // a line lies clearly past the first.
        if (found)
            continue;
        if (!haveFirst) {
            haveFirst = true;
            r = L.across;
            first = second = L.start;
            h = L.height;
            widest = L.end;
            continue;
        }
        pitch = std::fabs(L.across - r);
        h = std::max(h, L.height);
        const bool further = vertical ? L.across < r : L.across > r;
        if ((pitch > 0.5 * L.height && further) || h < 1.5) {
            found = true;
            second = L.start;
        }
        widest = std::max(widest, L.end);
    }
    // A lone line of height 9 gets 9.9, unless the next line in the map lies between 7.2 and 18
    // further on: at 12, the pitch is 12.
    if (pitch == 0) {
        pitch = 1.1 * h;
        auto next = lines.upper_bound(lastLookedUp);
        if (next != lines.end() && next->second) {
            const double gap = next->second->across - r;
            if (gap > 0 && 2 * h > gap && h < 10 && gap > 0.8 * h)
                pitch = gap;
        }
    }
    if (!vertical && narrowCount > 0.8 * charCount)
        pitch *= 0.9;
    // Tested after the narrow-text cut: 44 becomes 39.6 there and escapes this one.
    if (std::fabs(pitch) > 40)
        pitch *= 0.95;
    linePitch = pitch;
    if (haveFirst) {
        firstLineStart = first;
        secondLineStart = second;
        widestLineEnd = widest;
    }
}

} // namespace KOLT_ANALYZER
