/*
 * Turns the rules found on a page into table zones and puts the recognised words into their cells.
 * The search joins broken rules, drops those that cross too few others, groups what still crosses
 * and builds one table per group from a Grid of line positions. A second step flags tables that
 * are really drawings, judging by the confident words and the ink inside them. It has to run
 * before fillCells, which moves the words out of the text zones it counts in. fillCells then
 * shares the words out by their centres and cuts the remaining text zones so that they stay clear
 * of the tables.
 */
#include "qxocr/RuledTables.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "qxocr/OcrImage.h"

namespace QXOCRNS::RuledTables {

namespace {

// Bounds on the work a page of hatching or noise can cause.
constexpr size_t kMaxGridCells = 64 * 64;
constexpr int kMaxPruneRounds = 16;

// A rule, joined from the pieces a broken line was found in.
struct Segment {
    OcrRect rect;
    bool horizontal = true;
    int thickness = 0;
    std::vector<size_t> sources; // indices of the rules it was joined from
    bool kept = true;

    // The position across the rule, with half pixels kept; from() and to() give its extent along
    // the rule, the end exclusive.
    double centre() const {
        return horizontal ? (rect.top + rect.bottom) / 2.0 : (rect.left + rect.right) / 2.0;
    }
    int from() const { return horizontal ? rect.left : rect.top; }
    int to() const { return horizontal ? rect.right : rect.bottom; }
};

// Disjoint sets over indices. The root is whichever member the unions left on top, so it
// identifies a set but says nothing about order.
struct UnionFind {
    std::vector<size_t> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), size_t(0)); }
    size_t root(size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void unite(size_t a, size_t b) { parent[root(a)] = root(b); }
};

// The smallest rectangle round both. An empty one is neutral, so a union can start from a default
// rectangle.
OcrRect unite(const OcrRect& a, const OcrRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return OcrRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                   std::max(a.right, b.right)};
}

// Pieces of one rule: on one line (within tol) and no more than a small gap apart.
std::vector<Segment> joined(const std::vector<OcrRuledLine>& rules, bool horizontal, int tol, int maxThickness) {
    std::vector<Segment> pieces;
    for (size_t i = 0; i < rules.size(); ++i) {
        const OcrRuledLine& r = rules[i];
        if ((r.orientation == 1) != horizontal || r.rect.empty()) continue;
        Segment s;
        s.rect = r.rect;
        s.horizontal = horizontal;
        s.thickness = horizontal ? r.rect.height() : r.rect.width();
        if (s.thickness > maxThickness) continue; // a filled area, not a rule
        s.sources.push_back(i);
        pieces.push_back(std::move(s));
    }
    // Ordering by centre lets the search below start at the newest rule and give up at the first
    // one more than tol away.
    std::sort(pieces.begin(), pieces.end(), [](const Segment& a, const Segment& b) {
        return a.centre() != b.centre() ? a.centre() < b.centre() : a.from() < b.from();
    });
    std::vector<Segment> out;
    for (auto& p : pieces) {
        bool merged = false;
        // The index is decremented inside the condition, so the body and the distance test both
        // see the element just reached, and an empty list ends the loop at once.
        for (size_t k = out.size(); k-- > 0 && p.centre() - out[k].centre() <= tol;) {
            Segment& m = out[k];
            // The gap may be up to twice tol on either side. With tol 6, a rule ending at 200
            // takes a piece starting at 212 but not one at 213.
            if (p.from() <= m.to() + 2 * tol && p.to() >= m.from() - 2 * tol) {
                m.rect = unite(m.rect, p.rect);
                m.thickness = std::max(m.thickness, p.thickness);
                // Keeps the indices of all the joined pieces, so that find can name the table each
                // original rule belongs to.
                m.sources.insert(m.sources.end(), p.sources.begin(), p.sources.end());
                merged = true;
                break;
            }
        }
        if (!merged) out.push_back(std::move(p));
    }
    return out;
}

// Tests the centre lines, allowing tol past each end so that rules which just miss each other at a
// corner still count. The horizontal rule must be the first argument.
bool crosses(const Segment& h, const Segment& v, int tol) {
    const double x = v.centre(), y = h.centre();
    return x >= h.rect.left - tol && x <= h.rect.right + tol && y >= v.rect.top - tol && y <= v.rect.bottom + tol;
}

