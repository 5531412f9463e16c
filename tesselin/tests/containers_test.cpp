// The tolerant containers: grouping within the tolerance, and an order that does not depend
// on how the tree was built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "kolt_boxgrid.h"
#include "kolt_border.h"
#include "kolt_containers.h"
#include "kolt_rare.h"
#include "kolt_ruleline.h"
#include "kolt_slot_pool.h"

using namespace KOLT_ANALYZER;

TEST(TesselinPointMap, FindsKeysWithinToleranceOnTheFirstAxisOnly) {
    KOLT_PointMap<int> map;
    ASSERT_TRUE(map.insert({100.0, 50.0}, 1).second);
    EXPECT_NE(map.find({100.5, 50.0}), map.end());
    EXPECT_EQ(map.find({101.0, 50.0}), map.end());
    EXPECT_EQ(map.find({100.0, 50.1}), map.end());
    auto again = map.insert({100.3, 50.0}, 2);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, 1);
}

TEST(TesselinPositionSet, OrdersByBandThenSecondAndKeepsEqualEntriesInArrivalOrder) {
    KOLT_PositionSet set;
    set.insert({100.2, 50, 0, 1});
    set.insert({100.6, 10, 0, 2}); // same band as 100.2
    set.insert({90.0, 80, 0, 3});
    set.insert({100.2, 50, 0, 4}); // equal to the first: after it
    std::vector<int> ids;
    for (const auto& p : set)
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(set.EraseId(1), 1u);
    set.RemapIds(std::map<int, int>{{2, 20}, {3, 30}});
    ids.clear();
    for (const auto& p : set)
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<int>{30, 20}));
}

// The order a plain list gives: every entry joins the first band (lowest position) made
// before it within the tolerance, or makes its own; bands by position, then second, then
// arrival.
static std::vector<int> ReferenceOrder(const std::vector<KOLT_Position>& entries) {
    std::vector<double> bands;
    struct Placed {
        double band;
        double second;
        size_t arrival;
        int id;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<double> sorted = bands;
        std::sort(sorted.begin(), sorted.end());
        double band = entries[i].first;
        bool found = false;
        for (double b : sorted)
            if (!found && std::fabs(b - entries[i].first) < 0.7) {
                band = b;
                found = true;
            }
        if (!found)
            bands.push_back(band);
        placed.push_back({band, entries[i].second, i, entries[i].id});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.band, a.second, a.arrival) < std::tie(b.band, b.second, b.arrival);
    });
    std::vector<int> ids;
    for (const auto& p : placed)
        ids.push_back(p.id);
    return ids;
}

TEST(TesselinPositionSet, OrderOfChainedNearPositionsFollowsTheBandsTheyJoined) {
    // 0.3 pt steps: neighbours are within the tolerance, far ends are not. A pairwise
    // tolerant comparator is no strict weak order here; the snapped set must place every
    // entry exactly as the band rule says, for any insertion order.
    std::vector<KOLT_Position> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({10.0 + 0.3 * (i % 37), static_cast<double>((i * 7919) % 101), 0, i});
    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(entries.begin(), entries.end(), rng);
        KOLT_PositionSet set;
        for (const auto& e : entries)
            set.insert(e);
        std::vector<int> ids;
        for (const auto& p : set)
            ids.push_back(p.id);
        EXPECT_EQ(ids, ReferenceOrder(entries));
    }
}

