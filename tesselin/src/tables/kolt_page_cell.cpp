// Cell grids of ruled tables: the sweep over the page's rule lines that makes a cell wherever
// ruled lines close an area on enough sides, and the cell registration every cell goes
// through. The passes that complete the grids of detected tables are in
// kolt_page_cellgrid.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kolt_boxgrid.h"
#include "kolt_error.h"
#include "tesselin/KOLT_Converter.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

constexpr int kCellError = KOLT_FONT_ERROR; // 10: the code of cell processing

using LineIt = KOLT_RuleLineSet::iterator;

// A rule may be stored in either direction, so its lower and upper ends are always read through Lo
// and Hi.
double Lo(const KOLT_RuleLine& l) {
    return std::min(l.start, l.end);
}

double Hi(const KOLT_RuleLine& l) {
    return std::max(l.start, l.end);
}

bool Within(double v, double lo, double hi, double t) {
    return v >= lo - t && v <= hi + t;
}

// The sweep of one DetectCellGrid run.
class CellSweep {
public:
    // The rule sets are held by reference: the state flags and extended ends that the sweep writes
    // stay on the page's own lines.
    CellSweep(CKOLT_Page& page, double minWidth)
        : m_page(page), m_w(minWidth), m_tx(page.hTolerance), m_ty(page.vTolerance), m_V(page.rules.vertical),
          m_H(page.rules.horizontal), m_fills(KOLT_Box{0, 0, page.width, page.height}),
          m_cells(KOLT_Box{0, 0, page.width, page.height}) {
        // What the cells look at, filed by position once: the filled graphics (shading) and
        // the cells made so far (clashes). Neither changes during the sweep but by the cells
        // it adds, which go into the grid as they are added.
        for (const auto& [id, g] : page.graphics)
            if (g && KOLT_IsFillPaint(g->path.paintType)) {
                const KOLT_Box b = g->GetBox();
                m_fills.Insert(id, KOLT_Box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1),
                                            std::max(b.y0, b.y1)});
            }
        for (auto it = page.cells.begin(); it != page.cells.end(); ++it)
            if (it->second)
                m_cells.Add(it.Base()->first, it->second.get(), it->second->OrderedBox());
    }

    void ExtendVerticalLines();
    void Run();

private:
    const KOLT_RuleLine* Ptr(LineIt it, const KOLT_RuleLineSet& set) const {
        // The end iterator becomes null, which TryCell takes as a missing side.
        return it == const_cast<KOLT_RuleLineSet&>(set).end() ? nullptr : &*it;
    }
    LineIt HEnd() { return m_H.end(); }
    LineIt VEnd() { return m_V.end(); }
    void MarkUsed(const KOLT_RuleLine& l) { m_page.MarkSegmentUsed(l.graphicId, l.operatorIndex); }

    bool StepBack(LineIt& v);
    bool TestCorner(LineIt v, LineIt h, LineIt& T, LineIt& B);
    bool Overlapped(LineIt v);
    bool LeftSideAt(double x, double y) const;
    void TopOnlyStep(LineIt v, LineIt& T, LineIt& B, bool& pair);
    void FindRightEdge(LineIt v, LineIt r0, LineIt& T, LineIt& B);
    void AfterWalk(LineIt v, LineIt T, LineIt B, bool pair, LineIt& P, LineIt& PV);
    // A candidate cell from the lines (null for a missing side); true when its sides were
    // accepted, whether or not the page took the cell.
    bool TryCell(const KOLT_Point& key, const KOLT_RuleLine* L, const KOLT_RuleLine* R, const KOLT_RuleLine* T,
                 const KOLT_RuleLine* B);
    void AddCell(const KOLT_Point& key, const CKOLT_Cell& candidate, const KOLT_RuleLine* L, const KOLT_RuleLine* R,
                 const KOLT_RuleLine* T, const KOLT_RuleLine* B);

    CKOLT_Page& m_page;
    double m_w, m_tx, m_ty;
    KOLT_RuleLineSet& m_V;
    KOLT_RuleLineSet& m_H;
    KOLT_BoxGrid m_fills;
    KOLT_CellIndex m_cells;
};

