// Class ids, type tests, type names and kinds of the library's objects, and narrowing by them.
#include <cmath>

#include <gtest/gtest.h>

#include "quillet/QXPDFEditBeginContainer.h"
#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditEndContainer.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditShading.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextState.h"
#include "quillet/QXQuadPoint.h"

using namespace QXPDFEditNS;
using QXCommonNS::QXPtr;

namespace {

// Ids that each object from identities() must answer to besides its own and those of its listed
// bases. They are left out of the bases lists and tested in a loop of their own.
constexpr uint32_t kCommonIds[] = {0xD18D040A, 0xDF537371};

// The object is held through the common base pointer, so the id, name and type test are asked for
// without the static type giving the answer away.
struct Identity {
    QXPtr<QXCommonNS::QXRCObject> object;
    uint32_t id;
    const char* name;
    std::vector<uint32_t> bases; // library base classes
    int kind;                    // getType, -1 for classes without one
};

// A new class needs a row here and its id in the test's list of all ids; without the latter, no
// other object is checked for wrongly claiming to be it.
std::vector<Identity> identities() {
    const uint32_t element = 0x702B0CC8, object = 0xDA99779C;
    return {
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditClip), 0x1E3018CA, "QXPDFEditClip", {object}, QXPDFEditObject::Clip},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditContent), 0xB3BA0D47, "QXPDFEditContent", {object}, QXPDFEditObject::Content},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditBeginContainer(QXCommonNS::QXName("P"))), 0x4F5F9DA7, "QXPDFEditBeginContainer", {element, object}, QXPDFEditObject::BeginContainer},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditEndContainer), 0xE5187FD6, "QXPDFEditEndContainer", {element, object}, QXPDFEditObject::EndContainer},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditShading), 0x5DD5470A, "QXPDFEditShading", {element, object}, QXPDFEditObject::Shading},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditColor), 0xC04BF70B, "QXPDFEditColor", {}, -1},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditColorSpace), 0x16DC5914, "QXPDFEditColorSpace", {}, -1},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditColorValue), 0xFA3E071C, "QXPDFEditColorValue", {}, -1},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditContentAttrs), 0x5B430738, "QXPDFEditContentAttrs", {}, -1},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditGraphicState), 0x8CB2F539, "QXPDFEditGraphicState", {}, -1},
        {QXPtr<QXCommonNS::QXRCObject>(new QXPDFEditTextState), 0x52C473AB, "QXPDFEditTextState", {}, -1},
    };
}

TEST(QuilletIdentity, ClassIdsTypeTestsNamesAndKinds) {
    // The last two ids belong to no row and to no bases list, so every object here must deny them.
    const std::vector<uint32_t> all = {0xDA99779C, 0x702B0CC8, 0x1E3018CA, 0xB3BA0D47, 0x4F5F9DA7, 0xE5187FD6,
                                       0x5DD5470A, 0xC04BF70B, 0x16DC5914, 0xFA3E071C, 0x5B430738, 0x8CB2F539,
                                       0x52C473AB, 0x29D0B940, 0x4AFB616B};
    for (const auto& c : identities()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->getTypeID(), c.id);
        EXPECT_EQ(c.object->getTypeName(), icu::UnicodeString(c.name));
        for (uint32_t id : all) {
            // Both answers are checked for each pair. The shading, for example, must accept its
            // own id, element and object, and deny the other 12 of the 15.
            const bool expected = id == c.id || std::find(c.bases.begin(), c.bases.end(), id) != c.bases.end();
            EXPECT_EQ(c.object->isA(id), expected) << std::hex << id;
        }
        for (uint32_t id : kCommonIds)
            EXPECT_TRUE(c.object->isA(id));
        if (c.kind >= 0) {
            // This conversion narrows by the type test and comes out empty when it fails, so the
            // assertion has to stand before the calls through the pointer.
            QXPtr<QXPDFEditObject> object(c.object);
            ASSERT_TRUE(object);
            EXPECT_EQ(int(object->getType()), c.kind);
            // An object that was built directly and not parsed has no operator position, which
            // reads as -1.
            EXPECT_EQ(object->getOpeNo(), -1);
        }
    }
}

// Converting between the smart pointers yields an empty pointer on a mismatch, not an error. A
// path held as an element narrows to a path but not to a text, and a clip is an object without
// being an element.
TEST(QuilletIdentity, NarrowingFollowsTheTypeTest) {
    QXPtr<QXPDFEditElement> path(new QXPDFEditPath);
    EXPECT_FALSE(path->isA(QXPDFEditText::getStaticTypeID()));
    QXPtr<QXPDFEditText> asText(path);
    EXPECT_FALSE(asText);
    QXPtr<QXPDFEditPath> asPath(path);
    EXPECT_TRUE(asPath);
    QXPtr<QXPDFEditObject> clip(new QXPDFEditClip);
    QXPtr<QXPDFEditElement> clipAsElement(clip);
    EXPECT_FALSE(clipAsElement);
}

TEST(QuilletIdentity, QuadrilateralsCompareCoordinateByCoordinate) {
    using P = QXCommonNS::QXPointT<float>;
    // The points run upper left, upper right, lower left, lower right, which is the order the
    // constructor from a rectangle must produce for the two to compare equal.
    const QXQuadPoint a(P(0, 1), P(1, 1), P(0, 0), P(1, 0));
    // Covers the same four corners with the first two exchanged, so equality depends on the order
    // and not just on the set of points.
    const QXQuadPoint swapped(P(1, 1), P(0, 1), P(0, 0), P(1, 0));
    EXPECT_TRUE(a == QXQuadPoint(QXPDFNS::QXPDFRect(0, 0, 1, 1)));
    EXPECT_FALSE(a == swapped);
    EXPECT_TRUE(a != swapped);
    QXQuadPoint nan = a;
    // A NaN is unequal to itself, so a single one makes the whole quadrilateral differ from
    // itself. Both operators are tested because they have to stay opposites here too.
    nan.y4 = std::nanf("");
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_TRUE(QXQuadPoint().isEmpty());
    EXPECT_FALSE(a.isEmpty());
}

} // namespace
