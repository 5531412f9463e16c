// Figure export: SVG and EMF figure files, their catalog entries and the page objects that
// place them.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include <qxcommon/QXString.h>
#include <qxsvg/QXSvgWriter.h>

#include "SvgProbe.h"
#include "kolt_error.h"
#include "kolt_figure.h"
#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;
using QXSvgTest::SvgProbe;

namespace {

// Binary mode keeps the bytes as they are on disk, which EMF headers need. A file that cannot be
// opened reads as an empty string, so the failure shows up in the caller's size or parse check and
// not here.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A page with a conversion context that writes into a temporary output folder.
class FigurePage {
public:
    // The options go to the table page's constructor, while folder and base name are set on its
    // library before a test draws anything. Figure names start with this base name, hence names
    // such as doc_01.svg below.
    explicit FigurePage(int options = 0) : t(options) {
        t.lib.SetOutFolder(dir.UPath());
        t.lib.SetBaseName(u"doc");
    }

    // Returns copies in the order of the page object keys, which is the order the objects are
    // placed in and not necessarily the order they were exported in. Objects of other kinds are
    // left out.
    std::vector<CKOLT_PageObject> Figures() const {
        std::vector<CKOLT_PageObject> out;
        for (const auto& [key, o] : t.page.pageObjects)
            if (o.kind == KOLT_PO_SVG_FIGURE || o.kind == KOLT_PO_EMF_FIGURE)
                out.push_back(o);
        return out;
    }
    // A page object finds its file by position in the library's file list. at() turns a wrong
    // index into an exception instead of a read past the end.
    const CKOLT_Component& Entry(const CKOLT_PageObject& o) { return t.lib.Files().at(static_cast<size_t>(o.index)); }
    std::string PathOf(const CKOLT_PageObject& o) { return dir.Path() + "/" + QXCommonNS::toUTF8(Entry(o).path); }
    std::string FileOf(const CKOLT_PageObject& o) { return ReadFile(PathOf(o)); }
    // Counts whatever stands in the output folder, subfolders and leftovers included. Tests that
    // put a blocking folder there therefore expect 1, not 0.
    size_t FileCount() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
            ++n;
        return n;
    }
    // The graphic with the highest id, which is the one added last. The page must hold at least
    // one graphic.
    CKOLT_Graphic& Last() { return *t.page.graphics.rbegin()->second; }

    // Declared before the page so that it is built first and destroyed last: the folder exists for
    // as long as the library that writes into it.
    TempDir dir;
    TablePage t;
};

// Lets a test compare an attribute by value and not by its spelling. std::stod throws on an empty
// string, so a missing attribute ends the test with an exception.
double Num(const std::string& s) {
    return std::stod(s);
}

// Builds a clip of one rectangle operator. The second point of that operator holds width and
// height, not the opposite corner: RectClip(150, 220, 80, 50) covers x 150 to 230 and y 220 to
// 270.
CQXPW_Clipping RectClip(double x, double y, double w, double h, int kind = QXPW_ClipNonZero) {
    CQXPW_Clipping c;
    c.kind = kind;
    CQXPW_Operator r;
    r.kind = QXPW_OpRectangle;
    r.pointCount = 2;
    r.x1 = x;
    r.y1 = y;
    r.x2 = w;
    r.y2 = h;
    c.path = {r};
    return c;
}

// An image record whose unit square maps onto (x, y, w, h) upright, PDF style.
CQXPW_Image UprightImage(double x, double y, double w, double h, const std::vector<unsigned char>& bytes) {
    // The diagonal fields say where the unit square's points (0,0) and (1,1) land on the page. For
    // an upright image these are the corners (x, y) and (x + w, y + h).
    CQXPW_Image im = MakeImage(x, y, w, h, 7).record;
    im.diagX0 = x;
    im.diagX1 = x + w;
    im.diagY0 = y;
    im.diagY1 = y + h;
    // The record only points at the caller's bytes, so the vector must outlive the record and each
    // export made from it. A temporary vector would leave a dangling pointer.
    im.data = bytes.data();
    im.dataSize = static_cast<int32_t>(bytes.size());
    return im;
}

} // namespace

// Follows one small chart from grouping to file: an axis with two bars becomes one region, one
// SVG, one catalog entry and one page object. Grouping has to run before the export, which
// otherwise treats the three graphics as lone ones.
TEST(FigureExport, RegionBecomesOneSvgFileListedAndPlaced) {
    FigurePage f;
    f.t.Line(100, 180, 200, 180);
    f.t.Bar(110, 120, 20, 60);
    f.t.Bar(150, 140, 20, 40, QXCommonNS::QXColor(255, 0, 0));
    f.t.page.GroupFigures();
    ASSERT_EQ(f.t.page.figureRegions.size(), 1u);
    ASSERT_TRUE(f.t.page.ExportFigures());
    const auto figures = f.Figures();
    ASSERT_EQ(figures.size(), 1u) << "grouped graphics are not written again on their own";
    const CKOLT_PageObject o = figures[0];
    EXPECT_EQ(o.kind, KOLT_PO_SVG_FIGURE);
    EXPECT_EQ(f.Entry(o).fileType, KOLT_FILE_SVG);
    EXPECT_EQ(f.Entry(o).path, icu::UnicodeString(u"doc_01.svg"));
    EXPECT_EQ(o.flag, 0);
    EXPECT_EQ(o.memberIds, (std::vector<int>{0, 1, 2}));
    // The axis is stroked 1 pt wide: the box takes half of it on each side.
    EXPECT_DOUBLE_EQ(o.x0, 99.5);
    EXPECT_DOUBLE_EQ(o.y0, 120);
    EXPECT_DOUBLE_EQ(o.x1, 200.5);
    EXPECT_DOUBLE_EQ(o.y1, 180.5);

    SvgProbe svg(f.FileOf(o));
    ASSERT_TRUE(svg.parsed());
    // The size follows from the box above: 200.5 - 99.5 = 101 wide and 180.5 - 120 = 60.5 high.
    EXPECT_EQ(svg.str("/s:svg/@viewBox"), "0 0 101 60.5");
    EXPECT_EQ(svg.str("/s:svg/@width"), "101pt");
    ASSERT_EQ(svg.count("//s:path"), 3);
    // Page coordinates minus the box corner (99.5, 120): the axis from (100, 180) to (200, 180)
    // becomes (0.5, 60) to (100.5, 60). In the same way the red bar at (150, 140) starts at (50.5,
    // 20).
    EXPECT_EQ(svg.str("//s:path[1]/@d"), "M0.5 60L100.5 60") << "relative to the figure's corner";
    EXPECT_EQ(svg.str("//s:path[1]/@fill"), "none");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke"), "#000000");
    EXPECT_EQ(svg.str("//s:path[3]/@d"), "M50.5 20L70.5 20L70.5 60L50.5 60Z");
    EXPECT_EQ(svg.str("//s:path[3]/@fill"), "#ff0000");
    EXPECT_EQ(f.FileCount(), 1u);
    for (const auto& [id, g] : f.t.page.graphics)
        EXPECT_TRUE(g->HasFlag(KOLT_GRAPHIC_IN_FIGURE));
}