// Entries that arrive after the set was read join the ones already in order; entries taken out
// before or after they joined are gone either way.
TEST(TesselinPositionSet, EntriesAddedBetweenReadsAndErasedKeepTheOrder) {
    std::vector<KOLT_Position> entries;
    for (int i = 0; i < 240; ++i)
        entries.push_back({10.0 + 0.3 * ((i * 13) % 37), static_cast<double>((i * 7919) % 101), 0, i});
    KOLT_PositionSet set;
    std::vector<KOLT_Position> added;
    for (size_t i = 0; i < entries.size(); ++i) {
        set.insert(entries[i]);
        added.push_back(entries[i]);
        if (i % 60 != 59)
            continue;
        std::vector<int> ids;
        for (const auto& p : set)
            ids.push_back(p.id);
        EXPECT_EQ(ids, ReferenceOrder(added));
    }
    set.insert({50, 5, 0, 1000}); // waiting when the erasures come
    added.push_back({50, 5, 0, 1000});
    std::vector<int> expected = ReferenceOrder(added);
    for (int gone : {7, 1000, 123}) {
        EXPECT_EQ(set.EraseId(gone), 1u);
        expected.erase(std::find(expected.begin(), expected.end(), gone));
    }
    std::vector<int> ids;
    for (const auto& p : set)
        ids.push_back(p.id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(set.size(), expected.size());
}

TEST(TesselinRuleLineSet, KeysWithinHalfAPointAndEqualStartAreOneLine) {
    KOLT_RuleLineSet set;
    KOLT_RuleLine a;
    a.position = 100;
    a.start = 50;
    a.end = 300;
    ASSERT_TRUE(set.insert(a).second);
    KOLT_RuleLine b = a;
    b.position = 100.4;
    EXPECT_FALSE(set.insert(b).second);
    b.start = 51;
    EXPECT_TRUE(set.insert(b).second);
    EXPECT_EQ(set.size(), 2u);
}

TEST(TesselinContainers, NanKeysDoNotBreakTheOrder) {
    KOLT_PositionSet set;
    set.insert({std::nan(""), 1, 0, 1});
    set.insert({0.1, std::nan(""), 0, 2});
    set.insert({5, 5, 0, 3});
    EXPECT_EQ(set.size(), 3u);
}

// The grid finds every filed box that meets a query, whatever its size, corner order or place
// (beyond the area too), and nothing it no longer holds: boxes filed, some taken out again
// and filed elsewhere, then asked for at random against the full comparison.
TEST(TesselinBoxGrid, NearHoldsEveryFiledBoxMeetingTheQueryAndNoErasedOne) {
    std::mt19937 random(11);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const KOLT_Box area{0, 0, 600, 800};
    KOLT_BoxGrid grid(area, 16);
    std::map<int, KOLT_Box> filed;
    auto meets = [](const KOLT_Box& a, const KOLT_Box& b) {
        return std::min(a.x0, a.x1) <= std::max(b.x0, b.x1) && std::min(b.x0, b.x1) <= std::max(a.x0, a.x1) &&
               std::min(a.y0, a.y1) <= std::max(b.y0, b.y1) && std::min(b.y0, b.y1) <= std::max(a.y0, a.y1);
    };
    auto randomBox = [&](int i) {
        const double x = uniform(-100, 700), y = uniform(-100, 900);
        switch (i % 4) {
        case 0: return KOLT_Box{x, y, x + uniform(0, 500), y + uniform(0, 12)};      // a line of text
        case 1: return KOLT_Box{x + uniform(0, 30), y + uniform(0, 30), x, y};       // corners swapped
        case 2: return KOLT_Box{x, y, x + uniform(300, 700), y + uniform(300, 900)}; // over many squares
        default: return KOLT_Box{x, y, x, y};                                        // a point
        }
    };
    for (int i = 0; i < 400; ++i) {
        filed[i] = randomBox(i);
        grid.Insert(i, filed[i]);
    }
    // The same key filed twice under different boxes leaves one filing when one is taken out.
    grid.Insert(1000, KOLT_Box{10, 10, 500, 12});
    grid.Insert(1000, KOLT_Box{10, 10, 20, 12});
    grid.Erase(1000, KOLT_Box{10, 10, 500, 12});
    filed[1000] = KOLT_Box{10, 10, 20, 12};
    for (int i = 0; i < 400; i += 3) {
        grid.Erase(i, filed[i]);
        filed.erase(i);
        if (i % 2 == 0) {
            filed[i] = randomBox(i + 1);
            grid.Insert(i, filed[i]);
        }
    }
    for (int q = 0; q < 300; ++q) {
        const KOLT_Box query = randomBox(q);
        const std::vector<int> near = grid.Near(query);
        ASSERT_TRUE(std::is_sorted(near.begin(), near.end()));
        ASSERT_EQ(std::adjacent_find(near.begin(), near.end()), near.end());
        for (const auto& [key, box] : filed) {
            if (meets(box, query)) {
                EXPECT_TRUE(std::binary_search(near.begin(), near.end(), key)) << q << " " << key;
            }
        }
        for (int key : near)
            EXPECT_TRUE(filed.count(key)) << q << " " << key;
    }
    const std::vector<int> kept = grid.Near(KOLT_Box{15, 10, 16, 12});
    EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), 1000));
    const std::vector<int> taken = grid.Near(KOLT_Box{300, 10, 301, 12});
    EXPECT_FALSE(std::binary_search(taken.begin(), taken.end(), 1000));
}

