/*
 * Draws with the writer, reads the bytes back and compares the records and header with what was
 * drawn. Most tests share one path: calls on a QXEmfWriter, finish(), then readBack(), which also
 * runs the reader's structure and drawing checks, so a misplaced record fails even where no test
 * looks for it. State the writer keeps while drawing, such as bounds, transform, clip and handle
 * table, is checked through its getters and return values before finish(). Expected numbers are
 * worked out by hand from the coordinates drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qxemf/QXEmfReader.h"
#include "qxemf/QXEmfWriter.h"

using namespace QXEMFNS;

namespace {

// 508 mm is 20 inches, so at 960 dots per inch the device is 19200 pixels wide, and one pixel is
// 50800 / 19200, about 2.646 hundredths of a millimetre.
const QXEmfDevice kDevice = QXEmfDevice::atResolution(960, 508, 508);

// Reads `bytes` back, failing the test unless structure and drawing bookkeeping are sound.
QXEmfReader readBack(const std::vector<uint8_t>& bytes) {
    // In readBack(w.finish()) the bytes are a temporary that is gone after the statement, while
    // the reader is still queried. The tests therefore rely on the reader not needing the caller's
    // vector later.
    QXEmfReader reader;
    EXPECT_TRUE(reader.read(bytes)) << reader.error();
    EXPECT_TRUE(reader.checkDrawing()) << reader.error();
    return reader;
}

std::vector<uint32_t> typesBetween(const QXEmfReader& r) {
    std::vector<uint32_t> t = r.recordTypes();
    // Needs at least the two outer records; with fewer, the range would be invalid.
    return std::vector<uint32_t>(t.begin() + 1, t.end() - 1); // without header and end of file
}

} // namespace

TEST(EmfWriter, EmptyMetafileHasHeaderDeviceAndEndOfFile) {
    QXEmfWriter w(kDevice);
    const std::vector<uint8_t> bytes = w.finish();
    QXEmfReader r = readBack(bytes);
    const QXEmfHeader& h = r.header();
    EXPECT_EQ(bytes.size(), 128u); // 108-byte header, 20-byte end of file
    EXPECT_EQ(h.records, 2u);
    // Slot 0 of the handle table is reserved and counted, so a file that creates no object still
    // reports 1.
    EXPECT_EQ(h.handles, 1);
    EXPECT_TRUE(h.bounds.isEmpty());
    EXPECT_EQ(h.deviceWidthPx, 19200);
    EXPECT_EQ(h.deviceWidthMm, 508);
    EXPECT_TRUE(h.hasMicrometres);
    EXPECT_EQ(h.deviceHeightUm, 508000);
    EXPECT_EQ(h.version, EMF_VERSION);
}

TEST(EmfWriter, StrokedPathKeepsPenPointsAndBounds) {
    QXEmfWriter w(kDevice);
    QXEmfPen pen;
    pen.style = PS_GEOMETRIC | PS_USERSTYLE;
    pen.width = 10;
    pen.colorRef = rgbColorRef(0x12, 0x34, 0x56);
    pen.styleEntries = {40, 20, 1, 20};
    const uint32_t ih = w.extCreatePen(pen);
    ASSERT_EQ(ih, 1u);
    ASSERT_TRUE(w.selectObject(ih));
    w.beginPath();
    w.moveTo({100, 200});
    w.lineTo({300, 200});
    w.polyBezierTo({{320, 220}, {320, 260}, {300, 280}});
    w.closeFigure();
    w.endPath();
    w.strokePath();
    // The pen has to be deselected before it can be deleted, so a stock pen replaces it.
    ASSERT_TRUE(w.selectObject(BLACK_PEN));
    ASSERT_TRUE(w.deleteObject(ih));

    QXEmfReader r = readBack(w.finish());
    EXPECT_EQ(typesBetween(r), (std::vector<uint32_t>{EMR_EXTCREATEPEN, EMR_SELECTOBJECT, EMR_BEGINPATH, EMR_MOVETOEX,
                                                      EMR_LINETO, EMR_POLYBEZIERTO16, EMR_CLOSEFIGURE, EMR_ENDPATH,
                                                      EMR_STROKEPATH, EMR_SELECTOBJECT, EMR_DELETEOBJECT}));
    EXPECT_EQ(r.pen(r.recordsOfType(EMR_EXTCREATEPEN)[0]), pen);
    const auto curve = r.points(r.recordsOfType(EMR_POLYBEZIERTO16)[0]);
    ASSERT_TRUE(curve);
    EXPECT_EQ(*curve, (std::vector<QXEmfPoint>{{320, 220}, {320, 260}, {300, 280}}));
    // The curve record's own bounds cover its start point too.
    EXPECT_EQ(r.rect(r.recordsOfType(EMR_POLYBEZIERTO16)[0], 8), (QXEmfRect{300, 200, 320, 280}));
    // Path box grown by half the pen width.
    EXPECT_EQ(r.header().bounds, (QXEmfRect{95, 195, 325, 285}));
    EXPECT_EQ(r.header().handles, 2);
    const double k = kDevice.hundredthsMmPerPixelX();
    // With no frame passed to finish(), the frame is the bounds converted to hundredths of a
    // millimetre and rounded: 95 gives 251, 195 gives 516, 325 gives 860 and 285 gives 754.
    EXPECT_EQ(r.header().frame, (QXEmfRect{int32_t(std::lround(95 * k)), int32_t(std::lround(195 * k)),
                                           int32_t(std::lround(325 * k)), int32_t(std::lround(285 * k))}));
}

TEST(EmfWriter, CurvesBeyondSixteenBitsUseFullPoints) {
    QXEmfWriter w(kDevice);
    w.beginPath();
    w.moveTo({0, 0});
    // Bezier points come in threes, so four points make one curve. 40000 is above 32767 and -40000
    // below -32768, and a single such value is enough to rule out 16-bit points for the whole
    // record.
    w.polyBezierTo({{10, 10}, {40000, 10}, {40000, -40000}, {1, 2}}); // the 4th point is ignored
    w.endPath();
    w.fillPath();
    QXEmfReader r = readBack(w.finish());
    ASSERT_EQ(r.recordsOfType(EMR_POLYBEZIERTO16).size(), 0u);
    const auto pts = r.points(r.recordsOfType(EMR_POLYBEZIERTO)[0]);
    ASSERT_TRUE(pts);
    EXPECT_EQ(*pts, (std::vector<QXEmfPoint>{{10, 10}, {40000, 10}, {40000, -40000}}));
    // The box encloses the control points, not the exact curve: y = 10 is included although the
    // curve stays below that value. The start point supplies the left edge, 0.
    EXPECT_EQ(r.header().bounds, (QXEmfRect{0, -40000, 40000, 10}));
}

TEST(EmfWriter, ClipPathLimitsBoundsUntilStateIsRestored) {
    QXEmfWriter w(kDevice);
    w.saveDC();
    w.beginPath();
    w.moveTo({100, 100});
    w.lineTo({200, 100});
    w.lineTo({200, 200});
    w.closeFigure();
    w.endPath();
    w.selectClipPath(RGN_AND);
    // Builds a new path each time, because filling uses up the current one.
    auto fillBox = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        w.beginPath();
        w.moveTo({x0, y0});
        w.lineTo({x1, y0});
        w.lineTo({x1, y1});
        w.lineTo({x0, y1});
        w.closeFigure();
        w.endPath();
        w.fillPath();
    };
    fillBox(0, 0, 1000, 1000);
    // The clip is a triangle, but the bounds are limited by its enclosing box, 100 to 200 in both
    // directions.
    EXPECT_EQ(w.bounds(), (QXEmfRect{100, 100, 200, 200}));
    fillBox(500, 500, 600, 600); // wholly clipped away
    EXPECT_EQ(w.bounds(), (QXEmfRect{100, 100, 200, 200}));
    ASSERT_TRUE(w.restoreDC(-1));
    fillBox(500, 500, 600, 600);
    // Restoring brings back the unclipped state but does not undo the bounds gathered since
    // saveDC(): the new box is joined to the old one, giving 100 to 600.
    EXPECT_EQ(w.bounds(), (QXEmfRect{100, 100, 600, 600}));
    QXEmfReader r = readBack(w.finish());
    ASSERT_EQ(r.recordsOfType(EMR_SELECTCLIPPATH).size(), 1u);
    EXPECT_EQ(r.u32(r.recordsOfType(EMR_SELECTCLIPPATH)[0], 8), RGN_AND);
}

TEST(EmfWriter, WorldTransformsMapBoundsAndCombineInOrder) {
    QXEmfWriter w(kDevice);
    w.setWorldTransform(QXEmfXForm{2, 0, 0, 2, 10, 20});
    // Left-multiplied: applied before the current transform.
    w.modifyWorldTransform(QXEmfXForm{1, 0, 0, 1, 5, 0}, MWT_LEFTMULTIPLY);
    // A point is first moved by 5, then scaled and moved: 2 * (x + 5) + 10 = 2x + 20. The scale
    // thus doubles the added offset, and dx becomes 20.
    EXPECT_EQ(w.worldTransform(), (QXEmfXForm{2, 0, 0, 2, 20, 20}));
    w.beginPath();
    w.moveTo({0, 0});
    w.lineTo({10, 10});
    w.endPath();
    w.fillPath();
    // The bounds are in device units: (0, 0) maps to (20, 20) and (10, 10) to (40, 40).
    EXPECT_EQ(w.bounds(), (QXEmfRect{20, 20, 40, 40}));
    w.modifyWorldTransform(QXEmfXForm{1, 0, 0, 1, 5, 0}, MWT_RIGHTMULTIPLY);
    // Right multiplication applies the new offset after the scale, so it is not doubled: 20 + 5 =
    // 25.
    EXPECT_EQ(w.worldTransform(), (QXEmfXForm{2, 0, 0, 2, 25, 20}));
    w.modifyWorldTransform(QXEmfXForm{}, MWT_IDENTITY);
    EXPECT_EQ(w.worldTransform(), QXEmfXForm{});
    QXEmfReader r = readBack(w.finish());
    // The set record keeps the matrix as it was given; later changes are separate records and are
    // not folded into it.
    EXPECT_EQ(r.xform(r.recordsOfType(EMR_SETWORLDTRANSFORM)[0]), (QXEmfXForm{2, 0, 0, 2, 10, 20}));
    ASSERT_EQ(r.recordsOfType(EMR_MODIFYWORLDTRANSFORM).size(), 3u);
    // The mode follows the matrix: 8 bytes of type and size plus six 4-byte floats put it at 32.
    EXPECT_EQ(r.u32(r.recordsOfType(EMR_MODIFYWORLDTRANSFORM)[0], 32), MWT_LEFTMULTIPLY);
}

TEST(EmfWriter, DibRowsAreBottomUpAndPadded) {
    // 3 × 2 pixels: top row red, green, blue; bottom row white, black, half-transparent grey.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                            255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 64};
    // Without alpha the colours are stored as they are: the grey pixel stays 128 instead of being
    // blended by its alpha of 64.
    const QXEmfDib rgb = QXEmfDib::fromRGBA(3, 2, rgba, false);
    ASSERT_EQ(rgb.bits.size(), 24u); // 9 bytes a row, padded to 12
    EXPECT_EQ(std::vector<uint8_t>(rgb.bits.begin(), rgb.bits.begin() + 9),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 128, 128, 128})); // bottom row first
    EXPECT_EQ(std::vector<uint8_t>(rgb.bits.begin() + 12, rgb.bits.begin() + 21),
              (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0})); // B, G, R
    const QXEmfDib argb = QXEmfDib::fromRGBA(3, 2, rgba, true);
    ASSERT_EQ(argb.bits.size(), 24u);
    // Four-byte pixels make 12-byte rows that need no padding. Byte 11 is 2 * 4 + 3, the alpha of
    // the third pixel in the bottom row, which is stored first.
    EXPECT_EQ(argb.bits[11], 64); // alpha kept

    QXEmfWriter w(kDevice);
    w.stretchDIBits(100, 50, 300, 200, rgb);
    // A 3 × 2 picture of 24 bits needs 24 bytes, and three are given.
    w.stretchDIBits(0, 0, 3, 2, QXEmfDib{3, 2, 24, {1, 2, 3}}); // bits do not match: not recorded
    QXEmfReader r = readBack(w.finish());
    ASSERT_EQ(r.recordsOfType(EMR_STRETCHDIBITS).size(), 1u);
    const auto s = r.stretchDIBits(r.recordsOfType(EMR_STRETCHDIBITS)[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->xDest, 100);
    EXPECT_EQ(s->cyDest, 200);
    EXPECT_EQ(s->cxSrc, 3);
    EXPECT_EQ(s->rasterOperation, SRCCOPY);
    EXPECT_EQ(s->dib.width, 3);
    EXPECT_EQ(s->dib.height, 2);
    EXPECT_FALSE(s->topDown);
    EXPECT_EQ(s->dib.bitCount, 24);
    EXPECT_EQ(s->dib.bits, rgb.bits);
    // The box is the destination: 100 + 300 and 50 + 200. Its left and top would be 0 if the
    // refused picture at the origin had counted.
    EXPECT_EQ(r.header().bounds, (QXEmfRect{100, 50, 400, 250}));
}

TEST(EmfWriter, FontAndTextRoundTrip) {
    QXEmfWriter w(kDevice);
    QXEmfLogFont font;
    font.height = -120;
    font.weight = 700;
    font.italic = 1;
    font.escapement = -900;
    font.orientation = -900;
    font.faceName = u"IPAexMincho";
    const uint32_t ih = w.extCreateFontIndirectW(font);
    ASSERT_TRUE(w.selectObject(ih));
    // One advance for each UTF-16 unit. Their sum, 60 + 70 + 120 = 250, sets the right edge
    // expected below: 100 + 250 = 350.
    w.extTextOutW({100, 500}, u"Ab\u65E5", {60, 70, 120});
    // ETO_PDY turns the advances into pairs of x and y, so two characters need four values. Here
    // each character moves 0 across and 120 down.
    w.extTextOutW({100, 900}, u"xy", {0, 120, 0, 120}, ETO_PDY);
    QXEmfReader r = readBack(w.finish());
    EXPECT_EQ(r.font(r.recordsOfType(EMR_EXTCREATEFONTINDIRECTW)[0]), font);
    const auto texts = r.recordsOfType(EMR_EXTTEXTOUTW);
    ASSERT_EQ(texts.size(), 2u);
    const auto t = r.extTextOutW(texts[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, u"Ab\u65E5");
    EXPECT_EQ(t->reference, (QXEmfPoint{100, 500}));
    EXPECT_EQ(t->dx, (std::vector<int32_t>{60, 70, 120}));
    const auto v = r.extTextOutW(texts[1]);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->dx, (std::vector<int32_t>{0, 120, 0, 120}));
    // Text bounds are estimated from the advances and the font height around the baseline.
    EXPECT_EQ(r.header().bounds.left, 100);
    // The baseline at 500 less the font height of 120; the sign of the height does not matter
    // here.
    EXPECT_EQ(r.header().bounds.top, 380);
    EXPECT_EQ(r.header().bounds.right, 350);
}

TEST(EmfWriter, HandleTableReusesFreedSlotsAndRefusesMisuse) {
    QXEmfWriter w(kDevice);
    const uint32_t a = w.createSolidBrush(rgbColorRef(255, 0, 0));
    const uint32_t b = w.createSolidBrush(rgbColorRef(0, 255, 0));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    ASSERT_TRUE(w.selectObject(a));
    EXPECT_FALSE(w.deleteObject(a)); // still selected
    EXPECT_FALSE(w.deleteObject(WHITE_BRUSH));
    EXPECT_FALSE(w.selectObject(7));
    ASSERT_TRUE(w.selectObject(WHITE_BRUSH));
    ASSERT_TRUE(w.deleteObject(a));
    EXPECT_FALSE(w.deleteObject(a));
    // The lowest free slot is taken again, so an index names an object only until it is deleted.
    EXPECT_EQ(w.createSolidBrush(0), 1u); // the freed slot
    QXEmfPen tooLong;
    tooLong.style = PS_GEOMETRIC | PS_USERSTYLE;
    // GDI allows at most 16 style entries. The refusal is reported as 0, the reserved slot, which
    // no created object receives.
    tooLong.styleEntries.assign(17, 3);
    EXPECT_EQ(w.extCreatePen(tooLong), 0u);
    // A refused call must leave no record behind, or the reader would meet a restore without a
    // save.
    const uint32_t before = w.recordCount();
    EXPECT_FALSE(w.restoreDC(-1)); // nothing saved
    EXPECT_EQ(w.recordCount(), before);
    QXEmfReader r = readBack(w.finish());
    // The count reflects the slots used, 0 to 2, and not the three brushes created, since one slot
    // served twice.
    EXPECT_EQ(r.header().handles, 3);
    EXPECT_EQ(r.brushColor(r.recordsOfType(EMR_CREATEBRUSHINDIRECT)[1]), rgbColorRef(0, 255, 0));
}

TEST(EmfWriter, DescriptionIsStoredInThePaddedHeader) {
    QXEmfWriter w(kDevice);
    // The explicit length of 13 keeps the embedded and trailing nulls, which a plain literal would
    // lose at the first one.
    const std::u16string description(u"Corvane\0fig\0\0", 13);
    const std::vector<uint8_t> bytes = w.finish(QXEmfRect{0, 0, 2540, 2540}, description);
    QXEmfReader r = readBack(bytes);
    EXPECT_EQ(r.header().description, description);
    EXPECT_EQ(r.header().descriptionOffset, EMF_HEADER_SIZE);
    // 13 units of two bytes make 26. Padding to a multiple of 4 gives a 136-byte header record.
    EXPECT_EQ(r.records()[0].size, EMF_HEADER_SIZE + 28); // 26 bytes of text padded to 28
    // A frame passed to finish() is stored as given, although nothing was drawn: 2540 hundredths
    // of a millimetre is one inch.
    EXPECT_EQ(r.header().frame, (QXEmfRect{0, 0, 2540, 2540}));
}
