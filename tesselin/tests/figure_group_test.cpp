// Figure grouping: drawings into figure regions, regions merged and grown, texts and images
// taken into them.
#include <set>

#include <gtest/gtest.h>

#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

constexpr uint32_t kInFigure = KOLT_TEXT_IN_FIGURE;

// A small chart of n bars standing on an axis, drawn from (x, y) (top left) into a w x h box.
void Chart(TablePage& t, double x, double y, double w = 100, double h = 80, int bars = 4) {
    t.Line(x, y + h, x + w, y + h); // axis
    for (int i = 0; i < bars; ++i) {
        const double bw = w / (2 * bars);
        const double bh = h * (i + 1) / (bars + 1);
        t.Bar(x + bw * (2 * i + 0.5), y + h - bh, bw, bh, QXCommonNS::QXColor(40 * i, 80, 160));
    }
}

std::vector<KOLT_Box> RegionBoxes(const CKOLT_Page& page) {
    std::vector<KOLT_Box> out;
    for (const auto& [n, r] : page.figureRegions)
        out.push_back(r.box);
    return out;
}

CKOLT_FigureRegion Region(double x0, double y0, double x1, double y1, int members = 4) {
    CKOLT_FigureRegion r;
    r.box = KOLT_Box{x0, y0, x1, y1};
    for (int i = 0; i < members; ++i)
        r.members.push_back({100 + i, KOLT_KIND_GRAPHIC});
    return r;
}

} // namespace

TEST(FigureGrouping, ConsecutiveNearbyDrawingsBecomeOneRegion) {
    TablePage t;
    Chart(t, 100, 100);
    t.page.GroupFigures();
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    const CKOLT_FigureRegion& r = t.page.figureRegions.begin()->second;
    EXPECT_EQ(r.kind, KOLT_REGION_GRAPHICS);
    EXPECT_EQ(r.MemberCount(), 5);
    EXPECT_NEAR(r.box.x0, 100, 0.01);
    EXPECT_NEAR(r.box.y1, 180.5, 0.01) << "the axis line with half its width";
    for (const auto& [id, g] : t.page.graphics)
        EXPECT_TRUE(g->HasFlag(KOLT_GRAPHIC_IN_FIGURE)) << id;
}

TEST(FigureGrouping, DrawingsApartAcrossAGapStayApart) {
    TablePage t;
    Chart(t, 60, 100);
    Chart(t, 60, 400); // 220 pt below the first one's bottom
    Chart(t, 400, 100);
    t.page.GroupFigures();
    const auto boxes = RegionBoxes(t.page);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[0].y0, 100 + 80 - 80.0 * 4 / 5, 0.01);
    EXPECT_NEAR(boxes[1].y0, 400 + 80 - 80.0 * 4 / 5, 0.01);
    EXPECT_NEAR(boxes[2].x0, 400, 0.01);
}

TEST(FigureGrouping, RegionsMergeOnlyWhenNear) {
    struct Case {
        double dx, dy;
        bool merged;
    };
    const Case cases[] = {{9, 29, true}, {10, 30, false}, {29, 9, true}, {30, 10, false}, {3.5, 3.5, true}, {0, 0, true}, {0, 40, false}, {12, 12, false}};
    for (const Case& c : cases) {
        TablePage t;
        // The second region lies dx to the right of and dy below the first.
        t.page.figureRegions[0] = Region(100, 100, 200, 200);
        t.page.figureRegions[1] = Region(200 + c.dx, 200 + c.dy, 260 + c.dx, 260 + c.dy);
        t.page.nextRegionNumber = 2;
        t.page.MergeRegions(true);
        EXPECT_EQ(t.page.figureRegions.size(), c.merged ? 1u : 2u) << c.dx << " " << c.dy;
        if (c.merged) {
            EXPECT_EQ(t.page.figureRegions.begin()->second.MemberCount(), 8);
            EXPECT_NEAR(t.page.figureRegions.begin()->second.box.y1, 260 + c.dy, 1e-9);
        }
    }
}

TEST(FigureGrouping, LaterMergesDropRegionsWithoutMembers) {
    TablePage t;
    t.page.figureRegions[0] = Region(100, 100, 200, 200, 0);
    t.page.figureRegions[1] = Region(400, 400, 450, 450, 2);
    t.page.MergeRegions(true);
    EXPECT_EQ(t.page.figureRegions.size(), 2u);
    t.page.MergeRegions(false);
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    EXPECT_EQ(t.page.figureRegions.begin()->first, 0) << "regions are numbered again from 0";
    EXPECT_EQ(t.page.nextRegionNumber, 1);
}

