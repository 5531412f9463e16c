// Entries kept sorted in one vector, for the page's indexes that hold an entry for every text
// (a dense page has one for each glyph): a tree's node for each would cost several times the
// entry. New entries wait unsorted until the entries are next read, then join the sorted ones
// in one merge. No two entries may have equal keys (an arrival number breaks ties), so the
// order is the one a tree would give.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace KOLT_ANALYZER {

template <class Entry, class Less>
class KOLT_SortedEntries {
public:
    using Entries = std::vector<Entry>;

    void Add(Entry entry) { m_pending.push_back(std::move(entry)); }
    // The entries in order, the waiting ones merged in.
    Entries& Sorted() const {
        if (m_pending.empty())
            return m_sorted;
        std::sort(m_pending.begin(), m_pending.end(), Less{});
        if (m_sorted.empty()) {
            m_sorted.swap(m_pending);
            return m_sorted;
        }
        const auto middle = static_cast<std::ptrdiff_t>(m_sorted.size());
        m_sorted.insert(m_sorted.end(), std::make_move_iterator(m_pending.begin()),
                        std::make_move_iterator(m_pending.end()));
        std::inplace_merge(m_sorted.begin(), m_sorted.begin() + middle, m_sorted.end(), Less{});
        Entries().swap(m_pending);
        return m_sorted;
    }
    // Removes the entries drop(entry) is true for, in one sweep that keeps the order; the
    // number removed.
    template <class Drop>
    size_t EraseIf(Drop drop) {
        return EraseIf(m_sorted, drop) + EraseIf(m_pending, drop);
    }
    void Clear() {
        Entries().swap(m_sorted);
        Entries().swap(m_pending);
    }
    size_t Size() const { return m_sorted.size() + m_pending.size(); }
    bool Empty() const { return m_sorted.empty() && m_pending.empty(); }

private:
    template <class Drop>
    static size_t EraseIf(Entries& entries, Drop& drop) {
        auto kept = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (drop(*it))
                continue;
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
        const auto n = static_cast<size_t>(entries.end() - kept);
        entries.erase(kept, entries.end());
        return n;
    }

    mutable Entries m_sorted;
    mutable Entries m_pending;
};

} // namespace KOLT_ANALYZER