// Positions within tol of each other become one (their mean).
std::vector<int> clustered(std::vector<double> positions, int tol) {
    std::sort(positions.begin(), positions.end());
    std::vector<int> out;
    size_t i = 0;
    while (i < positions.size()) {
        size_t j = i;
        double sum = 0;
        while (j < positions.size() && positions[j] - positions[i] <= tol) sum += positions[j++];
        out.push_back(static_cast<int>(sum / static_cast<double>(j - i) + 0.5));
        i = j;
    }
    return out;
}

// Samples one cut across the middle of the rule. Taking the darkest pixel finds its core rather
// than its blurred edges. Without an image the rule counts as black.
uint8_t darkest(const OcrImage* image, const Segment& s) {
    if (!image) return 0;
    uint8_t d = 255;
    if (s.horizontal) {
        const int x = (s.rect.left + s.rect.right) / 2;
        for (int y = s.rect.top; y < s.rect.bottom; ++y) d = std::min(d, image->pixel(x, y));
    } else {
        const int y = (s.rect.top + s.rect.bottom) / 2;
        for (int x = s.rect.left; x < s.rect.right; ++x) d = std::min(d, image->pixel(x, y));
    }
    return d;
}

class Grid {
public:
    // Both lists must be non-empty, since their first elements seed the extents. The segments are
    // only pointed to and must outlive the grid.
    Grid(std::vector<const Segment*> horizontal, std::vector<const Segment*> vertical, int tol)
        : m_h(std::move(horizontal)), m_v(std::move(vertical)), m_tol(tol) {
        std::vector<double> xs, ys;
        int left = m_h.front()->rect.left, right = m_h.front()->rect.right;
        int top = m_v.front()->rect.top, bottom = m_v.front()->rect.bottom;
        for (const Segment* v : m_v) {
            xs.push_back(v->centre());
            top = std::min(top, v->rect.top);
            bottom = std::max(bottom, v->rect.bottom);
        }
        for (const Segment* h : m_h) {
            ys.push_back(h->centre());
            left = std::min(left, h->rect.left);
            right = std::max(right, h->rect.right);
        }
        m_xs = clustered(xs, tol);
        m_ys = clustered(ys, tol);
        // Rules that stop short of the table's outer edge: the edge is where the others end.
        if (left < m_xs.front() - tol) m_xs.insert(m_xs.begin(), left);
        // The margin of tol keeps a small overshoot from adding a sliver of a column or row. An
        // edge added here may have no rule along it, and border() then leaves that side absent.
        if (right > m_xs.back() + tol) m_xs.push_back(right);
        if (top < m_ys.front() - tol) m_ys.insert(m_ys.begin(), top);
        if (bottom > m_ys.back() + tol) m_ys.push_back(bottom);
    }

    const std::vector<int>& xs() const { return m_xs; }
    const std::vector<int>& ys() const { return m_ys; }

    // The rule along x (vertical) or y (horizontal) over the middle of [from, to], if any.
    const Segment* vertical(int x, int from, int to) const { return along(m_v, x, (from + to) / 2); }
    const Segment* horizontal(int y, int from, int to) const { return along(m_h, y, (from + to) / 2); }

private:
    const Segment* along(const std::vector<const Segment*>& rules, int at, int middle) const {
        // Only the middle of the side is tested, so a rule that covers part of it decides for the
        // whole. For a side from 100 to 200 with tol 6, a rule from 90 to 160 counts, while one
        // ending at 140 does not reach the middle.
        for (const Segment* s : rules)
            if (std::abs(s->centre() - at) <= m_tol && middle >= s->from() - m_tol && middle <= s->to() + m_tol) return s;
        return nullptr;
    }

    std::vector<const Segment*> m_h, m_v;
    int m_tol;
    std::vector<int> m_xs, m_ys;
};

// A missing rule gives a default border. Otherwise the width is at least one pixel and the colour
// is a grey taken from the image.
OcrBorder border(const Segment* s, const OcrImage* image) {
    OcrBorder b;
    if (!s) return b;
    b.present = true;
    b.width = std::max(1, s->thickness);
    const uint8_t g = darkest(image, *s);
    b.color = OcrColor{g, g, g};
    return b;
}