TEST(FigureGrouping, PageSizedRectangleAloneIsNoFigure) {
    TablePage t;
    t.Bar(20, 20, 555, 800, QXCommonNS::QXColor(200, 220, 240));
    t.page.GroupFigures();
    EXPECT_TRUE(t.page.figureRegions.empty());
}

TEST(FigureGrouping, DrawingsAroundATableAreNoFigure) {
    TablePage t;
    // A ruled table, then a drawing run over it.
    t.Grid({100, 200, 300, 400}, {100, 130, 160, 190});
    t.Text(u"a", 110, 120);
    ASSERT_TRUE(t.page.DetectTables(3.0));
    ASSERT_FALSE(t.page.tables.empty());
    for (auto& [id, g] : t.page.graphics)
        g->flags |= KOLT_FLAG_TAKEN;                                 // the table's rules
    Chart(t, 90, 90, 320, 110);                                      // a bar chart whose box holds the table
    t.page.AddGraphic(MakeRect(90, 90, 320, 110, QXPW_PaintStroke)); // and its frame
    t.page.GroupFigures();
    EXPECT_TRUE(t.page.figureRegions.empty());

    TablePage u;
    u.Grid({100, 200, 300, 400}, {100, 130, 160, 190});
    ASSERT_TRUE(u.page.DetectTables(3.0));
    for (auto& [id, g] : u.page.graphics)
        g->flags |= KOLT_FLAG_TAKEN;
    Chart(u, 150, 135, 40, 20); // inside a cell of the table
    u.page.GroupFigures();
    EXPECT_TRUE(u.page.figureRegions.empty());
}

TEST(FigureGrouping, SmallTableInsideAFigureIsGivenUp) {
    TablePage t;
    t.Grid({110, 160, 210}, {110, 160, 210});
    ASSERT_TRUE(t.page.DetectTables(3.0));
    ASSERT_EQ(t.page.tables.size(), 1u);
    // The legend table lies inside a 200 x 200 drawing (below 48400 pt²), over much of it.
    t.page.figureRegions[0] = Region(100, 100, 300, 300);
    t.page.nextRegionNumber = 1;
    t.page.GroupFigures();
    EXPECT_TRUE(t.page.tables.empty());
}

TEST(FigureGrouping, TextsInsideASmallFigureBelongToIt) {
    TablePage t;
    CKOLT_Text& before = t.Text(u"Caption", 60, 60);
    Chart(t, 100, 100);
    CKOLT_Text& label = t.Text(u"Q1", 120, 150);
    CKOLT_Text& heading = t.Text(u"BIG", 120, 170, 30);
    Chart(t, 100, 100, 100, 80, 2);
    CKOLT_Text& after = t.Text(u"Body text", 60, 400);
    t.page.GroupFigures();
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    EXPECT_EQ(label.flags & kInFigure, kInFigure);
    EXPECT_EQ(heading.flags & kInFigure, 0u) << "texts over 25 pt never belong to a figure";
    EXPECT_EQ(before.flags, 0u);
    EXPECT_EQ(after.flags, 0u);
}

TEST(FigureGrouping, TextContinuingAWordOutsideStaysOut) {
    TablePage t;
    Chart(t, 100, 100);
    // "Reve" ends at x 80 + 20 = 100 and "nue" starts there, inside the chart.
    CKOLT_Text& outside = t.Text(u"Reve", 80, 150, 10);
    CKOLT_Text& inside = t.Text(u"nue", 100, 150, 10);
    Chart(t, 100, 100);
    t.page.GroupFigures();
    EXPECT_EQ(outside.flags & kInFigure, 0u);
    EXPECT_EQ(inside.flags & kInFigure, 0u);
}

