// Column regions: stretches of the page, in position order of its frames, in which every frame
// has the same column count, with the edges of their columns. The column finder builds them
// once to place frames it set aside; the section pass builds them again from the final counts
// and makes a section of each.
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// The content box's extent along the flow.
KOLT_Span ContentAlong(const CKOLT_Page& page) {
    return KOLT_Along(page.contentBox, page.IsVertical());
}

// The walk shared by both builds. The first build skips set-aside frames and frames it took
// itself, opens regions with StartRegion and stretches closed regions to the content box; the
// second marks the frames it places, opens regions from the first build's and stores through
// StoreRegion.
class RegionWalk {
public:
    // The frame order is copied once here, and its positions serve as indexes for the whole walk.
    // Column counts and the set-aside list are read from the page at each step, because opening a
    // region can change both for frames further on.
    RegionWalk(CKOLT_Page& page, bool rebuild, std::map<int, CKOLT_LayoutRegion> firstBuild = {})
        : m_page(page), m_rebuild(rebuild), m_first(std::move(firstBuild)), m_order(page.FrameOrder()) {
    }

    // Each frame opens a region, joins the one in hand, is made floating or is skipped. The region
    // in hand counts as open while it has members.
    void Run() {
        size_t i = 0;
        while (i < m_order.size()) {
            CKOLT_TextFrame* F = m_page.FindFrame(m_order[i].id);
            if (!F || F->IsFloating() || Taken(*F) || (!m_rebuild && m_page.setAsideFrames.count(F->id))) {
                ++i;
                continue;
            }
            if (m_region.members.empty()) {
                Open(i, *F);
                ++i;
                continue;
            }
            if (m_region.columnCount != F->columnCount) {
                // The position is not advanced after closing. Close leaves an empty region, so the
                // next pass takes the same frame into Open, which makes it a member and moves on;
                // the walk therefore cannot stall here.
                Close(); // F opens the next region
                continue;
            }
            const KOLT_Box f = KOLT_NormalizedBox(F->GetBox());
            // A frame lying across the columns cannot flow inside one of them, so it ends the
            // region even though its count matches. With one column there is nothing to cross and
            // the test is left out.
            if (m_region.columnCount > 1 && m_page.FrameSpansColumns(f, m_region)) {
                Close();
                continue;
            }
            // A frame that would cover a member of its own column is made floating instead of
            // joining. It neither extends the region's box nor ends the region.
            if (m_page.FindOverlappingMember(*F, m_region)) {
                m_page.MakeFloating(F);
            } else {
                KOLT_ExtendBoxWithin(m_region.box, f, m_page.pageBox);
                m_region.members.insert(m_order[i].key, F->id);
                Take(*F);
            }
            ++i;
        }
        if (!m_region.members.empty())
            Close();
    }

private:
    bool Taken(const CKOLT_TextFrame& f) const {
        // The first build remembers its frames in a set that ends with the walk, and the second in
        // a flag on the frame. If the first build set that flag too, the second would skip those
        // frames and leave them out of the final regions.
        return m_rebuild ? f.HasFlag(KOLT_FRAME_IN_REGION) : m_taken.count(f.id) != 0;
    }
    void Take(CKOLT_TextFrame& f) {
        if (m_rebuild)
            f.flags |= KOLT_FRAME_IN_REGION;
        else
            m_taken.insert(f.id);
    }
    void Open(size_t i, CKOLT_TextFrame& F) {
        if (!m_rebuild) {
            // StartRegion looks ahead from this frame to find the column edges. On the way it may
            // raise the column count of later frames or set frames aside, which decides how far
            // this region reaches.
            m_page.StartRegion(m_order, i, m_region);
        } else {
            m_region.box = KOLT_NormalizedBox(F.GetBox());
            m_region.columnCount = F.columnCount;
            m_region.members.insert(m_order[i].key, F.id);
            // The counterpart is looked up by the number of regions stored so far, not by its
            // frames. Only box and edges are taken over; the column count stays that of the
            // opening frame. Without a counterpart the edges stay empty, which StoreRegion
            // handles.
            auto before = m_first.find(static_cast<int>(m_page.regions.size()));
            if (before != m_first.end()) {
                m_region.box = before->second.box;
                m_region.columnEdges = before->second.columnEdges;
            }
        }
        Take(F);
    }
    void Close() {
        if (m_rebuild) {
            m_page.StoreRegion(m_region);
        } else {
            // Only the extent along the flow is stretched, and only outwards; the extent across it
            // stays that of the frames.
            const KOLT_Span content = ContentAlong(m_page);
            KOLT_Box& b = m_region.box;
            if (m_page.IsVertical()) {
                b.y0 = std::min(b.y0, content.lo);
                b.y1 = std::max(b.y1, content.hi);
            } else {
                b.x0 = std::min(b.x0, content.lo);
                b.x1 = std::max(b.x1, content.hi);
            }
            const int index = static_cast<int>(m_page.regions.size());
            m_page.regions[index] = m_region;
        }
        // StoreRegion took its argument by value and the first build stored a copy, so the region
        // can be reset. The empty member list is what tells Run to open a new one.
        m_region = CKOLT_LayoutRegion();
    }

