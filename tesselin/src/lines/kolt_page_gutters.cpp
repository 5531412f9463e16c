// Column gutters: strips of white space that run down the text between columns of running text
// (between the tiers of vertical writing) on a page without drawn dividing rules. A text that
// reaches across a gutter is cut there, lines never join across one, and the lines of a
// stretch of columns are read column by column.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "kolt_page.h"
#include "kolt_util.h"

namespace KOLT_ANALYZER {

namespace {

// A gutter needs this many text rows with running text on each side of it,
constexpr int kMinRowsEachSide = 6;
// columns at least this many font sizes wide on both sides (table columns are narrower),
constexpr double kMinColumnEms = 8;
// and white space at least this many font sizes wide (word spaces are narrower).
constexpr double kMinGutterEms = 0.9;
// A gap across the text flow wider than this many row pitches ends a stretch of columns.
constexpr double kMaxRowGapPitches = 2.5;
// Pages of more texts than this are not searched (the search compares rows with rows).
constexpr size_t kMaxTexts = 20000;

struct Interval {
    double lo = 0, hi = 0;
    double Length() const { return hi - lo; }
};

// One word's ink: where it lies along its line and across the flow.
struct Ink {
    double lo = 0, hi = 0; // along
    double c0 = 0, c1 = 0; // across
    double size = 0;
    bool proportional = true;
};

// The inks of one text row, joined where they lie closer than a gutter can be.
struct Row {
    double c0 = 0, c1 = 0, centre = 0;
    std::vector<Interval> blocks;   // along, in order
    std::vector<bool> proportional; // per block: set in a proportional font
};

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The texts of the page's writing direction as word inks.
std::vector<Ink> CollectWordInks(const CKOLT_Page& page, bool verticalPage) {
    std::vector<Ink> inks;
    for (const auto& [id, owned] : page.texts) {
        if (!owned)
            continue;
        const CKOLT_Text& t = *owned;
        if (t.HasFlag(KOLT_FLAG_TAKEN) || t.HasFlag(KOLT_FLAG_DELETED) || t.rotation != 0 ||
            t.sourceRotation != 0 || t.vertical != verticalPage || !(t.FontSize() > 0))
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(t.GetBox());
        const double c0 = verticalPage ? b.x0 : b.y0;
        const double c1 = verticalPage ? b.x1 : b.y1;
        const bool proportional = !(t.run.Font().flags & 0x1);
        Ink word{0, 0, c0, c1, t.FontSize(), proportional};
        bool open = false;
        for (const CKOLT_Text::GlyphSpan& g : t.GlyphSpans()) {
            if (g.blank) {
                if (open)
                    inks.push_back(word);
                open = false;
                continue;
            }
            if (!open) {
                word.lo = g.lo;
                open = true;
            }
            word.hi = g.inkHi;
            if (g.inkHi < g.hi) { // a space follows the glyph within its span
                inks.push_back(word);
                open = false;
            }
        }
        if (open)
            inks.push_back(word);
    }
    return inks;
}

// Rows of inks whose centres across the flow lie within 0.6 font sizes of the row's first.
std::vector<Row> BuildInkRows(std::vector<Ink> inks, double minGap) {
    std::sort(inks.begin(), inks.end(),
              [](const Ink& a, const Ink& b) { return a.c0 + a.c1 < b.c0 + b.c1; });
    std::vector<Row> rows;
    std::vector<Ink> members;
    auto close = [&]() {
        if (members.empty())
            return;
        std::sort(members.begin(), members.end(), [](const Ink& a, const Ink& b) { return a.lo < b.lo; });
        Row row;
        row.c0 = members.front().c0;
        row.c1 = members.front().c1;
        for (const Ink& ink : members) {
            row.c0 = std::min(row.c0, ink.c0);
            row.c1 = std::max(row.c1, ink.c1);
            if (!row.blocks.empty() && ink.lo - row.blocks.back().hi < minGap) {
                row.blocks.back().hi = std::max(row.blocks.back().hi, ink.hi);
                row.proportional.back() = row.proportional.back() && ink.proportional;
            } else {
                row.blocks.push_back(Interval{ink.lo, ink.hi});
                row.proportional.push_back(ink.proportional);
            }
        }
        row.centre = (row.c0 + row.c1) / 2;
        rows.push_back(std::move(row));
        members.clear();
    };
    double first = 0, tolerance = 0;
    for (const Ink& ink : inks) {
        const double centre = (ink.c0 + ink.c1) / 2;
        if (!members.empty() && std::fabs(centre - first) > tolerance)
            close();
        if (members.empty()) {
            first = centre;
            tolerance = 0.6 * ink.size;
        }
        members.push_back(ink);
    }
    close();
    return rows;
}

// The white part of gap that row leaves, or an empty interval when the row's ink narrows it
// below minGap. A row without ink inside gap leaves it whole.
Interval FreePartOf(const Row& row, const Interval& gap, double minGap) {
    Interval best{0, 0};
    double lo = gap.lo;
    bool blocked = false;
    for (const Interval& b : row.blocks) {
        if (b.hi <= gap.lo)
            continue;
        if (b.lo >= gap.hi)
            break;
        blocked = true;
        if (b.lo - lo > best.Length())
            best = Interval{lo, b.lo};
        lo = std::max(lo, b.hi);
    }
    if (!blocked)
        return gap;
    if (gap.hi - lo > best.Length())
        best = Interval{lo, gap.hi};
    return best.Length() >= minGap ? best : Interval{0, 0};
}

// A stretch of rows through which a white strip runs.
struct Chain {
    Interval gap;
    size_t first = 0, last = 0;                  // rows
    std::vector<double> leftWidths, rightWidths; // the blocks beside the strip
};

// Records the blocks of row r that stand beside the strip.
void RecordSupport(const Row& row, const Interval& gap, Chain& chain) {
    for (size_t i = 0; i < row.blocks.size(); ++i) {
        const Interval& b = row.blocks[i];
        if (!row.proportional[i])
            continue;
        if (b.hi <= gap.lo && (i + 1 == row.blocks.size() || row.blocks[i + 1].lo >= gap.hi))
            chain.leftWidths.push_back(b.Length());
        if (b.lo >= gap.hi && (i == 0 || row.blocks[i - 1].hi <= gap.lo))
            chain.rightWidths.push_back(b.Length());
    }
}

} // namespace

void CKOLT_Page::DetectGutters() {
    gutters.clear();
    if (texts.empty() || texts.size() > kMaxTexts)
        return;
    const bool verticalPage = IsVertical();
    std::vector<Ink> inks = CollectWordInks(*this, verticalPage);
    if (inks.size() < 2 * kMinRowsEachSide)
        return;
    std::vector<double> sizes;
    for (const Ink& ink : inks)
        sizes.push_back(ink.size);
    const double size = Median(sizes);
    const double minGap = kMinGutterEms * size;
    const std::vector<Row> rows = BuildInkRows(std::move(inks), minGap);
    if (rows.size() < static_cast<size_t>(kMinRowsEachSide))
        return;
    std::vector<double> pitches;
    for (size_t r = 1; r < rows.size(); ++r)
        pitches.push_back(rows[r].centre - rows[r - 1].centre);
    const double maxRowGap = kMaxRowGapPitches * std::max(Median(pitches), size);

    // Each gap inside a row starts a chain unless an accepted chain holds it already.
    std::vector<Chain> accepted;
    auto covered = [&](size_t r, const Interval& gap) {
        for (const Chain& c : accepted)
            if (r >= c.first && r <= c.last && gap.lo < c.gap.hi && c.gap.lo < gap.hi)
                return true;
        return false;
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        for (size_t i = 0; i + 1 < row.blocks.size(); ++i) {
            Chain chain;
            chain.gap = Interval{row.blocks[i].hi, row.blocks[i + 1].lo};
            if (chain.gap.Length() < minGap || covered(r, chain.gap))
                continue;
            chain.first = chain.last = r;
            // Takes in the row next to end (one further down, or up) while the strip runs on.
            auto grows = [&](size_t& end, bool down) {
                const size_t next = down ? end + 1 : end - 1;
                if ((down ? next >= rows.size() : end == 0) ||
                    std::fabs(rows[next].centre - rows[end].centre) > maxRowGap)
                    return false;
                const Interval free = FreePartOf(rows[next], chain.gap, minGap);
                if (free.Length() < minGap)
                    return false;
                chain.gap = free;
                end = next;
                return true;
            };
            while (grows(chain.last, true)) {
            }
            while (grows(chain.first, false)) {
            }
            for (size_t k = chain.first; k <= chain.last; ++k)
                RecordSupport(rows[k], chain.gap, chain);
            if (chain.leftWidths.size() < static_cast<size_t>(kMinRowsEachSide) ||
                chain.rightWidths.size() < static_cast<size_t>(kMinRowsEachSide))
                continue;
            if (Median(chain.leftWidths) < kMinColumnEms * size || Median(chain.rightWidths) < kMinColumnEms * size)
                continue;
            accepted.push_back(std::move(chain));
        }
    }

    for (const Chain& c : accepted) {
        KOLT_Gutter g;
        g.lo = c.gap.lo;
        g.hi = c.gap.hi;
        g.from = rows[c.first].c0;
        g.to = rows[c.last].c1;
        gutters.push_back(g);
    }
    std::sort(gutters.begin(), gutters.end(), [](const KOLT_Gutter& a, const KOLT_Gutter& b) {
        return a.from != b.from ? a.from < b.from : a.lo < b.lo;
    });
    SplitTextsAtGutters();
}

void CKOLT_Page::SplitTextsAtGutters() {
    if (gutters.empty())
        return;
    const bool verticalPage = IsVertical();
    // New ids keep the content order: each part goes just before what is left of its text.
    std::vector<int> order;
    std::map<int, std::vector<std::unique_ptr<CKOLT_Text>>> parts;
    int nextId = NextTextId();
    for (auto& [id, owned] : texts) {
        order.push_back(id);
        if (!owned)
            continue;
        CKOLT_Text& t = *owned;
        if (t.rotation != 0 || t.sourceRotation != 0 || t.vertical != verticalPage)
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(t.GetBox());
        const double centre = verticalPage ? (b.x0 + b.x1) / 2 : (b.y0 + b.y1) / 2;
        for (const KOLT_Gutter& g : gutters) {
            if (centre < g.from || centre > g.to)
                continue;
            const std::vector<CKOLT_Text::GlyphSpan> spans = t.GlyphSpans();
            if (spans.size() < 2 || spans.front().lo >= g.lo || spans.back().hi <= g.hi)
                continue;
            if (spans.front().inkHi > g.lo) // the text starts within or beyond the strip
                continue;
            // The first inked glyph beyond the gutter starts the rest.
            int cut = -1;
            for (size_t i = 1; i < spans.size(); ++i)
                if (!spans[i].blank && spans[i].lo >= g.lo) {
                    cut = static_cast<int>(i);
                    break;
                }
            if (cut <= 0)
                continue;
            textPositions.EraseId(t.id);
            if (std::unique_ptr<CKOLT_Text> part = t.SplitOffFront(cut, nextId)) {
                ++nextId;
                // The part ends where its ink ends, not at the far side of the strip.
                const double ink = spans[static_cast<size_t>(cut) - 1].inkHi - spans.front().lo;
                if (ink > 0 && ink < part->run.totalWidth) {
                    part->run.totalWidth = ink;
                    part->UpdateBox();
                }
                parts[id].push_back(std::move(part));
            }
            textPositions.insert(KOLT_Position{t.RefY(), t.RefX(), 0, t.id});
        }
    }
    if (parts.empty())
        return;
    std::vector<int> renumbered;
    for (int id : order) {
        auto it = parts.find(id);
        if (it != parts.end()) {
            for (std::unique_ptr<CKOLT_Text>& part : it->second) {
                renumbered.push_back(part->id);
                const KOLT_Box grow = part->GetBox();
                RegisterText(std::move(part), grow);
            }
        }
        renumbered.push_back(id);
    }
    const std::map<int, int> newIds = RenumberTexts(renumbered);
    textPositions.RemapIds(newIds);
}

bool CKOLT_Page::GutterBetween(double across, double height, double end, double start) const {
    if (!(end < start))
        return false;
    for (const KOLT_Gutter& g : gutters) {
        if (across + height < g.from || across - height > g.to)
            continue;
        const double mid = (g.lo + g.hi) / 2;
        if (end < mid && mid < start)
            return true;
    }
    return false;
}

void CKOLT_Page::OrderLinesByGutters() {
    if (gutters.empty() || lines.empty() || (layoutMode > 1 && !dividingRules.empty()))
        return;
    const bool verticalPage = IsVertical();
    // Stretches: gutters whose extents across the flow overlap read as one set of columns.
    struct Stretch {
        double from = 0, to = 0;
        std::vector<double> mids;
    };
    std::vector<Stretch> stretches;
    for (const KOLT_Gutter& g : gutters) {
        Stretch* joined = nullptr;
        for (Stretch& s : stretches)
            if (g.from < s.to && s.from < g.to)
                joined = &s;
        if (!joined) {
            stretches.push_back(Stretch{g.from, g.to, {}});
            joined = &stretches.back();
        }
        joined->from = std::min(joined->from, g.from);
        joined->to = std::max(joined->to, g.to);
        joined->mids.push_back((g.lo + g.hi) / 2);
    }
    for (Stretch& s : stretches)
        std::sort(s.mids.begin(), s.mids.end());

    // The stretch and column of each line that lies wholly in one.
    std::map<int, std::pair<size_t, size_t>> place;
    for (const auto& [key, line] : lines) {
        if (!line || (line->vertical != 0) != verticalPage)
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(line->GetBox());
        const double centre = verticalPage ? (b.x0 + b.x1) / 2 : (b.y0 + b.y1) / 2;
        const double lo = verticalPage ? b.y0 : b.x0;
        const double hi = verticalPage ? b.y1 : b.x1;
        for (size_t s = 0; s < stretches.size(); ++s) {
            const Stretch& st = stretches[s];
            if (centre < st.from || centre > st.to)
                continue;
            size_t column = 0;
            while (column < st.mids.size() && st.mids[column] <= lo)
                ++column;
            const double right = column < st.mids.size() ? st.mids[column] : hi;
            if (hi <= right)
                place[key] = {s, column};
            break;
        }
    }
    if (place.empty())
        return;

    // Each stretch is read where its first line stands, column by column.
    KOLT_LineMap ordered;
    int next = 0;
    std::set<size_t> done;
    for (auto& [key, line] : lines) {
        auto p = place.find(key);
        if (p == place.end()) {
            ordered[next++] = std::move(line);
            continue;
        }
        const size_t s = p->second.first;
        if (!done.insert(s).second)
            continue;
        for (size_t column = 0; column <= stretches[s].mids.size(); ++column)
            for (auto& [other, where] : place)
                if (where.first == s && where.second == column && lines[other])
                    ordered[next++] = std::move(lines[other]);
    }
    lines = std::move(ordered);
}

} // namespace KOLT_ANALYZER