// Lengthens verticals that stop just short of a wide horizontal rule, so that the sweep finds a
// corner there. With rules at 100 and 200, a vertical ending at 192 covers 0.92 of the distance
// and is drawn to 200; one ending at 185 stays. The copies are gathered first because m_V cannot
// be changed while it is being walked.
void CellSweep::ExtendVerticalLines() {
    const double W = m_page.width, PH = m_page.height;
    double prevY = 0;
    std::vector<KOLT_RuleLine> extended;
    for (const KOLT_RuleLine& h : m_H) {
        const double y = h.position;
        // Two rules at one height give no distance to cover.
        if (std::fabs(h.end - h.start) >= 0.5 * W && y > prevY) {
            for (const KOLT_RuleLine& v : m_V) {
                // The vertical must lie within the rule's span, give or take a twentieth of the
                // page width, and be at least a twentieth of the page height long, which leaves
                // out short strokes.
                if (v.position >= h.start - W / 20 && v.position <= h.end + W / 20 && Hi(v) - Lo(v) >= PH / 20 &&
                    Hi(v) < y && (Hi(v) - prevY) / (y - prevY) >= 0.9) {
                    KOLT_RuleLine copy = v;
                    copy.end = y;
                    extended.push_back(copy);
                }
            }
        }
        // Short rules move this on as well, so the distance is measured from the nearest rule
        // above, whatever its length.
        prevY = y;
    }
    for (const KOLT_RuleLine& copy : extended) {
        // The copy differs from its original only in the end, so position and start are enough to
        // find it again.
        for (auto it = m_V.begin(); it != m_V.end(); ++it) {
            if (it->position == copy.position && it->start == copy.start) {
                m_V.erase(it);
                m_V.insert(copy);
                // The erase has made the iterator invalid, so the loop must not go on.
                break;
            }
        }
    }
}

// State bit 2 marks a vertical walked as a right side, bit 1 one walked as a left side. A line
// just walked as right is switched to left and walked once more. As bit 2 is cleared here and
// TestCorner assigns a role only when both bits are clear, each line comes back at most once and
// the sweep ends.
bool CellSweep::StepBack(LineIt& v) {
    if (m_V.empty() || v == m_V.begin())
        return false;
    LineIt prev = std::prev(v);
    if (!(prev->stateFlags & 2))
        return false;
    prev->stateFlags = (prev->stateFlags & ~2) | 1;
    v = prev;
    return true;
}

// Looks only at verticals before v in the set; touching ends within the tolerance are no overlap.
bool CellSweep::Overlapped(LineIt v) {
    const double vy0 = Lo(*v), vy1 = Hi(*v);
    for (LineIt n = m_V.begin(); n != v; ++n)
        if (Lo(*n) < vy1 - m_ty && Hi(*n) > vy0 + m_ty)
            return true;
    return false;
}

// Tells whether a cell already has its left border at x, beginning at height y.
bool CellSweep::LeftSideAt(double x, double y) const {
    for (const auto& [key, cell] : m_page.cells) {
        const KOLT_CellSide& s = cell->sides[KOLT_SIDE_LEFT];
        if (cell->HasFlag(KOLT_CELL_LEFT) && std::fabs(s.position - x) < m_tx &&
            std::fabs(std::min(s.start, s.end) - y) < m_ty)
            return true;
    }
    return false;
}

// Tests whether v and h meet and, if so, files h as top or bottom. On the first contact it also
// gives v its role. True means that T or B is set for the caller to use; false means no contact,
// or that h is already the top.
bool CellSweep::TestCorner(LineIt v, LineIt h, LineIt& T, LineIt& B) {
    KOLT_RuleLine& V = *v;
    KOLT_RuleLine& H = *h;
    const double vx = V.position, vy0 = Lo(V), vy1 = Hi(V);
    const double hy = H.position, hx0 = Lo(H), hx1 = Hi(H);
    if (hy >= vy1 + m_ty || hy <= vy0 - m_ty || vx <= hx0 - m_tx || vx >= hx1 + m_tx ||
        (std::fabs(vx - hx1) < m_tx && (H.stateFlags & 1)))
        return false;
    // The role is fixed once per vertical. At the right end of h it is a right side; at the left
    // end it counts as left only when the page has more than two cells, and elsewhere only when a
    // cell already starts there. A wrong guess of right is not final, since StepBack brings the
    // line back as left.
    if (!(V.stateFlags & 3)) {
        if (vx > hx1 - m_tx)
            V.stateFlags |= 2;
        else if (std::fabs(vx - hx0) < m_tx || ((H.stateFlags & 1) && Overlapped(v)))
            V.stateFlags |= m_page.CellCount() > 2 ? 1 : 2;
        else
            V.stateFlags |= LeftSideAt(vx, vy0) ? 1 : 2;
    }
    H.stateFlags |= 1;
    // Only a rule at the upper end of v can be a top: for v from 100 to 300 and a tolerance of 2,
    // a rule at 101 becomes T and one at 200 becomes B.
    if (T == HEnd() && hy - vy0 < m_ty)
        T = h;
    else if (B == HEnd() || T != HEnd())
        B = h;
    // The two are equal when h is already the top, as at the start of the loop in TopOnlyStep,
    // which begins at T. Such a rule cannot also close the cell below.
    if (B != T)
        return true;
    B = HEnd();
    return false;
}