TEST(TesselinRare, ReadsTheDefaultUntilEditedAndCopiesWhatIsSet) {
    KOLT_Rare<CKOLT_Border> border;
    EXPECT_EQ(border.Held(), nullptr);
    EXPECT_EQ(border->type, KOLT_BORDER_NONE);
    EXPECT_TRUE(*border == CKOLT_Border());

    KOLT_Rare<CKOLT_Border> copied(border);
    EXPECT_EQ(copied.Held(), nullptr);

    border.Edit().type = KOLT_BORDER_SINGLE;
    border.Edit().width = 1.5;
    ASSERT_NE(border.Held(), nullptr);
    EXPECT_EQ(border->type, KOLT_BORDER_SINGLE);
    // A copy is a value of its own: changing one leaves the other, and the defaults of the
    // unset ones, as they were.
    KOLT_Rare<CKOLT_Border> copy(border);
    copy.Edit().width = 3;
    EXPECT_EQ(border->width, 1.5);
    EXPECT_EQ(copy->width, 3);
    copied = copy;
    EXPECT_EQ(copied->width, 3);
    copy = KOLT_Rare<CKOLT_Border>();
    EXPECT_EQ(copy.Held(), nullptr);
    EXPECT_EQ(copied->width, 3);
    KOLT_Rare<CKOLT_Border> unset;
    EXPECT_EQ(unset->width, 0);
    const KOLT_Rare<CKOLT_Border>& same = copied;
    copied = same;
    EXPECT_EQ(copied->width, 3);
}

// Slots of every size stay apart and aligned across blocks; a block whose slots are all freed
// goes back to the system but for one kept empty, which the next slot asked for takes.
TEST(TesselinSlotPool, SlotsStayApartAndEmptyBlocksGoBackButOne) {
    constexpr size_t kBlock = 64 * 1024;
    for (size_t size : {size_t(1), size_t(8), size_t(296), size_t(1000)}) {
        KOLT_SlotPool pool(size, kBlock);
        EXPECT_GE(pool.SlotSize(), std::max(size, sizeof(void*))) << size;
        EXPECT_EQ(pool.SlotSize() % 8, 0u) << size;
        const size_t perBlock = pool.SlotsPerBlock();
        EXPECT_GT(perBlock, kBlock / pool.SlotSize() - 8) << size; // the block's header is small
        std::vector<unsigned char*> slots;
        for (size_t i = 0; i < 2 * perBlock + 3; ++i) {
            auto* slot = static_cast<unsigned char*>(pool.Allocate());
            ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % 8, 0u) << size;
            std::fill(slot, slot + size, static_cast<unsigned char>(i));
            slots.push_back(slot);
        }
        EXPECT_EQ(pool.BlockCount(), 3u) << size;
        for (size_t i = 0; i < slots.size(); ++i)
            ASSERT_TRUE(std::all_of(slots[i], slots[i] + size, [&](unsigned char c) { return c == (i & 0xFF); }))
                << size << " slot " << i;
        // A freed slot is the next one handed out.
        unsigned char* middle = slots[perBlock / 2];
        pool.Free(middle);
        EXPECT_EQ(pool.Allocate(), middle) << size;
        pool.Free(nullptr);
        // Freed in the order made: the first two blocks empty one after the other; the first
        // stays as the spare, the second goes.
        for (size_t i = 0; i + 1 < slots.size(); ++i)
            pool.Free(slots[i]);
        EXPECT_EQ(pool.BlockCount(), 2u) << size;
        pool.Free(slots.back());
        EXPECT_EQ(pool.BlockCount(), 1u) << size;
        void* again = pool.Allocate();
        EXPECT_EQ(pool.BlockCount(), 1u) << size;
        pool.Free(again);
        EXPECT_EQ(pool.BlockCount(), 1u) << size;
    }
}
