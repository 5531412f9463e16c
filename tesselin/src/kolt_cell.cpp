/*
 * Builds a table cell from up to four ruled lines, looks for its shading and diagonals among the
 * page's graphics, and records the texts put into it. SetBordersFromLines fixes the box that the
 * two Detect methods measure against, so it has to come first. Graphics and segments that a cell
 * uses are marked on the page, and the release methods give border segments and texts back when
 * the cell is dropped. Texts are held by id and looked up in the page, which owns the records.
 */
#include "kolt_cell.h"

#include <algorithm>
#include <cmath>

#include "kolt_boxgrid.h"
#include "kolt_page_elements.h"

namespace KOLT_ANALYZER {

namespace {

double Lo(const KOLT_RuleLine& l) {
    return std::min(l.start, l.end);
}

double Hi(const KOLT_RuleLine& l) {
    return std::max(l.start, l.end);
}

bool HasNegative(const KOLT_RuleLine& l) {
    return l.position < 0 || l.start < 0 || l.end < 0;
}

double Lo(const KOLT_CellSide& s) {
    return std::min(s.start, s.end);
}

double Hi(const KOLT_CellSide& s) {
    return std::max(s.start, s.end);
}

KOLT_Box Ordered(const KOLT_Box& b) {
    return KOLT_Box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
}

// Whether box covers inner, each side allowed to fall short by up to 3.6 pt.
bool Covers(const KOLT_Box& box, const KOLT_Box& inner) {
    return box.x0 <= inner.x0 + 3.6 && box.y0 <= inner.y0 + 3.6 && box.x1 >= inner.x1 - 3.6 &&
           box.y1 >= inner.y1 - 3.6;
}

// A path whose points mostly sit within 3 pt of the next one is a drawing, not a fill.
bool IsClusteredPath(const CQXPW_Graphic& g) {
    int n = 0, k = 0;
    for (size_t i = 0; i + 1 < g.path.size(); ++i) {
        const CQXPW_Operator& op = g.path[i];
        // Points with x or y next to zero are left out of the count.
        if (std::fabs(op.x1) <= 0.1 || std::fabs(op.y1) <= 0.1)
            continue;
        ++n;
        const CQXPW_Operator& next = g.path[i + 1];
        if (std::fabs(op.x1 - next.x1) < 3 && std::fabs(op.y1 - next.y1) < 3)
            ++k;
    }
    // With 10 counted points, 4 close pairs are enough. A path without counted points is not
    // clustered.
    return n > 0 && k >= 0.4 * n;
}

} // namespace

void KOLT_CellSide::SetFrom(const KOLT_RuleLine& line) {
    graphicId = line.graphicId;
    operatorIndex = line.operatorIndex;
    position = line.position;
    start = line.start;
    end = line.end;
    width = line.width;
    style = line.style;
}

// On a page 800 pt high this means under 10 pt wide and over 600 pt high.
bool CKOLT_Obj::IsTallNarrowBox(double pageHeight) const {
    return std::fabs(x1 - x0) < 10 && std::fabs(y1 - y0) > 0.75 * pageHeight;
}

bool CKOLT_Obj::ContainsBox(const KOLT_Box& box) const {
    // Only the argument is put in order; the object's own corners must already run from low to
    // high.
    const KOLT_Box b = Ordered(box);
    return KOLT_LessEqualWithin(x0, b.x0, 3.6) && KOLT_LessEqualWithin(y0, b.y0, 3.6) &&
           KOLT_LessEqualWithin(b.x1, x1, 3.6) && KOLT_LessEqualWithin(b.y1, y1, 3.6);
}

CKOLT_Cell::CKOLT_Cell(int cellId) {
    id = cellId;
}

CKOLT_Cell::~CKOLT_Cell() = default;

KOLT_Box CKOLT_Cell::OrderedBox() const {
    return Ordered(GetBox());
}

// A null line means that the side is not drawn. The edges are first worked out in local values,
// and the flags, sides and box are written only after the last test, so a false return leaves the
// cell as it was.
bool CKOLT_Cell::SetBordersFromLines(const KOLT_RuleLine* L, const KOLT_RuleLine* R, const KOLT_RuleLine* T,
                                     const KOLT_RuleLine* B, double minWidth) {
    // A horizontal side must lie along the vertical sides' extent (10 pt of slack).
    for (const KOLT_RuleLine* v : {L, R}) {
        if (!v)
            continue;
        for (const KOLT_RuleLine* h : {T, B})
            if (h && (h->position < Lo(*v) - 10 || h->position > Hi(*v) + 10))
                return false;
    }

    double left = 0, right = 0, top = 0, bottom = 0;
    bool hasTop = false, hasBottom = false;
    if (L) {
        if (HasNegative(*L))
            return false;
        left = L->position;
    } else {
        // Without a left line the edge comes from where the bottom line begins, or else the top
        // line.
        left = B ? Lo(*B) : T ? Lo(*T)
                              : 0;
    }
    if (R) {
        if (HasNegative(*R))
            return false;
        right = R->position;
    } else {
        right = std::max(B ? Hi(*B) : 0.0, T ? Hi(*T) : 0.0);
    }
    const double middle = (left + right) / 2;
    if (T) {
        if (HasNegative(*T))
            return false;
        // A top line counts only if it starts no further right than the middle of the cell.
        // Between 100 and 300 the middle is 200, so a line starting at 220 is ignored and the top
        // comes from the vertical sides. The bottom line is treated alike.
        hasTop = T->start <= middle;
    }
    top = hasTop ? T->position : L ? Lo(*L)
                             : R   ? Lo(*R)
                                   : 0;
    if (B) {
        if (HasNegative(*B))
            return false;
        hasBottom = B->start <= middle;
    }
    bottom = hasBottom ? B->position : L ? Hi(*L)
                                   : R   ? Hi(*R)
                                         : 0;

    const double w = std::fabs(left - right);
    const double h = std::fabs(top - bottom);
    // One dimension may exceed 800 pt, but not both.
    if (w < minWidth || h < 3.5 || (w > 800 && h > 800))
        return false;

    if (L) {
        flags |= KOLT_CELL_LEFT;
        sides[KOLT_SIDE_LEFT].SetFrom(*L);
        x0 = L->position;
    }
    if (R) {
        flags |= KOLT_CELL_RIGHT;
        sides[KOLT_SIDE_RIGHT].SetFrom(*R);
        x1 = R->position;
    }
    if (hasTop) {
        flags |= KOLT_CELL_TOP;
        sides[KOLT_SIDE_TOP].SetFrom(*T);
        y0 = T->position;
    }
    if (hasBottom) {
        flags |= KOLT_CELL_BOTTOM;
        sides[KOLT_SIDE_BOTTOM].SetFrom(*B);
        y1 = B->position;
    }

    // Edges without a line of their own come from the ends of the lines across them.
    const KOLT_CellSide& sb = sides[KOLT_SIDE_BOTTOM];
    const KOLT_CellSide& st = sides[KOLT_SIDE_TOP];
    const KOLT_CellSide& sl = sides[KOLT_SIDE_LEFT];
    const KOLT_CellSide& sr = sides[KOLT_SIDE_RIGHT];
    // An edge below 3.6 is taken as not set, here and in the three blocks that follow. With no
    // left line and a bottom line from 72 to 300, x0 becomes 72 and, if the right line is missing
    // too, x1 becomes 300.
    if (x0 < 3.6) {
        if (HasFlag(KOLT_CELL_BOTTOM))
            x0 = Lo(sb);
        else if (HasFlag(KOLT_CELL_TOP))
            x0 = Lo(st);
    }
    if (x1 < 3.6) {
        if (HasFlag(KOLT_CELL_BOTTOM))
            x1 = Hi(sb);
        else if (HasFlag(KOLT_CELL_TOP) && Hi(st) > x1)
            x1 = Hi(st);
    }
    if (y0 < 3.6) {
        if (HasFlag(KOLT_CELL_LEFT))
            y0 = Lo(sl);
        else if (HasFlag(KOLT_CELL_RIGHT))
            y0 = Lo(sr);
    }
    if (y1 < 3.6) {
        const double l = Hi(sl), r = Hi(sr);
        // With both vertical sides present the shorter one sets the bottom: ends at 500 and 480
        // give 480.
        if (l > 0 && r > 0)
            y1 = std::min(l, r);
        else if (l > 0)
            y1 = l;
        else if (r > 0)
            y1 = r;
    }
    return true;
}

// Works in three steps: pick a fill among the candidates, else fall back to the graphics that draw
// the border lines, then put the pick through the final tests before its colour is taken. A pick
// that fails there ends the search; no second one is tried.
void CKOLT_Cell::DetectShading(KOLT_PageElements& page, const KOLT_RuleLine* L, const KOLT_RuleLine* R,
                               const KOLT_RuleLine* T, const KOLT_RuleLine* B, const KOLT_BoxGrid* fills) {
    const KOLT_Box c = OrderedBox();
    const double cw = c.x1 - c.x0, ch = c.y1 - c.y0;
    // The middle 80 percent of the cell. For a cell from 100 to 200 it spans 110 to 190, and with
    // the slack in Covers a fill has to reach only from 113.6 to 186.4.
    const KOLT_Box inner{c.x0 + 0.1 * cw, c.y0 + 0.1 * ch, c.x1 - 0.1 * cw, c.y1 - 0.1 * ch};
    auto fillOf = [](const CKOLT_Graphic& g) { return KOLT_IsFillPaint(g.path.paintType); };
    auto bigEnough = [&](const KOLT_Box& g) {
        const double gw = g.x1 - g.x0, gh = g.y1 - g.y0;
        return gh > 0.6 * ch && gw > 0.6 * cw && gh > 3.6 && gw > 3.6;
    };

    // Only filled graphics count, and only those reaching within 8 pt of the cell (both tests
    // below ask for one or the other): with a grid, the others are not looked at.
    std::vector<CKOLT_Graphic*> candidates;
    if (fills) {
        // The query reaches 8.5 pt out, half a point beyond the 8 pt of the corner test, so no
        // fill at that limit is lost. An id may no longer be in the page's map, hence the lookup.
        for (int id : fills->Near(KOLT_Box{c.x0 - 8.5, c.y0 - 8.5, c.x1 + 8.5, c.y1 + 8.5}))
            if (auto it = page.graphics.find(id); it != page.graphics.end() && it->second)
                candidates.push_back(it->second.get());
    } else {
        for (auto& [gid, gp] : page.graphics)
            candidates.push_back(gp.get());
    }

    CKOLT_Graphic* chosen = nullptr;
    KOLT_Box reference;
    for (CKOLT_Graphic* gp : candidates) {
        CKOLT_Graphic& G = *gp;
        const KOLT_Box g = Ordered(G.GetBox());
        const double gw = g.x1 - g.x0, gh = g.y1 - g.y0;
        // Only the right and bottom edges are compared here. A coloured fill that matches ends the
        // search at once, while a near-white one merely becomes the reference for judging the
        // fills after it.
        if (cw > 8 && ch > 8 && gw > 8 && gh > 8 && std::fabs(g.x1 - c.x1) < 8 && std::fabs(g.y1 - c.y1) < 8) {
            if (fillOf(G) && KOLT_IsNearWhite(G.path.state.fillColor)) {
                reference = g;
                continue;
            }
            if (fillOf(G)) {
                chosen = &G;
                break;
            }
            continue;
        }
        if (!fillOf(G) || KOLT_IsNearWhite(G.path.state.fillColor) || !Covers(g, inner) || !bigEnough(g))
            continue;
        const bool refSet = reference.x1 > 0 && reference.y1 > 0;
        const bool refUnset = reference.x1 < 0.1 && reference.y1 < 0.1;
        const double refArea = (reference.x1 - reference.x0) * (reference.y1 - reference.y0);
        // A later fill replaces the earlier choice if it lies within the reference or has a
        // smaller area, so the search moves toward the tightest fill. Against a reference of 200
        // by 50, area 10000, one of 120 by 60, area 7200, wins.
        if ((refSet && KOLT_BoxWithin(g, reference, 3.6)) || refArea > gw * gh || refUnset) {
            chosen = &G;
            reference = g;
        }
    }
    if (!chosen) {
        // A border line can be the edge of a filled shape, so the graphics behind the lines are
        // tried last. The lines are taken in the order left, right, top, bottom, and the first
        // match is used.
        for (const KOLT_RuleLine* line : {L, R, T, B}) {
            if (!line)
                continue;
            auto it = page.graphics.find(line->graphicId);
            if (it == page.graphics.end())
                continue;
            if (fillOf(*it->second) && Covers(Ordered(it->second->GetBox()), inner)) {
                chosen = it->second.get();
                break;
            }
        }
    }
    if (!chosen)
        return;

    const CQXPW_Graphic& S = chosen->path;
    const KOLT_Box s = Ordered(chosen->GetBox());
    // Size and colour are tested again because not each route to a choice has done so: the corner
    // match skips the size test, and the border-line route skips both.
    if (IsClusteredPath(S) || !bigEnough(s) || !fillOf(*chosen) || S.state.fillIsPattern ||
        KOLT_IsNearWhite(S.state.fillColor))
        return;
    // An even-odd fill that is large in both directions is not taken as the shading of one cell.
    // On a page of 600 by 800 pt that means wider than 150 and higher than 240.
    if (S.paintType == QXPW_PaintEOFill && s.x1 - s.x0 > 0.25 * page.width && s.y1 - s.y0 > 0.3 * page.height)
        return;
    if (S.paintType == QXPW_PaintFill && !chosen->HasBoxOutline())
        return;
    if (S.paintType == QXPW_PaintEOFill && !chosen->GetSubpathBoxes(c))
        return;
    shadingColor = S.state.fillColor;
    shaded = true;
    // Marked only after the last test, so that a rejected fill stays unmarked.
    chosen->flags |= KOLT_FLAG_TAKEN;
}

// Compares slanted lines with the two diagonals of the box by slope and intercept, y = s * x + b.
// The result is true whether or not a line matched; matches show in the flags and the diagonals.
bool CKOLT_Cell::DetectDiagonalBorders(KOLT_PageElements& page) {
    const KOLT_Box c = OrderedBox();
    const double dx = c.x1 - c.x0;
    if (dx <= 0)
        return true; // no diagonal across a cell without width
    // s1 and b1 describe the diagonal from (x0, y0) to (x1, y1), s2 and b2 the one from (x1, y0)
    // to (x0, y1). For a cell from (100, 100) to (200, 150) they are 0.5 and 50, and -0.5 and 200.
    const double s1 = (c.y1 - c.y0) / dx;
    const double b1 = (c.y0 * c.x1 - c.y1 * c.x0) / dx;
    const double s2 = (c.y1 - c.y0) / -dx;
    const double b2 = (c.y0 * c.x0 - c.y1 * c.x1) / -dx;
    for (const auto& [key, line] : page.rules.slanted) {
        const double ldx = line.x2 - line.x1;
        // A vertical line has no slope, and the division below would fail on it.
        if (ldx == 0)
            continue;
        const double s = (line.y2 - line.y1) / ldx;
        const double b = (line.x2 * line.y1 - line.x1 * line.y2) / ldx;
        // A coarse first pass that drops a line only when all four values are off. The test that
        // picks the slot needs slope and intercept to agree with the same diagonal.
        if (std::fabs(s - s1) > 0.1 && std::fabs(b - b1) > 2 && std::fabs(s - s2) > 0.1 && std::fabs(b - b2) > 2)
            continue;
        // Slope and intercept alone would also accept a line that runs on past the cell, so its
        // extent must match the box as well.
        if (!(std::fabs(std::min(line.x1, line.x2) - c.x0) < 3.6 && std::fabs(std::max(line.x1, line.x2) - c.x1) < 3.6 &&
              std::fabs(std::min(line.y1, line.y2) - c.y0) < 3.6 && std::fabs(std::max(line.y1, line.y2) - c.y1) < 3.6))
            continue;
        int slot = -1;
        uint32_t flag = 0;
        if (std::fabs(s - s1) < 0.1 && std::fabs(b - b1) < 2) {
            slot = KOLT_DIAG_RIGHT_DOWN;
            flag = KOLT_CELL_RIGHT_DOWN;
        } else if (std::fabs(s - s2) < 0.1 && std::fabs(b - b2) < 2) {
            slot = KOLT_DIAG_RIGHT_UP;
            flag = KOLT_CELL_RIGHT_UP;
        } else {
            continue;
        }
        // The record keeps the line's own end points and direction. If two lines match the same
        // diagonal, the later one overwrites the earlier.
        KOLT_CellDiagonal& d = diagonals[slot];
        d.x0 = line.x1;
        d.y0 = line.y1;
        d.x1 = line.x2;
        d.y1 = line.y2;
        d.width = line.width;
        d.style = line.style;
        d.graphicId = line.graphicId;
        d.operatorIndex = line.operatorIndex;
        flags |= flag;
        if (line.operatorIndex > 0)
            page.MarkSegmentUsed(line.graphicId, line.operatorIndex - 1);
        page.MarkSegmentUsed(line.graphicId, line.operatorIndex);
    }
    return true;
}

void CKOLT_Cell::AddText(int textId, CKOLT_Text& text) {
    // Vertical texts count negative, so the sign shows which direction prevails: 12 horizontal and
    // 20 vertical characters give -8.
    signedCount += text.vertical ? -text.charCount : text.charCount;
    if (text.rotation > 1)
        text.rotation = 0;
    text.flags |= KOLT_TEXT_IN_CELL;
    // A text within 5 pt of a baseline already in the cell takes over that baseline, so small
    // offsets do not split a line: with 100 present, a text at 103 is filed under 100.
    double baseline = text.RefY();
    for (const KOLT_Position& p : textPositions) {
        if (std::fabs(p.first - baseline) < 5) {
            baseline = p.first;
            break;
        }
    }
    textPositions.insert(KOLT_Position{baseline, text.RefX(), static_cast<int>(text.FontSize()), textId});
}

// Counts afresh from the page on each call and keeps the sum in charCount. Ids no longer on the
// page add nothing.
int CKOLT_Cell::GetTextLength(const KOLT_PageElements& page) {
    int sum = 0;
    for (const KOLT_Position& p : textPositions) {
        auto it = page.texts.find(p.id);
        if (it != page.texts.end())
            sum += it->second->charCount;
    }
    charCount = sum;
    return sum;
}

// Gives the texts back to the page by clearing their marks, then drops the lines and paragraphs
// and releases the borders. The text positions stay in the cell.
void CKOLT_Cell::ReleaseContents(KOLT_PageElements& page) {
    for (const KOLT_Position& p : textPositions) {
        auto it = page.texts.find(p.id);
        if (it != page.texts.end())
            it->second->flags &= ~(KOLT_FLAG_TAKEN | KOLT_TEXT_IN_CELL);
    }
    // Lines set aside as floating frames belong to the cell: with the cell released they
    // would be written beside the texts that go back to the page flow.
    for (auto it = page.pageObjects.begin(); it != page.pageObjects.end();) {
        // The page objects are matched by the address of the cell's own lines, so this loop must
        // run before the lines are cleared.
        const bool ownLine = it->second.kind == KOLT_PO_TEXTBOX_LINE && it->second.element &&
                             std::any_of(lines.begin(), lines.end(),
                                         [&](const auto& l) { return l.second.get() == it->second.element; });
        it = ownLine ? page.pageObjects.erase(it) : std::next(it);
    }
    lines.clear();
    paragraphs.clear();
    lastText = nullptr;
    ReleaseBorderLines(page);
}

void CKOLT_Cell::ReleaseBorderLines(KOLT_PageElements& page) {
    flags &= ~KOLT_CELL_IN_ROW;
    // Both flag tables are indexed by side or diagonal number, so their entries must stay in the
    // order of those constants.
    static constexpr uint32_t sideFlags[KOLT_SIDE_COUNT] = {KOLT_CELL_LEFT, KOLT_CELL_RIGHT, KOLT_CELL_TOP,
                                                            KOLT_CELL_BOTTOM};
    for (int i = 0; i < KOLT_SIDE_COUNT; ++i)
        if (HasFlag(sideFlags[i]) && sides[i].graphicId >= 0 && sides[i].operatorIndex >= 0)
            page.ReleaseSegment(sides[i].graphicId, sides[i].operatorIndex);
    static constexpr uint32_t diagonalFlags[KOLT_DIAG_COUNT] = {KOLT_CELL_RIGHT_UP, KOLT_CELL_RIGHT_DOWN};
    for (int i = 0; i < KOLT_DIAG_COUNT; ++i)
        if (HasFlag(diagonalFlags[i]) && diagonals[i].graphicId >= 0 && diagonals[i].operatorIndex >= 0)
            page.ReleaseSegment(diagonals[i].graphicId, diagonals[i].operatorIndex);
    // The cell itself is marked taken. Its side and diagonal flags remain set, although the
    // segments have been released.
    flags |= KOLT_FLAG_TAKEN;
}

// Flags are added to those already here, and not only the border ones, while the side and diagonal
// records are replaced as a whole.
void CKOLT_Cell::CopyBorders(const CKOLT_Cell& other) {
    flags |= other.flags;
    sides = other.sides;
    diagonals = other.diagonals;
}

// The bottom of the cell above becomes this cell's top, and its left and right sides are taken
// over as they are. A side that is not flagged there leaves this cell's own untouched, and the
// bottom here never changes.
void CKOLT_Cell::MergeBorders(const CKOLT_Cell& above) {
    if (above.HasFlag(KOLT_CELL_BOTTOM)) {
        flags |= KOLT_CELL_TOP;
        sides[KOLT_SIDE_TOP] = above.sides[KOLT_SIDE_BOTTOM];
    }
    if (above.HasFlag(KOLT_CELL_LEFT)) {
        flags |= KOLT_CELL_LEFT;
        sides[KOLT_SIDE_LEFT] = above.sides[KOLT_SIDE_LEFT];
    }
    if (above.HasFlag(KOLT_CELL_RIGHT)) {
        flags |= KOLT_CELL_RIGHT;
        sides[KOLT_SIDE_RIGHT] = above.sides[KOLT_SIDE_RIGHT];
    }
}

// Empties the contents only; the box, borders and shading stay, and the marks on the page's texts
// are not changed.
void CKOLT_Cell::Clear() {
    charCount = 0;
    lines.clear();
    paragraphs.clear();
    textPositions.clear();
    lastText = nullptr;
}

} // namespace KOLT_ANALYZER