// Builds a throwaway candidate to test the sides; AddCell makes the cell that is stored. A true
// result lets the caller move on to the next row even if the page refused the cell, for example as
// a duplicate.
bool CellSweep::TryCell(const KOLT_Point& key, const KOLT_RuleLine* L, const KOLT_RuleLine* R, const KOLT_RuleLine* T,
                        const KOLT_RuleLine* B) {
    std::unique_ptr<CKOLT_Cell> candidate;
    try {
        candidate = std::make_unique<CKOLT_Cell>(m_page.CellCount());
    } catch (const std::bad_alloc&) {
        KOLT_THROW(kCellError);
    }
    if (!candidate->SetBordersFromLines(L, R, T, B, m_w))
        return false;
    AddCell(key, *candidate, L, R, T, B);
    return true;
}

void CellSweep::AddCell(const KOLT_Point& key, const CKOLT_Cell& C, const KOLT_RuleLine* L, const KOLT_RuleLine* R,
                        const KOLT_RuleLine* T, const KOLT_RuleLine* B) {
    if (m_page.cells.find(key) != m_page.cells.end())
        return;
    std::unique_ptr<CKOLT_Cell> cell;
    try {
        cell = std::make_unique<CKOLT_Cell>(m_page.CellCount());
    } catch (const std::bad_alloc&) {
        KOLT_THROW(kCellError);
    }
    // Merged with an or, so flags set by the constructor survive.
    cell->flags |= C.flags;
    cell->SetBox(C.OrderedBox());
    cell->sides = C.sides;
    cell->diagonals = C.diagonals;
    // Ownership passes to RegisterCell, which destroys a refused cell; the pointer may be used
    // only after it returned true.
    CKOLT_Cell* added = cell.get();
    // The stored key comes from the cell's box, height first, and can differ from the key looked
    // up above, which comes from the rules.
    const KOLT_Point at{added->y0, added->x0};
    if (!m_page.RegisterCell(at, std::move(cell), true, m_w, &m_cells))
        return;
    // Rules are marked here only once the cell is on the page, so a refused cell does not use them
    // up.
    for (const KOLT_RuleLine* l : {R, L, T, B})
        if (l)
            MarkUsed(*l);
    added->DetectShading(m_page, L, R, T, B, &m_fills);
}

// Handles a vertical that has met a top but no bottom yet. A right side may close an area that has
// only a top, directly under the newest cell. A left side is joined with the piece that continues
// it below, and the search for a bottom is repeated with the longer line.
void CellSweep::TopOnlyStep(LineIt v, LineIt& T, LineIt& B, bool& pair) {
    if (v->stateFlags & 2) {
        if (m_page.cells.empty())
            return;
        const CKOLT_Cell* last = m_page.FindCell(m_page.CellCount() - 1);
        // The top must be the bottom of the newest cell, so that only a further row of the same
        // column is made this way.
        if (last && std::fabs(last->sides[KOLT_SIDE_BOTTOM].position - T->position) < m_ty) {
            pair = true;
            TryCell(KOLT_Point{T->position, Lo(*T)}, nullptr, &*v, &*T, nullptr);
            // The top is spent; the next rule that v meets starts afresh.
            T = B = HEnd();
        }
        return;
    }
    LineIt w = std::next(v);
    if (w == VEnd() || !(std::fabs(w->position - v->position) < m_tx && std::fabs(Hi(*v) - Lo(*w)) < m_ty))
        return;
    // V goes on below in W: the two are one rule for the rest of this column.
    v->start = std::min(Lo(*v), Lo(*w));
    v->end = std::max(Hi(*v), Hi(*w));
    MarkUsed(*v);
    MarkUsed(*w);
    for (LineIt d = w;;) {
        // Starts at T because a rule that missed the short line may meet the lengthened one; T
        // itself is rejected by TestCorner.
        for (LineIt h = T; h != HEnd(); ++h) {
            if (TestCorner(v, h, T, B)) {
                // The search starts past the joined piece, which would otherwise be found as its
                // own right side.
                FindRightEdge(v, d == VEnd() ? d : std::next(d), T, B);
                return;
            }
        }
        if (d == VEnd())
            return;
        const bool continues = std::fabs(d->position - v->position) < m_tx &&
                               (std::fabs(Lo(*d) - Hi(*v)) < m_ty || std::fabs(Hi(*d) - Lo(*v)) < m_ty);
        if (!continues)
            return;
        const double lo = std::min(Lo(*d), Lo(*v)), hi = std::max(Hi(*d), Hi(*v));
        d->start = lo;
        d->end = hi;
        MarkUsed(*d);
        MarkUsed(*v);
        ++d;
    }
}

