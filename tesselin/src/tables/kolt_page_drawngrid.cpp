// Tables drawn with horizontal rules only (or with filled bands): groups of rules that share
// their ends frame a region, the texts inside are gathered into rows by baseline, and virtual
// rules are set in the gaps that run through all rows and between the rows. Table detection
// then runs on the virtual rules alone; the page's own rules are put back afterwards.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// A row of texts on one baseline: items (runs of close texts) keyed by their left edge.
struct TextRow {
    double baseline = 0;
    std::map<double, KOLT_Box> items;

    // First and Last need at least one item, as an empty map has nothing to dereference.
    // CollectTextRows therefore puts the first item in before it stores a row.
    const KOLT_Box& First() const { return items.begin()->second; }
    const KOLT_Box& Last() const { return items.rbegin()->second; }
    int Count() const { return static_cast<int>(items.size()); }
};

// v truncated to a whole number and then to a multiple of step, toward zero; out-of-range
// values are held at a bound so that hostile coordinates cannot overflow.
long long TruncTo(double v, long long step) {
    constexpr double kLimit = 1e12;
    // This must come before the cast, because converting a NaN or an infinite value to an integer
    // is undefined.
    if (!std::isfinite(v))
        v = 0;
    v = std::clamp(v, -kLimit, kLimit);
    const long long whole = static_cast<long long>(v);
    // With step 10, 17.9 gives 10 and -17.9 gives -10. Everything between -10 and 10 falls to 0,
    // so that step is twice as wide as the others.
    return whole / step * step;
}

using ExtentKey = std::pair<long long, long long>;

// Works directly on the page's rule sets and does not restore them, which is left to the caller.
// Rule groups give boxes, boxes select texts, texts form rows, and rows become regions. The region
// members are shared by BuildGridRegions, CloseRegion and AddColumnRules and mean something only
// while m_regionRows is not empty.
class DrawnGrid {
public:
    explicit DrawnGrid(CKOLT_Page& page) : m_page(page) {}

    void AddFilledBoxRules();
    std::vector<KOLT_Box> FindRuleGroups() const;
    static void DropOverlappingBoxes(std::vector<KOLT_Box>& boxes);
    std::vector<TextRow> CollectTextRows(const std::vector<KOLT_Box>& boxes) const;
    void BuildGridRegions(const std::vector<KOLT_Box>& boxes, const std::vector<TextRow>& rows);

private:
    // Keeps bands and texts of tables already found out of this pass.
    bool InTable(const KOLT_Box& b) const {
        return std::any_of(m_page.tables.begin(), m_page.tables.end(), [&](const auto& t) {
            return KOLT_BoxWithin(b, t.second->GetBox(), 3.6);
        });
    }
    void CloseRegion(const std::vector<KOLT_Box>& boxes);
    void AddColumnRules(KOLT_Box& B, const std::vector<KOLT_Box>& boxes);
    void AddVirtualHorizontalRule(double y, const KOLT_Box& box);
    void AddVirtualVerticalRule(double x, const KOLT_Box& box);
    static void AddVirtualRule(KOLT_RuleLineSet& set, double position, double start, double end);

    CKOLT_Page& m_page;
    // The region being gathered.
    std::vector<TextRow> m_regionRows;
    KOLT_Box m_region;
    // Number, counted from 1, of the row in m_regionRows with the most items. That row proposes
    // the columns, and m_largest holds its item count.
    int m_best = 0;
    int m_largest = 0;
};