// Covers both ways into an EMF file in one export: a grouped region and a graphic written on its
// own.
TEST(FigureExport, EmfInsteadOfSvgByOption) {
    FigurePage f(KOLT_OPT_EMF_FIGURES);
    f.t.Line(100, 180, 200, 180);
    f.t.Bar(110, 120, 20, 60);
    f.t.Line(400, 400, 450, 460); // a lone graphic, far from the others
    f.t.page.GroupFigures();
    f.t.page.figureRegions.erase(1); // the lone line is written on its own
    // Dropping the region is not enough. While this flag is set the graphic counts as part of a
    // figure, and the export would pass over it.
    f.Last().flags &= ~KOLT_GRAPHIC_IN_FIGURE;
    ASSERT_TRUE(f.t.page.ExportFigures());
    const auto figures = f.Figures();
    ASSERT_EQ(figures.size(), 2u);
    for (const CKOLT_PageObject& o : figures) {
        EXPECT_EQ(o.kind, KOLT_PO_EMF_FIGURE);
        EXPECT_EQ(f.Entry(o).fileType, KOLT_FILE_EMF);
        EXPECT_TRUE(f.Entry(o).path.endsWith(u".emf"));
        const std::string emf = f.FileOf(o);
        // This has to stop the test on a short file, because substr(40, 4) below throws when the
        // string has fewer than 40 bytes.
        ASSERT_GE(emf.size(), 88u);
        EXPECT_EQ(emf[0], 1) << "an EMF header record";
        EXPECT_EQ(emf.substr(40, 4), " EMF");
    }
    EXPECT_EQ(figures[1].memberIds, std::vector<int>{2});
    // The line runs from (400, 400) to (450, 460) and is 1 pt wide, so its box reaches half a
    // point further: 399.5 on the left and 460.5 at the bottom.
    EXPECT_DOUBLE_EQ(figures[1].x0, 399.5);
    EXPECT_DOUBLE_EQ(figures[1].y1, 460.5);
}

// One side over 5 pt is enough: 5 x 5 is dropped, 5.1 x 5 is kept, and so is a 1 x 40 sliver. Bars
// are filled and not stroked, so no line width adds to their size. A dropped graphic is no error,
// and the export still returns true.
TEST(FigureExport, LoneGraphicsNeedMoreThanFivePoints) {
    struct Case {
        double w, h;
        bool written;
    };
    for (const Case& c : {Case{5, 5, false}, Case{5.1, 5, true}, Case{1, 40, true}, Case{4, 4, false}}) {
        FigurePage f;
        f.t.Bar(100, 100, c.w, c.h);
        ASSERT_TRUE(f.t.page.ExportFigures());
        EXPECT_EQ(f.Figures().size(), c.written ? 1u : 0u) << c.w << " x " << c.h;
    }
}

// Regions follow another limit than lone graphics, with different values for width and height. 9 x
// 4 is skipped, 9 x 5 is kept for its height and 10 x 1 for its width, although 10 x 1 covers less
// area than 9 x 4.
TEST(FigureExport, TinyRegionsAreSkipped) {
    struct Case {
        double w, h;
        bool written;
    };
    for (const Case& c : {Case{9, 4, false}, Case{9, 5, true}, Case{10, 1, true}, Case{3, 3, false}}) {
        FigurePage f;
        f.t.Bar(100, 100, c.w, c.h);
        // Calls the region export directly, without grouping, so that the box is exactly the size
        // under test. A true result means that nothing failed, not that a file was written.
        const bool ok = f.t.page.ExportRegionFigure(KOLT_Box{100, 100, 100 + c.w, 100 + c.h},
                                                    {KOLT_RegionMember{0, KOLT_KIND_GRAPHIC}});
        EXPECT_TRUE(ok);
        EXPECT_EQ(f.Figures().size(), c.written ? 1u : 0u) << c.w << " x " << c.h;
    }
    // Members that are no graphic of the page are passed over; none left: nothing written.
    FigurePage f;
    EXPECT_TRUE(f.t.page.ExportRegionFigure(KOLT_Box{0, 0, 100, 100}, {{-1, KOLT_KIND_GRAPHIC}, {3, KOLT_KIND_IMAGE}}));
    EXPECT_TRUE(f.Figures().empty());
    EXPECT_EQ(f.FileCount(), 0u);
}

