/*
 * Checks the basic value types: counted pointers, transformation matrices, colours, lengths,
 * interned names and string conversions. The pointer tests use a small class family declared here,
 * whose constructor and destructor keep a global count of live objects, so that a test can see
 * when an object is really deleted. The other tests compare results with values worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qxcommon/QXColor.h"
#include "qxcommon/QXLength.h"
#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXTransMatrix.h"

using namespace QXCommonNS;

namespace {

// Every Shape created must be gone by the end of its test, because CountsAndReleasesAtZero expects
// exact totals.
int g_alive = 0;

class Shape : public QXRCObject {
    QX_DECLARE_TYPE(Shape, QXRCObject, 0x1000)
public:
    Shape() { ++g_alive; }
    ~Shape() override { --g_alive; }
};
// Circle and Square are siblings under Shape, which gives the cross-type test one cast that fits
// and one that does not.
class Circle : public Shape {
    QX_DECLARE_TYPE(Circle, Shape, 0x1001)
};
class Square : public Shape {
    QX_DECLARE_TYPE(Square, Shape, 0x1002)
};

TEST(QXPtrTest, CountsAndReleasesAtZero) {
    {
        QXPtr<Shape> a(new Circle);
        EXPECT_EQ(a->getReferenceCount(), 1);
        QXPtr<Shape> b = a;
        EXPECT_EQ(a->getReferenceCount(), 2);
        b = nullptr;
        EXPECT_EQ(a->getReferenceCount(), 1);
        a = a; // self-assignment keeps the object
        EXPECT_EQ(g_alive, 1);
    }
    // Leaving the block destroys the last pointer, and the count shows that the object went with
    // it.
    EXPECT_EQ(g_alive, 0);
}

TEST(QXPtrTest, CrossTypeAssignmentKeepsOnlyAcceptedTypes) {
    QXPtr<Shape> shape(new Circle);
    // Assigning from a pointer to the base checks the object's actual type: the Circle is accepted
    // here, while the Square pointer below stays null.
    QXPtr<Circle> circle = shape;
    QXPtr<Square> square = shape;
    EXPECT_TRUE(circle);
    EXPECT_FALSE(square);
    // The two references are shape and circle; the rejected assignment to square must not leave a
    // count behind.
    EXPECT_EQ(shape->getReferenceCount(), 2);
    QXPtr<QXRCObject> base = circle; // upcast always kept
    EXPECT_TRUE(base);
    EXPECT_TRUE(base->isA(QXRCObject::TYPE_ID));
    EXPECT_TRUE(base->isA(0xDF537371));
    EXPECT_TRUE(base->isA(Shape::TYPE_ID));
    EXPECT_FALSE(base->isA(Square::TYPE_ID));
    EXPECT_EQ(base->getTypeName(), icu::UnicodeString(u"Circle"));
}

struct MatrixCase {
    const char* name;
    QXTransMatrix first, second;
    double x, y; // point mapped by first * second
    double expX, expY;
};

// The order shows in the numbers. Scaling (1, 1) gives (2, 2) and then shifting gives (12, 22);
// shifting first gives (11, 21) and then scaling gives (22, 42). The rotation takes (x, y) to (-y,
// x), so (11, 20) ends at (-20, 11).
TEST(QXTransMatrixTest, CompositionAppliesLeftOperandFirst) {
    const QXTransMatrix scale2(2, 0, 0, 2, 0, 0), shift(1, 0, 0, 1, 10, 20), rot90(0, 1, -1, 0, 0, 0);
    const MatrixCase cases[] = {
        {"scale then shift", scale2, shift, 1, 1, 12, 22},
        {"shift then scale", shift, scale2, 1, 1, 22, 42},
        {"rotate then shift", rot90, shift, 1, 0, 10, 21},
        {"shift then rotate", shift, rot90, 1, 0, -20, 11},
    };
    for (const auto& c : cases) {
        QXTransMatrix m = c.first * c.second;
        auto p = m.translateD(c.x, c.y);
        EXPECT_NEAR(p.x, c.expX, 1e-5) << c.name;
        EXPECT_NEAR(p.y, c.expY, 1e-5) << c.name;
        // mulRight() changes its object in place and must agree with operator*, with the argument
        // applied second.
        QXTransMatrix r = c.first;
        r.mulRight(c.second);
        EXPECT_EQ(r, m) << c.name;
    }
}

TEST(QXTransMatrixTest, InverseRoundTripsAndSingularIsReported) {
    // The determinants are 8, 1 and -2, so a negative one is covered as well.
    const QXTransMatrix invertible[] = {{2, 0, 0, 4, 5, 6}, {0, 1, -1, 0, 3, 4}, {1, 2, 3, 4, 5, 6}};
    for (const auto& m : invertible) {
        QXTransMatrix inv = m;
        ASSERT_TRUE(inv.inverse());
        QXTransMatrix id = m * inv;
        EXPECT_NEAR(id.a, 1, 1e-5);
        EXPECT_NEAR(id.b, 0, 1e-5);
        EXPECT_NEAR(id.c, 0, 1e-5);
        EXPECT_NEAR(id.d, 1, 1e-5);
        EXPECT_NEAR(id.e, 0, 1e-4);
        EXPECT_NEAR(id.f, 0, 1e-4);
    }
    // The first two have determinant 0, the second because 1 * 4 - 2 * 2 = 0. The third has no
    // usable determinant, as NaN spreads through the arithmetic.
    const QXTransMatrix singular[] = {{0, 0, 0, 0, 1, 1}, {1, 2, 2, 4, 0, 0}, {NAN, 0, 0, 1, 0, 0}};
    for (const auto& m : singular) {
        QXTransMatrix s = m;
        EXPECT_FALSE(s.inverse());
        // NaN is unequal even to itself, so comparing that matrix with its copy would prove
        // nothing.
        if (!std::isnan(m.a)) {
            EXPECT_EQ(s, m); // left unchanged
        }
    }
}

TEST(QXTransMatrixTest, AngleAndIdentity) {
    QXTransMatrix m;
    EXPECT_TRUE(m.isUnitMatrix());
    // This matrix sends the x axis (1, 0) to (0, 1), a quarter turn.
    m.set(0, 1, -1, 0, 0, 0);
    EXPECT_NEAR(m.getAngleX(), M_PI / 2, 1e-6);
    EXPECT_FALSE(m.isUnitMatrix());
    m.init();
    EXPECT_TRUE(m.isUnitMatrix());
}

TEST(QXColorTest, KindsPackingAndReverse) {
    QXColor white(255, 255, 255), black(0, 0, 0);
    EXPECT_EQ(white.rgb, 0xFFFFFFu);
    EXPECT_EQ(black.rgb, 0u);
    EXPECT_EQ(QXColor(0x12, 0x34, 0x56).rgb, 0x123456u);
    // Reversing swaps the outer bytes and leaves the middle one, 0x34, in place.
    EXPECT_EQ(QXColor::reverseRGB(0x123456), 0x563412u);
    EXPECT_EQ(QXColor(0.0).getKind(), QXColor::Gray);
    EXPECT_EQ(QXColor(1.0).rgb, 0xFFFFFFu);
    // Full black ink with no other colour must come out as RGB 0.
    QXColor k = QXColor::fromCMYK(0, 0, 0, 1);
    EXPECT_EQ(k.getKind(), 178);
    EXPECT_EQ(k.rgb, 0u);
    EXPECT_EQ(QXColor::fromSeparation(0.5f, 0xFF0000).getKind(), 182);
}

// One inch is 25.4 mm, 72 points or 1440 twips, so 720 twips are half an inch, 12.7 mm.
TEST(QXLengthTest, ExactRatios) {
    EXPECT_FLOAT_EQ(QXLength(25.4f, QXUnitMillimetre).getRealValue(QXUnitPoint), 72.0f);
    EXPECT_FLOAT_EQ(QXLength(1.0f, QXUnitInch).getRealValue(QXUnitTwip), 1440.0f);
    EXPECT_FLOAT_EQ(QXLength(720.0f, QXUnitTwip).getRealValue(QXUnitMillimetre), 12.7f);
}

TEST(QXNameTest, InternsOncePerText) {
    QXName a(u"Font"), b("Font"), c(u"Other");
    // Names made from UTF-16 and from narrow text must compare equal when the text is the same.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.toString(), icu::UnicodeString(u"Font"));
    EXPECT_TRUE(QXName().isEmpty());
    EXPECT_TRUE(QXName(u"").isEmpty());
    // An id that no name in this test was given yields an empty string instead of failing.
    EXPECT_EQ(QXNameTable::getSharedNameString(0xFFFFFFF0u), icu::UnicodeString());
}

TEST(QXStringTest, NarrowCopyIsUTF8) {
    QXUtfStr s(u"日本語.pdf");
    EXPECT_STREQ(s.c_str(), "日本語.pdf");
    QXCStr c(icu::UnicodeString(u"a\u00e9"));
    // U+00E9 takes two bytes in UTF-8, C3 A9, so two characters become three bytes.
    EXPECT_STREQ(static_cast<const char*>(c), "a\xC3\xA9");
    EXPECT_TRUE(QXEmptyString::EMPTY_VALUE.isEmpty());
}

} // namespace