// Needs both T and B. It takes the first vertical from r0 on that reaches both heights and lies
// right of both left ends; if there is none, it lengthens top and bottom by collinear pieces and
// looks again. Without a result the cell is tried with no right side.
void CellSweep::FindRightEdge(LineIt v, LineIt r0, LineIt& T, LineIt& B) {
    const double ty = T->position, by = B->position;
    double bLo = Lo(*B), bHi = Hi(*B), tLo = Lo(*T), tHi = Hi(*T);
    LineIt bCandidate = std::next(B), tCandidate = std::next(T);
    LineIt right = VEnd();
    for (;;) {
        for (LineIt r = r0; r != VEnd(); ++r) {
            const double rx = r->position, ru = Lo(*r), rl = Hi(*r);
            // The vertical may stand up to 10 beyond the end of the bottom rule: for a bottom
            // ending at 300, one at 306 is still accepted.
            if (rx > bLo - m_tx && rx > tLo - m_tx && by > ru - m_ty && ru - m_ty < ty && ty < rl + m_ty &&
                by < rl + m_ty && (rx < bHi + m_tx || std::fabs(rx - bHi) < 10)) {
                right = r;
                break;
            }
        }
        if (right != VEnd()) {
            MarkUsed(*right);
            break;
        }
        // Continue the top and bottom by collinear pieces and search again.
        bool grew = false;
        // Each call uses up one candidate, fitting or not, so the outer loop cannot run longer
        // than the set of horizontals.
        auto grow = [&](LineIt& candidate, double y, double& lo, double& hi) {
            if (candidate == HEnd())
                return HEnd();
            LineIt c = candidate++;
            if (std::fabs(c->position - y) < m_ty && std::fabs(Lo(*c) - hi) < m_tx) {
                if (hi - lo >= m_tx)
                    hi = Hi(*c);
                else
                    lo = Hi(*c);
                grew = true;
            }
            return c;
        };
        LineIt bc = grow(bCandidate, by, bLo, bHi);
        LineIt tc = grow(tCandidate, ty, tLo, tHi);
        if (!grew)
            break;
        if (bc != HEnd())
            MarkUsed(*bc);
        if (tc != HEnd())
            MarkUsed(*tc);
    }
    // An accepted cell hands its bottom on as the next top: rules at 100, 200 and 300 give cells
    // 100 to 200 and 200 to 300. After a refusal the old top stays, and the next bottom is tried
    // against it.
    if (TryCell(KOLT_Point{ty, v->position}, &*v, Ptr(right, m_V), &*T, &*B))
        T = B;
    B = HEnd();
}