// Two rules for the members of a region: a graphic named twice is drawn once, and a path with an
// unusable coordinate is left out without spoiling the rest of the figure.
TEST(FigureExport, RegionDrawsEachGraphicOnceAndLeavesOutBrokenPaths) {
    for (int options : {0, int(KOLT_OPT_EMF_FIGURES)}) {
        FigurePage f(options);
        f.t.Bar(100, 100, 50, 50); // 0
        CQXPW_Graphic broken = MakeRect(120, 120, 10, 10, QXPW_PaintFill);
        // The second point of a rectangle holds its width and height, so this makes the width not
        // a number while the corner stays valid.
        broken.path[0].x2 = std::nan("");
        f.t.page.AddGraphic(broken); // 1
        f.t.Bar(160, 100, 20, 20);   // 2
        // A grid path is a member once per cell side it draws.
        const std::vector<KOLT_RegionMember> members = {
            {0, KOLT_KIND_GRAPHIC}, {1, KOLT_KIND_GRAPHIC}, {0, KOLT_KIND_GRAPHIC}, {2, KOLT_KIND_GRAPHIC}};
        ASSERT_TRUE(f.t.page.ExportRegionFigure(KOLT_Box{100, 100, 180, 150}, members)) << options;
        const auto figures = f.Figures();
        ASSERT_EQ(figures.size(), 1u) << options;
        // The broken graphic 1 is still listed as a member although it is not drawn, which is why
        // there are three ids here but only two paths in the SVG below. The repeated 0 appears
        // once.
        EXPECT_EQ(figures[0].memberIds, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(figures[0].GetBox(), (KOLT_Box{100, 100, 180, 150}));
        if (!options) {
            SvgProbe svg(f.FileOf(figures[0]));
            ASSERT_TRUE(svg.parsed());
            EXPECT_EQ(svg.count("//s:path"), 2);
        }
    }
    // A lone graphic with a point that is no number makes no figure and no failure.
    for (int options : {0, int(KOLT_OPT_EMF_FIGURES)}) {
        FigurePage f(options);
        CQXPW_Graphic broken = MakeRect(120, 120, 10, 10, QXPW_PaintFill);
        // The path itself is finite here and the bad value sits in the clip. That is enough to
        // drop the graphic, because its visible part cannot be worked out.
        broken.clips = {RectClip(0, 0, std::numeric_limits<double>::infinity(), 10)};
        f.t.page.AddGraphic(broken);
        EXPECT_TRUE(f.t.page.ExportFigures()) << options;
        EXPECT_TRUE(f.Figures().empty());
        EXPECT_EQ(f.FileCount(), 0u);
    }
}

// Regions are exported in key order, and the first to name a graphic draws it. Region 0 takes
// graphics 0 and 2, region 1 is left with 1, and region 2 names only 0 and 1, both drawn by then,
// so it writes no file.
TEST(FigureExport, EachGraphicIsDrawnInOneFigureOnly) {
    FigurePage f;
    f.t.Bar(100, 100, 50, 50);       // 0
    f.t.Bar(100, 300, 50, 50);       // 1
    f.t.Line(100, 120, 400, 120, 1); // 2: reaches both regions
    // The regions are entered by hand, since the overlapping member lists are the point of the
    // test and grouping is not run.
    f.t.page.figureRegions[0] = CKOLT_FigureRegion{
        KOLT_Box{100, 100, 150, 150}, KOLT_REGION_FROM_TABLE, {{0, KOLT_KIND_GRAPHIC}, {2, KOLT_KIND_GRAPHIC}}};
    // The second names graphic 2 again; the third names graphic 0, far from it, and graphic
    // 1, which the second drew.
    f.t.page.figureRegions[1] = CKOLT_FigureRegion{KOLT_Box{90, 100, 160, 360},
                                                   KOLT_REGION_FROM_TABLE,
                                                   {{1, KOLT_KIND_GRAPHIC}, {2, KOLT_KIND_GRAPHIC}}};
    f.t.page.figureRegions[2] = CKOLT_FigureRegion{
        KOLT_Box{100, 300, 150, 350}, KOLT_REGION_FROM_TABLE, {{0, KOLT_KIND_GRAPHIC}, {1, KOLT_KIND_GRAPHIC}}};
    ASSERT_TRUE(f.t.page.ExportFigures());
    const auto figures = f.Figures();
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].memberIds, (std::vector<int>{0, 2}));
    EXPECT_EQ(figures[1].memberIds, (std::vector<int>{1}));
    EXPECT_EQ(f.FileCount(), 2u) << "the third region has nothing left to draw";
}

// A level line has almost no height, so its figure gets at least 1 pt on each side of the middle.
// A thicker line gets half its width instead.
TEST(FigureExport, ThinRuleGetsARoomyCentredFigure) {
    for (double lineWidth : {0.0, 4.0}) {
        FigurePage f;
        f.t.Line(50, 100, 300, 100, lineWidth);
        ASSERT_TRUE(f.t.page.ExportFigures());
        const auto figures = f.Figures();
        ASSERT_EQ(figures.size(), 1u);
        const CKOLT_PageObject o = figures[0];
        // Width 0 gives max(0, 1) = 1 and a box from 99 to 101. Width 4 gives max(2, 1) = 2 and a
        // box from 98 to 102.
        const double half = std::max(lineWidth / 2, 1.0);
        EXPECT_DOUBLE_EQ(o.y0, 100 - half) << lineWidth;
        EXPECT_DOUBLE_EQ(o.y1, 100 + half);
        EXPECT_DOUBLE_EQ(o.x0, 50 - lineWidth / 2);
        SvgProbe svg(f.FileOf(o));
        EXPECT_EQ(Num(svg.str("/s:svg/@height")), 2 * half);
        // The start is again relative to the corner. For width 0 that is (50 - 50, 100 - 99) = (0,
        // 1), for width 4 it is (50 - 48, 100 - 98) = (2, 2).
        EXPECT_EQ(svg.str("//s:path/@d"), lineWidth == 0 ? "M0 1L250 1" : "M2 2L252 2");
        EXPECT_EQ(Num(svg.str("//s:path/@stroke-width")), lineWidth == 0 ? 0.25 : 4) << "a 0 width is a hairline";
    }
}