// Turns the top and bottom edges of a filled rectangle into horizontal rules, so that shaded rows
// can form groups just as drawn rules do.
void DrawnGrid::AddFilledBoxRules() {
    for (const auto& [gid, gp] : m_page.graphics) {
        const CKOLT_Graphic& g = *gp;
        if (g.rectangleCount > 1 || !KOLT_IsFillPaint(g.path.paintType) || KOLT_IsNearWhite(g.path.state.fillColor))
            continue;
        const KOLT_Box gb{std::min(g.x0, g.x1), std::min(g.y0, g.y1), std::max(g.x0, g.x1), std::max(g.y0, g.y1)};
        if (InTable(gb))
            continue;
        const int style = g.path.state.dashArray.empty() ? KOLT_RULE_SOLID : KOLT_RULE_DASHED;
        for (size_t i = 0; i < g.path.path.size(); ++i) {
            const CQXPW_Operator& op = g.path.path[i];
            // x2 and y2 are signed sizes, not a second corner, which is why the edges below are
            // taken with min and max. The test is negated so that a NaN size is skipped as well.
            if (op.kind != QXPW_OpRectangle || !(std::fabs(op.x2) > 6 && std::fabs(op.y2) > 6))
                continue;
            const double left = std::min(op.x1, op.x1 + op.x2), right = std::max(op.x1, op.x1 + op.x2);
            for (double y : {std::min(op.y1, op.y1 + op.y2), std::max(op.y1, op.y1 + op.y2)}) {
                KOLT_RuleLine line;
                line.position = y;
                line.start = left;
                line.end = right;
                line.width = g.path.state.lineWidth;
                line.style = style;
                // Both edges carry the same graphic and operator, so each can be traced back to
                // the rectangle it came from.
                line.graphicId = gid;
                line.operatorIndex = static_cast<int>(i);
                m_page.rules.horizontal.insert(line);
            }
        }
    }
}

// Works in two passes: the first counts rules by their rounded ends, the second finds the first
// and last rule of each large enough group. Those two rules give the top and bottom of the box.
std::vector<KOLT_Box> DrawnGrid::FindRuleGroups() const {
    // How many rules share each (rounded) pair of ends.
    std::map<ExtentKey, int> counts;
    for (const KOLT_RuleLine& l : m_page.rules.horizontal) {
        // Rounding can part two rules that nearly agree, so keys shifted by 5 either way are tried
        // too. A rule from 99 to 499 is stored under (90, 490). One from 101 to 501 gives (100,
        // 500) at first, but its third key is (90, 490) and it joins the first.
        const ExtentKey tries[] = {{TruncTo(l.start, 10), TruncTo(l.end, 10)},
                                   {TruncTo(l.start + 5, 10), TruncTo(l.end + 5, 10)},
                                   {TruncTo(l.start - 5, 10), TruncTo(l.end - 5, 10)}};
        bool counted = false;
        for (const ExtentKey& k : tries) {
            auto it = counts.find(k);
            if (it != counts.end()) {
                ++it->second;
                counted = true;
                break;
            }
        }
        if (!counted)
            counts[tries[0]] = 1;
    }
    const double W = m_page.width, H = m_page.height;
    std::vector<KOLT_Box> boxes;
    for (const auto& [key, a] : counts) {
        if (a < 3)
            continue;
        const KOLT_RuleLine* F = nullptr;
        const KOLT_RuleLine* L = nullptr;
        int matched = 0;
        for (const KOLT_RuleLine& l : m_page.rules.horizontal) {
            if (!(std::fabs(l.start - key.first) < 10 && std::fabs(l.end - key.second) <= 10))
                continue;
            if (!F)
                F = &l;
            // The set is in position order, so F is the first matching rule and L the one that
            // completes the count.
            if (++matched == a) {
                L = &l;
                break;
            }
        }
        // A rule counted through a shifted key can fail the distance test above: a start of 101 is
        // 11 away from key 90. The count is then not reached and the group gives no box.
        if (!L)
            continue;
        const double h = std::fabs(F->position - L->position), w = std::fabs(F->end - F->start);
        // A box wider than 65 percent of the page needs three rules, a narrower one seven. On a
        // page 600 wide, a box 450 wide with three rules is taken, while one 300 wide with five is
        // not. The upper limits turn away frames around almost the whole page.
        if (h > 20 && w > 20 && h <= 0.95 * H && w <= 0.99 * W && (w > 0.65 * W || a >= 7))
            boxes.push_back(KOLT_Box{F->start, F->position, F->end, L->position});
    }
    return boxes;
}