// Deals with what is left once v has been tested against the horizontals. A lone top is kept in P
// and PV until a later vertical brings the bottom; a top left over below finished cells may still
// give a cell open at the bottom.
void CellSweep::AfterWalk(LineIt v, LineIt T, LineIt B, bool pair, LineIt& P, LineIt& PV) {
    const bool pending = P != HEnd();
    if (B == HEnd() && T != HEnd() && !pair && !pending) {
        P = T;
        PV = v;
        return;
    }
    // The vertical must go on clearly below the last rule: with v ending at 300, a rule at 290
    // leaves room for an open cell, one at 297 does not.
    if (B == HEnd() && T != HEnd() && pair && !pending && Hi(*v) > T->position + 3.5) {
        if (v->stateFlags & 2) {
            // Looks for the first rule below that covers the whole top; without one the bottom is
            // passed as null.
            LineIt bottom = std::next(T);
            for (; bottom != HEnd(); ++bottom)
                if (bottom->start <= T->start + m_tx && bottom->end >= T->end - m_tx &&
                    bottom->end >= v->position - m_tx)
                    break;
            TryCell(KOLT_Point{T->position, Lo(*T)}, nullptr, &*v, &*T, Ptr(bottom, m_H));
        } else if (v->stateFlags & 1) {
            LineIt r = std::next(v);
            for (; r != VEnd(); ++r)
                if (r->position >= v->position - m_tx && Within(r->position, Lo(*T), Hi(*T), m_tx) &&
                    Within(T->position, Lo(*r), Hi(*r), m_ty) && Lo(*r) <= Hi(*v) + m_ty && Hi(*r) >= Lo(*v) - m_ty &&
                    Hi(*r) > T->position + 3.6)
                    break;
            if (r != VEnd() && !m_page.cells.empty() &&
                (T->position < Lo(*r) - m_ty || T->position > Hi(*r) + m_ty))
                r = VEnd();
            TryCell(KOLT_Point{T->position, v->position}, &*v, Ptr(r, m_V), &*T, nullptr);
        }
        return;
    }
    // This vertical met nothing but stands in line with the one that left the pending top, so it
    // is marked used as a piece of the same side.
    if (B == HEnd() && T == HEnd() && pending && PV != VEnd() && std::fabs(PV->position - v->position) < m_tx)
        MarkUsed(*v);
}

// Walks the verticals and tests each against the horizontals, making a cell whenever a bottom
// turns up. T and B live for one vertical; P and PV carry an unfinished top from one vertical to
// later ones. Which sides a cell gets depends on the role of v and on the tops known so far.
void CellSweep::Run() {
    LineIt v = m_V.begin();
    LineIt P = HEnd(), PV = VEnd();
    bool finalPass = false;
    while (true) {
        // Before moving on, the vertical just walked as a right side is taken again as a left
        // side, so an inner rule serves the cells on both its sides.
        StepBack(v);
        if (v == VEnd()) {
            if (finalPass || m_V.empty())
                break;
            finalPass = true;
            if (!StepBack(v))
                break;
        }
        LineIt T = HEnd(), B = HEnd();
        bool pair = false;
        for (LineIt h = m_H.begin(); h != HEnd(); ++h) {
            if (!TestCorner(v, h, T, B))
                continue;
            if (B == HEnd()) {
                TopOnlyStep(v, T, B, pair);
                continue;
            }
            // Tells AfterWalk that v has met a bottom, so a leftover top belongs to a started
            // column and is not kept as pending.
            pair = true;
            if (v->stateFlags & 2) {
                // With no left line, the left end of the top or bottom rule supplies the x of the
                // key.
                const KOLT_Point key =
                    T != HEnd() ? KOLT_Point{T->position, Lo(*T)} : KOLT_Point{Lo(*v), Lo(*B)};
                const bool accepted = TryCell(key, nullptr, &*v, Ptr(T, m_H), &*B);
                if (accepted || (v->stateFlags & 1))
                    T = B;
                B = HEnd();
            } else if (T == HEnd() && P == HEnd()) {
                // No top here or pending: v sticks out above the first rule, so the cell is tried
                // open at the top. Its right side must meet the bottom rule and overlap v in
                // height.
                LineIt r = std::next(v);
                for (; r != VEnd(); ++r)
                    if (r->position >= v->position - m_tx && Within(r->position, Lo(*B), Hi(*B), m_tx) &&
                        Within(B->position, Lo(*r), Hi(*r), m_ty) && Lo(*r) <= Hi(*v) + m_ty &&
                        Hi(*r) >= Lo(*v) - m_ty)
                        break;
                TryCell(KOLT_Point{Lo(*v), v->position}, &*v, Ptr(r, m_V), nullptr, &*B);
                T = B;
                B = HEnd();
            } else if (T == HEnd()) {
                // The top comes from an earlier vertical and the bottom from this one. The right
                // side must therefore lie within both rules and cover the full height of v.
                LineIt r = std::next(v);
                for (; r != VEnd(); ++r)
                    if (Within(r->position, Lo(*B), Hi(*B), m_tx) && Within(r->position, Lo(*P), Hi(*P), m_tx) &&
                        Within(B->position, Lo(*r), Hi(*r), m_ty) && Lo(*r) <= Lo(*v) + m_ty &&
                        Hi(*r) >= Hi(*v) - m_ty)
                        break;
                if (PV != VEnd())
                    TryCell(KOLT_Point{P->position, PV->position}, &*PV, Ptr(r, m_V), &*P, &*B);
                if (!m_page.cells.empty())
                    MarkUsed(*v);
                // The pending top is spent whether or not a cell came of it, so it cannot be
                // paired with a later, unrelated bottom.
                T = B = P = HEnd();
                PV = VEnd();
            } else {
                LineIt r0 = std::next(v);
                // Verticals within 2 of v count as the same rule; without the skip, v's own double
                // could become the right side of a cell with no width.
                while (r0 != VEnd() && r0->position <= v->position + 2)
                    ++r0;
                FindRightEdge(v, r0, T, B);
            }
        }
        AfterWalk(v, T, B, pair, P, PV);
        ++v;
    }
}

} // namespace