TEST(FigureExport, PaintTypesBecomeFillAndStroke) {
    struct Case {
        int paint;
        const char* fill;
        const char* rule;
        bool stroked;
        bool closed;
    };
    // Each row gives the expected fill, fill rule, stroke and closing for one paint type. An empty
    // string means that the attribute is absent: the nonzero rule is SVG's default and is not
    // written out, and a path that is only filled has no stroke.
    const Case cases[] = {
        {QXPW_PaintStroke, "none", "", true, false},
        {QXPW_PaintCloseStroke, "none", "", true, true},
        {QXPW_PaintFill, "#00ff00", "", false, false},
        {QXPW_PaintEOFill, "#00ff00", "evenodd", false, false},
        {QXPW_PaintFillStroke, "#00ff00", "", true, false},
        {QXPW_PaintCloseFillStroke, "#00ff00", "", true, true},
        {QXPW_PaintEOFillStroke, "#00ff00", "evenodd", true, false},
        {QXPW_PaintCloseEOFillStroke, "#00ff00", "evenodd", true, true},
        {QXPW_PaintFillOther, "#00ff00", "", false, false},
    };
    for (const Case& c : cases) {
        FigurePage f;
        // Two lines that meet in a corner and leave the shape open. Only an open path can show
        // whether the paint type itself added the closing Z.
        CQXPW_Graphic g = MakeLine(100, 100, 200, 160, 2);
        CQXPW_Operator back;
        back.kind = QXPW_OpLineTo;
        back.pointCount = 1;
        back.x1 = 100;
        back.y1 = 160;
        g.path.push_back(back);
        g.paintType = c.paint;
        g.state.fillColor = QXCommonNS::QXColor(0, 255, 0);
        g.state.strokeColor = QXCommonNS::QXColor(0, 0, 255);
        // These are PDF's numeric codes: cap 1 is round and join 2 is bevel, which the SVG
        // attributes below spell out as words.
        g.state.lineCap = 1;
        g.state.lineJoin = 2;
        g.state.dashArray = {3, 2};
        f.t.page.AddGraphic(g);
        ASSERT_TRUE(f.t.page.ExportFigures()) << c.paint;
        ASSERT_EQ(f.Figures().size(), 1u) << c.paint;
        SvgProbe svg(f.FileOf(f.Figures()[0]));
        EXPECT_EQ(svg.str("//s:path/@fill"), c.fill) << c.paint;
        EXPECT_EQ(svg.str("//s:path/@fill-rule"), c.rule) << c.paint;
        EXPECT_EQ(svg.str("//s:path/@stroke"), c.stroked ? "#0000ff" : "") << c.paint;
        if (c.stroked) {
            EXPECT_EQ(svg.str("//s:path/@stroke-linecap"), "round");
            EXPECT_EQ(svg.str("//s:path/@stroke-linejoin"), "bevel");
            EXPECT_EQ(svg.str("//s:path/@stroke-dasharray"), "3 2");
        }
        const std::string d = svg.str("//s:path/@d");
        // Plain fills end without a Z because SVG fills an open path as if it were closed. Only
        // the closing paint types need one, as there the closing edge is stroked too or belongs to
        // the drawn outline.
        EXPECT_EQ(d.back() == 'Z', c.closed) << c.paint << " " << d;
    }
}

// A drawing kept nowhere skips making the path data but must fail exactly where a written one
// fails: on a coordinate that becomes infinite only once the origin is taken off, on a
// rectangle's far corner, on a paint value.
TEST(FigureExport, UnwrittenPathsFailWhereWrittenOnesFail) {
    // Operators that take fewer points leave the remaining coordinates at 0, so only the values a
    // case spells out can make it fail.
    auto op = [](int kind, double x1, double y1, double x2 = 0, double y2 = 0, double x3 = 0, double y3 = 0) {
        CQXPW_Operator o;
        o.kind = kind;
        o.x1 = x1, o.y1 = y1, o.x2 = x2, o.y2 = y2, o.x3 = x3, o.y3 = y3;
        return o;
    };
    // big is finite but close to the largest double, about 1.797e308. Adding it to itself, or
    // subtracting its negative, gives infinity, so a check of the raw coordinates alone would miss
    // these cases.
    constexpr double big = 1.7e308, inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<CQXPW_Operator> path;
        double origin;
        double lineWidth;
        bool drawn;   // as a painted path
        bool clipped; // as a clipping path, which has no line width
    };
    // The origin is subtracted from x only, since the calls below pass 0 for y. With x = big and
    // origin = -big the written x is big + big, which is infinite. In the rectangle case the
    // origin is 0, and it is corner plus width that overflows. An infinite line width stops a
    // painted path but not a clip.
    const std::vector<Case> cases = {
        {"lines", {op(QXPW_OpMoveTo, 1, 2), op(QXPW_OpLineTo, 3, 4), op(QXPW_OpClose, 0, 0)}, 0, 1, true, true},
        {"curves without a current point",
         {op(QXPW_OpCurveV, 1, 2, 3, 4), op(QXPW_OpCurveY, 5, 6, 7, 8), op(QXPW_OpCurveTo, 1, 1, 2, 2, 3, 3)},
         0,
         1,
         true,
         true},
        {"only a close", {op(QXPW_OpClose, 0, 0)}, 0, 1, true, true},
        {"a point past the origin", {op(QXPW_OpMoveTo, big, 0), op(QXPW_OpLineTo, 0, 0)}, -big, 1, false, false},
        {"a curve's end past the origin", {op(QXPW_OpMoveTo, 0, 0), op(QXPW_OpCurveTo, 0, 0, 0, 0, -big, 0)}, big, 1, false, false},
        {"a rectangle's far corner", {op(QXPW_OpRectangle, big, 0, big, 10)}, 0, 1, false, false},
        {"a curve without a current point past the origin", {op(QXPW_OpCurveV, big, 0, 1, 1)}, -big, 1, false, false},
        {"a line width", {op(QXPW_OpMoveTo, 1, 2), op(QXPW_OpLineTo, 3, 4)}, 0, inf, false, true},
    };
    for (const Case& c : cases) {
        CQXPW_GraphicState state;
        state.lineWidth = c.lineWidth;
        CQXPW_Clipping clip;
        clip.path = c.path;
        // Each path runs both as a painted path and as a clip, as the two go through different
        // functions that must agree with their check-only mode.
        for (bool asClip : {false, true}) {
            std::ostringstream out;
            QXSvgNS::QXSvgWriter written, unwritten;
            ASSERT_TRUE(written.open(out, 100, 100));
            // This writer has no output stream. It is opened at the same size as the written one,
            // so any difference in the results comes from the drawing calls.
            ASSERT_TRUE(unwritten.openUnwritten(100, 100));
            auto draw = [&](QXSvgNS::QXSvgWriter& w, bool checkOnly) {
                return asClip ? KOLT_WriteSvgClips(w, {clip}, c.origin, 0, checkOnly)
                              : KOLT_WriteSvgPath(w, c.path, QXPW_PaintStroke, state, c.origin, 0, checkOnly);
            };
            const bool wrote = draw(written, false);
            EXPECT_EQ(wrote, asClip ? c.clipped : c.drawn) << c.name << (asClip ? " as a clip" : "");
            EXPECT_EQ(draw(unwritten, true), wrote) << c.name << (asClip ? " as a clip" : "");
            // The final state must match as well as the single call: a path refused on one side
            // must not leave its writer in another state than the other.
            EXPECT_EQ(unwritten.finish(), written.finish()) << c.name << (asClip ? " as a clip" : "");
        }
    }
}