void DrawnGrid::DropOverlappingBoxes(std::vector<KOLT_Box>& boxes) {
    if (boxes.size() < 2)
        return;
    std::vector<KOLT_Box> kept;
    for (size_t i = 0; i < boxes.size(); ++i) {
        bool overlaps = false;
        // Each box is compared with the full original list, so both partners of an overlapping
        // pair go. If A overlaps B and B overlaps C, none of the three is kept.
        for (size_t j = 0; j < boxes.size() && !overlaps; ++j)
            overlaps = j != i && KOLT_ExtentsOverlap(boxes[i].x0, boxes[i].x1, boxes[j].x0, boxes[j].x1, 3.6) &&
                       KOLT_ExtentsOverlap(boxes[i].y0, boxes[i].y1, boxes[j].y0, boxes[j].y1, 3.6);
        if (!overlaps)
            kept.push_back(boxes[i]);
    }
    boxes = std::move(kept);
}

// Only the newest row is tried for each text. Texts of one baseline must therefore follow one
// another in textPositions to share a row; otherwise a second row with the same baseline begins.
std::vector<TextRow> DrawnGrid::CollectTextRows(const std::vector<KOLT_Box>& boxes) const {
    std::vector<TextRow> rows;
    auto tooWide = [](const KOLT_Box& b) { return b.x1 - b.x0 > 160; };
    for (const KOLT_Position& p : m_page.textPositions) {
        auto it = m_page.texts.find(p.id);
        if (it == m_page.texts.end())
            continue;
        const CKOLT_Text& t = *it->second;
        const KOLT_Box tb = t.GetBox();
        if (tb.x1 - tb.x0 < 1 || InTable(tb) ||
            !std::any_of(boxes.begin(), boxes.end(), [&](const KOLT_Box& b) { return KOLT_BoxWithin(tb, b, 3.6); }))
            continue;
        const double y = t.RefY(), x = t.RefX(), size = t.FontSize();
        if (!rows.empty()) {
            TextRow& last = rows.back();
            KOLT_Box& lastItem = last.items.rbegin()->second;
            if (std::fabs(last.baseline - y) < 3.6 && KOLT_LessEqualWithin(lastItem.x1, x, 3.6)) {
                // A gap under 0.9 of the font size belongs to the same item. At size 10, after an
                // item ending at 100, a text at 108 extends it and one at 110 starts a new item.
                // Only x1 is moved, so the item keeps the top and bottom of its first text.
                if (std::fabs(x - lastItem.x1) < 0.9 * size)
                    lastItem.x1 = tb.x1;
                else
                    last.items.emplace(tb.x0, tb);
                continue;
            }
            if (rows.size() == 1 && (rows.front().Count() < 2 || tb.x1 - tb.x0 > 160))
                rows.clear();
        }
        TextRow row;
        row.baseline = y;
        row.items.emplace(tb.x0, tb);
        rows.push_back(std::move(row));
    }
    // The check inside the loop runs only when a further row begins, so a list that ends with one
    // row is checked here. It is kept only with two or more items and a first item no wider than
    // 160.
    if (rows.size() == 1 && (rows.front().Count() < 2 || tooWide(rows.front().First())))
        rows.clear();
    return rows;
}

// Snaps all three values to even numbers, so nearly equal requests fall together: x 101.7 and x
// 100.4 both become 100, and the second is ignored. The duplicate test looks at position and
// start, not at the end.
void DrawnGrid::AddVirtualRule(KOLT_RuleLineSet& set, double position, double start, double end) {
    const double p = static_cast<double>(TruncTo(position, 2));
    const double s = static_cast<double>(TruncTo(start, 2));
    const double e = static_cast<double>(TruncTo(end, 2));
    for (const KOLT_RuleLine& l : set)
        if (std::fabs(l.position - p) < 0.5 && l.start == s)
            return;
    KOLT_RuleLine line;
    line.position = p;
    line.start = s;
    line.end = e;
    line.width = 1.0;
    line.style = KOLT_RULE_VIRTUAL;
    // No drawn operator stands behind a virtual rule, so both references are -1.
    line.graphicId = -1;
    line.operatorIndex = -1;
    set.insert(line);
}

