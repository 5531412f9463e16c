/*
 * Checks the stored form and the arithmetic of CRVValue, CRVSize and CRVRect. The store and load
 * helpers run an object's Serialize over a memory buffer, so a test can compare exact bytes, feed
 * in a hand-made record or make a round trip. Sizes and rectangles nest value records, so a change
 * to the value layout also shifts the sizes and offsets expected for them. The arithmetic tests
 * mix units and compare by length, not by stored number.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <qxcommon/QXLength.h>

#include "brasken/CRVArchive.h"
#include "brasken/CRVRect.h"
#include "brasken/CRVSize.h"
#include "brasken/CRVValue.h"

namespace {

using QXCommonNS::QXUnitMillimetre;
using QXCommonNS::QXUnitPoint;

// The bytes are taken while the archive still exists, so the tests rely on Serialize having
// written everything to the buffer by the time it returns.
template <class T>
QByteArray store(T& object) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CRVArchive ar(&buffer, CRVArchive::store);
    object.Serialize(ar);
    return buffer.data();
}

// Loads into an existing object, so a test can choose what it holds beforehand and see what
// survives.
template <class T>
void load(T& object, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CRVArchive ar(&buffer, CRVArchive::load);
    object.Serialize(ar);
}

TEST(CRVValueTest, RecordBytes) {
    CRVValue v(12.5f, QXUnitPoint);
    const QByteArray bytes = store(v);
    // Comparing exact bytes catches a layout change that a round trip would miss, since store and
    // load could change together.
    EXPECT_EQ(bytes.toHex(), QByteArray("02010004090000000202000400004841020300040200000002ffff"));
    EXPECT_EQ(bytes.size(), 27);
    CRVValue back;
    load(back, bytes);
    EXPECT_TRUE(back == v);
    EXPECT_EQ(back.GetValueType(), CRVValueReal);
}

TEST(CRVValueTest, MissingAndUnknownIds) {
    // Only the unit, and an unknown id 7 in between: the number is 0, the type real.
    CRVValue v(99.0f, QXUnitMillimetre);
    // v starts at 99 mm, so the 0 expected below shows that loading a value clears the old number
    // instead of keeping it.
    load(v, QByteArray::fromHex("0201000409000000020700042a00000002ffff"));
    EXPECT_EQ(v.GetUnitType(), QXUnitPoint);
    EXPECT_EQ(v.GetValueType(), CRVValueReal);
    EXPECT_EQ(v.GetRealValue(0), 0.0f);
}

TEST(CRVValueTest, ArithmeticAcrossUnits) {
    const CRVValue inch(25.4f, QXUnitMillimetre);
    const CRVValue pts(72.0f, QXUnitPoint);
    // Both are one inch, so equality has to convert units first.
    EXPECT_TRUE(inch == pts);
    EXPECT_NEAR((inch + pts).GetRealValue(QXUnitMillimetre), 50.8f, 1e-4);
    // A sum takes the unit of its left operand.
    EXPECT_EQ((inch + pts).GetUnitType(), QXUnitMillimetre);
    EXPECT_NEAR((pts * CRVValue(2, 1)).GetRealValue(QXUnitPoint), 144, 1e-4);
    // Dividing by zero gives an empty value, not an error.
    EXPECT_TRUE((pts / CRVValue(0, 1)).IsEmpty());
    EXPECT_TRUE(CRVValue(1, QXUnitPoint) < pts);
    // Empty values equal each other, sort before 72 pt and add nothing to a sum.
    EXPECT_TRUE(CRVValue() == CRVValue());
    EXPECT_TRUE(CRVValue() < pts);
    EXPECT_TRUE((CRVValue() + pts) == pts);
}

TEST(CRVSizeRectTest, RecordSizesAndOrder) {
    CRVSize size(CRVValue(1, QXUnitPoint), CRVValue(2, QXUnitPoint));
    // Each member takes 30 bytes, 3 for its id and 27 for its value record, and the end id takes
    // 3: 2 × 30 + 3 = 63. The rectangle below has four members: 4 × 30 + 3 = 123.
    EXPECT_EQ(store(size).size(), 63);
    CRVRect rect(CRVValue(1, QXUnitPoint), CRVValue(2, QXUnitPoint), CRVValue(3, QXUnitPoint), CRVValue(4, QXUnitPoint));
    const QByteArray bytes = store(rect);
    // ASSERT stops the test here, since the indexing below needs the full length.
    ASSERT_EQ(bytes.size(), 123);
    // Ids in the order left (1), right (3), top (2), bottom (4).
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[1 + 30], 3);
    EXPECT_EQ(bytes[1 + 60], 2);
    EXPECT_EQ(bytes[1 + 90], 4);

    // A record written top, left, bottom, right loads to the same rectangle.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CRVArchive ar(&buffer, CRVArchive::store);
    ar << (unsigned short)2;
    rect.top.Serialize(ar);
    ar << (unsigned short)1;
    rect.left.Serialize(ar);
    ar << (unsigned short)4;
    rect.bottom.Serialize(ar);
    ar << (unsigned short)3;
    rect.right.Serialize(ar);
    // The end id closes the outer record, after the value records that each closed themselves.
    ar << CRVArchive::endId;
    CRVRect back;
    load(back, buffer.data());
    EXPECT_TRUE(back == rect);

    // Members missing from the record keep what they held.
    CRVSize partial(CRVValue(5, QXUnitPoint), CRVValue(6, QXUnitPoint));
    // This record holds the end id alone. Unlike a single value, a size is not reset before
    // loading.
    load(partial, QByteArray::fromHex("02ffff"));
    EXPECT_TRUE(partial == CRVSize(CRVValue(5, QXUnitPoint), CRVValue(6, QXUnitPoint)));
}

TEST(CRVSizeRectTest, Geometry) {
    auto pt = [](float v) { return CRVValue(v, QXUnitPoint); };
    CRVRect r(pt(0), pt(0), pt(10), pt(20));
    // The right and bottom edges count as inside, just like the left and top ones.
    EXPECT_TRUE(r.PtInRect(CRVSize(pt(10), pt(20))));
    EXPECT_TRUE(r.PtInRect(CRVSize(pt(0), pt(0))));
    EXPECT_FALSE(r.PtInRect(CRVSize(pt(10.5f), pt(5))));
    EXPECT_TRUE(r.Width() == pt(10));
    EXPECT_TRUE(r.Height() == pt(20));
    EXPECT_TRUE(r.CenterPoint() == CRVSize(pt(5), pt(10)));
    // Inflating moves each side outward, so the width grows by 2 and the height by 4.
    r.InflateRect(pt(1), pt(2));
    EXPECT_TRUE(r == CRVRect(pt(-1), pt(-2), pt(11), pt(22)));
    // Deflating by the same amounts restores (0, 0, 10, 20), so the offset alone explains the next
    // result.
    r.DeflateRect(CRVSize(pt(1), pt(2)));
    r.OffsetRect(pt(3), pt(4));
    EXPECT_TRUE(r == CRVRect(pt(3), pt(4), pt(13), pt(24)));
    EXPECT_TRUE(r.TopLeft() == CRVSize(pt(3), pt(4)));
    EXPECT_TRUE(r.BottomRight() == CRVSize(pt(13), pt(24)));
}

} // namespace