// A negative width draws from right to left. The box is put in order, from x 50 to 100, but the
// path still starts at the right, 100 - 50 = 50. Reordering the points would reverse the winding,
// which changes what the nonzero rule fills where shapes overlap.
TEST(FigureExport, RectanglesKeepTheirDrawingDirection) {
    FigurePage f;
    f.t.page.AddGraphic(MakeRect(100, 100, -50, 30, QXPW_PaintFill));
    ASSERT_TRUE(f.t.page.ExportFigures());
    ASSERT_EQ(f.Figures().size(), 1u);
    EXPECT_DOUBLE_EQ(f.Figures()[0].x0, 50);
    SvgProbe svg(f.FileOf(f.Figures()[0]));
    EXPECT_EQ(svg.str("//s:path/@d"), "M50 0L0 0L0 30L50 30Z");
}

TEST(FigureExport, ClippedGraphicsCarryTheirClipPaths) {
    FigurePage f;
    CQXPW_Graphic g = MakeRect(100, 100, 200, 200, QXPW_PaintFill);
    g.clips = {RectClip(120, 130, 100, 100), RectClip(150, 150, 100, 100, QXPW_ClipEvenOdd)};
    f.t.page.AddGraphic(g);
    ASSERT_TRUE(f.t.page.ExportFigures());
    ASSERT_EQ(f.Figures().size(), 1u);
    // The clips cover x 120 to 220, y 130 to 230 and x 150 to 250, y 150 to 250. Together they
    // leave x 150 to 220 and y 150 to 230, well inside the 200 x 200 rectangle.
    const CKOLT_PageObject o = f.Figures()[0];
    // The figure covers what the clips leave.
    EXPECT_DOUBLE_EQ(o.x0, 150);
    EXPECT_DOUBLE_EQ(o.y0, 150);
    EXPECT_DOUBLE_EQ(o.x1, 220);
    EXPECT_DOUBLE_EQ(o.y1, 230);
    SvgProbe svg(f.FileOf(o));
    ASSERT_EQ(svg.count("//s:clipPath"), 2);
    // Clips keep their full shape and are only moved by the figure's corner (150, 150), so the
    // first starts at (120 - 150, 130 - 150) = (-30, -20) and reaches outside the drawing.
    EXPECT_EQ(svg.str("(//s:clipPath)[1]/s:path/@d"), "M-30 -20L70 -20L70 80L-30 80Z");
    EXPECT_EQ(svg.str("(//s:clipPath)[2]/s:path/@clip-rule"), "evenodd");
    EXPECT_EQ(svg.str("(//s:clipPath)[1]/s:path/@clip-rule"), "") << "each clip keeps its own rule";
    const std::string second = svg.str("(//s:clipPath)[2]/@id");
    // The painted path sits directly in the group of the last clip. Earlier clips take effect
    // through the groups around that one.
    EXPECT_EQ(svg.str("//s:path[@fill='#000000']/../@clip-path"), "url(#" + second + ")");

    // Clipped away altogether: no figure, neither alone nor in a region.
    for (int options : {0, int(KOLT_OPT_EMF_FIGURES)}) {
        FigurePage h(options);
        CQXPW_Graphic hidden = MakeRect(100, 100, 50, 50, QXPW_PaintFill);
        hidden.clips = {RectClip(300, 300, 100, 100)};
        h.t.page.AddGraphic(hidden);
        ASSERT_TRUE(h.t.page.ExportFigures());
        EXPECT_TRUE(h.Figures().empty()) << options;
        // A visible bar joins the hidden rectangle, so the region below has one member to draw and
        // one to leave out.
        h.t.Bar(400, 400, 20, 20);
        for (auto& [id, g] : h.t.page.graphics)
            g->flags &= ~KOLT_GRAPHIC_IN_FIGURE;
        // The box passed in spans both graphics, but the figure shrinks to the 20 x 20 bar: a
        // member whose clips hide it adds nothing to the box.
        ASSERT_TRUE(h.t.page.ExportRegionFigure(KOLT_Box{100, 100, 420, 420},
                                                {{0, KOLT_KIND_GRAPHIC}, {1, KOLT_KIND_GRAPHIC}}));
        ASSERT_EQ(h.Figures().size(), 1u);
        EXPECT_EQ(h.Figures()[0].GetBox(), (KOLT_Box{400, 400, 420, 420})) << options;
    }
}

TEST(FigureExport, GraphicsUnderOneClipStackShareItsDefinitionsAndGroups) {
    // Many graphics under the same deep clip stack, then a few under a stack that shares
    // only its outer half: each distinct clipping path is written once, and the groups the
    // graphics share stay open, so the file grows with the graphics, not graphics x clips.
    constexpr int kDepth = 40;
    // 200 graphics under 40 clips would need about 8000 groups if each graphic opened its own
    // stack. Sharing brings that down to the 41 counted below.
    constexpr int kGraphics = 200;
    FigurePage f;
    std::vector<CQXPW_Clipping> stack;
    // The clips differ from each other, so none can be merged as a duplicate, and each is larger
    // than the one before. Even the smallest, from 90 to 490, holds the whole drawing, so no
    // graphic is cut or dropped.
    for (int i = 0; i < kDepth; ++i)
        stack.push_back(RectClip(90 - i * 0.5, 90 - i * 0.5, 400 + i, 400 + i));
    std::vector<KOLT_RegionMember> members;
    for (int i = 0; i < kGraphics; ++i) {
        // Lays the graphics out 20 to a row: i % 20 is the column and i / 20, an integer division,
        // the row. Graphic 199 lands at (290, 190) and ends at 298 x 198, inside the region box.
        CQXPW_Graphic g = MakeRect(100 + i % 20 * 10, 100 + i / 20 * 10, 8, 8, QXPW_PaintFill);
        g.clips = stack;
        // Leaving the shared stack halfway forces the writer to close the inner 20 groups, keep
        // the outer 20 open and add one new group.
        if (i >= kGraphics - 5) { // the last five: the outer half of the stack and one of their own
            g.clips = CQXPW_ClipList(stack.begin(), stack.begin() + kDepth / 2);
            g.clips.push_back(RectClip(95, 95, 300, 300));
        }
        f.t.page.AddGraphic(g);
        members.push_back({i, KOLT_KIND_GRAPHIC});
    }
    ASSERT_TRUE(f.t.page.ExportRegionFigure(KOLT_Box{100, 100, 300, 200}, members));
    ASSERT_EQ(f.Figures().size(), 1u);
    const std::string text = f.FileOf(f.Figures()[0]);
    SvgProbe svg(text);
    ASSERT_TRUE(svg.parsed());
    EXPECT_EQ(svg.count("//s:path[@fill='#000000']"), kGraphics);
    EXPECT_EQ(svg.count("//s:clipPath"), kDepth + 1);
    // The first group opened once for everything; the inner half once for the first run of
    // graphics; one group of its own for the last five.
    EXPECT_EQ(svg.count("//s:g[@clip-path]"), kDepth + 1);
    // Every graphic stays inside all of its own clips.
    const std::string last = svg.str("(//s:clipPath)[" + std::to_string(kDepth + 1) + "]/@id");
    // The clip defined last is the one the last five graphics have to themselves, so exactly five
    // paths are its direct children. The other 195 have all 40 groups above them.
    EXPECT_EQ(svg.count("//s:g[@clip-path='url(#" + last + ")']/s:path"), 5);
    EXPECT_EQ(svg.count("//s:path[@fill='#000000'][count(ancestor::s:g[@clip-path]) = " + std::to_string(kDepth) + "]"),
              kGraphics - 5);
    EXPECT_LT(text.size(), size_t(120000)) << "a file of graphics x clips would be far larger";
}