void DrawnGrid::AddVirtualHorizontalRule(double y, const KOLT_Box& box) {
    AddVirtualRule(m_page.rules.horizontal, y, box.x0, box.x1);
}

void DrawnGrid::AddVirtualVerticalRule(double x, const KOLT_Box& box) {
    AddVirtualRule(m_page.rules.vertical, x, box.y0, box.y1);
}

// Takes each gap between neighbouring items of the fullest row and narrows it by the items of all
// rows; what is left gets a rule in its middle. B is the caller's region, so the widening here
// also lengthens the horizontal rules that CloseRegion adds afterwards.
void DrawnGrid::AddColumnRules(KOLT_Box& B, const std::vector<KOLT_Box>& boxes) {
    for (const KOLT_Box& c : boxes) {
        if (KOLT_BoxWithin(B, c, 3.6)) {
            B.x1 = std::max(B.x1, c.x1);
            B.x0 = std::min(B.x0, c.x0);
            break;
        }
    }
    if (m_best >= 1 && m_best <= static_cast<int>(m_regionRows.size())) {
        const TextRow& best = m_regionRows[static_cast<size_t>(m_best - 1)];
        for (auto it = best.items.begin(); it != best.items.end() && std::next(it) != best.items.end(); ++it) {
            double a = it->second.x1, b = std::next(it)->second.x0;
            bool cancelled = false;
            // For a gap from 100 to 160, an item from 40 to 110 moves a to 110 and one from 150 to
            // 200 moves b to 150. The rule then stands at 130.
            for (const TextRow& r : m_regionRows) {
                for (const auto& [x0, item] : r.items) {
                    // Items are ordered by left edge, so the rest of the row lies beyond the gap
                    // too.
                    if (item.x0 > b)
                        break;
                    // An item reaching across the whole gap, such as a heading over two columns,
                    // cancels this column rule for the entire region.
                    if (item.x0 < a && item.x1 > b) {
                        cancelled = true;
                        break;
                    }
                    // An item lying wholly inside the gap also lands here, which puts the rule to
                    // its right.
                    if (a < item.x1 && item.x1 < b) {
                        a = item.x1;
                    } else if (a < item.x0 && item.x0 < b) {
                        b = item.x0;
                        break;
                    }
                }
                if (cancelled)
                    break;
            }
            if (!cancelled)
                AddVirtualVerticalRule((a + b) / 2, B);
        }
    }
    // The outer sides are always closed, even when no inner column was found.
    AddVirtualVerticalRule(B.x0, B);
    AddVirtualVerticalRule(B.x1, B);
}

void DrawnGrid::CloseRegion(const std::vector<KOLT_Box>& boxes) {
    KOLT_Box& B = m_region;
    // Pads the region by 5 on each side but keeps the left and top from going below 0.
    B.x0 = B.x0 < 5 ? 0 : B.x0 - 5;
    B.y0 = B.y0 < 5 ? 0 : B.y0 - 5;
    B.x1 += 5;
    B.y1 += 5;
    // Must run before the horizontal rules are set, as it may widen B to the sides of the
    // surrounding box.
    AddColumnRules(B, boxes);
    // This is a further 5 outside the padded region: for rows starting at y 100, B.y0 is 95 and
    // the rule goes to 90.
    AddVirtualHorizontalRule(B.y0 - 5, B);
    AddVirtualHorizontalRule(B.y1 + 5, B);
    // Each row but the last gets a rule 3 below its baseline, since y grows downwards here.
    for (size_t i = 0; i + 1 < m_regionRows.size(); ++i)
        AddVirtualHorizontalRule(m_regionRows[i].baseline + 3, B);
    // An empty list is the sign that no region is open. The next row then sets m_region, m_best
    // and m_largest afresh.
    m_regionRows.clear();
}