// The table of one group of crossing rules; no cells when they enclose fewer than two.
OcrZone tableOf(const Grid& grid, const OcrImage* image) {
    OcrZone table;
    table.type = OcrZoneTable;
    const auto& xs = grid.xs();
    const auto& ys = grid.ys();
    if (xs.size() < 2 || ys.size() < 2) return table;
    // There is one cell fewer than lines in each direction, so the check for two lines must come
    // first to keep this from reaching zero.
    const size_t nx = xs.size() - 1, ny = ys.size() - 1;
    if (nx * ny > kMaxGridCells) return table; // a hatching, not a table
    // Neighbouring grid cells with no rule between them are one cell.
    UnionFind joinedCells(nx * ny);
    for (size_t i = 0; i < ny; ++i)
        for (size_t j = 0; j < nx; ++j) {
            // Cells are numbered row by row as i * nx + j. Looking only right and down visits each
            // pair of neighbours once. In a 2 by 2 grid with no rule between the upper two, cells
            // 0 and 1 unite and three cells remain.
            if (j + 1 < nx && !grid.vertical(xs[j + 1], ys[i], ys[i + 1])) joinedCells.unite(i * nx + j, i * nx + j + 1);
            if (i + 1 < ny && !grid.horizontal(ys[i + 1], xs[j], xs[j + 1]))
                joinedCells.unite(i * nx + j, (i + 1) * nx + j);
        }
    struct Span {
        size_t top, left, bottom, right; // grid indices, inclusive
    };
    std::map<size_t, Span> spans;
    for (size_t i = 0; i < ny; ++i)
        for (size_t j = 0; j < nx; ++j) {
            const size_t root = joinedCells.root(i * nx + j);
            // The first grid cell of a set opens its span and later ones widen it, so a set ends
            // as its bounding rectangle: cells 0 and 1 above give top 0, left 0, bottom 0, right
            // 1.
            auto [it, added] = spans.try_emplace(root, Span{i, j, i, j});
            if (!added) {
                Span& s = it->second;
                s.top = std::min(s.top, i);
                s.left = std::min(s.left, j);
                s.bottom = std::max(s.bottom, i);
                s.right = std::max(s.right, j);
            }
        }
    if (spans.size() < 2) return table; // a frame round one block, not a table
    std::vector<Span> ordered;
    for (const auto& [root, s] : spans) ordered.push_back(s);
    // The map is ordered by set root, which is arbitrary, so reading order has to be made here: by
    // row, then by column.
    std::sort(ordered.begin(), ordered.end(),
              [](const Span& a, const Span& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    table.rect = OcrRect{ys.front(), xs.front(), ys.back(), xs.back()};
    for (const Span& s : ordered) {
        OcrCell cell;
        // Spans are inclusive cell indices, while ys and xs hold the lines before each cell; the
        // closing line of the last cell is therefore one further on.
        const int top = ys[s.top], left = xs[s.left], bottom = ys[s.bottom + 1], right = xs[s.right + 1];
        cell.rect = OcrRect{top, left, bottom, right};
        // The lookup takes the whole side of a merged cell, so one rule at its middle sets the
        // border for all of it.
        cell.borders[OcrTop] = border(grid.horizontal(top, left, right), image);
        cell.borders[OcrBottom] = border(grid.horizontal(bottom, left, right), image);
        cell.borders[OcrLeft] = border(grid.vertical(left, top, bottom), image);
        cell.borders[OcrRight] = border(grid.vertical(right, top, bottom), image);
        table.cells.push_back(std::move(cell));
    }
    return table;
}

// The right and bottom edges are exclusive, so a point on a side shared by two cells belongs to
// just one of them.
bool contains(const OcrRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

OcrRect wordsRect(const OcrLine& line) {
    OcrRect r;
    for (const auto& w : line.words) r = unite(r, w.rect);
    return r;
}

// Rectangles that merely touch do not intersect, so text may lie flush against a table.
bool intersects(const OcrRect& a, const OcrRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The line's words from..to as a line of their own.
OcrLine partOf(const OcrLine& line, std::vector<OcrWord>::const_iterator from, std::vector<OcrWord>::const_iterator to,
               bool vertical) {
    OcrLine part;
    part.words.assign(from, to);
    part.rect = wordsRect(part);
    part.slope = line.slope;
    // The baseline belongs to the left end of the line and is carried along the slope to the new
    // left end: 500 with slope 0.01 becomes 502 for a part starting 200 pixels further right. A
    // vertical line keeps its value.
    part.baseline = vertical ? line.baseline : static_cast<int>(line.baseline + line.slope * (part.rect.left - line.rect.left));
    return part;
}

// A text zone whose lines lie round a table (above and below it, beside it, or on both sides of
// it on one line) would take the table's place, and its words, as well: it is cut into zones
// of consecutive lines, a line into runs of consecutive words, each clear of every table.
void cutAroundTables(const std::vector<OcrZone>& tables, std::vector<OcrZone>& text) {
    const auto clear = [&](const OcrRect& r) {
        return std::none_of(tables.begin(), tables.end(), [&](const OcrZone& t) { return intersects(r, t.rect); });
    };
    std::vector<OcrZone> out;
    out.reserve(text.size());
    for (auto& zone : text) {
        // Zones that are not text or already lie clear pass through unchanged.
        if (zone.type != OcrZoneText || clear(zone.rect)) {
            out.push_back(std::move(zone));
            continue;
        }
        const bool vertical = zone.direction == OcrVertical;
        OcrZone piece;
        piece.direction = zone.direction;
        // Closes the current piece when taking in the line would stretch its rectangle over a
        // table. The lines above and below a table are each clear, but their union covers it, so
        // the second one starts a new piece.
        const auto add = [&](OcrLine line) {
            if (!piece.lines.empty() && !clear(unite(piece.rect, line.rect))) {
                out.push_back(std::move(piece));
                piece = OcrZone{};
                piece.direction = zone.direction;
            }
            piece.rect = unite(piece.rect, line.rect);
            piece.lines.push_back(std::move(line));
        };
        for (auto& line : zone.lines) {
            // A clear line is kept whole; the others are split into words below.
            if (clear(line.rect)) {
                add(std::move(line));
                continue;
            }
            auto from = line.words.cbegin();
            OcrRect run;
            for (auto w = line.words.cbegin(); w != line.words.cend(); ++w) {
                // The run is closed before the word that would make it touch a table. Requiring at
                // least one word in a run means the loop moves on even when a single word touches
                // a table by itself.
                if (w != from && !clear(unite(run, w->rect))) {
                    add(partOf(line, from, w, vertical));
                    from = w;
                    run = OcrRect{};
                }
                run = unite(run, w->rect);
            }
            // Adds the last run. A line that has no words contributes nothing here.
            if (from != line.words.cend()) add(partOf(line, from, line.words.cend(), vertical));
        }
        if (!piece.lines.empty()) out.push_back(std::move(piece));
    }
    text = std::move(out);
}

} // namespace

// The tables come back ordered from top to bottom, then left to right. If owners is given, it gets
// one entry per input rule: the index of its table, or -1 for none.
std::vector<OcrZone> find(const std::vector<OcrRuledLine>& rules, int resolution, const OcrImage* image,
                          std::vector<int>* owners) {
    const int dpi = std::max(resolution, 72);
    // Distances scale with the resolution: 300 dpi gives a tol of 6 pixels and a greatest
    // thickness of 20, while 72 dpi falls back to the floors of 3 and 4.
    const int tol = std::max(3, dpi / 50);
    std::vector<Segment> h = joined(rules, true, tol, std::max(4, dpi / 15));
    std::vector<Segment> v = joined(rules, false, tol, std::max(4, dpi / 15));

    // A rule of a table crosses at least two rules of the other kind; letters' strokes and lone
    // underlines do not.
    // Bounded: on a page of noise each round might drop only one rule.
    bool changed = true;
    // Dropping one rule can leave another with too few crossings, so the passes repeat until
    // nothing changes or the limit is reached.
    for (int round = 0; changed && round < kMaxPruneRounds; ++round) {
        changed = false;
        // The flag tells which kind is being pruned, because crosses() expects the horizontal rule
        // first. Counting stops at two, as more makes no difference.
        auto prune = [&](std::vector<Segment>& these, const std::vector<Segment>& others, bool horizontal) {
            for (auto& s : these) {
                if (!s.kept) continue;
                int crossings = 0;
                for (const auto& o : others)
                    if (o.kept && (horizontal ? crosses(s, o, tol) : crosses(o, s, tol)) && ++crossings >= 2) break;
                if (crossings < 2) {
                    s.kept = false;
                    changed = true;
                }
            }
        };
        prune(h, v, true);
        // Runs after the horizontal pass and already ignores the rules dropped there, which saves
        // rounds.
        prune(v, h, false);
    }

    // Groups of crossing rules.
    UnionFind groups(h.size() + v.size());
    // Both kinds share one index space, the vertical rules following the horizontal ones: with 4
    // horizontal rules, vertical rule 2 has index 6.
    for (size_t i = 0; i < h.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j)
            if (h[i].kept && v[j].kept && crosses(h[i], v[j], tol)) groups.unite(i, h.size() + j);
    // Per group, the horizontal rules come first and the vertical ones second. The pointers lead
    // into h and v, so neither vector may be resized or reordered from here on.
    std::map<size_t, std::pair<std::vector<const Segment*>, std::vector<const Segment*>>> members;
    for (size_t i = 0; i < h.size(); ++i)
        if (h[i].kept) members[groups.root(i)].first.push_back(&h[i]);
    for (size_t j = 0; j < v.size(); ++j)
        if (v[j].kept) members[groups.root(h.size() + j)].second.push_back(&v[j]);

    struct Found {
        OcrZone table;
        std::vector<size_t> rules;
    };
    std::vector<Found> found;
    for (auto& [root, group] : members) {
        // When the round limit ends the pruning early, a group can still be this small. Grid also
        // needs both lists to hold something.
        if (group.first.size() < 2 || group.second.size() < 2) continue;
        Found f;
        f.table = tableOf(Grid(group.first, group.second, tol), image);
        if (f.table.cells.empty()) continue;
        for (const auto* list : {&group.first, &group.second})
            for (const Segment* s : *list) f.rules.insert(f.rules.end(), s->sources.begin(), s->sources.end());
        found.push_back(std::move(f));
    }
    // Has to happen before the owners are written, since their values are positions in this order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const OcrRect &ra = a.table.rect, &rb = b.table.rect;
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    std::vector<OcrZone> tables;
    if (owners) owners->assign(rules.size(), -1);
    for (auto& f : found) {
        // The table is not yet appended, so the current size is the index it is about to get. All
        // the source pieces of its joined rules are marked.
        if (owners)
            for (size_t i : f.rules) (*owners)[i] = static_cast<int>(tables.size());
        tables.push_back(std::move(f.table));
    }
    return tables;
}

// Returns one flag per table, in the order given. Without an image nothing can be judged and none
// is flagged.
std::vector<bool> pictures(const std::vector<OcrZone>& tables, const std::vector<OcrZone>& text, const OcrImage& image) {
    std::vector<bool> out(tables.size(), false);
    if (image.empty()) return out;
    // Read with some confidence: an engraving's hatching gives the odd word of noise.
    constexpr float kConfident = 50;
    for (size_t t = 0; t < tables.size(); ++t) {
        const OcrZone& table = tables[t];
        size_t characters = 0;
        for (const auto& zone : text)
            for (const auto& line : zone.lines)
                for (const auto& word : line.words) {
                    // A word counts for the table that holds its centre, the same rule by which
                    // fillCells places it.
                    const int cx = (word.rect.left + word.rect.right) / 2, cy = (word.rect.top + word.rect.bottom) / 2;
                    if (word.confidence >= kConfident && contains(table.rect, cx, cy)) characters += word.chars.size();
                }
        // At least one confident character per cell on average settles it as a table, and the
        // pixels need no look.
        if (characters >= table.cells.size()) continue;
        // The cells' inside, away from their rules; every other pixel of every other row.
        long long inside = 0, ink = 0, tone = 0;
        for (const auto& cell : table.cells) {
            const OcrRect& r = cell.rect;
            // Steps inside by the full border width and one pixel more, so that the rules
            // themselves are not counted as ink. A cell too small for that gives an empty range
            // and adds nothing.
            const int top = r.top + cell.borders[OcrTop].width + 1, bottom = r.bottom - cell.borders[OcrBottom].width - 1;
            const int left = r.left + cell.borders[OcrLeft].width + 1, right = r.right - cell.borders[OcrRight].width - 1;
            for (int y = top; y < bottom; y += 2)
                for (int x = left; x < right; x += 2) {
                    const uint8_t v = image.pixel(x, y);
                    ++inside;
                    // A pixel below 160 enters both tallies. Out of 600 samples, 101 of ink or 151
                    // of tone are enough for a picture, while 100 and 150 are not.
                    if (v < 160) ++ink;
                    if (v < 200) ++tone;
                }
        }
        // A table's cells are white round their text (a tenth of them darker than paper at
        // most, on the scans seen); a sixth of dense ink, or a quarter of tone, is a drawing.
        out[t] = inside > 0 && (6 * ink > inside || 4 * tone > inside);
    }
    return out;
}

// Moves words rather than copying them, so each one ends up either in a cell or in its text zone.
// Both lists are changed in place, and text zones may be split or vanish.
void fillCells(std::vector<OcrZone>& tables, std::vector<OcrZone>& text) {
    if (tables.empty()) return;
    for (auto& zone : text) {
        if (zone.type != OcrZoneText) continue;
        bool moved = false;
        for (auto& line : zone.lines) {
            std::map<std::pair<size_t, size_t>, OcrLine> parts; // (table, cell) -> the line's words there
            std::vector<OcrWord> stay;
            // The centre decides, so a word that overhangs a rule goes whole into one cell. If its
            // centre is in no cell, it stays with its line.
            for (auto& word : line.words) {
                const int cx = (word.rect.left + word.rect.right) / 2, cy = (word.rect.top + word.rect.bottom) / 2;
                bool placed = false;
                for (size_t t = 0; t < tables.size() && !placed; ++t) {
                    if (!contains(tables[t].rect, cx, cy)) continue;
                    for (size_t c = 0; c < tables[t].cells.size() && !placed; ++c) {
                        if (!contains(tables[t].cells[c].rect, cx, cy)) continue;
                        // The words of one line that fall into the same cell form one new line
                        // there, in their old order.
                        parts[{t, c}].words.push_back(std::move(word));
                        placed = true;
                    }
                }
                if (!placed) stay.push_back(std::move(word));
            }
            // Must come before the test below: every word has been moved out of the line by now,
            // so stay is the only place they exist, even when none went into a cell.
            line.words = std::move(stay);
            if (parts.empty()) continue;
            moved = true;
            // Saved because the line's rectangle shrinks below, while its baseline still refers to
            // the old left end.
            const int oldLeft = line.rect.left;
            for (auto& [where, part] : parts) {
                part.rect = wordsRect(part);
                part.slope = line.slope;
                // In a vertical zone the baseline is taken as the x at the middle of the words;
                // otherwise it follows the slope as in partOf.
                part.baseline = zone.direction == OcrVertical
                                    ? (part.rect.left + part.rect.right) / 2
                                    : static_cast<int>(line.baseline + line.slope * (part.rect.left - oldLeft));
                tables[where.first].cells[where.second].lines.push_back(std::move(part));
            }
            // Emptied lines are left in place here, because erasing them would upset the loop over
            // the zone; they go after it.
            if (line.words.empty()) continue;
            line.rect = wordsRect(line);
            if (zone.direction != OcrVertical)
                line.baseline = static_cast<int>(line.baseline + line.slope * (line.rect.left - oldLeft));
        }
        if (!moved) continue;
        std::erase_if(zone.lines, [](const OcrLine& l) { return l.words.empty(); });
        OcrRect r;
        // Rebuilt from the remaining lines, so the zone no longer spans the words it gave away.
        for (const auto& l : zone.lines) r = unite(r, l.rect);
        zone.rect = r;
    }
    // Leaves no zone without lines behind, including one that had none to begin with.
    std::erase_if(text, [](const OcrZone& z) { return z.type == OcrZoneText && z.lines.empty(); });
    // Comes after the words have moved and the rectangles have shrunk, so zones are cut only where
    // the text that stays still surrounds or touches a table.
    cutAroundTables(tables, text);
    // A cell can receive lines from several zones, in the order of the zones, so they are put in
    // order by their tops. The stable sort keeps lines with equal tops as they arrived.
    for (auto& table : tables)
        for (auto& cell : table.cells)
            std::stable_sort(cell.lines.begin(), cell.lines.end(),
                             [](const OcrLine& a, const OcrLine& b) { return a.rect.top < b.rect.top; });
}

} // namespace QXOCRNS::RuledTables