// An image cut by a clip cannot be placed as a plain raster file, so it becomes a drawing the size
// of its visible part, here 80 x 50 out of 200 x 100.
TEST(FigureExport, ClippedImageBecomesAFigureOfItsVisiblePart) {
    FigurePage f;
    const std::vector<unsigned char> png = OnePixelPng();
    CQXPW_Image im = UprightImage(100, 200, 200, 100, png);
    im.clips = {RectClip(150, 220, 80, 50)};
    ASSERT_TRUE(f.t.page.ExportImageFigure(im));
    ASSERT_EQ(f.Figures().size(), 1u);
    const CKOLT_PageObject o = f.Figures()[0];
    EXPECT_EQ(o.kind, KOLT_PO_SVG_FIGURE);
    EXPECT_EQ(o.flag, 1) << "the drawing already holds the image's turn";
    // An image is no graphic of the page, and -1 stands in the place of a graphic id. Code that
    // looks members up by id has to skip negative values.
    EXPECT_EQ(o.memberIds, std::vector<int>{-1});
    EXPECT_EQ(o.GetBox(), (KOLT_Box{150, 220, 230, 270}));
    SvgProbe svg(f.FileOf(o));
    ASSERT_TRUE(svg.parsed());
    EXPECT_EQ(svg.str("/s:svg/@viewBox"), "0 0 80 50");
    EXPECT_EQ(svg.str("//s:clipPath/s:path/@d"), "M0 0L80 0L80 50L0 50Z");
    // The unit square, y down, lands on the image's place relative to the figure.
    EXPECT_EQ(svg.str("//s:image/../@transform"), "matrix(200 0 0 100 -50 -20)");
    // The image is drawn as a 1 x 1 square and gets its real size from the matrix: scale 200 x
    // 100, moved by 100 - 150 = -50 and 200 - 220 = -20.
    EXPECT_EQ(svg.str("//s:image/@width"), "1");
    // rfind with position 0 tests only the start of the string. The picture is embedded in the
    // SVG, so no second file is needed.
    EXPECT_EQ(svg.str("//s:image/@x:href").rfind("data:image/png;base64,", 0), 0u);
}

TEST(FigureExport, TurnedImagesArePlacedByTheirMatrix) {
    // Turned a quarter clockwise on the page: the image's top edge runs down its right side.
    FigurePage f;
    const std::vector<unsigned char> png = OnePixelPng();
    CQXPW_Image im = UprightImage(100, 100, 50, 80, png);
    // The -80 is in PDF's sense, with y running up, while page coordinates here run down: moving
    // along the image's own x axis therefore goes 80 pt down the page.
    im.matrix = CQXPW_TransMatrix{0, -80, 50, 0, 0, 0};
    im.x1 = 150;
    im.y1 = 180;
    // (0,0) maps to page (100, 100) and (1,1) to (150, 180).
    im.diagX0 = 100, im.diagY0 = 100, im.diagX1 = 150, im.diagY1 = 180;
    ASSERT_TRUE(f.t.page.ExportImageFigure(im));
    SvgProbe svg(f.FileOf(f.Figures()[0]));
    const std::string m = svg.str("//s:image/../@transform");
    double a, b, c, d, e, g;
    // All six numbers must be read before the lambda below uses them, or it would work on
    // variables that were never set. The last one is called g because f is the page.
    ASSERT_EQ(std::sscanf(m.c_str(), "matrix(%lf %lf %lf %lf %lf %lf)", &a, &b, &c, &d, &e, &g), 6) << m;
    auto map = [&](double u, double v) { return std::pair<double, double>{a * u + c * v + e, b * u + d * v + g}; };
    // Pixel (0,0), the image's top left, is at the PDF point (0,1): page (150, 100) - figure corner.
    EXPECT_EQ(map(0, 0), (std::pair<double, double>{50, 0}));
    // The bottom right pixel is the PDF point (1,0), which lands at page (100, 180). Less the
    // corner (100, 100) this is (0, 80). An upright placement would give (50, 80).
    EXPECT_EQ(map(1, 1), (std::pair<double, double>{0, 80}));
}

TEST(FigureExport, ImagesOfNoKnownFormatStayRasterImages) {
    FigurePage f;
    const std::vector<unsigned char> junk = {1, 2, 3, 4, 5};
    CQXPW_Image im = UprightImage(100, 200, 200, 100, junk);
    im.clips = {RectClip(150, 220, 80, 50)};
    // False hands the image back to the caller, to be kept as a raster image, and is no failure.
    // No page object and no half-written file may remain from the attempt.
    EXPECT_FALSE(f.t.page.ExportImageFigure(im));
    EXPECT_TRUE(f.Figures().empty());
    EXPECT_EQ(f.FileCount(), 0u);
}