// The verticals must be lengthened before the sweep, which finds corners from their ends. The
// result is true even when no cell was made.
bool CKOLT_Page::DetectCellGrid(double minWidth) {
    CellSweep sweep(*this, minWidth);
    sweep.ExtendVerticalLines();
    sweep.Run();
    return true;
}

// Takes ownership: a refused cell is destroyed on return, so the caller may keep a pointer to it
// only after true. The cell is compared with the ones already there, then tested for size, then
// inserted; cellKeys and the index are updated only for an inserted cell.
bool CKOLT_Page::RegisterCell(const KOLT_Point& key, std::unique_ptr<CKOLT_Cell> N, bool containmentCheck,
                              double minWidth, KOLT_CellIndex* near) {
    if (!N)
        return false;
    const KOLT_Box n = N->OrderedBox();
    const double W = n.x1 - n.x0, H = n.y1 - n.y0;
    // A cell covering most of the page both ways is taken as a frame: on a page of 600 by 800, one
    // of 500 by 700 is refused. Being large in one direction alone is allowed.
    if (H > 0.8 * height && W > 0.8 * width)
        return false;
    // Every test below needs the cell already there to reach within 3.8 pt of the new one, so
    // with a grid only those are compared, in the order of the cells.
    std::vector<CKOLT_Cell*> compared;
    if (near) {
        compared = near->Near(KOLT_Box{n.x0 - 4, n.y0 - 4, n.x1 + 4, n.y1 + 4});
    } else {
        for (auto& [k, existing] : cells)
            compared.push_back(existing.get());
    }
    for (CKOLT_Cell* existing : compared) {
        CKOLT_Cell& E = *existing;
        const KOLT_Box e = E.OrderedBox();
        // A cell inside another is refused only if it is under 20 in height or width; larger
        // nested ones go on to the next tests.
        if (containmentCheck && KOLT_BoxWithin(n, e, 3.6) && (H < 20 || W < 20))
            return false;
        // The same box within 2 on each edge is a duplicate. It is dropped, but a covered state it
        // carries passes to an existing cell that has no merge state.
        if (std::fabs(n.x0 - e.x0) < 2 && std::fabs(n.y0 - e.y0) < 2 && std::fabs(n.x1 - e.x1) < 2 &&
            std::fabs(n.y1 - e.y1) < 2) {
            if (E.mergeState == KOLT_MERGE_NONE && N->mergeState == KOLT_MERGE_COVERED) {
                E.mergeState = KOLT_MERGE_COVERED;
                E.mergedBox = 0;
            }
            return false;
        }
        // Two cells may not start at the same corner, even when their sizes differ.
        if (std::fabs(n.x0 - e.x0) < 2.8 && std::fabs(n.y0 - e.y0) < 3.8)
            return false;
    }
    // Tested after the comparison, so a duplicate too small to be stored can still pass on its
    // covered state.
    if (H < 3.5 || W < minWidth)
        return false;
    // Read now, because N is empty after the move.
    const int cellId = N->id;
    const auto inserted = cells.insert(key, std::move(N));
    if (!inserted.second)
        return false;
    cellKeys[cellId] = key;
    // Later calls with the same index must see this cell, or they would miss a clash with it.
    if (near)
        near->Add(inserted.first.Base()->first, inserted.first->second.get(), n);
    return true;
}

} // namespace KOLT_ANALYZER
