// Point-keyed containers whose first coordinate is compared with a tolerance.
//
// Positions closer than the tolerance on the first axis count as one position. Comparing
// keys pairwise with a tolerance is not a strict weak order (a ~ b and b ~ c do not give
// a ~ c), so instead every first coordinate is snapped to a representative: the first one
// already present within the tolerance, or itself when there is none. Representatives are
// therefore at least the tolerance apart and the containers order by (representative,
// second coordinate) exactly, which is well defined and independent of the tree's shape.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "kolt_sorted_entries.h"

namespace KOLT_ANALYZER {

// A NaN key would break every ordered container; it sorts as 0.
inline double KOLT_KeyValue(double v) {
    return std::isnan(v) ? 0.0 : v;
}

// The representatives of one axis, with the number of entries that use each.
class KOLT_SnapAxis {
public:
    explicit KOLT_SnapAxis(double tolerance) : m_tolerance(tolerance) {}

    double Tolerance() const { return m_tolerance; }

    // The representative that v snaps to, if any.
    std::optional<double> Find(double v) const {
        v = KOLT_KeyValue(v);
        auto it = m_reps.lower_bound(v - m_tolerance);
        for (; it != m_reps.end() && it->first < v + m_tolerance; ++it)
            if (std::fabs(it->first - v) < m_tolerance)
                return it->first;
        return std::nullopt;
    }
    // The representative for a new entry at v (made when there is none).
    double Acquire(double v) {
        v = KOLT_KeyValue(v);
        double rep = Find(v).value_or(v);
        ++m_reps[rep];
        return rep;
    }
    void Release(double rep) {
        auto it = m_reps.find(rep);
        if (it != m_reps.end() && --it->second <= 0)
            m_reps.erase(it);
    }
    void Clear() { m_reps.clear(); }

private:
    double m_tolerance;
    std::map<double, int> m_reps;
};

// Iterates the mapped values of a map.
template <class MapIt, class Value>
class KOLT_MappedIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_const_t<Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    KOLT_MappedIterator() = default;
    explicit KOLT_MappedIterator(MapIt it) : m_it(it) {}
    template <class OtherIt, class OtherValue>
    KOLT_MappedIterator(const KOLT_MappedIterator<OtherIt, OtherValue>& o) : m_it(o.Base()) {
    }

    reference operator*() const { return m_it->second; }
    pointer operator->() const { return &m_it->second; }
    KOLT_MappedIterator& operator++() {
        ++m_it;
        return *this;
    }
    KOLT_MappedIterator operator++(int) {
        auto t = *this;
        ++m_it;
        return t;
    }
    KOLT_MappedIterator& operator--() {
        --m_it;
        return *this;
    }
    KOLT_MappedIterator operator--(int) {
        auto t = *this;
        --m_it;
        return t;
    }
    bool operator==(const KOLT_MappedIterator& o) const { return m_it == o.m_it; }
    MapIt Base() const { return m_it; }

private:
    MapIt m_it{};
};

struct KOLT_Point {
    double a = 0; // compared with the tolerance
    double b = 0; // compared exactly
};

// One entry of a position set: a text's position, its size and its id.
struct KOLT_Position {
    double first = 0;
    double second = 0;
    int size = 0;
    int id = 0;
};

// The parts shared by the snapped containers: a map whose key starts with the snapped
// representative, and the representatives in use.
template <class Map, class Value>
class KOLT_SnappedMap {
public:
    using iterator = KOLT_MappedIterator<typename Map::iterator, Value>;
    using const_iterator = KOLT_MappedIterator<typename Map::const_iterator, const Value>;

    explicit KOLT_SnappedMap(double tolerance) : m_axis(tolerance) {}