    CKOLT_Page& m_page;
    bool m_rebuild;
    std::map<int, CKOLT_LayoutRegion> m_first;
    KOLT_FrameOrder m_order;
    CKOLT_LayoutRegion m_region;
    std::set<int> m_taken;
};

} // namespace

bool CKOLT_Page::BuildColumnRegions() {
    RegionWalk(*this, false).Run();
    return true;
}

void CKOLT_Page::RebuildRegions() {
    // Frames set aside by the first build take part again, now with the counts they have ended up
    // with.
    setAsideFrames.clear();
    std::map<int, CKOLT_LayoutRegion> first = std::move(regions);
    // The page's regions must be empty before the walk, since their number serves both as the next
    // index to store at and as the index of the first build's region to look up.
    regions.clear();
    RegionWalk(*this, true, std::move(first)).Run();
}

// Expects a fresh region, because the edges are appended to what it holds. The steps depend on one
// another: slots give the raw edges, these are completed to cover the content, and only then can
// SpreadRegionCount test frames against them.
void CKOLT_Page::StartRegion(const KOLT_FrameOrder& order, size_t start, CKOLT_LayoutRegion& R) {
    const CKOLT_TextFrame* S = FindFrame(order[start].id);
    if (!S)
        return;
    R.box = KOLT_NormalizedBox(S->GetBox());
    R.columnCount = S->columnCount;
    R.members.insert(order[start].key, S->id);
    KOLT_ColumnSlots slots;
    CollectColumnSlots(order, start, R, slots);
    SetRegionEdges(R, slots);
    if (R.columnCount > 1) {
        CompleteColumnEdges(R);
        SpreadRegionCount(order, start, R);
    }
}

