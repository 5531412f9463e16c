/*
 * Draws records through CEMFCreate into a temporary folder, reads the finished metafile back with
 * QXEmfReader and compares records, points and bounds with values worked out by hand. Small
 * builders make the walker records, and drawAndRead() runs the whole cycle of create, draw, close
 * and read for most tests. Expected positions come from dev(), which truncates as the canvas does,
 * so they are compared exactly. Images are checked by following the centres of their pixels to the
 * page, which leaves the way they were mirrored or turned open. The last groups cover the life of
 * the file, the image formats and a set of single faults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>

#include <jpeglib.h>
#include <png.h>

#include <qxemf/QXEmfReader.h>
#include <sorrindel/CEMFCreate.h>

#include "testsupport/TempDir.h"

using namespace QXEMFNS;
using QXCommonNS::QXColor;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a missing file shows up in
// the check made on the bytes.
std::vector<uint8_t> readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void writeAll(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// 960 device units per inch over 72 points per inch.
const double kScale = 40.0 / 3.0; // device units per point
// Truncates towards zero, as the expected device points do: 80 pt is 1066.67 and becomes 1066.
// Multiplying before dividing keeps whole results exact, such as 72 pt = 960.
int32_t dev(double v) { return int32_t(v * 960 / 72); }

// The meaning of the numbers depends on the kind: x2 and y2 are a width and height for a
// rectangle, a control point for a full curve and the end point for the V and Y curves.
CQXPW_Operator op(int kind, double x1, double y1, double x2 = 0, double y2 = 0, double x3 = 0, double y3 = 0) {
    CQXPW_Operator o;
    o.kind = kind;
    o.pointCount = kind == QXPW_OpCurveTo ? 3 : kind == QXPW_OpRectangle ? 2
                                                                         : 1;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    o.x3 = x3;
    o.y3 = y3;
    return o;
}

// Stroke and fill colours differ in every channel, so a test can tell from a pen or brush which of
// the two was used. The width of 1.5 pt makes a pen of exactly 20 device units.
CQXPW_Graphic graphic(int paintType, std::vector<CQXPW_Operator> path) {
    CQXPW_Graphic g;
    g.paintType = paintType;
    g.path = std::move(path);
    g.state.strokeColor = QXColor(0x11, 0x22, 0x33);
    g.state.fillColor = QXColor(0xAA, 0xBB, 0xCC);
    g.state.lineWidth = 1.5;
    return g;
}

CQXPW_Clipping clipBox(int kind, double x, double y, double w, double h) {
    CQXPW_Clipping c;
    c.kind = kind;
    // The rectangle starts at its lower edge and runs upwards: the line after this moves y1 to y +
    // h, and the height -h leads back to y. The box still covers x to x + w and y to y + h.
    c.path = {op(QXPW_OpRectangle, x, y, w, -h)}; // a walker rectangle: size vector with y negated
    c.path[0].y1 = y + h;
    return c;
}

// Draws with `draw` into a new file, closes it and reads it back, checking its structure.
struct Drawn {
    QXEmfReader reader;
    std::vector<uint32_t> types; // without header and end of file
    bool drawResult = false;
};

// The steps depend on each other: the file is complete only after closeEMFFile(), and the folder
// goes away when this function returns, so the bytes are read before that. The EXPECT checks let
// the function run on after a failure, so a test always gets a Drawn to look at, possibly with few
// or no records.
Drawn drawAndRead(const std::function<bool(CEMFCreate&)>& draw) {
    testsupport::TempDir folder;
    const std::string file = folder.file("figure.emf").string();
    Drawn out;
    CEMFCreate emf;
    EXPECT_TRUE(emf.createEMFFile(icu::UnicodeString::fromUTF8(file), {0, 0, 100, 100}, ""));
    out.drawResult = draw(emf);
    EXPECT_TRUE(emf.closeEMFFile());
    // The folder must hold the figure alone, so a working file left behind by the writer would
    // fail here.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"figure.emf"});
    EXPECT_TRUE(out.reader.read(readAll(file))) << out.reader.error();
    EXPECT_TRUE(out.reader.checkDrawing()) << out.reader.error();
    const std::vector<uint32_t> t = out.reader.recordTypes();
    // Drops the header and the end-of-file record. With fewer than two types the range would be
    // reversed, hence the check.
    if (t.size() >= 2) out.types.assign(t.begin() + 1, t.end() - 1);
    return out;
}

size_t count(const std::vector<uint32_t>& types, uint32_t type) { return size_t(std::count(types.begin(), types.end(), type)); }

// Joins the points of the records in file order; a record for which the reader returns no points
// adds nothing.
std::vector<QXEmfPoint> allPoints(const QXEmfReader& r) {
    std::vector<QXEmfPoint> out;
    for (const QXEmfRecord& rec : r.records())
        if (auto p = r.points(rec)) out.insert(out.end(), p->begin(), p->end());
    return out;
}

} // namespace

TEST(EMFCreate, StrokedPathBecomesScaledDevicePointsInARealSizeFrame) {
    // Covers a move, a line and a full curve. The expected points follow from the factor 40/3: 72
    // becomes 960, 144 becomes 1920, 150 becomes 2000, 80 becomes 1066 and 100 becomes 1333.
    CQXPW_Graphic g = graphic(QXPW_PaintStroke, {op(QXPW_OpMoveTo, 72, 72), op(QXPW_OpLineTo, 144, 72),
                                                 op(QXPW_OpCurveTo, 150, 80, 150, 100, 144, 144)});
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, {}); });
    EXPECT_TRUE(d.drawResult);
    // The pen is selected before the path opens: some readers (Inkscape) style a path by the
    // objects selected when it begins.
    EXPECT_EQ(d.types, (std::vector<uint32_t>{EMR_EXTCREATEPEN, EMR_SELECTOBJECT, EMR_BEGINPATH, EMR_MOVETOEX, EMR_LINETO,
                                              EMR_POLYBEZIERTO16, EMR_ENDPATH, EMR_STROKEPATH, EMR_SELECTOBJECT,
                                              EMR_DELETEOBJECT}));
    EXPECT_EQ(allPoints(d.reader), (std::vector<QXEmfPoint>{{960, 960}, {1920, 960}, {2000, 1066}, {2000, 1333}, {1920, 1920}}));
    const QXEmfPen pen = *d.reader.pen(d.reader.recordsOfType(EMR_EXTCREATEPEN)[0]);
    EXPECT_EQ(pen.width, 20u);
    EXPECT_EQ(pen.colorRef, rgbColorRef(0x11, 0x22, 0x33));
    EXPECT_EQ(pen.style, PS_GEOMETRIC | PS_SOLID);
    // One inch of drawing is 2540 hundredths of a millimetre in the frame, whatever display
    // the machine has.
    const QXEmfHeader& h = d.reader.header();
    // The drawing spans 950 to 2010 units, which is the points' own range of 960 to 2000 widened
    // by half the pen width of 20 on either side. The frame is rounded to whole hundredths of a
    // millimetre, hence the tolerance.
    EXPECT_NEAR(h.frame.right - h.frame.left, 2540 * (2000.0 + 10 - 950) / 960, 4);
    EXPECT_NEAR(h.frame.top, 2540 * 950 / 960.0, 4);
    // The bounds take in the curve's control points at x = 2000, although a curve from x = 1920
    // back to x = 1920 does not reach that far.
    EXPECT_EQ(h.bounds, (QXEmfRect{950, 950, 2010, 1930}));
}

TEST(EMFCreate, PensFollowWidthAndDashes) {
    struct Case {
        const char* name;
        double width;
        std::vector<double> dashes;
        uint32_t style;
        uint32_t penWidth;
        std::vector<uint32_t> entries;
    };
    // Widths and lengths are truncated after scaling by 40/3: 2 pt gives 26, 1 pt gives 13, 3 pt
    // gives 40 and 1.5 pt gives 20. An odd array is written out twice, so {3} becomes {40, 40},
    // and an array without any positive length falls back to a solid pen.
    const Case cases[] = {
        {"hairline", 0, {}, PS_GEOMETRIC | PS_SOLID, 1, {}},
        {"scaled width", 2.0, {}, PS_GEOMETRIC | PS_SOLID, 26, {}},
        {"dash and gap", 1, {3, 1.5}, PS_GEOMETRIC | PS_USERSTYLE, 13, {40, 20}},
        {"tiny dash kept visible, zero kept zero", 1, {0.01, 0, 2, 2}, PS_GEOMETRIC | PS_USERSTYLE, 13, {1, 0, 26, 26}},
        {"odd array repeats", 1, {3}, PS_GEOMETRIC | PS_USERSTYLE, 13, {40, 40}},
        {"only zeros is solid", 1, {0, 0}, PS_GEOMETRIC | PS_SOLID, 13, {}},
        {"negative lengths count as zero", 1, {-5, 3}, PS_GEOMETRIC | PS_USERSTYLE, 13, {0, 40}},
    };
    for (const Case& c : cases) {
        CQXPW_Graphic g = graphic(QXPW_PaintStroke, {op(QXPW_OpMoveTo, 10, 10), op(QXPW_OpLineTo, 50, 10)});
        g.state.lineWidth = c.width;
        g.state.dashArray = c.dashes;
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, {}); });
        // Has to stop the test on failure, because the next line reads the first pen record
        // without asking whether there is one.
        ASSERT_EQ(d.reader.recordsOfType(EMR_EXTCREATEPEN).size(), 1u) << c.name;
        const QXEmfPen pen = *d.reader.pen(d.reader.recordsOfType(EMR_EXTCREATEPEN)[0]);
        EXPECT_EQ(pen.style, c.style) << c.name;
        EXPECT_EQ(pen.width, c.penWidth) << c.name;
        EXPECT_EQ(pen.styleEntries, c.entries) << c.name;
    }
}

TEST(EMFCreate, PaintTypesChooseTheirRecords) {
    // A fillMode of 0 stands for no fill mode record at all, which works because ALTERNATE and
    // WINDING are both nonzero. The closes flag refers to the paint type alone, as the path drawn
    // below holds no close operator.
    struct Case {
        int paintType;
        uint32_t paint; // 0: nothing is drawn
        uint32_t fillMode;
        bool closes;
    };
    // Plain numbers pin the values behind the QXPW_Paint constants that the painter switches on.
    // Types 0, 11, 12 and 99 stand for those it does not paint.
    const Case cases[] = {
        {9, EMR_STROKEPATH, 0, false},
        {10, EMR_STROKEPATH, 0, true},
        {13, EMR_FILLPATH, WINDING, false},
        {14, EMR_FILLPATH, ALTERNATE, false},
        {15, EMR_STROKEANDFILLPATH, WINDING, false},
        {16, EMR_STROKEANDFILLPATH, WINDING, true},
        {17, EMR_STROKEANDFILLPATH, ALTERNATE, false},
        {18, EMR_STROKEANDFILLPATH, ALTERNATE, true},
        {0, 0, 0, false},
        {11, 0, 0, false},
        {12, 0, 0, false},
        {99, 0, 0, false},
    };
    for (const Case& c : cases) {
        CQXPW_Graphic g = graphic(c.paintType, {op(QXPW_OpMoveTo, 10, 10), op(QXPW_OpLineTo, 50, 10), op(QXPW_OpLineTo, 50, 50)});
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, {}); });
        // A paint type that draws nothing still counts as success, so the result is true for the
        // whole table.
        EXPECT_TRUE(d.drawResult) << c.paintType;
        if (!c.paint) {
            EXPECT_TRUE(d.types.empty()) << c.paintType;
            continue;
        }
        EXPECT_EQ(count(d.types, c.paint), 1u) << c.paintType;
        EXPECT_EQ(count(d.types, EMR_CLOSEFIGURE), c.closes ? 1u : 0u) << c.paintType;
        const auto modes = d.reader.recordsOfType(EMR_SETPOLYFILLMODE);
        if (c.fillMode) {
            ASSERT_EQ(modes.size(), 1u) << c.paintType;
            // Offset 8 is the first field after the record's type and size, which take four bytes
            // each.
            EXPECT_EQ(d.reader.u32(modes[0], 8), c.fillMode) << c.paintType;
            EXPECT_EQ(d.reader.brushColor(d.reader.recordsOfType(EMR_CREATEBRUSHINDIRECT)[0]), rgbColorRef(0xAA, 0xBB, 0xCC));
        } else {
            EXPECT_TRUE(modes.empty()) << c.paintType;
        }
        // A fill on its own must not create a pen, or the shape would be prepared for an outline
        // it does not get.
        EXPECT_EQ(count(d.types, EMR_EXTCREATEPEN), c.paint == EMR_FILLPATH ? 0u : 1u) << c.paintType;
    }
}

TEST(EMFCreate, ThinRectanglesAndPatternFillsAreStrokedInTheFillColour) {
    struct Case {
        const char* name;
        int paintType;
        CQXPW_Operator rect;
        bool pattern;
        std::vector<QXEmfPoint> points;
        uint32_t paint;
        uint32_t penWidth; // 0: no pen
    };
    // The flat rectangle runs from x = 10 to 110, so 133 to 1466, at y = 20, so 266. The narrow
    // one runs down from y = 20 to 21.5, so 266 to 286. The 1.5 pt line width gives a pen of 20,
    // and the even-odd factor of 1.5 turns that into 30. The last case is the counterpart: an
    // ordinary rectangle with a plain colour keeps its fill and gets no pen.
    const Case cases[] = {
        {"flat rectangle: horizontal line", 13, op(QXPW_OpRectangle, 10, 20, 100, -0.5), false, {{133, 266}, {1466, 266}}, EMR_STROKEPATH, 20},
        {"narrow rectangle: vertical line", 13, op(QXPW_OpRectangle, 10, 20, 0.5, 1.5), false, {{133, 266}, {133, 286}}, EMR_STROKEPATH, 20},
        {"even-odd flat rectangle: wider pen", 14, op(QXPW_OpRectangle, 10, 20, 100, -0.5), false, {{133, 266}, {1466, 266}}, EMR_STROKEPATH, 30},
        {"pattern fill is outlined", 13, op(QXPW_OpRectangle, 10, 20, 30, 30), true, {{133, 266}, {533, 266}, {533, 666}, {133, 666}}, EMR_STROKEPATH, 20},
        {"even-odd pattern fill: wider pen", 14, op(QXPW_OpRectangle, 10, 20, 30, 30), true, {{133, 266}, {533, 266}, {533, 666}, {133, 666}}, EMR_STROKEPATH, 30},
        {"plain rectangle is filled", 13, op(QXPW_OpRectangle, 10, 20, 30, 30), false, {{133, 266}, {533, 266}, {533, 666}, {133, 666}}, EMR_FILLPATH, 0},
    };
    for (const Case& c : cases) {
        CQXPW_Graphic g = graphic(c.paintType, {c.rect});
        g.state.fillIsPattern = c.pattern;
        // A copy from before the drawing, since the painter borrows the fill colour for the pen
        // and must do so without touching the record.
        const CQXPW_Graphic before = g;
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, {}); });
        EXPECT_EQ(allPoints(d.reader), c.points) << c.name;
        EXPECT_EQ(count(d.types, c.paint), 1u) << c.name;
        const auto pens = d.reader.recordsOfType(EMR_EXTCREATEPEN);
        ASSERT_EQ(pens.size(), c.penWidth ? 1u : 0u) << c.name;
        if (c.penWidth) {
            EXPECT_EQ(d.reader.pen(pens[0])->width, c.penWidth) << c.name;
            EXPECT_EQ(d.reader.pen(pens[0])->colorRef, rgbColorRef(0xAA, 0xBB, 0xCC)) << c.name;
        }
        // The caller's record is only read.
        EXPECT_EQ(g.state, before.state) << c.name;
    }
}

TEST(EMFCreate, CurveShortcutsAndCloseAreReplayed) {
    // The operator of kind 42 is unknown and must add no record and no point. The curve of kind V
    // gives only its second control point and its end, the one of kind Y its first control point
    // and its end.
    CQXPW_Graphic g = graphic(QXPW_PaintStroke, {op(QXPW_OpMoveTo, 0, 0), op(QXPW_OpCurveV, 3, 3, 6, 0),
                                                 op(QXPW_OpCurveY, 9, 3, 12, 0), op(QXPW_OpClose, 0, 0), op(42, 1, 1)});
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, {}); });
    // Consecutive curves share one record; the first control point of a v-curve is the
    // current point, the second of a y-curve is its end.
    EXPECT_EQ(count(d.types, EMR_POLYBEZIERTO16), 1u);
    // One point comes from the move and three from each curve. The V curve repeats the current
    // point (0, 0) in front, the Y curve repeats its end (160, 0) at the back.
    EXPECT_EQ(allPoints(d.reader), (std::vector<QXEmfPoint>{{0, 0}, {0, 0}, {40, 40}, {80, 0}, {120, 40}, {160, 0}, {160, 0}}));
    EXPECT_EQ(count(d.types, EMR_CLOSEFIGURE), 1u);
}

TEST(EMFCreate, ClippingsAreIntersectedWithTheirOwnFillRuleInsideOneSavedState) {
    // The filled square covers 0 to 100 pt both ways, more than the two clippings, so the bounds
    // checked below come from the clippings and not from the shape.
    CQXPW_Graphic g = graphic(QXPW_PaintFill, {op(QXPW_OpRectangle, 0, 100, 100, -100)});
    const std::vector<CQXPW_Clipping> clips = {clipBox(QXPW_ClipNonZero, 10, 10, 50, 50),
                                               clipBox(QXPW_ClipEvenOdd, 20, 20, 60, 60),
                                               clipBox(3, 0, 0, 5, 5)}; // unknown kind: skipped
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, clips); });
    // Eighteen records are the saved state, nine for the first clipping and the second clipping up
    // to the end of its path. Its clip selection is covered by the count of two further down.
    const std::vector<uint32_t> clipPart(d.types.begin(), d.types.begin() + 18);
    EXPECT_EQ(clipPart, (std::vector<uint32_t>{EMR_SAVEDC, EMR_SETPOLYFILLMODE, EMR_BEGINPATH, EMR_MOVETOEX, EMR_LINETO,
                                               EMR_LINETO, EMR_LINETO, EMR_CLOSEFIGURE, EMR_ENDPATH, EMR_SELECTCLIPPATH,
                                               EMR_SETPOLYFILLMODE, EMR_BEGINPATH, EMR_MOVETOEX, EMR_LINETO, EMR_LINETO,
                                               EMR_LINETO, EMR_CLOSEFIGURE, EMR_ENDPATH}));
    // The state saved for the clippings is still open after the last drawing call, and closing the
    // file has to restore it.
    EXPECT_EQ(d.types.back(), EMR_RESTOREDC);
    const auto modes = d.reader.recordsOfType(EMR_SETPOLYFILLMODE);
    EXPECT_EQ(d.reader.u32(modes[0], 8), WINDING);
    EXPECT_EQ(d.reader.u32(modes[1], 8), ALTERNATE);
    for (const QXEmfRecord& r : d.reader.recordsOfType(EMR_SELECTCLIPPATH)) EXPECT_EQ(d.reader.u32(r, 8), RGN_AND);
    EXPECT_EQ(count(d.types, EMR_SELECTCLIPPATH), 2u);
    // What shows is the overlap of the two clippings.
    EXPECT_EQ(d.reader.header().bounds, (QXEmfRect{dev(20), dev(20), dev(60), dev(60)}));

    // Without clippings there is nothing to undo afterwards, so no state is saved.
    const Drawn plain = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(&g, {}); });
    EXPECT_EQ(count(plain.types, EMR_SAVEDC), 0u);
    // A clipping without a graphic opens and closes its bracket in the same call.
    const Drawn only = drawAndRead([&](CEMFCreate& e) { return e.outPutGraphics(nullptr, clips); });
    EXPECT_EQ(count(only.types, EMR_SAVEDC), count(only.types, EMR_RESTOREDC));
}

// --- images ---

namespace {

// A 2 × 2 PNG: top row red, green; bottom row blue, white.
std::vector<uint8_t> quadrantPng() {
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    png_image image;
    // The simplified libpng interface expects a zeroed structure with its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Called with no buffer, this only reports the size needed. The second call writes into a
    // buffer of that size and stores the number of bytes used, to which the vector is then cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr);
    out.resize(size);
    return out;
}

const double kPageHeight = 842;

// The walker's record of an image drawn with PDF matrix [a b c d e f] on an unrotated page.
CQXPW_Image imageRecord(const std::vector<uint8_t>& bytes, double a, double b, double c, double d, double e, double f) {
    CQXPW_Image img;
    img.imageKind = QXPW_ImagePNG;
    img.matrix = {a, b, c, d, e, f};
    // Maps a point of the unit square through the matrix and flips y, since PDF counts upwards
    // from the bottom and the page downwards from the top. With d = 100 and f = 50 the image lies
    // between y = 692 and 792.
    auto page = [&](double u, double v) { return std::pair(a * u + c * v + e, kPageHeight - (b * u + d * v + f)); };
    const auto p0 = page(0, 0), p1 = page(1, 1);
    // The diagonal is stored sorted, which loses the direction of the matrix; placeImage() has to
    // recover from the signs which corner the unit square's origin was.
    img.diagX0 = std::min(p0.first, p1.first);
    img.diagX1 = std::max(p0.first, p1.first);
    img.diagY0 = std::min(p0.second, p1.second);
    img.diagY1 = std::max(p0.second, p1.second);
    img.x0 = img.diagX0; // enough for these tests
    img.y0 = img.diagY0;
    img.x1 = img.diagX1;
    img.y1 = img.diagY1;
    // The record only points at the bytes, so the vector passed in must outlive it. The tests
    // therefore keep the image in a named variable.
    img.data = bytes.data();
    img.dataSize = int32_t(bytes.size());
    // Holds for the quadrant image; the 16-pixel JPEG gets the same numbers, which does no harm
    // because prepare() takes the size from the decoded pixels.
    img.width = img.height = 2;
    return img;
}

// Checks that each pixel of the drawn bitmap lands where the page shows that pixel of the
// image: the bitmap's pixel centres, through the destination rectangle and the world
// transform in force, against the image's pixel centres through the PDF matrix.
void expectPixelsInPlace(const Drawn& d, const CQXPW_Image& img, double rotation = 0) {
    // The ASSERT checks leave this helper only, not the test that called it.
    const QXEmfReader& r = d.reader;
    const auto bitmaps = r.recordsOfType(EMR_STRETCHDIBITS);
    ASSERT_EQ(bitmaps.size(), 1u);
    const QXEmfStretchDIBits s = *r.stretchDIBits(bitmaps[0]);
    ASSERT_EQ(s.dib.width, 2);
    ASSERT_EQ(s.dib.height, 2);
    ASSERT_EQ(s.dib.bitCount, 24);
    QXEmfXForm xf;
    // Combines the world transforms written ahead of the bitmap, the later one applied first, as
    // MWT_LEFTMULTIPLY asks. Saved and restored states are not followed, so this suits a figure
    // with a single image.
    for (const QXEmfRecord& rec : r.records())
        if (rec.type == EMR_MODIFYWORLDTRANSFORM && rec.offset < bitmaps[0].offset) xf = r.xform(rec)->followedBy(xf);

    const CQXPW_TransMatrix& m = img.matrix;
    const uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}; // [row][column], top-down
    const double t = rotation * std::numbers::pi / 180;
    // The top-left corner is the unit square's point (0, 1), because the image's top row lies at v
    // = 1.
    const double topLeftX = m.c + m.e, topLeftY = kPageHeight - (m.d + m.f);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            // Rows are stored from the bottom up, so the top row is the second one in memory. Each
            // row is padded to a multiple of four bytes, here from 6 to 8.
            const uint8_t* px = s.dib.bits.data() + (1 - row) * QXEmfDib::rowBytes(2, 24) + col * 3; // bottom-up rows
            const uint32_t colour = (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
            // Looks up by colour which pixel of the source this is. The painter may have mirrored
            // the pixels themselves, so the place in the bitmap alone does not tell; the four
            // colours differ, so the match is unique.
            int ir = -1, ic = -1;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    if (colours[i][j] == colour) ir = i, ic = j;
            ASSERT_GE(ir, 0) << "unexpected colour " << std::hex << colour;
            // Centres of the source pixels in the unit square: column 0 lies at u = 0.25, and row
            // 0, the top one, at v = 0.75.
            const double u = (ic + 0.5) / 2, v = 1 - (ir + 0.5) / 2;
            double ex = m.a * u + m.c * v + m.e, ey = kPageHeight - (m.b * u + m.d * v + m.f);
            if (rotation != 0) { // clockwise about the top-left corner
                const double dx = ex - topLeftX, dy = ey - topLeftY;
                // With y pointing down the page, this form of the rotation turns clockwise for a
                // positive angle.
                ex = topLeftX + dx * std::cos(t) - dy * std::sin(t);
                ey = topLeftY + dx * std::sin(t) + dy * std::cos(t);
            }
            double gx, gy;
            // The same pixel's centre in the drawn rectangle, taken through the transform. In the
            // axis-aligned case xf keeps its default and the rectangle is already in device units.
            xf.apply(s.xDest + (col + 0.5) * s.cxDest / 2.0, s.yDest + (row + 0.5) * s.cyDest / 2.0, gx, gy);
            // Two units leave room for the truncation of the rectangle's edges, while a pixel in
            // the wrong place would be off by hundreds.
            EXPECT_NEAR(gx, ex * kScale, 2.0) << "pixel " << row << "," << col;
            EXPECT_NEAR(gy, ey * kScale, 2.0) << "pixel " << row << "," << col;
        }
}

} // namespace

TEST(EMFCreate, ImagesLandWhereThePageShowsThem) {
    const std::vector<uint8_t> png = quadrantPng();
    // A turn by t degrees puts (cos t, sin t) into a and b and (-sin t, cos t) into c and d,
    // scaled by the image's width of 200 and height of 100.
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    const double c200 = std::cos(200 * std::numbers::pi / 180), s200 = std::sin(200 * std::numbers::pi / 180);
    struct Case {
        const char* name;
        double a, b, c, d, e, f;
        bool axisAligned;
    };
    // The first four cases keep the edges on the page axes and differ only in signs, so mirroring
    // the pixels is enough. The others have an edge off its axis and need the world transform. At
    // 200 degrees the matrix has a negative a and a positive c, so the corner of the diagonal box
    // must be chosen separately for x and y.
    const Case cases[] = {
        {"upright", 200, 0, 0, 100, 50, 50, true},
        {"flipped vertically", 200, 0, 0, -100, 50, 150, true},
        {"mirrored horizontally", -200, 0, 0, 100, 250, 50, true},
        {"turned half round", -200, 0, 0, -100, 250, 150, true},
        {"turned a quarter", 0, 200, -100, 0, 300, 400, false},
        {"turned three quarters", 0, -200, 100, 0, 300, 400, false},
        {"turned 30 degrees", 200 * c30, 200 * s30, -100 * s30, 100 * c30, 300, 400, false},
        {"turned 200 degrees", 200 * c200, 200 * s200, -100 * s200, 100 * c200, 300, 400, false},
        {"sheared", 200, 0, 60, 100, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CQXPW_Image img = imageRecord(png, c.a, c.b, c.c, c.d, c.e, c.f);
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutImages(&img, {}, 0); });
        EXPECT_TRUE(d.drawResult);
        EXPECT_EQ(count(d.types, EMR_MODIFYWORLDTRANSFORM), c.axisAligned ? 0u : 1u);
        expectPixelsInPlace(d, img);
    }
}

TEST(EMFCreate, UprightImageFillsItsBoxInDeviceUnits) {
    const std::vector<uint8_t> png = quadrantPng();
    const CQXPW_Image img = imageRecord(png, 200, 0, 0, 100, 50, 50);
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutImages(&img, img.clips, 0); });
    const QXEmfStretchDIBits s = *d.reader.stretchDIBits(d.reader.recordsOfType(EMR_STRETCHDIBITS)[0]);
    // The left edge is 666 and the right one 3333, so the width must be 2667, one more than 200 pt
    // converted by itself. The edges are what has to match, so that neighbouring images meet.
    EXPECT_EQ(s.xDest, dev(50));
    EXPECT_EQ(s.yDest, dev(692));
    EXPECT_EQ(s.cxDest, dev(250) - dev(50));
    EXPECT_EQ(s.cyDest, dev(792) - dev(692));
    EXPECT_EQ(d.reader.header().bounds, (QXEmfRect{dev(50), dev(692), dev(250), dev(792)}));
}

TEST(EMFCreate, RotationArgumentTurnsTheImageAboutItsTopLeftCorner) {
    const std::vector<uint8_t> png = quadrantPng();
    const CQXPW_Image img = imageRecord(png, 200, 0, 0, 100, 50, 50);
    // A quarter turn sends the top edge down the page and the left edge to the left, so the image
    // hangs from its corner at (50, 692) and covers x from -50 to 50.
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutImages(&img, {}, 90); });
    expectPixelsInPlace(d, img, 90);
}

TEST(EMFCreate, ImagesTurnedPastAQuarterKeepTheirClipping) {
    const std::vector<uint8_t> png = quadrantPng();
    // Minus signs in a and d turn the image half round; it covers 50 to 250 across and 692 to 792
    // down, the same box as the upright one.
    CQXPW_Image img = imageRecord(png, -200, 0, 0, -100, 250, 150);
    img.clips = {clipBox(QXPW_ClipNonZero, 60, 700, 50, 50)};
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutImages(&img, img.clips, 0); });
    EXPECT_EQ(count(d.types, EMR_SELECTCLIPPATH), 1u);
    // The clipping lies wholly inside the image, so the bounds must equal the clipping box.
    EXPECT_EQ(d.reader.header().bounds, (QXEmfRect{dev(60), dev(700), dev(110), dev(750)}));
}

TEST(EMFCreate, ImagesThatCannotBeDrawnFailAndDrawNothing) {
    const std::vector<uint8_t> png = quadrantPng();
    // Starts like a BMP file but ends long before its header would, so the failure has to come
    // from the decoder.
    const std::vector<uint8_t> junk = {'B', 'M', 1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        CQXPW_Image img;
    };
    CQXPW_Image noData = imageRecord(png, 200, 0, 0, 100, 50, 50);
    noData.data = nullptr;
    // The first five cases are refused by placeImage() and the last two by prepare() itself. For
    // the axes along one line both edges are long enough, 141 and 283 pt, but their cross product
    // is 100 * 200 - 100 * 200 = 0.
    const Case cases[] = {
        {"0.8 pt wide", imageRecord(png, 0.8, 0, 0, 100, 50, 50)},
        {"no extent at all", imageRecord(png, 0, 0, 0, 0, 50, 50)},
        {"mirrored by a zero-length axis", imageRecord(png, 0, 0, 0, -100, 50, 50)},
        {"both axes along one line", imageRecord(png, 100, 100, 200, 200, 50, 50)},
        {"not a number", imageRecord(png, std::nan(""), 0, 0, 100, 50, 50)},
        {"no data", noData},
        {"undecodable bytes", imageRecord(junk, 200, 0, 0, 100, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A clipping is passed along on purpose: if it were written before the image had been
        // checked, its records would show up in the list of types.
        std::vector<CQXPW_Clipping> clips = {clipBox(QXPW_ClipNonZero, 0, 0, 500, 500)};
        icu::UnicodeString error;
        const Drawn d = drawAndRead([&](CEMFCreate& e) {
            const bool ok = e.outPutImages(&c.img, clips, 0);
            // Read right after the call, before closing the file can change the last error.
            error = e.getLastError();
            return ok;
        });
        EXPECT_FALSE(d.drawResult);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(d.types.empty()) << "nothing is drawn, not even the clipping";
    }
}

// --- text ---

TEST(EMFCreate, TextRunIsDrawnAtItsOriginInItsSize) {
    CQXPW_Text t;
    // Three UTF-16 units, matched one to one by the offsets and counts below, so the run's own
    // offsets are used and not an even share.
    t.text = u"Ab\u65E5";
    t.fontSize = 12;
    t.originX = 100;
    t.originY = 200;
    t.glyphOffsets = {0, 7, 14};
    t.charCounts = {1, 1, 1};
    t.totalWidth = 26;
    t.state.fillColor = QXColor(0x10, 0x20, 0x30);
    // Six characters and a plus sign mark a font subset; the face expected below is the rest of
    // the name.
    t.fontInfo.familyName = u"ABCDEF+Gothic";
    t.fontInfo.weight = 700;
    t.fontInfo.italicAngle = -12;
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutText(&t); });
    EXPECT_TRUE(d.drawResult);
    const QXEmfLogFont font = *d.reader.font(d.reader.recordsOfType(EMR_EXTCREATEFONTINDIRECTW)[0]);
    // 12 pt times 40/3 is 160; the minus sign asks for the height of the characters rather than of
    // the cell.
    EXPECT_EQ(font.height, -160);
    EXPECT_EQ(font.faceName, u"Gothic");
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.italic, 1);
    EXPECT_EQ(font.escapement, 0);
    const QXEmfTextOut out = *d.reader.extTextOutW(d.reader.recordsOfType(EMR_EXTTEXTOUTW)[0]);
    EXPECT_EQ(out.text, u"Ab\u65E5");
    EXPECT_EQ(out.reference, (QXEmfPoint{dev(100), dev(200)}));
    // Advances are differences of converted positions: 93, 186 - 93 = 93 and 346 - 186 = 160. The
    // last one comes from the total width, as there is no further offset.
    EXPECT_EQ(out.dx, (std::vector<int32_t>{dev(7), dev(14) - dev(7), dev(26) - dev(14)}));
    EXPECT_EQ(d.reader.u32(d.reader.recordsOfType(EMR_SETTEXTCOLOR)[0], 8), rgbColorRef(0x10, 0x20, 0x30));
    EXPECT_EQ(d.reader.u32(d.reader.recordsOfType(EMR_SETTEXTALIGN)[0], 8), TA_BASELINE | TA_LEFT);
}

TEST(EMFCreate, TextVariants) {
    // Base run for the cases below, without glyph offsets, so the 20 pt of width are shared evenly
    // between the units.
    auto run = [](const char16_t* text) {
        CQXPW_Text t;
        t.text = text;
        t.fontSize = 10;
        t.originX = 50;
        t.originY = 60;
        t.totalWidth = 20;
        t.fontInfo.familyName = u"ABC+DEFGH";
        return t;
    };
    {
        SCOPED_TRACE("a plus sign elsewhere keeps the whole name; no offsets: even advances");
        const CQXPW_Text t = run(u"ab");
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutText(&t); });
        EXPECT_EQ(d.reader.font(d.reader.recordsOfType(EMR_EXTCREATEFONTINDIRECTW)[0])->faceName, u"ABC+DEFGH");
        // Two units share 20 pt, so the positions are 0, 133 and 266 and both advances are 133.
        EXPECT_EQ(d.reader.extTextOutW(d.reader.recordsOfType(EMR_EXTTEXTOUTW)[0])->dx, (std::vector<int32_t>{133, 133}));
    }
    {
        SCOPED_TRACE("bracketed vertical text is turned a quarter");
        // The text begins with a fullwidth bracket and has more than one unit; both are needed for
        // the turned form.
        CQXPW_Text t = run(u"\uFF08a\uFF09");
        t.fontInfo.vertical = true;
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutText(&t); });
        const QXEmfLogFont f = *d.reader.font(d.reader.recordsOfType(EMR_EXTCREATEFONTINDIRECTW)[0]);
        // Font angles count tenths of a degree counter-clockwise, so -900 is a quarter turn
        // clockwise.
        EXPECT_EQ(f.escapement, -900);
        EXPECT_EQ(f.orientation, -900);
    }
    {
        SCOPED_TRACE("other vertical text is stacked downwards below its origin");
        CQXPW_Text t = run(u"\u7E26\u66F8");
        t.fontInfo.vertical = true;
        t.fontInfo.ascent = 880;
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutText(&t); });
        const QXEmfTextOut out = *d.reader.extTextOutW(d.reader.recordsOfType(EMR_EXTTEXTOUTW)[0]);
        EXPECT_EQ(out.options & ETO_PDY, ETO_PDY);
        // With ETO_PDY the advances come in pairs of x and y, so each of the two characters moves
        // 0 across and 133 down.
        EXPECT_EQ(out.dx, (std::vector<int32_t>{0, 133, 0, 133}));
        // The column is centred by moving left half the size, 50 - 5 = 45. The baseline lies the
        // ascent below the origin, 60 + 10 * 0.88 = 68.8.
        EXPECT_EQ(out.reference, (QXEmfPoint{dev(45), dev(68.8)}));
    }
    {
        SCOPED_TRACE("a turned run is drawn under a rotation about its origin");
        CQXPW_Text t = run(u"up");
        t.angle = 90;
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutText(&t); });
        const auto xf = d.reader.xform(d.reader.recordsOfType(EMR_MODIFYWORLDTRANSFORM)[0]);
        ASSERT_TRUE(xf);
        double x, y;
        // A positive angle turns counter-clockwise on the page, so 100 units along the baseline
        // lead 100 units up, which is a smaller y.
        xf->apply(100, 0, x, y); // along the baseline: up the page
        EXPECT_NEAR(x, dev(50), 1);
        EXPECT_NEAR(y, dev(60) - 100, 1);
        // The run's origin is part of the transform, so the text itself starts at zero; adding the
        // origin here as well would count it twice.
        EXPECT_EQ(d.reader.extTextOutW(d.reader.recordsOfType(EMR_EXTTEXTOUTW)[0])->reference, (QXEmfPoint{0, 0}));
    }
    {
        SCOPED_TRACE("empty text");
        const CQXPW_Text t = run(u"");
        // The second call is reached only when the first returns false, so the result covers both
        // an empty text and a null record.
        const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutText(&t) || e.outPutText(nullptr); });
        EXPECT_FALSE(d.drawResult);
        EXPECT_TRUE(d.types.empty());
    }
}

// --- the file ---

TEST(EMFCreate, FileLifecycleFaults) {
    // The cases share one folder, and its contents are compared at the very end, so a file that
    // any of them leaves behind is noticed there.
    testsupport::TempDir folder;
    const CQXPW_Graphic g = graphic(QXPW_PaintStroke, {op(QXPW_OpMoveTo, 1, 1), op(QXPW_OpLineTo, 5, 5)});
    auto path = [&](const std::string& name) { return icu::UnicodeString::fromUTF8(folder.file(name).string()); };
    {
        SCOPED_TRACE("drawing before the file is opened, opening twice, closing twice");
        CEMFCreate e;
        EXPECT_FALSE(e.outPutGraphics(&g, {}));
        ASSERT_TRUE(e.createEMFFile(path("a.emf"), {1, 2, 3, 4}, ""));
        EXPECT_EQ(e.getFrame(), (QXCommonNS::QXRectT<double>{1, 2, 3, 4}));
        // A second create on an open writer must fail without disturbing the first figure, which
        // goes on to be drawn and closed. That no b.emf appears is seen in the final list.
        EXPECT_FALSE(e.createEMFFile(path("b.emf"), {}, ""));
        EXPECT_TRUE(e.outPutGraphics(&g, {}));
        EXPECT_TRUE(e.closeEMFFile());
        EXPECT_FALSE(e.closeEMFFile());
        EXPECT_FALSE(e.outPutGraphics(&g, {}));
    }
    {
        SCOPED_TRACE("a writer dropped before closing leaves no file");
        CEMFCreate e;
        ASSERT_TRUE(e.createEMFFile(path("dropped.emf"), {}, ""));
        // The writer goes out of scope at the end of this block without having been closed.
        e.outPutGraphics(&g, {});
    }
    {
        SCOPED_TRACE("a folder taken away before closing: reported, nothing left");
        std::filesystem::create_directory(folder.file("gone"));
        CEMFCreate e;
        ASSERT_TRUE(e.createEMFFile(path("gone/figure.emf"), {}, ""));
        e.outPutGraphics(&g, {});
        // Takes the folder away between drawing and closing, so that the failure can only be
        // reported by closeEMFFile().
        std::filesystem::remove_all(folder.file("gone"));
        EXPECT_FALSE(e.closeEMFFile());
        EXPECT_FALSE(e.getLastError().isEmpty());
        EXPECT_FALSE(std::filesystem::exists(folder.file("gone")));
    }
    {
        SCOPED_TRACE("a folder where the file should go: creation fails, the folder stays");
        // The name is already in use by a folder, which a writer that replaces earlier files must
        // neither overwrite nor remove.
        std::filesystem::create_directory(folder.file("taken.emf"));
        CEMFCreate e;
        EXPECT_FALSE(e.createEMFFile(path("taken.emf"), {}, ""));
        EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken.emf")));
    }
    {
        SCOPED_TRACE("an earlier file is replaced whole");
        writeAll(folder.file("a.emf").string(), "old");
        CEMFCreate e;
        ASSERT_TRUE(e.createEMFFile(path("a.emf"), {}, ""));
        EXPECT_TRUE(e.closeEMFFile());
        QXEmfReader r;
        EXPECT_TRUE(r.read(readAll(folder.file("a.emf").string()))) << r.error();
        // A figure without drawing has just the header and the end-of-file record.
        EXPECT_EQ(r.records().size(), 2u);
    }
    // Neither b.emf, dropped.emf nor the folder "gone" may remain; taken.emf is the folder made
    // above.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.emf", "taken.emf"}));
}

TEST(EMFCreate, FigureWithEveryKindOfRecordIsAValidMetafile) {
    const std::vector<uint8_t> png = quadrantPng();
    CQXPW_Graphic g = graphic(QXPW_PaintFillStroke, {op(QXPW_OpRectangle, 10, 60, 80, -50)});
    g.state.dashArray = {2, 1};
    // A quarter-turned image, so the figure also holds a world transform with a saved state of its
    // own, nested in the one for the clipping.
    const CQXPW_Image img = imageRecord(png, 0, 40, -40, 0, 400, 400);
    CQXPW_Text t;
    t.text = u"fig";
    t.originX = 20;
    t.originY = 40;
    const std::vector<CQXPW_Clipping> clips = {clipBox(QXPW_ClipEvenOdd, 0, 0, 500, 500)};
    const Drawn d = drawAndRead([&](CEMFCreate& e) {
        // The order changes from clipped to unclipped drawing, so the saved state has to be closed
        // in the middle of the file. The calls are joined with &&, so the first failure stops the
        // rest and shows in drawResult.
        return e.outPutGraphics(&g, clips) && e.outPutImages(&img, clips, 0) && e.outPutText(&t) &&
               e.outPutGraphics(&g, {});
    });
    EXPECT_TRUE(d.drawResult);
    const QXEmfHeader& h = d.reader.header();
    // Handle 0 belongs to the metafile itself, which leaves two for objects. A pen, brush or font
    // that was not deleted after use would raise the number.
    EXPECT_EQ(h.handles, 3); // a pen and a brush at most at once
    EXPECT_FALSE(h.bounds.isEmpty());
    // EMF records are a multiple of four bytes long, so texts with an odd number of units must be
    // padded.
    for (const QXEmfRecord& r : d.reader.records()) EXPECT_EQ(r.size % 4, 0u);
    EXPECT_EQ(count(d.types, EMR_SAVEDC), count(d.types, EMR_RESTOREDC));
    // Every pen, brush and fill mode is chosen outside a path bracket, where every reader
    // takes it for the path that follows.
    bool inPath = false;
    for (uint32_t t : d.types) {
        if (t == EMR_BEGINPATH) inPath = true;
        if (t == EMR_ENDPATH) inPath = false;
        if (inPath) {
            EXPECT_TRUE(t != EMR_EXTCREATEPEN && t != EMR_CREATEBRUSHINDIRECT && t != EMR_SELECTOBJECT &&
                        t != EMR_SETPOLYFILLMODE)
                << t;
        }
    }
}

// --- image formats ---

namespace {

// Writes the lowest byte first whatever the byte order of the machine, as BMP files require.
void le32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void le16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A BMP file of the quadrant image: `rows` top-down, each already packed for `bitCount`.
std::vector<uint8_t> bmp(uint16_t bitCount, bool topDown, const std::vector<uint32_t>& palette,
                         const std::vector<std::vector<uint8_t>>& rows, uint32_t compression = 0) {
    std::vector<uint8_t> b = {'B', 'M'};
    // Rows are padded to whole 32-bit words: two pixels of 24 bits take 48 bits and so 8 bytes,
    // two of 1 bit still take 4.
    const size_t stride = (2 * bitCount + 31) / 32 * 4;
    // The pixels follow the file header of 14 bytes, the info header of 40 and four bytes for each
    // palette entry.
    const uint32_t bitsOffset = uint32_t(14 + 40 + 4 * palette.size());
    le32(b, uint32_t(bitsOffset + stride * 2));
    le32(b, 0);
    le32(b, bitsOffset);
    le32(b, 40);
    le32(b, 2);
    // A negative height marks rows stored from the top down.
    le32(b, topDown ? uint32_t(-2) : 2u);
    le16(b, 1);
    le16(b, bitCount);
    le32(b, compression);
    // The five fields that end the info header. The fourth is the number of palette entries; the
    // others may stay 0.
    for (int i = 0; i < 5; ++i) le32(b, i == 3 ? uint32_t(palette.size()) : 0u);
    for (uint32_t c : palette) le32(b, c); // 0x00RRGGBB is B, G, R, 0 in the file
    for (int i = 0; i < 2; ++i) {
        // Callers give the rows from the top down; for a bottom-up file they are taken in reverse.
        // The copy is then filled with zeros up to the row length.
        std::vector<uint8_t> row = rows[topDown ? i : 1 - i];
        row.resize(stride, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

std::vector<uint8_t> quadrantJpeg(int size) {
    std::vector<uint8_t> rgb(size_t(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Same quadrants as the PNG, each size / 2 pixels wide. JPEG blends colours near an
            // edge, so larger quadrants leave the corner pixels close to their true colour.
            const uint32_t c = y < size / 2 ? (x < size / 2 ? 0xFF0000 : 0x00FF00) : (x < size / 2 ? 0x0000FF : 0xFFFFFF);
            uint8_t* p = rgb.data() + (size_t(y) * size + x) * 3;
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // A null pointer and a size of 0 make jpeg_mem_dest allocate the buffer itself, which is why
    // it is freed by hand below.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(size);
    info.image_height = JDIMENSION(size);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rgb.data() + size_t(info.next_scanline) * size * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The size is final only after jpeg_finish_compress; the bytes are copied before the buffer is
    // freed.
    std::vector<uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// The corner pixels of the drawn bitmap, top-down: top-left, top-right, bottom-left, bottom-right.
std::vector<uint32_t> drawnCorners(const std::vector<uint8_t>& bytes, bool& drawn) {
    // Placed upright, so the painter does not mirror the pixels and the drawn corners are those of
    // the source.
    const CQXPW_Image img = imageRecord(bytes, 200, 0, 0, 100, 50, 50);
    const Drawn d = drawAndRead([&](CEMFCreate& e) { return e.outPutImages(&img, {}, 0); });
    drawn = d.drawResult;
    const auto bitmaps = d.reader.recordsOfType(EMR_STRETCHDIBITS);
    // A refused image leaves no bitmap record; the empty list is what the caller expects in that
    // case.
    if (bitmaps.empty()) return {};
    const QXEmfDib dib = d.reader.stretchDIBits(bitmaps[0])->dib;
    const size_t stride = QXEmfDib::rowBytes(dib.width, dib.bitCount);
    auto at = [&](int x, int y) {
        // Counts rows from the bottom, as the bitmap stores them, and takes three bytes per pixel
        // in the order blue, green, red.
        const uint8_t* p = dib.bits.data() + size_t(dib.height - 1 - y) * stride + size_t(x) * 3;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    return {at(0, 0), at(dib.width - 1, 0), at(0, dib.height - 1), at(dib.width - 1, dib.height - 1)};
}

// Compares channel by channel, as a difference of the whole numbers would mix them: 0x00FF00 and
// 0x010000 differ by only 0x100 but are far apart in green.
bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

} // namespace

TEST(EMFCreate, ImageFormatsDecodeToTheSamePixels) {
    const std::vector<uint32_t> quadrant = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> corners; // empty: the image is refused
        int tolerance;
    };
    // The fourth byte of the 32-bit pixels is 9; taken as alpha it would fade the colours almost
    // to white. In the 1-bit rows 0x40 holds the indexes 0, 1 and 0x80 holds 1, 0. An index past
    // the palette is expected to come out black. Cutting three bytes off the 24-bit file removes
    // the two bytes of row padding and one byte of a pixel, so even a single missing pixel byte
    // has to be refused.
    const Case cases[] = {
        {"PNG", quadrantPng(), quadrant, 0},
        {"JPEG", quadrantJpeg(16), quadrant, 24},
        {"BMP 24 bits, bottom-up", bmp(24, false, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}), quadrant, 0},
        {"BMP 32 bits, top-down", bmp(32, true, {}, {{0, 0, 255, 9, 0, 255, 0, 9}, {255, 0, 0, 9, 255, 255, 255, 9}}), quadrant, 0},
        {"BMP 8 bits with palette", bmp(8, true, palette, {{0, 1}, {2, 3}}), quadrant, 0},
        {"BMP 4 bits with palette", bmp(4, false, palette, {{0x01}, {0x23}}), quadrant, 0},
        {"BMP 1 bit", bmp(1, false, {0x000000, 0xFFFFFF}, {{0x40}, {0x80}}), {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}, 0},
        {"BMP index past its palette", bmp(8, false, {0xFF0000}, {{0, 7}, {0, 0}}), {0xFF0000, 0x000000, 0xFF0000, 0xFF0000}, 0},
        {"BMP run-length coded", bmp(8, false, palette, {{0, 1}, {2, 3}}, 1), {}, 0},
        {"BMP cut short", [&] { auto b = bmp(24, false, {}, {{0}, {0}}); b.resize(b.size() - 3); return b; }(), {}, 0},
        {"PNG cut short", [&] { auto b = quadrantPng(); b.resize(b.size() / 2); return b; }(), {}, 0},
        {"JPEG header only", [&] { auto b = quadrantJpeg(16); b.resize(20); return b; }(), {}, 0},
        {"neither", {'G', 'I', 'F', '8', '9', 'a'}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool drawn = false;
        const std::vector<uint32_t> corners = drawnCorners(c.bytes, drawn);
        EXPECT_EQ(drawn, !c.corners.empty());
        // Stops before the loop, which uses the index for both lists.
        ASSERT_EQ(corners.size(), c.corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
            EXPECT_TRUE(near(corners[i], c.corners[i], c.tolerance)) << i << ": " << std::hex << corners[i];
    }
}

TEST(EMFCreate, TranslucentPixelsAreLaidOnWhite) {
    // In reading order: a fully transparent pixel, black at alpha 128, opaque red and opaque blue.
    const uint8_t rgba[] = {0, 0, 0, 0, 0, 0, 0, 128, 255, 0, 0, 255, 0, 0, 255, 255};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    // Large enough for so small an image, so one call will do; libpng replaces the size with the
    // number of bytes written.
    png_alloc_size_t size = 1024;
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr));
    bytes.resize(size);
    bool drawn = false;
    const std::vector<uint32_t> corners = drawnCorners(bytes, drawn);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], 0xFFFFFFu);           // fully transparent: white
    // Half black on white is (255 * 127 + 127) / 255 = 127, or 0x7F per channel; the tolerance of
    // 1 allows for other rounding.
    EXPECT_TRUE(near(corners[1], 0x7F7F7F, 1)); // half black: grey
    EXPECT_EQ(corners[2], 0xFF0000u);           // opaque: as it is
}

// Faults of the writer this one replaces, each with the check that shows it mended.
TEST(EMFCreate, KnownFaultsStayMended) {
    const std::vector<uint8_t> png = quadrantPng();
    // Each check builds its own writer and records, so the cases do not depend on their order.
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a file that cannot be created is reported at once",
         [] {
             testsupport::TempDir folder;
             CEMFCreate e;
             // The folder "missing" does not exist, so the failure has to come from the create
             // call and not first from closing. The writer then counts as not open, which the next
             // calls check.
             EXPECT_FALSE(e.createEMFFile(icu::UnicodeString::fromUTF8(folder.file("missing/figure.emf").string()), {}, ""));
             EXPECT_FALSE(e.getLastError().isEmpty());
             EXPECT_FALSE(e.outPutGraphics(nullptr, {}));
             EXPECT_FALSE(e.closeEMFFile());
             EXPECT_TRUE(folder.entries().empty());
         }},
        {"the scale is fixed, not taken from a display",
         [] {
             CEMFCreate e;
             EXPECT_DOUBLE_EQ(e.getScale(), 40.0 / 3.0);
             // A square of 72 pt, one inch, that is filled without a pen; no line width widens the
             // bounds, so the frame can be compared exactly.
             CQXPW_Graphic g = graphic(QXPW_PaintFill, {op(QXPW_OpRectangle, 72, 144, 72, 72)});
             const Drawn d = drawAndRead([&](CEMFCreate& w) { return w.outPutGraphics(&g, {}); });
             const QXEmfRect& f = d.reader.header().frame;
             EXPECT_EQ(f.right - f.left, 2540); // one inch
             EXPECT_EQ(f.bottom - f.top, 2540);
         }},
        {"the caller's stroke colour is not overwritten",
         [] {
             CQXPW_Graphic g = graphic(QXPW_PaintFill, {op(QXPW_OpRectangle, 10, 20, 30, 30)});
             // A pattern fill is stroked in the fill colour, the case in which the painter needs a
             // pen colour other than the record's stroke colour.
             g.state.fillIsPattern = true;
             const QXColor stroke = g.state.strokeColor;
             drawAndRead([&](CEMFCreate& w) { return w.outPutGraphics(&g, {}); });
             EXPECT_EQ(g.state.strokeColor, stroke);
         }},
        {"a dash array longer than a pen carries is clamped",
         [] {
             CQXPW_Graphic g = graphic(QXPW_PaintStroke, {op(QXPW_OpMoveTo, 1, 1), op(QXPW_OpLineTo, 9, 1)});
             // Forty dashes of 3 pt, each 40 device units long; the pen must keep
             // EMF_MAX_STYLE_ENTRIES of them.
             g.state.dashArray.assign(40, 3.0);
             const Drawn d = drawAndRead([&](CEMFCreate& w) { return w.outPutGraphics(&g, {}); });
             EXPECT_EQ(d.reader.pen(d.reader.recordsOfType(EMR_EXTCREATEPEN)[0])->styleEntries,
                       std::vector<uint32_t>(EMF_MAX_STYLE_ENTRIES, 40));
         }},
        {"a degenerate matrix does not divide by zero",
         [&] {
             // The top edge has no length, so the image is refused before any ratio is formed from
             // it.
             const CQXPW_Image flat = imageRecord(png, 0, 0, 0, 100, 50, 50);
             const Drawn none = drawAndRead([&](CEMFCreate& w) { return w.outPutImages(&flat, {}, 0); });
             EXPECT_FALSE(none.drawResult);
             // b = 0 with a < 0 (mirrored): a sound, finite placement.
             const CQXPW_Image mirrored = imageRecord(png, -200, 0, 0, 100, 250, 50);
             const Drawn d = drawAndRead([&](CEMFCreate& w) { return w.outPutImages(&mirrored, {}, 0); });
             EXPECT_TRUE(d.drawResult);
             // From x = 250 the image runs 200 pt to the left, so it fills the same box as the
             // upright one.
             EXPECT_EQ(d.reader.header().bounds, (QXEmfRect{dev(50), dev(692), dev(250), dev(792)}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}