TEST(FigureGrouping, ManyTextsInARunReachLabelsJustOutside) {
    // Labels drawn between the ticks of an axis, each text between two graphics, 13 pt below
    // the ticks: eleven texts met along the run make it a figure with many texts.
    for (int labels : {12, 11}) {
        TablePage t;
        for (int i = 0; i <= labels; ++i) {
            t.Line(100 + 20 * i, 300, 100 + 20 * i, 305);
            if (i < labels)
                t.Text(u"1", 104 + 20 * i, 318, 8);
        }
        t.Line(100, 300, 100 + 20 * labels, 300);
        CKOLT_Text& last = t.Text(u"x", 400, 380, 8); // far from the ticks
        t.Line(100, 200, 100, 300);
        t.page.GroupFigures();
        ASSERT_FALSE(t.page.figureRegions.empty());
        const bool many = labels - 1 >= 11;
        EXPECT_EQ(t.page.figureRegions.begin()->second.manyTexts, many) << labels;
        int marked = 0;
        for (const auto& [id, text] : t.page.texts)
            if ((text->flags & kInFigure) == kInFigure)
                ++marked;
        EXPECT_EQ(marked, many ? labels : 0) << labels;
        EXPECT_EQ(last.flags & kInFigure, 0u);
    }
}

TEST(FigureGrouping, SmallRegionLimits) {
    struct Case {
        double w, h;
        bool small;
    };
    const Case cases[] = {{220, 220, true}, {220, 220.01, false}, {352, 100, true}, {353, 10, false}, {10, 352, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Region(0, 0, c.w, c.h).IsSmall(), c.small) << c.w << " x " << c.h;
}

TEST(FigureGrouping, MarkTextInRegionsTakesTextsWithinEveryRegion) {
    TablePage t;
    CKOLT_Text& in = t.Text(u"in", 110, 120);
    CKOLT_Text& big = t.Text(u"BIG", 110, 160, 26);
    CKOLT_Text& out = t.Text(u"out", 400, 120);
    CKOLT_Text& taken = t.Text(u"dup", 150, 120);
    taken.flags |= KOLT_FLAG_TAKEN;
    t.page.figureRegions[0] = Region(100, 100, 200, 200, 1);
    t.page.figureRegions[0].kind = KOLT_REGION_FROM_TABLE;
    t.page.MarkTextInRegions();
    EXPECT_EQ(in.flags & kInFigure, kInFigure);
    EXPECT_EQ(big.flags, 0u);
    EXPECT_EQ(out.flags, 0u);
    EXPECT_EQ(taken.flags, KOLT_FLAG_TAKEN) << "an overprint stays taken, not a figure text";
}

TEST(FigureGrouping, ImagesInsideARegionAreAttached) {
    TablePage t;
    Chart(t, 100, 100, 200, 150);
    auto addImage = [&](double x, double y, double w, double h, int kind) {
        ScriptedImage im = MakeImage(x, y, w, h, 0, kind);
        auto image = std::make_unique<CKOLT_Image>(static_cast<int>(t.page.images.size()), t.lib.NextSerial(),
                                                   im.record, u"", 0, nullptr);
        CKOLT_Image& ref = *image;
        t.page.images.emplace(ref.id, std::move(image));
        return &ref;
    };
    CKOLT_Image* bmp = addImage(150, 200, 40, 30, QXPW_ImageBMP);
    CKOLT_Image* png = addImage(200, 200, 40, 30, QXPW_ImagePNG);
    CKOLT_Image* away = addImage(400, 500, 40, 30, QXPW_ImageBMP);
    t.page.GroupFigures();
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    const auto& members = t.page.figureRegions.begin()->second.members;
    EXPECT_EQ(std::count(members.begin(), members.end(), KOLT_RegionMember{bmp->id, KOLT_KIND_IMAGE}), 1);
    EXPECT_EQ(std::count(members.begin(), members.end(), KOLT_RegionMember{png->id, KOLT_KIND_IMAGE}), 0);
    EXPECT_TRUE(bmp->HasFlag(KOLT_IMAGE_TOUCHES_FIGURE));
    EXPECT_TRUE(png->HasFlag(KOLT_IMAGE_TOUCHES_FIGURE));
    EXPECT_EQ(png->id, 1) << "an image keeps its id";
    EXPECT_FALSE(away->HasFlag(KOLT_IMAGE_TOUCHES_FIGURE));
    EXPECT_EQ(t.page.placedImages, std::set<int>{bmp->id});
}

TEST(FigureGrouping, GraphicsBesideARegionJoinIt) {
    TablePage t;
    Chart(t, 100, 100);
    t.page.GroupFigures();
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    // A frame drawn much later (not consecutive) around the chart joins it when the page has no
    // tables; a rule used as a table border does not.
    t.Text(u"x", 20, 700);
    t.Text(u"y", 20, 720);
    t.Text(u"z", 20, 740);
    t.Bar(90, 170, 130, 20, QXCommonNS::QXColor(0, 0, 0)); // overlaps the chart's bottom edge
    CKOLT_Graphic& frame = *t.page.graphics.rbegin()->second;
    t.Line(95, 95, 95, 185);
    CKOLT_Graphic& rule = *t.page.graphics.rbegin()->second;
    rule.path.path[1].pointCount |= KOLT_OP_USED_AS_RULE;
    t.page.ExtendRegionsByGraphics(false);
    const CKOLT_FigureRegion& r = t.page.figureRegions.begin()->second;
    EXPECT_TRUE(frame.HasFlag(KOLT_GRAPHIC_IN_FIGURE));
    EXPECT_FALSE(rule.HasFlag(KOLT_GRAPHIC_IN_FIGURE));
    EXPECT_NEAR(r.box.y1, 190, 1e-9);
    EXPECT_TRUE(std::is_sorted(r.members.begin(), r.members.end()));
}

TEST(FigureGrouping, WideningKeepsInsideThePage) {
    TablePage t;
    CKOLT_FigureRegion r = Region(10, 3, 585, 100);
    r.manyTexts = true;
    t.page.figureRegions[0] = r;
    t.page.ExtendRegionsByGraphics(true);
    const KOLT_Box b = t.page.figureRegions.begin()->second.box;
    EXPECT_DOUBLE_EQ(b.x0, 0);
    EXPECT_DOUBLE_EQ(b.y0, 0);
    EXPECT_DOUBLE_EQ(b.x1, 593);
    EXPECT_DOUBLE_EQ(b.y1, 105);
}

TEST(FigureGrouping, GroupingEndsOnEveryGraphicPattern) {
    // Graphics that start no run (white, marked, off in content order) and runs that end
    // early must all be walked past once.
    TablePage t;
    for (int i = 0; i < 200; ++i) {
        switch (i % 5) {
        case 0: t.Bar(10 + i, 10 + i, 3, 3, QXCommonNS::QXColor(255, 255, 255)); break;
        case 1: t.Line(10 + i, 10, 10 + i, 600); break;
        case 2: t.Text(u"t", 10 + i, 700); break;
        case 3: t.Bar(10 + 2 * i, 300, 1, 1); break;
        default: t.page.graphics.rbegin()->second->flags |= KOLT_FLAG_TAKEN; break;
        }
    }
    t.page.GroupFigures();
    // Each white box and line joins the one drawing; the graphics set aside stay out of it.
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    const CKOLT_FigureRegion& r = t.page.figureRegions.begin()->second;
    EXPECT_EQ(r.kind, KOLT_REGION_GRAPHICS);
    std::set<int> members;
    for (const KOLT_RegionMember& m : r.members) {
        EXPECT_EQ(m.kind, KOLT_KIND_GRAPHIC);
        EXPECT_TRUE(members.insert(m.id).second) << "graphic " << m.id << " taken twice";
    }
    size_t open = 0;
    for (const auto& [id, g] : t.page.graphics) {
        const bool taken = g->HasFlag(KOLT_FLAG_TAKEN);
        open += taken ? 0 : 1;
        EXPECT_EQ(members.count(id), taken ? 0u : 1u) << id;
        EXPECT_EQ(g->HasFlag(KOLT_GRAPHIC_IN_FIGURE), !taken) << id;
    }
    EXPECT_EQ(members.size(), open);
    EXPECT_EQ(open, 80u);
    EXPECT_NEAR(r.box.x0, 10, 0.01);
    EXPECT_NEAR(r.box.y0, 10, 0.01);
    EXPECT_NEAR(r.box.x1, 208, 0.01);
    EXPECT_NEAR(r.box.y1, 600, 0.01);
}

TEST(FigureGrouping, ManyPassedOverGraphicsAreWalkedOnce) {
    // A chart, then a large ruled table's lines (dropped from grouping): the walk passes over
    // each line once, not once per later start.
    TablePage t;
    Chart(t, 100, 600);
    for (int i = 0; i < 40000; ++i) {
        t.Line(20, 20 + (i % 400), 500, 20 + (i % 400));
        t.page.graphics.rbegin()->second->flags |= KOLT_FLAG_TAKEN;
    }
    t.page.GroupFigures();
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    EXPECT_EQ(t.page.figureRegions.begin()->second.MemberCount(), 5);
}