// Sweeps the frames from start on and gathers their extents along the flow into slots, one per
// column. When a sweep does not end with exactly k slots, one frame is set aside and the sweep is
// repeated, at most half as many times as there are frames (9 frames give 4 attempts). If no
// attempt succeeds, the slots of the last one remain, so callers must cope with a number other
// than k.
void CKOLT_Page::CollectColumnSlots(const KOLT_FrameOrder& order, size_t start, const CKOLT_LayoutRegion& R,
                                    KOLT_ColumnSlots& slots) {
    const int k = R.columnCount;
    const bool vertical = IsVertical();
    const size_t attempts = std::max<size_t>(order.size() / 2, 1);
    auto usable = [&](size_t i) -> CKOLT_TextFrame* {
        CKOLT_TextFrame* f = FindFrame(order[i].id);
        return f && !f->IsFloating() && !setAsideFrames.count(f->id) ? f : nullptr;
    };
    size_t stop = order.size();
    for (size_t attempt = 0; attempt < attempts && static_cast<int>(slots.size()) != k; ++attempt) {
        // The search runs up to and including the frame that stopped the last sweep. Usable then
        // leaves the chosen frame out, so that it no longer blurs the slots.
        if (attempt > 0) {
            // Set aside the first frame of the last attempt whose band has fewer columns.
            for (size_t i = start; i < std::min(stop + 1, order.size()); ++i) {
                if (!usable(i))
                    continue;
                int bandCount = 1;
                CountColumnsFrom(order, i, bandCount);
                if (bandCount < k) {
                    setAsideFrames.insert(order[i].id);
                    break;
                }
            }
            slots.clear();
        }
        stop = order.size();
        for (size_t i = start; i < order.size(); ++i) {
            CKOLT_TextFrame* f = usable(i);
            if (!f)
                continue;
            if (f->columnCount < k) {
                const KOLT_ColumnSlots copy = slots;
                // A frame with fewer columns ends the sweep unless it fits the slots found so far;
                // if it fits, CheckSlotFit has already raised its count to k.
                if (!CheckSlotFit(order, i, k, copy)) {
                    stop = i;
                    break;
                }
            }
            // A single column takes the whole content box as its slot, whatever the frame's own
            // extent, and the slot count then equals k, so no further attempt follows.
            if (k == 1) {
                const KOLT_Span content = ContentAlong(*this);
                slots.clear();
                slots[KOLT_WholePoints(content.lo)] = KOLT_ColumnSlot{content, KOLT_Across(contentBox, vertical)};
                stop = i;
                break;
            }
            const KOLT_Span along = KOLT_Along(f->GetBox(), vertical);
            const KOLT_Span across = KOLT_Across(f->GetBox(), vertical);
            // Both the slot and the frame are widened by 3 pt at each end, so frames less than 6
            // pt apart share a slot. Frames at 72 to 290 and 310 to 528 become 69 to 293 and 307
            // to 531 and stay two slots.
            const KOLT_Span widened{along.lo - 3, along.hi + 3};
            KOLT_ColumnSlot* target = nullptr;
            for (auto& [key, slot] : slots) {
                if (KOLT_SpansMeet(slot.along, widened)) {
                    target = &slot;
                    break;
                }
            }
            if (!target) {
                auto [it, inserted] = slots.emplace(KOLT_WholePoints(widened.lo), KOLT_ColumnSlot{widened, across});
                if (inserted)
                    continue;
                target = &it->second; // a slot keyed at the same whole point takes it in
            }
            target->along = {std::min(target->along.lo, widened.lo), std::max(target->along.hi, widened.hi)};
            target->across = {std::min(target->across.lo, across.lo), std::max(target->across.hi, across.hi)};
        }
    }
}

// Decides whether the frames from P on that share its lower count can be treated as part of k
// columns, and raises their count to k if so. For a count of 1 only the first frame that does not
// float is judged; for higher counts the run goes on until the count changes.
bool CKOLT_Page::CheckSlotFit(const KOLT_FrameOrder& order, size_t P, int k, const KOLT_ColumnSlots& slots) {
    if (P >= order.size())
        return false;
    CKOLT_TextFrame* first = FindFrame(order[P].id);
    if (!first)
        return false;
    const int count = first->columnCount;
    const bool vertical = IsVertical();
    double lowestBottom = -1e300;
    for (const auto& [key, slot] : slots)
        lowestBottom = std::max(lowestBottom, slot.across.hi);
    std::vector<CKOLT_TextFrame*> tested;
    for (size_t i = P; i < order.size(); ++i) {
        CKOLT_TextFrame* f = FindFrame(order[i].id);
        if (!f || f->IsFloating())
            continue;
        if (f->columnCount != count)
            break;
        const KOLT_Span along = KOLT_Along(f->GetBox(), vertical);
        bool fits = false;
        for (const auto& [key, slot] : slots) {
            if (slot.along.lo <= along.lo && along.hi <= slot.along.hi &&
                (vertical || KOLT_Across(f->GetBox(), vertical).lo <= lowestBottom)) {
                fits = true;
                break;
            }
        }
        // Fitting is demanded only once all k slots are known; before that a frame may still
        // belong to a column not yet found.
        if (static_cast<int>(slots.size()) == k && !fits)
            return false;
        if (count == 1) {
            f->columnCount = k;
            return true;
        }
        tested.push_back(f);
    }
    // The counts are changed only after the whole run has passed, so a refusal leaves each of them
    // as it was.
    for (CKOLT_TextFrame* f : tested)
        f->columnCount = k;
    return true;
}

