// Boxes filed by the squares of a grid they touch, so that a pass can find the boxes near a
// rectangle without looking at every box of the page. The grid only narrows the search: a pass
// still applies its own test, in its own order, to the boxes it is given.
#pragma once

#include <utility>
#include <vector>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

class CKOLT_Cell;

class KOLT_BoxGrid {
public:
    // area: where most boxes lie (the page); boxes and queries beyond it are filed at its edge
    // squares, so nothing is lost outside it.
    explicit KOLT_BoxGrid(const KOLT_Box& area, int squaresPerSide = 64);

    // Files key under box (the box in either corner order). Boxes with a coordinate that is not
    // a number are not filed: no test of the passes accepts them.
    void Insert(int key, const KOLT_Box& box);
    // Removes key filed under box (the box it was filed with).
    void Erase(int key, const KOLT_Box& box);
    // Every key whose box meets r (the edges included), possibly with others, ascending and
    // each once.
    std::vector<int> Near(const KOLT_Box& r) const;
    // The same into keys (emptied first), for a pass that asks very often and keeps the buffer.
    void Near(const KOLT_Box& r, std::vector<int>& keys) const;
    bool Empty() const { return m_count == 0; }

private:
    struct Span {
        int c0, r0, c1, r1;
    };
    bool SpanOf(const KOLT_Box& box, Span& span) const;
    int Column(double x) const;
    int Row(double y) const;

    // A key filed in a row of squares, with the columns it covers there.
    struct Filed {
        int key, c0, c1;
    };

    KOLT_Box m_area;
    int m_side;
    double m_cellW, m_cellH;
    // The squares row by row: a key is filed once in each row it covers, not once per square
    // (a text line across the page covers one or two rows but dozens of squares).
    std::vector<std::vector<Filed>> m_rows;
    std::vector<int> m_wide; // boxes over too many squares: always candidates
    size_t m_count = 0;
};

// A page's cells by their boxes, each with its place in the page's cell order (the key of the
// cell map), so that the cells near a box can be visited in that order.
class KOLT_CellIndex {
public:
    using OrderKey = std::pair<double, double>;

    explicit KOLT_CellIndex(const KOLT_Box& area) : m_grid(area) {}
    void Add(const OrderKey& order, CKOLT_Cell* cell, const KOLT_Box& box);
    // The cells whose boxes (as added) may meet r, in cell order.
    std::vector<CKOLT_Cell*> Near(const KOLT_Box& r) const;

private:
    KOLT_BoxGrid m_grid;
    std::vector<std::pair<OrderKey, CKOLT_Cell*>> m_slots;
};

} // namespace KOLT_ANALYZER
