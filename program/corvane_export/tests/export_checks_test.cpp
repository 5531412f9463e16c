// The checks before an export: overlapping text areas within the output page range, and whether
// that range holds any text area.
#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "corvane_export/ExportChecks.h"

using namespace exporttest;
using Tallowin::GleanerRect;

namespace {

// One area to put on a page before the checks run. page counts from 0 while the expected
// descriptions count from 1, so page 1 here is reported as ページ 2; id is the number a description
// names.
struct Area {
    int page;
    int type; // 0 body, 1 heading, 7 image; 100 a table (a body area with is_table)
    GleanerRect rect;
    int id;
};

// The rows fill this by position, so mode, top, end and current must be written out to reach
// overlap. top and end are page numbers from 1, current is an index from 0: with three pages, top
// 3 still reaches page index 2, and top 4 reaches none.
struct Case {
    const char* name;
    std::vector<Area> areas;
    int mode = 0; // exp_pageno_mode
    int top = 0, end = 0, current = 0;
    const char* overlap; // the description, or null
    bool hasText;
};

} // namespace

class ExportChecksTest : public ExportTest {};

TEST_F(ExportChecksTest, OverlapsAndTextAreasOfTheOutputRange) {
    const GleanerRect left(100, 100, 200, 200), touching(200, 100, 300, 200), over(199, 199, 300, 300);
    // In the first-pair case page index 2 is added first, yet page index 1 is reported. There ids
    // 1 and 2 lie apart, while ids 1 and 3 share the square from 199 to 200.
    const Case cases[] = {
        {"areas that share only an edge", {{0, 0, left, 1}, {0, 1, touching, 2}}, 0, 0, 0, 0, nullptr, true},
        {"one unit of overlap", {{0, 0, left, 1}, {0, 1, over, 2}}, 0, 0, 0, 0, "(ページ 1 の枠 1 と 2 に重なりがあります。)", true},
        {"a rectangle given corner to corner still overlaps",
         {{0, 0, left, 1}, {0, 0, GleanerRect(300, 300, 150, 150), 2}},
         0,
         0,
         0,
         0,
         "(ページ 1 の枠 1 と 2 に重なりがあります。)",
         true},
        {"a table over a body area", {{0, 0, left, 1}, {0, 100, left, 2}}, 0, 0, 0, 0, nullptr, true},
        {"a picture over a body area", {{0, 0, left, 1}, {0, 7, left, 1}}, 0, 0, 0, 0, nullptr, true},
        {"only pictures", {{0, 7, left, 1}}, 0, 0, 0, 0, nullptr, false},
        {"the first pair: lowest page, then each list's order",
         {{2, 0, left, 1}, {2, 0, over, 2}, {1, 0, over, 1}, {1, 0, GleanerRect(500, 500, 600, 600), 2}, {1, 0, left, 3}},
         0,
         0,
         0,
         0,
         "(ページ 2 の枠 1 と 3 に重なりがあります。)",
         true},
        {"the current page only", {{1, 0, left, 1}, {1, 0, over, 2}}, 1, 0, 0, 0, nullptr, false},
        {"the current page, another one", {{1, 0, left, 1}, {1, 0, over, 2}}, 1, 0, 0, 1, "(ページ 2 の枠 1 と 2 に重なりがあります。)", true},
        {"a range whose start is above its end", {{0, 0, left, 1}, {0, 0, over, 2}}, 2, 2, 1, 0, nullptr, false},
        {"a range past the last page", {{2, 0, left, 1}, {2, 0, over, 2}}, 2, 3, 9, 0, "(ページ 3 の枠 1 と 2 に重なりがあります。)", true},
        {"a range wholly past the last page", {{2, 0, left, 1}}, 2, 4, 9, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp and will run TearDown after the body, so this order
        // gives each case a fresh fixture and keeps the calls paired.
        TearDown();
        SetUp();
        addPages(3);
        for (const Area& a : c.areas) {
            Tallowin::CGleanerArea& area = addArea(a.page, a.type == 100 ? 0 : a.type, a.rect, a.id);
            area.is_table = a.type == 100 ? 1 : 0;
        }
        options().exp_pageno_mode = c.mode;
        options().exp_pageno_top = c.top;
        options().exp_pageno_end = c.end;
        // The marker shows that a check that finds no overlap leaves the caller's string alone.
        QString description = QStringLiteral("unchanged");
        EXPECT_EQ(ExportChecks::CheckOverlappingAreas(model(), c.current, description), c.overlap != nullptr);
        EXPECT_EQ(description, c.overlap ? QString::fromUtf8(c.overlap) : QStringLiteral("unchanged"));
        EXPECT_EQ(ExportChecks::HasTextAreasInOutputRange(model(), c.current), c.hasText);
    }
}
