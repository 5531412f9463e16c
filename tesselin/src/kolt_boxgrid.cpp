/*
 * Files keys under the grid rows and column ranges their boxes touch, and returns those whose
 * squares overlap the squares of a query. Insert, Erase and Near get their squares from the same
 * clamped span, which is how an erase finds what an insert filed. The cell index builds on this by
 * using slot numbers as keys and sorting the hits back into cell order.
 */
#include "kolt_boxgrid.h"

#include <algorithm>
#include <cmath>

namespace KOLT_ANALYZER {

namespace {

// A box over more squares than this is kept in one list instead.
constexpr int kMaxSquaresPerBox = 256;

// Removes one occurrence only, so a key filed twice keeps its other entry.
void EraseKey(std::vector<int>& keys, int key) {
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end())
        keys.erase(it);
}

} // namespace

KOLT_BoxGrid::KOLT_BoxGrid(const KOLT_Box& area, int squaresPerSide)
    : m_area{std::min(area.x0, area.x1), std::min(area.y0, area.y1), std::max(area.x0, area.x1),
             std::max(area.y0, area.y1)},
      m_side(std::max(1, squaresPerSide)) {
    // An empty or non-finite extent falls back to 0..1, which keeps the square size above zero for
    // the divisions in Column and Row.
    if (!std::isfinite(m_area.x0) || !std::isfinite(m_area.x1) || !(m_area.x1 > m_area.x0))
        m_area.x0 = 0, m_area.x1 = 1;
    if (!std::isfinite(m_area.y0) || !std::isfinite(m_area.y1) || !(m_area.y1 > m_area.y0))
        m_area.y0 = 0, m_area.y1 = 1;
    m_cellW = (m_area.x1 - m_area.x0) / m_side;
    m_cellH = (m_area.y1 - m_area.y0) / m_side;
    m_rows.resize(static_cast<size_t>(m_side));
}

int KOLT_BoxGrid::Column(double x) const {
    const double c = std::floor((x - m_area.x0) / m_cellW);
    // The clamp runs on the double because casting a huge or infinite value to int is undefined.
    // With an area of 0..640 and 64 squares, 25 falls in column 2, -5 in 0 and 640 in 63.
    return c < 0 ? 0 : c >= m_side ? m_side - 1
                                   : static_cast<int>(c);
}

int KOLT_BoxGrid::Row(double y) const {
    const double r = std::floor((y - m_area.y0) / m_cellH);
    return r < 0 ? 0 : r >= m_side ? m_side - 1
                                   : static_cast<int>(r);
}

bool KOLT_BoxGrid::SpanOf(const KOLT_Box& box, Span& span) const {
    if (std::isnan(box.x0) || std::isnan(box.y0) || std::isnan(box.x1) || std::isnan(box.y1))
        return false;
    span = Span{Column(std::min(box.x0, box.x1)), Row(std::min(box.y0, box.y1)), Column(std::max(box.x0, box.x1)),
                Row(std::max(box.y0, box.y1))};
    return true;
}

void KOLT_BoxGrid::Insert(int key, const KOLT_Box& box) {
    Span s;
    if (!SpanOf(box, s))
        return;
    ++m_count;
    // A span of 16 by 16 squares is 256 and still goes into the rows; 16 by 17 goes to the wide
    // list. Erase must use the same test to look in the right place.
    if ((s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxSquaresPerBox) {
        m_wide.push_back(key);
        return;
    }
    for (int r = s.r0; r <= s.r1; ++r)
        m_rows[static_cast<size_t>(r)].push_back(Filed{key, s.c0, s.c1});
}

void KOLT_BoxGrid::Erase(int key, const KOLT_Box& box) {
    Span s;
    if (!SpanOf(box, s))
        return;
    // The count drops whether or not the key is found, so each erase must match one earlier insert
    // with the same box.
    --m_count;
    if ((s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxSquaresPerBox) {
        EraseKey(m_wide, key);
        return;
    }
    for (int r = s.r0; r <= s.r1; ++r) {
        std::vector<Filed>& row = m_rows[static_cast<size_t>(r)];
        auto it = std::find_if(row.begin(), row.end(),
                               [&](const Filed& f) { return f.key == key && f.c0 == s.c0 && f.c1 == s.c1; });
        if (it != row.end())
            row.erase(it);
    }
}

std::vector<int> KOLT_BoxGrid::Near(const KOLT_Box& q) const {
    std::vector<int> keys;
    Near(q, keys);
    return keys;
}

void KOLT_BoxGrid::Near(const KOLT_Box& q, std::vector<int>& keys) const {
    keys.assign(m_wide.begin(), m_wide.end());
    Span s;
    if (SpanOf(q, s))
        for (int r = s.r0; r <= s.r1; ++r)
            for (const Filed& f : m_rows[static_cast<size_t>(r)])
                if (f.c0 <= s.c1 && s.c0 <= f.c1)
                    keys.push_back(f.key);
    // A key turns up once for each row it shares with the query, so duplicates are removed after
    // sorting.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

void KOLT_CellIndex::Add(const OrderKey& order, CKOLT_Cell* cell, const KOLT_Box& box) {
    // The slot number is taken before the slot is added, so it is the index the new entry will
    // have.
    m_grid.Insert(static_cast<int>(m_slots.size()), box);
    m_slots.emplace_back(order, cell);
}

std::vector<CKOLT_Cell*> KOLT_CellIndex::Near(const KOLT_Box& r) const {
    std::vector<const std::pair<OrderKey, CKOLT_Cell*>*> found;
    for (int slot : m_grid.Near(r))
        found.push_back(&m_slots[static_cast<size_t>(slot)]);
    std::sort(found.begin(), found.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<CKOLT_Cell*> cells;
    cells.reserve(found.size());
    for (const auto* f : found)
        cells.push_back(f->second);
    return cells;
}

} // namespace KOLT_ANALYZER