// The edges form a flat list of pairs, start at even and end at odd indexes, in the order of the
// slots. Slots 69 to 293 and 307 to 531 give 64, 298, 302, 536, and the gap middle tested for a
// short rule is 300.
void CKOLT_Page::SetRegionEdges(CKOLT_LayoutRegion& R, const KOLT_ColumnSlots& slots) {
    bool firstSlot = true;
    for (const auto& [key, slot] : slots) {
        const double previousEnd = R.columnEdges.empty() ? 0 : R.columnEdges.back();
        R.columnEdges.push_back(slot.along.lo - 5);
        R.columnEdges.push_back(slot.along.hi + 5);
        if (!firstSlot) {
            // A short rule in the gap before this column separates the columns.
            const double gapMiddle = (previousEnd + R.columnEdges[R.columnEdges.size() - 2]) / 2;
            if (HasShortRuleNear(gapMiddle))
                R.shortRuleMark = 1;
        }
        firstSlot = false;
    }
}

void CKOLT_Page::CompleteColumnEdges(CKOLT_LayoutRegion& R) const {
    const KOLT_Span content = ContentAlong(*this);
    const double half = std::fabs(content.hi - content.lo) / 2;
    std::vector<double>& e = R.columnEdges;
    // Two columns were expected but one slot was found, so the other column is made up on the side
    // with room. With content from 72 to 540 the half is 234: edges 64, 298 end 226 into the
    // content and gain 303, 545. A slot that lies across the middle gets no partner, and
    // StoreRegion later lowers the count to match the single pair.
    if (e.size() == 2 && R.columnCount == 2) {
        if (half > e[1] - content.lo) {
            const double end = e[1];
            e.insert(e.end(), {end + 5, content.hi + 5});
        } else if (half <= e[0] - content.lo) {
            PrependFirstColumn(R);
        }
        return;
    }
    if (e.empty()) {
        R.columnCount = 1;
        e = {content.lo - 5, content.hi + 5};
        return;
    }
    // Inner edges are moved until neighbouring columns lie 2 pt apart. Ascending order matters, as
    // each start is derived from the end just set. Edges 64, 298, 302, 536 become 64, 300, 302,
    // 536; with the wide gap in 60, 180, 300, 500 the end becomes 278 and the next start 280.
    for (size_t b = 1; b + 1 < e.size(); ++b) {
        if (b % 2 == 1) {
            // The end of a column: up to the next column, or the middle of the two columns.
            if (e[b + 1] - e[b] < 62 || b + 2 >= e.size())
                e[b] = e[b + 1] - 2;
            else
                e[b] = (e[b - 1] + e[b + 2]) / 2 - 2;
        } else {
            e[b] = e[b - 1] + 2;
        }
    }
    if (content.hi > e.back())
        e.back() = content.hi + 5;
    if (content.lo < e.front())
        e.front() = content.lo - 5;
}

void CKOLT_Page::PrependFirstColumn(CKOLT_LayoutRegion& R) const {
    std::vector<double>& e = R.columnEdges;
    if (e.size() < 2)
        return;
    const KOLT_Span content = ContentAlong(*this);
    // The list is built from the old edges before it replaces them. The new column ends 5 pt
    // before the old one starts.
    e = {content.lo - 5, e[0] - 5, e[0], e[1]};
}

// Raises one-column frames that lie wholly inside one column to the region's count, since Run
// would otherwise close the region at them. With edges 64, 300, 302, 545 a frame at 310 to 530 is
// raised, while one at 80 to 530 fits neither column and ends the walk. Frames that float, are set
// aside or already have the count are passed over.
void CKOLT_Page::SpreadRegionCount(const KOLT_FrameOrder& order, size_t start, const CKOLT_LayoutRegion& R) {
    const int k = R.columnCount;
    const bool vertical = IsVertical();
    const std::vector<double>& e = R.columnEdges;
    for (size_t i = start; i < order.size(); ++i) {
        CKOLT_TextFrame* f = FindFrame(order[i].id);
        if (!f || f->IsFloating() || f->columnCount == k || setAsideFrames.count(f->id))
            continue;
        if (f->columnCount != 1)
            return;
        const KOLT_Span along = KOLT_Along(f->GetBox(), vertical);
        bool within = false;
        for (size_t s = 0; s + 1 < e.size() && !within; s += 2)
            within = e[s] <= along.lo && along.hi <= e[s + 1];
        if (!within)
            return;
        f->columnCount = k;
    }
}