// Both directions have to pass the two-thirds limit. 300 x 700 is high enough but too narrow,
// while 400 x 570 passes both.
TEST(FigureExport, WholePageEmfImageSortsFirst) {
    // Two thirds of the page in both directions (595 x 842): 396.67 x 561.33.
    for (int options : {int(KOLT_OPT_EMF_FIGURES), 0}) {
        FigurePage f(options);
        const std::vector<unsigned char> png = OnePixelPng();
        ASSERT_TRUE(f.t.page.ExportImageFigure(UprightImage(10, 10, 300, 700, png)));
        // The big image is exported second on purpose. Only then does finding it first show that
        // its key, and not the order of export, decides.
        ASSERT_TRUE(f.t.page.ExportImageFigure(UprightImage(10, 10, 400, 570, png)));
        ASSERT_EQ(f.t.page.pageObjects.size(), 2u);
        const auto& [first, firstObject] = *f.t.page.pageObjects.begin();
        const auto& [last, lastObject] = *f.t.page.pageObjects.rbegin();
        EXPECT_EQ(lastObject.kind, options ? KOLT_PO_EMF_FIGURE : KOLT_PO_SVG_FIGURE);
        if (options) {
            EXPECT_EQ(first.band, KOLT_ObjectKey::WholePageFigure);
            EXPECT_EQ(first.number, -30000);
            EXPECT_DOUBLE_EQ(firstObject.x1, 410) << "the big image comes first";
            EXPECT_EQ(last.band, KOLT_ObjectKey::Serial);
        } else {
            // SVG figures keep the order in which the page draws them.
            EXPECT_EQ(first.band, KOLT_ObjectKey::Serial);
            EXPECT_EQ(last.band, KOLT_ObjectKey::Serial);
            EXPECT_DOUBLE_EQ(lastObject.x1, 410);
        }
    }
}

TEST(FigureExport, ImageClippedAwayLeavesNothing) {
    for (int options : {0, int(KOLT_OPT_EMF_FIGURES)}) {
        FigurePage f(options);
        const std::vector<unsigned char> png = OnePixelPng();
        CQXPW_Image im = UprightImage(100, 200, 200, 100, png);
        im.clips = {RectClip(400, 500, 50, 50)};
        // The last two arguments are the page size. Where image and clip do not meet, the box has
        // width 0 and not a negative one.
        EXPECT_EQ(KOLT_ClippedImageBox(im, 595, 842).x1 - KOLT_ClippedImageBox(im, 595, 842).x0, 0)
            << "no box between the image and its clip";
        // True has two meanings here: a figure was written, or there is nothing to show. Returning
        // false would make the caller keep the raster image, and the hidden picture would turn up
        // on the page.
        EXPECT_TRUE(f.t.page.ExportImageFigure(im)) << "taken: no raster file of it either";
        EXPECT_TRUE(f.Figures().empty());
        EXPECT_EQ(f.FileCount(), 0u);
    }
}

// Only the lone rule may become a figure. The shading lies inside the table, the underline inside
// a decoration box, and the grid lines are marked as taken.
TEST(FigureExport, DrawingsOnTablesAndAroundTextsAreLeftToThem) {
    FigurePage f;
    f.t.Grid({100, 200, 300}, {100, 130, 160});
    ASSERT_TRUE(f.t.page.DetectTables(3.0));
    ASSERT_FALSE(f.t.page.tables.empty());
    // Marks the grid's own lines as used. The drawings added after this loop stay unmarked, so
    // they must be held back by their position alone.
    for (auto& [id, g] : f.t.page.graphics)
        g->flags |= KOLT_FLAG_TAKEN;
    f.t.Bar(110, 105, 30, 20); // shading in a cell
    f.t.page.decorationBoxes.push_back(KOLT_Box{300, 400, 400, 420});
    f.t.Line(300, 418, 400, 418); // an underline
    f.t.Line(300, 600, 400, 600); // a rule on its own
    ASSERT_TRUE(f.t.page.ExportFigures());
    const auto figures = f.Figures();
    ASSERT_EQ(figures.size(), 1u);
    // The lone rule, 1 pt thick, in a figure 2 pt high about its middle.
    EXPECT_DOUBLE_EQ(figures[0].y0, 599);
    EXPECT_DOUBLE_EQ(figures[0].y1, 601);

    // A table found from drawn lines alone also keeps what lies up to 25 pt beside it.
    FigurePage g;
    // A table made by hand, so that its box and flag can be set without running the detection.
    g.t.page.tables.emplace(0, std::make_unique<CKOLT_Table>(0));
    CKOLT_Table& T = *g.t.page.tables[0];
    T.SetBox(KOLT_Box{100, 100, 300, 200});
    T.flags |= KOLT_TABLE_DRAWN_GRID;
    EXPECT_TRUE(g.t.page.IsNearTable(KOLT_Box{80, 90, 320, 210}));
    // The box reaches 20 pt beyond the table on the left and right. With the drawn-grid flag that
    // is near, without it too far, while the overhang of 2 pt checked last is accepted even
    // without the flag.
    T.flags &= ~KOLT_TABLE_DRAWN_GRID;
    EXPECT_FALSE(g.t.page.IsNearTable(KOLT_Box{80, 90, 320, 210}));
    EXPECT_TRUE(g.t.page.IsNearTable(KOLT_Box{98, 98, 302, 202}));
}

TEST(FigureExport, TablesSideBySideOrStackedFormOneBand) {
    struct Case {
        const char* name;
        std::vector<KOLT_Box> tables;
        KOLT_Box box;
        bool near;
    };
    // The tested box fits into no single table, so it is near only if neighbours are joined. The
    // cases accept a gap of 20 pt and edges 1 or 2 pt out of line, and refuse a gap of 26 pt or
    // edges 5 pt out of line. In the last case the first table is unrelated, so the search must go
    // on past it.
    const Case cases[] = {
        {"across two tables side by side", {{100, 100, 200, 200}, {220, 101, 300, 150}}, {120, 120, 290, 190}, true},
        {"the right one too far", {{100, 100, 200, 200}, {226, 101, 300, 150}}, {120, 120, 290, 190}, false},
        {"the right one lower", {{100, 100, 200, 200}, {220, 105, 300, 150}}, {120, 120, 290, 190}, false},
        {"across two stacked tables", {{100, 100, 200, 200}, {102, 220, 198, 300}}, {110, 150, 190, 290}, true},
        {"stacked but narrower", {{100, 100, 200, 200}, {105, 220, 198, 300}}, {110, 150, 190, 290}, false},
        {"a third continues the band", {{0, 0, 50, 50}, {100, 100, 200, 200}, {220, 101, 300, 150}}, {120, 120, 290, 190}, true},
    };
    for (const Case& c : cases) {
        FigurePage f;
        int key = 0;
        // Keys follow the order of the list, so a case also fixes the order in which the page
        // holds its tables.
        for (const KOLT_Box& b : c.tables) {
            auto t = std::make_unique<CKOLT_Table>(key);
            t->SetBox(b);
            f.t.page.tables.emplace(key++, std::move(t));
        }
        EXPECT_EQ(f.t.page.IsNearTable(c.box), c.near) << c.name;
    }
}