    iterator erase(iterator it) {
        m_axis.Release(std::get<0>(it.Base()->first));
        return iterator(m_map.erase(it.Base()));
    }
    void clear() {
        m_map.clear();
        m_axis.Clear();
    }
    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    iterator begin() { return iterator(m_map.begin()); }
    iterator end() { return iterator(m_map.end()); }
    const_iterator begin() const { return const_iterator(m_map.begin()); }
    const_iterator end() const { return const_iterator(m_map.end()); }

protected:
    // For maps keyed by (representative, b): the element of the key (a, b), or the end.
    typename Map::iterator FindPair(double a, double b) {
        auto rep = m_axis.Find(a);
        return rep ? m_map.find(std::make_pair(*rep, KOLT_KeyValue(b))) : m_map.end();
    }
    typename Map::const_iterator FindPair(double a, double b) const {
        auto rep = m_axis.Find(a);
        return rep ? m_map.find(std::make_pair(*rep, KOLT_KeyValue(b))) : m_map.end();
    }
    // Inserts under (a, b) unless an equivalent key is present.
    template <class... Args>
    std::pair<iterator, bool> InsertPair(double a, double b, Args&&... args) {
        auto found = FindPair(a, b);
        if (found != m_map.end())
            return {iterator(found), false};
        const double rep = m_axis.Acquire(a);
        auto res = m_map.emplace(std::piecewise_construct, std::forward_as_tuple(rep, KOLT_KeyValue(b)),
                                 std::forward_as_tuple(std::forward<Args>(args)...));
        return {iterator(res.first), true};
    }

    KOLT_SnapAxis m_axis;
    Map m_map;
};

// A multiset of positions ordered by first coordinate (tolerant), then second; an entry
// equal to present ones lands after them.
class KOLT_PositionSet {
    using Entry = std::pair<std::tuple<double, double, uint64_t>, KOLT_Position>;
    struct ByKey {
        bool operator()(const Entry& a, const Entry& b) const { return a.first < b.first; }
    };
    using Entries = KOLT_SortedEntries<Entry, ByKey>::Entries;

public:
    using iterator = KOLT_MappedIterator<Entries::iterator, KOLT_Position>;
    using const_iterator = KOLT_MappedIterator<Entries::const_iterator, const KOLT_Position>;

    explicit KOLT_PositionSet(double tolerance = 0.7) : m_axis(tolerance) {}

    void insert(const KOLT_Position& p) {
        const double rep = m_axis.Acquire(p.first);
        m_entries.Add(Entry(std::make_tuple(rep, KOLT_KeyValue(p.second), m_seq++), p));
    }
    // Removes every entry of that id; the number removed.
    size_t EraseId(int id) {
        return m_entries.EraseIf([&](const Entry& e) { return e.second.id == id && Release(e); });
    }
    // Gives every entry the id that ids maps its id to; entries whose id is not mapped go.
    template <class IdMap>
    void RemapIds(const IdMap& ids) {
        m_entries.EraseIf([&](Entry& e) {
            auto found = ids.find(e.second.id);
            if (found == ids.end())
                return Release(e);
            e.second.id = found->second;
            return false;
        });
    }
    void clear() {
        m_entries.Clear();
        m_axis.Clear();
    }
    size_t size() const { return m_entries.Size(); }
    bool empty() const { return m_entries.Empty(); }
    iterator begin() { return iterator(m_entries.Sorted().begin()); }
    iterator end() { return iterator(m_entries.Sorted().end()); }
    const_iterator begin() const { return const_iterator(m_entries.Sorted().cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.Sorted().cend()); }

private:
    // Gives up an entry's representative; true, the entry goes.
    bool Release(const Entry& e) {
        m_axis.Release(std::get<0>(e.first));
        return true;
    }

    KOLT_SnapAxis m_axis;
    KOLT_SortedEntries<Entry, ByKey> m_entries;
    uint64_t m_seq = 0;
};

// A map with unique point keys: two keys are the same when their first coordinates snap to
// one representative and their second coordinates are equal.
template <class V>
class KOLT_PointMap
    : public KOLT_SnappedMap<std::map<std::pair<double, double>, std::pair<const KOLT_Point, V>>,
                             std::pair<const KOLT_Point, V>> {
    using Base = KOLT_SnappedMap<std::map<std::pair<double, double>, std::pair<const KOLT_Point, V>>,
                                 std::pair<const KOLT_Point, V>>;

public:
    using typename Base::const_iterator;
    using typename Base::iterator;
    using value_type = std::pair<const KOLT_Point, V>;

    explicit KOLT_PointMap(double tolerance = 0.7) : Base(tolerance) {}

    // Inserts unless an equivalent key is present; returns the element and whether it was new.
    std::pair<iterator, bool> insert(const KOLT_Point& key, V value) {
        return this->InsertPair(key.a, key.b, key, std::move(value));
    }
    iterator find(const KOLT_Point& key) { return iterator(this->FindPair(key.a, key.b)); }
    const_iterator find(const KOLT_Point& key) const { return const_iterator(this->FindPair(key.a, key.b)); }
};

} // namespace KOLT_ANALYZER
