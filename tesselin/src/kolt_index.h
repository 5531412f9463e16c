// Indexes over lists in a fixed order that answer "the first entry at or after a position that
// passes a test" in about log n steps, so that walks over the page's paragraphs, frames and
// column slots need not visit every entry they would only pass over.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace KOLT_ANALYZER {

// Values by position; finds the first position whose value reaches a threshold.
class KOLT_FirstReaching {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    static constexpr double none = -std::numeric_limits<double>::infinity();

    explicit KOLT_FirstReaching(size_t size) {
        while (m_leaves < size)
            m_leaves *= 2;
        m_max.assign(2 * m_leaves, none);
    }
    void Set(size_t position, double value) {
        size_t i = m_leaves + position;
        m_max[i] = value;
        for (i /= 2; i >= 1; i /= 2)
            m_max[i] = std::max(m_max[2 * i], m_max[2 * i + 1]);
    }
    double Get(size_t position) const { return m_max[m_leaves + position]; }
    // The first position at or after from whose value is at least threshold.
    size_t Find(size_t from, double threshold) const { return Find(1, 0, m_leaves, from, threshold); }

private:
    size_t Find(size_t node, size_t lo, size_t hi, size_t from, double threshold) const {
        if (hi <= from || !(m_max[node] >= threshold))
            return npos;
        if (node >= m_leaves)
            return node - m_leaves;
        const size_t mid = (lo + hi) / 2;
        const size_t found = Find(2 * node, lo, mid, from, threshold);
        return found != npos ? found : Find(2 * node + 1, mid, hi, from, threshold);
    }

    size_t m_leaves = 1;
    std::vector<double> m_max;
};

// Intervals by position (entered in order, growing in place); finds the first one that meets a
// given interval, touching counts.
class KOLT_FirstMeeting {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    KOLT_FirstMeeting() { Resize(8); }
    size_t Size() const { return m_size; }
    // Enters an interval after the others; its position.
    size_t Append(double lo, double hi) {
        if (m_size == m_leaves) {
            const std::vector<double> lows(m_lo.begin() + static_cast<std::ptrdiff_t>(m_leaves), m_lo.end());
            const std::vector<double> highs(m_hi.begin() + static_cast<std::ptrdiff_t>(m_leaves), m_hi.end());
            Resize(2 * m_leaves);
            for (size_t i = 0; i < lows.size(); ++i)
                Set(i, lows[i], highs[i]);
        }
        Set(m_size, lo, hi);
        return m_size++;
    }
    void Set(size_t position, double lo, double hi) {
        size_t i = m_leaves + position;
        m_lo[i] = lo;
        m_hi[i] = hi;
        for (i /= 2; i >= 1; i /= 2) {
            m_lo[i] = std::min(m_lo[2 * i], m_lo[2 * i + 1]);
            m_hi[i] = std::max(m_hi[2 * i], m_hi[2 * i + 1]);
        }
    }
    void Resize(size_t leaves) {
        m_leaves = leaves;
        m_lo.assign(2 * m_leaves, std::numeric_limits<double>::infinity());
        m_hi.assign(2 * m_leaves, -std::numeric_limits<double>::infinity());
    }
    double Lo(size_t position) const { return m_lo[m_leaves + position]; }
    double Hi(size_t position) const { return m_hi[m_leaves + position]; }
    // The first interval [a, b] with a <= hi and lo <= b.
    size_t Find(double lo, double hi) const { return Find(1, lo, hi); }

private:
    size_t Find(size_t node, double lo, double hi) const {
        if (!(m_lo[node] <= hi && lo <= m_hi[node]))
            return npos;
        if (node >= m_leaves) {
            const size_t position = node - m_leaves;
            return position < m_size ? position : npos;
        }
        const size_t found = Find(2 * node, lo, hi);
        return found != npos ? found : Find(2 * node + 1, lo, hi);
    }

    size_t m_leaves = 1;
    size_t m_size = 0;
    std::vector<double> m_lo, m_hi;
};

} // namespace KOLT_ANALYZER

namespace KOLT_ANALYZER {

// Boxes by position (entered in order, changing in place); finds the first box that holds a
// given box with a margin: left < x0 + m, top < y0 + m, right > x1 - m, bottom > y1 - m.
class KOLT_FirstHolding {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    KOLT_FirstHolding() { Resize(1); }
    size_t Size() const { return m_size; }
    void Set(size_t position, double x0, double y0, double x1, double y1) {
        if (position >= m_leaves) {
            std::vector<Box> kept(m_box.begin() + static_cast<std::ptrdiff_t>(m_leaves),
                                  m_box.begin() + static_cast<std::ptrdiff_t>(m_leaves + m_size));
            Resize(2 * (position + 1));
            for (size_t i = 0; i < kept.size(); ++i)
                Put(i, kept[i]);
        }
        // A box without numbers holds nothing.
        const bool bad = std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1);
        Put(position, bad ? Box{} : Box{x0, y0, x1, y1});
        m_size = std::max(m_size, position + 1);
    }
    // The first position that may hold the box (the margin taken a little wider) and whose
    // own test, exact(position), holds.
    template <class Exact>
    size_t Find(double x0, double y0, double x1, double y1, double margin, Exact exact) const {
        const double m = margin + 1e-6 * (1 + std::fabs(x0) + std::fabs(y0) + std::fabs(x1) + std::fabs(y1));
        return Find(1, Box{x0 + m, y0 + m, x1 - m, y1 - m}, exact);
    }

private:
    struct Box { // a node keeps the smallest left and top and the largest right and bottom
        double x0 = std::numeric_limits<double>::infinity(), y0 = std::numeric_limits<double>::infinity();
        double x1 = -std::numeric_limits<double>::infinity(), y1 = -std::numeric_limits<double>::infinity();
    };
    void Resize(size_t capacity) {
        m_leaves = 1;
        while (m_leaves < capacity)
            m_leaves *= 2;
        m_box.assign(2 * m_leaves, Box{});
    }
    void Put(size_t position, const Box& b) {
        size_t i = m_leaves + position;
        m_box[i] = b;
        for (i /= 2; i >= 1; i /= 2) {
            const Box& l = m_box[2 * i];
            const Box& r = m_box[2 * i + 1];
            m_box[i] = Box{std::min(l.x0, r.x0), std::min(l.y0, r.y0), std::max(l.x1, r.x1), std::max(l.y1, r.y1)};
        }
    }
    // limits: the box's left and top plus the margin, right and bottom less it.
    template <class Exact>
    size_t Find(size_t node, const Box& limits, Exact& exact) const {
        const Box& b = m_box[node];
        if (!(b.x0 < limits.x0 && b.y0 < limits.y0 && b.x1 > limits.x1 && b.y1 > limits.y1))
            return npos;
        if (node >= m_leaves) {
            const size_t position = node - m_leaves;
            return position < m_size && exact(position) ? position : npos;
        }
        const size_t found = Find(2 * node, limits, exact);
        return found != npos ? found : Find(2 * node + 1, limits, exact);
    }

    size_t m_leaves = 1;
    size_t m_size = 0;
    std::vector<Box> m_box;
};

} // namespace KOLT_ANALYZER
