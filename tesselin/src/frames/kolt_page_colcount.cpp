// The column counter: how many columns the band of frames beside one frame has, and which
// frame is the first other frame of that band.
#include <cmath>
#include <set>

#include "kolt_index.h"

#include "kolt_page.h"

namespace KOLT_ANALYZER {

size_t CKOLT_Page::CountColumnsFrom(const KOLT_FrameOrder& order, size_t start, int& count,
                                    const KOLT_FrameMap* map) const {
    const KOLT_FrameMap& frameMap = map ? *map : frames;
    auto lookup = [&](size_t position) -> const CKOLT_TextFrame* {
        auto it = frameMap.find(order[position].id);
        return it == frameMap.end() ? nullptr : it->second.get();
    };
    const size_t end = order.size();
    count = 1;
    if (start >= end)
        return end;
    const CKOLT_TextFrame* S = lookup(start);
    if (!S)
        return end;
    const bool vertical = IsVertical();
    KOLT_Span band = KOLT_Across(S->GetBox(), vertical);
    const KOLT_Span sAlong = KOLT_Along(S->GetBox(), vertical);
    // The slots in the order they were entered, and where they start, so that the first slot
    // a frame meets is found without going through them all.
    KOLT_FirstMeeting slots;
    std::multiset<double> starts;
    // A span without numbers meets nothing and starts no slot a later span could share.
    auto numeric = [](const KOLT_Span& span) { return !std::isnan(span.lo) && !std::isnan(span.hi); };
    if (numeric(sAlong)) {
        slots.Append(sAlong.lo, sAlong.hi);
        starts.insert(sAlong.lo);
    }
    std::vector<size_t> collected;

    for (size_t v = 0; v < end; ++v) {
        if (v == start)
            continue;
        const CKOLT_TextFrame* V = lookup(v);
        if (!V)
            return end;
        if (V->IsFloating())
            continue;
        const KOLT_Span across = KOLT_Across(V->GetBox(), vertical);
        if (!vertical) {
            if (band.lo > across.hi)
                continue; // wholly above the band
            if (band.hi < across.lo)
                break; // wholly below it: the set is in position order
        } else {
            if (band.hi < across.lo)
                continue; // wholly right of the band
            if (band.lo > across.hi)
                break;
        }
        band.lo = std::min(band.lo, across.lo);
        band.hi = std::max(band.hi, across.hi);
        const KOLT_Span along = KOLT_Along(V->GetBox(), vertical);
        if (!numeric(along)) {
            ++count;
            collected.push_back(v);
            continue;
        }
        const size_t met = slots.Find(along.lo, along.hi);
        if (met != KOLT_FirstMeeting::npos) {
            const double lo = slots.Lo(met);
            starts.erase(starts.find(lo));
            slots.Set(met, std::min(lo, along.lo), std::max(slots.Hi(met), along.hi));
            starts.insert(slots.Lo(met));
        } else {
            ++count;
        }
        if (!starts.count(along.lo)) {
            slots.Append(along.lo, along.hi);
            starts.insert(along.lo);
        }
        collected.push_back(v);
    }

    size_t result = collected.empty() ? end : collected.front();
    const int collectedCount = static_cast<int>(collected.size());

    // Frames overlapping along the flow hid columns: count the frames of the start frame's
    // width that neither cover nor lie within one another.
    if (count < collectedCount) {
        std::vector<KOLT_Span> accepted{sAlong};
        size_t firstAccepted = end;
        for (size_t v : collected) {
            const CKOLT_TextFrame* V = lookup(v);
            if (!V)
                continue;
            const KOLT_Span along = KOLT_Along(V->GetBox(), vertical);
            if (std::fabs(along.Length() - sAlong.Length()) >= 3.6)
                continue;
            bool clashes = false;
            for (const KOLT_Span& box : accepted) {
                const bool covers = along.lo <= box.lo + 12 && along.hi >= box.hi - 12;
                const bool within = along.lo >= box.lo - 12 && along.hi <= box.hi + 12;
                clashes = clashes || covers || within;
            }
            if (clashes)
                continue;
            accepted.push_back(along);
            if (firstAccepted == end)
                firstAccepted = v;
            if (accepted.size() >= 5)
                break; // five or more accepted change nothing
        }
        const int acceptedCount = static_cast<int>(accepted.size());
        if (acceptedCount > count && acceptedCount < 5) {
            count = acceptedCount;
            result = firstAccepted;
        }
    }

    if (count == collectedCount && collectedCount > 1) {
        bool agreed = true;
        for (size_t v : collected) {
            const CKOLT_TextFrame* V = lookup(v);
            agreed = agreed && V && V->columnCount == collectedCount + 1;
        }
        if (agreed)
            count = collectedCount + 1;
    }
    return result;
}

} // namespace KOLT_ANALYZER