void DrawnGrid::BuildGridRegions(const std::vector<KOLT_Box>& boxes, const std::vector<TextRow>& rows) {
    // Whether another table-like row (several items, none too wide before the second) exists.
    const bool anotherGrid = std::any_of(rows.begin(), rows.end(), [](const TextRow& r) {
        if (r.Count() < 2 || r.First().x1 - r.First().x0 > 160)
            return false;
        // A wide item is accepted only after two narrower ones: widths 80, 90, 200 count as
        // table-like, 80, 200 do not.
        int before = 0;
        for (const auto& [x0, item] : r.items) {
            if (item.x1 - item.x0 > 160)
                return before >= 2;
            ++before;
        }
        return true;
    });
    for (const TextRow& r : rows) {
        const double left = r.First().x0, top = r.First().y0, bottom = r.First().y1, right = r.Last().x1;
        const KOLT_Box rb{left, top, right, bottom};
        // The second attempt is needed only when the first closed the region. The list is then
        // empty, and the same row opens the next region.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_regionRows.empty()) {
                m_regionRows.push_back(r);
                m_largest = r.Count();
                m_best = 1;
                m_region = rb;
                break;
            }
            const KOLT_Box& B = m_region;
            // A single wide text starting near the region's left edge reads as running text, so it
            // is passed over and the region stays open.
            if (r.Count() == 1 && right - left > 160 && std::fabs(B.x0 - left) < 60)
                break;
            const bool beside = (left >= B.x0 && left <= B.x1) || (right >= B.x0 && right <= B.x1) ||
                                (left <= B.x0 && right >= B.x0) || (left <= B.x1 && right >= B.x1);
            // The distance is taken from the unpadded bottom of the region. With a bottom at 200,
            // a row starting at 212 joins, and one at 215 closes the region.
            if (beside && top - B.y1 < 15) {
                m_regionRows.push_back(r);
                KOLT_ExtendBoxWithin(m_region, rb, m_page.contentBox);
                // The strict comparison lets the earliest of equally full rows propose the
                // columns.
                if (r.Count() > m_largest) {
                    m_largest = r.Count();
                    m_best = static_cast<int>(m_regionRows.size());
                }
                break;
            }
            if (top - B.y1 < 15)
                break; // beside the region: nothing
            // The row lies well below: the region ends here, and the row may start the next.
            CloseRegion(boxes);
            // With no table-like row on the page, the row that ended the region is dropped instead
            // of opening another.
            if (!anotherGrid)
                break;
        }
    }
    // No later row is left to close the last region.
    if (!m_regionRows.empty())
        CloseRegion(boxes);
}

} // namespace

void CKOLT_Page::DetectDrawnLineGrid() {
    // Both sets are copied before anything is added, and every path must reach the restore at the
    // end. An early return in between would leave virtual rules on the page.
    const KOLT_RuleLineSet keptVertical = rules.vertical;
    KOLT_RuleLineSet keptHorizontal = rules.horizontal;
    // The page's own horizontal rules stay in the set: groups of them are what this pass
    // looks for, beside the edges of filled bands.
    DrawnGrid grid(*this);
    grid.AddFilledBoxRules();
    // Pieces must be joined first, or one broken rule would count several times and with the wrong
    // ends.
    JoinHorizontalRuleLines();
    if (rules.horizontal.size() >= 2) {
        std::vector<KOLT_Box> boxes = grid.FindRuleGroups();
        DrawnGrid::DropOverlappingBoxes(boxes);
        if (!boxes.empty()) {
            // The joined rules and band edges also enter the kept copy, so they outlast the pass
            // once a box is found. This has to happen before the sets are cleared.
            for (const KOLT_RuleLine& l : rules.horizontal)
                keptHorizontal.insert(l);
            rules.vertical.clear();
            rules.horizontal.clear();
            const std::vector<TextRow> textRows = grid.CollectTextRows(boxes);
            // One row gives no rule between rows, so at least two are needed.
            if (textRows.size() > 1) {
                grid.BuildGridRegions(boxes, textRows);
                DetectTables(7);
                for (auto& [key, table] : tables)
                    table->flags |= KOLT_TABLE_DRAWN_GRID;
            }
        }
    }
    // When no box was found, this also undoes the added band edges and the joining.
    rules.vertical = keptVertical;
    rules.horizontal = keptHorizontal;
}

} // namespace KOLT_ANALYZER