TEST(FigureExport, FigureThatCannotBeWrittenFailsAndLeavesNoFile) {
    for (int options : {0, int(KOLT_OPT_EMF_FIGURES)}) {
        FigurePage f(options);
        // A folder stands where the figure file would go.
        std::filesystem::create_directory(f.dir.Path() + (options ? "/doc_0.emf" : "/doc_01.svg"));
        // The figure's name depends on the format, doc_0.emf or doc_01.svg, so the blocking folder
        // must carry the matching one or the export would succeed.
        f.t.Bar(100, 100, 50, 50);
        EXPECT_FALSE(f.t.page.ExportFigures()) << options;
        EXPECT_TRUE(f.Figures().empty());
        // The one entry left is the blocking folder itself, as FileCount counts folders too.
        EXPECT_EQ(f.FileCount(), 1u) << "no temporary file is left";
    }
    // Image figures throw the figure error out of the page.
    FigurePage f;
    std::filesystem::create_directory(f.dir.Path() + "/doc_01.svg");
    const std::vector<unsigned char> png = OnePixelPng();
    CQXPW_Image im = UprightImage(100, 200, 200, 100, png);
    try {
        f.t.page.ExportImageFigure(im);
        // Without this line a call that returns normally would skip the catch block and the test
        // would pass. ExportFigures reports the same trouble by returning false, so the two need
        // different checks.
        ADD_FAILURE() << "no error thrown";
    } catch (const CKOLT_ANALYZER_Error& e) {
        EXPECT_EQ(e.code, KOLT_SVG_ERROR);
    }
}

// Joined to the output folder, this base name would point at a file in the parent folder. The
// export must refuse it, so both places are checked: nothing in the parent and nothing in the
// folder itself.
TEST(FigureExport, FigureNamesNeverLeaveTheOutputFolder) {
    FigurePage f;
    f.t.lib.SetBaseName(u"../escape");
    f.t.Bar(100, 100, 50, 50);
    EXPECT_FALSE(f.t.page.ExportFigures());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(f.dir.Path()).parent_path() / "escape_01.svg"));
    EXPECT_EQ(f.FileCount(), 0u);
}

// Runs the whole conversion on a scripted page holding a heading, a small chart and a clipped
// image, once with a free output folder and once with the chart's file name blocked.
TEST(FigureExport, ConversionWritesListedFiguresAndFailsWith14WhenOneCannotBeWritten) {
    const std::vector<unsigned char> png = OnePixelPng();
    ScriptedDocument doc;
    ScriptedPage page;
    page.items.push_back(MakeRun(u"Annual report", 72, 72, 12));
    page.items.push_back(MakeLine(100, 380, 300, 380));
    // Both bars end at y = 380, on the axis line, which makes the three drawings one region and so
    // one file.
    page.items.push_back(MakeRect(120, 300, 30, 80, QXPW_PaintFill));
    page.items.push_back(MakeRect(170, 320, 30, 60, QXPW_PaintFill));
    ScriptedImage im = MakeImage(100, 500, 200, 100, 9, QXPW_ImagePNG, png);
    // The diagonal is set by hand to the image's own box, x 100 to 300 and y 500 to 600. The clip
    // below leaves 80 x 50 of it, which turns the image into a figure.
    im.record.diagX0 = 100, im.record.diagX1 = 300, im.record.diagY0 = 500, im.record.diagY1 = 600;
    im.record.clips = {RectClip(150, 520, 80, 50)};
    page.items.push_back(im);
    doc.pages.push_back(page);

    for (bool blocked : {false, true}) {
        // Each pass needs its own folder and library, or files of the first pass would hide what
        // the second one wrote.
        TempDir dir;
        CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(doc, std::make_shared<ScriptedLog>()));
        lib.SetOutFolder(dir.UPath());
        lib.SetBaseName(u"doc");
        // The image figure takes doc_01.svg, so the chart goes to doc_11.svg. Blocking only the
        // second name shows that one failed figure fails the conversion even when another can be
        // written.
        if (blocked)
            std::filesystem::create_directory(dir.Path() + "/doc_11.svg"); // the region's figure
        // The pages come from the scripted source, so the stream needs no real PDF behind its
        // first bytes.
        std::istringstream pdf("%PDF");
        const int result = lib.Convert(&pdf);
        if (blocked) {
            // The figure error has to come out of Convert as its result code. What remains in the
            // folder after a failure is not checked.
            EXPECT_EQ(result, KOLT_SVG_ERROR);
            continue;
        }
        ASSERT_EQ(result, KOLT_NO_ERROR);
        const std::string catalog = ReadFile(dir.Path() + "/doc_catalog.xml");
        EXPECT_NE(catalog.find("href=\"doc_01.svg\""), std::string::npos) << "the image figure\n"
                                                                          << catalog;
        EXPECT_NE(catalog.find("href=\"doc_11.svg\""), std::string::npos) << "the chart\n"
                                                                          << catalog;
        // The picture data is PNG but lives inside the SVG, so the catalog must not name that type
        // anywhere.
        EXPECT_EQ(catalog.find("PNG"), std::string::npos) << "the clipped image is no raster file";
        for (const char* name : {"doc_01.svg", "doc_11.svg"}) {
            SvgProbe svg(ReadFile(dir.Path() + "/" + name));
            EXPECT_TRUE(svg.parsed()) << name;
        }
        const std::string document = ReadFile(dir.Path() + "/doc.xml");
        // The document refers to figures by their catalog id and not by file name, so both ids
        // must appear for the two figures to be placed.
        EXPECT_NE(document.find("file-id=\"f1\""), std::string::npos) << document;
        EXPECT_NE(document.find("file-id=\"f2\""), std::string::npos) << document;
    }
}