// True when the frame reaches at least 10 pt past a column boundary; it need not cover all the
// columns. With edges 64, 300, 302, 545 a frame at 80 to 530 passes, while 80 to 305 fails at the
// first column and 310 to 530 at the second. Without edges the result is true, so a region of
// several columns that has none closes at the next frame.
bool CKOLT_Page::FrameSpansColumns(const KOLT_Box& frame, const CKOLT_LayoutRegion& R) const {
    const KOLT_Span f = KOLT_Along(frame, IsVertical());
    const std::vector<double>& e = R.columnEdges;
    const size_t spans = e.size() / 2;
    for (size_t i = 0; i < spans; ++i) {
        const double end = e[2 * i + 1];
        bool passes = false;
        if (i == 0) {
            passes = f.hi - end >= 10;
        } else {
            passes = e[2 * i - 1] - f.lo >= 10;
            if (!passes && i + 1 < spans)
                passes = f.hi - end >= 10;
        }
        if (!passes)
            return false;
    }
    return true;
}

const CKOLT_TextFrame* CKOLT_Page::FindOverlappingMember(const CKOLT_TextFrame& F, const CKOLT_LayoutRegion& R) const {
    const bool vertical = IsVertical();
    const KOLT_Box fb = KOLT_NormalizedBox(F.GetBox());
    const KOLT_Span f = KOLT_Along(fb, vertical);
    const std::vector<double>& e = R.columnEdges;
    const double* span = nullptr;
    for (size_t s = 0; s + 1 < e.size(); s += 2) {
        if (e[s] <= f.lo + 3.6 && f.hi <= e[s + 1] + 3.6) {
            span = &e[s];
            break;
        }
    }
    // A frame that lies in no single column is not tested for overlap.
    if (!span)
        return nullptr;
    for (const auto& [key, memberId] : R.members) {
        const CKOLT_TextFrame* M = FindFrame(memberId);
        if (!M || M == &F || M->IsFloating() || setAsideFrames.count(M->id))
            continue;
        const KOLT_Box m = KOLT_NormalizedBox(M->GetBox());
        const KOLT_Span ma = KOLT_Along(m, vertical);
        if (!KOLT_LessEqualWithin(span[0], ma.lo + 3, 3.6) || !KOLT_LessEqualWithin(ma.hi - 3, span[1], 3.6))
            continue;
        if (!vertical) {
            // Both boxes are drawn in by 3 pt at each side, so they must share at least 6 pt of
            // height. With a member ending at 200, a frame starting at 196 still follows it, while
            // one starting at 190 overlaps.
            if (fb.y0 + 3 <= m.y1 - 3 && fb.y1 - 3 >= m.y0 + 3)
                return M;
        } else if (fb.x1 - 3 >= m.x0 + 3 && fb.x0 + 3 <= m.x1 - 3) {
            return M;
        }
    }
    return nullptr;
}

void CKOLT_Page::StoreRegion(CKOLT_LayoutRegion R) {
    // A region without column edges (the first build had none at its index) spans the
    // content as one column, so that its frames stay in the flow.
    if (R.columnEdges.size() < 2) {
        const KOLT_Span content = ContentAlong(*this);
        R.columnEdges = {content.lo - 5, content.hi + 5};
    }
    // An end without a partner is dropped, and the count is then taken from the pairs, so that
    // count and edges agree in what is stored.
    R.columnEdges.resize(R.columnEdges.size() / 2 * 2);
    const int pairs = static_cast<int>(R.columnEdges.size() / 2);
    if (R.columnCount != pairs)
        R.columnCount = pairs;
    if (!regions.empty()) {
        CKOLT_LayoutRegion& last = regions.rbegin()->second;
        // Neighbouring one-column regions become one: box, edges and members go into the last
        // region and no new index is used. Regions with more columns stay apart, as their edges
        // may differ.
        if (last.columnCount == 1 && R.columnCount == 1 && last.columnEdges.size() >= 2) {
            KOLT_ExtendBoxWithin(last.box, R.box, pageBox);
            last.columnEdges = {std::min(last.columnEdges[0], R.columnEdges[0]),
                                std::max(last.columnEdges[1], R.columnEdges[1])};
            for (const auto& [key, memberId] : R.members)
                last.members.insert(key, memberId);
            return;
        }
    }
    const int index = static_cast<int>(regions.size());
    regions[index] = std::move(R);
}

} // namespace KOLT_ANALYZER
