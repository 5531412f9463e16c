// The element base, clips and begin marks on their own: matrices and their save levels, merged
// graphics states, clip membership, the marks' operators.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "quillet/QXPDFEditBeginContainer.h"
#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditPathItem.h"
#include "quillet/QXPDFEditShading.h"
#include "QXPDFEditElementImpl.h"

using namespace QXPDFEditNS;
using namespace core_test;
using QXCommonNS::QXName;
using QXCommonNS::QXTransMatrix;

namespace {

// Builds a 10 by 10 rectangle from (x, y). The default paint value 0x4 is written as f; the clip
// test passes 0x8 and 0x2 instead to get W* and W.
QXPtr<QXPDFEditPath> square(float x, float y, uint16_t paint = 0x4) {
    QXPtr<QXPDFEditPath> path(new QXPDFEditPath);
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemRect(x, y, 10, 10)));
    path->setPaintOp(paint);
    return path;
}

// What a content of caller-made elements writes.
std::string writtenBy(std::initializer_list<QXPtr<QXPDFEditElement>> elements) {
    // The content belongs to no page and goes away on return, while the elements live on through
    // the caller's pointers. Tests rely on this to write or query the same element again.
    QXPtr<QXPDFEditContent> content(new QXPDFEditContent);
    for (const auto& e : elements)
        content->appendElement(e);
    return content->createQXPDFContent()->getAppendedContent();
}

TEST(QuilletElement, BuiltElementWithAMatrixIsWrittenInItsOwnSaveLevel) {
    auto moved = square(0, 0);
    // A plain shift by (20, 30). It must come out as a cm in front of the path, with the
    // rectangle's own numbers left at 0 0 10 10.
    moved->setMatrix(QXTransMatrix(1, 0, 0, 1, 20, 30), false, false);
    // The q and Q around the cm keep the shift from reaching whatever is drawn next.
    EXPECT_EQ(writtenBy({moved}), "q\n1 0 0 1 20 30 cm\n0 0 10 10 re\nf\nQ\n");
    auto still = square(0, 0);
    // An identity matrix needs neither cm nor a save level, so only the path and its paint
    // operator remain.
    still->setMatrix(QXTransMatrix(), false, false);
    EXPECT_EQ(writtenBy({still}), "0 0 10 10 re\nf\n");
    EXPECT_EQ(moved->getMatrix(false, true), moved->getMatrix(false, false));
}

TEST(QuilletElement, MergedStateKeepsChangesForTheElement) {
    auto path = square(0, 0);
    QXPtr<QXPDFEditGraphicState> inherited(new QXPDFEditGraphicState);
    inherited->setFillColor(QXPtr<QXPDFEditColor>(new QXPDFEditColor(QXCommonNS::QXColor(255, 0, 0))));
    // Planted through the impl so that the red fill and the line width sit in two separate states,
    // which gives the merge something to combine.
    path->getImpl()->setInheritedGraphicState(inherited);
    QXPtr<QXPDFEditGraphicState> own(new QXPDFEditGraphicState);
    own->setLineWidth(4);
    path->setGraphicState(own);
    QXPtr<QXPDFEditGraphicState> merged = path->getGraphicState();
    EXPECT_EQ(merged->getLineWidth(), 4.0f);
    ASSERT_TRUE(merged->getFillColor());
    // Three components, because the colour was built from red, green and blue.
    EXPECT_EQ(merged->getFillColor()->getColorValue()->getColorValue().size(), 3u);
    // Only the returned object is changed here. The next line asks the path afresh, so it passes
    // only if the element keeps the merged state it handed out.
    merged->setLineCap(2);
    EXPECT_EQ(path->getGraphicState()->getLineCap(), 2);
    // J sets the line cap, so this shows the change reaching the written operators and not just
    // the getter.
    EXPECT_NE(writtenBy({path}).find("2 J"), std::string::npos);
    // A null state changes nothing.
    path->setGraphicState(nullptr);
    EXPECT_EQ(path->getGraphicState()->getLineWidth(), 4.0f);
}

TEST(QuilletClip, MembersAndComparisons) {
    QXPtr<QXPDFEditClip> clip(new QXPDFEditClip);
    clip->appendElement(QXPtr<QXPDFEditElement>(new QXPDFEditShading));
    clip->appendElement(QXPtr<QXPDFEditElement>(new QXPDFEditImage));
    // Shadings and images are dropped without an error, so a caller can tell only from the count.
    EXPECT_EQ(clip->getElementCount(), 0);
    auto evenOdd = square(0, 0, 0x8);
    auto nonZero = square(5, 5, 0x2);
    clip->appendElement(evenOdd);
    clip->appendElement(nonZero);
    EXPECT_EQ(evenOdd->getImpl()->qBefore, 1); // the first element of a built clip opens a level
    // The second path joins the level opened by the first, so both clips act together until that
    // level closes.
    EXPECT_EQ(nonZero->getImpl()->qBefore, 0);
    // Valid indexes are 0 and 1. Anything outside gives null or a refused removal, and the count
    // stays at 2.
    EXPECT_FALSE(clip->getElement(-1));
    EXPECT_FALSE(clip->getElement(2));
    EXPECT_FALSE(clip->removeElement(2));
    EXPECT_EQ(clip->getElementCount(), 2);

    // The copy has its own member list: after the append it holds three paths and the original
    // still two. They are then no longer the same clip, but the members in common satisfy
    // hasSameElem.
    QXPDFEditClip copy(*clip);
    EXPECT_TRUE(clip->isSameClip(&copy));
    copy.appendElement(square(9, 9));
    EXPECT_FALSE(clip->isSameClip(&copy));
    EXPECT_TRUE(clip->hasSameElem(&copy));
    QXPDFEditClip empty1, empty2;
    // Two empty clips have no member to share, yet they still compare as the same clip.
    EXPECT_FALSE(empty1.hasSameElem(&empty2));
    EXPECT_TRUE(empty1.isSameClip(&empty2));

    // A clipped element: the clip's paths end in W* n and W n, inside the clip's own level.
    auto clipped = square(100, 100);
    clipped->setClip(clip);
    clipped->setClip(nullptr); // ignored
    EXPECT_TRUE(clipped->hasClip());
    const std::string text = writtenBy({clipped});
    EXPECT_NE(text.find("re\nW* n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("re\nW n\n"), std::string::npos) << text;
    // Position 0 means the save comes before the clip paths, and the final Q ends the clip after
    // the clipped square.
    EXPECT_EQ(text.find("q\n"), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "Q\n") << text;
}

TEST(QuilletElement, KindsThatCannotBeCopied) {
    // For these kinds copy gives null, so code that copies mixed elements must check the result
    // before using it.
    EXPECT_FALSE(QXPtr<QXPDFEditElement>(new QXPDFEditShading)->copy(7, false));
    EXPECT_FALSE(QXPtr<QXPDFEditElement>(new QXPDFEditForm)->copy(7, false));
    EXPECT_FALSE(QXPtr<QXPDFEditElement>(new QXPDFEditMCContainer(QXName("P")))->copy(7, false));
}

TEST(QuilletBeginMark, OperatorsAndGeometry) {
    QXPtr<QXPDFEditBeginContainer> bmc(new QXPDFEditBeginContainer(QXName("P")));
    EXPECT_FALSE(bmc->hasProperties());
    QXPtr<QXPDFNS::QXPDFObject> props = QXPDFNS::QXPDFObject::newDictionary();
    // A direct dictionary is written inline between the tag and BDC.
    props->setKey(QXPDFNS::QXPDFName("MCID"), *QXPDFNS::QXPDFObject::newInteger(3));
    QXPtr<QXPDFEditBeginContainer> bdc(new QXPDFEditBeginContainer(QXName("Span"), props));
    // A null dictionary counts as no properties, so this mark is written with BMC like the one
    // that has only a tag.
    QXPtr<QXPDFEditBeginContainer> nullProps(new QXPDFEditBeginContainer(QXName("Span"), nullptr));
    EXPECT_EQ(writtenBy({bmc, bdc, nullProps}), "/P BMC\n/Span << /MCID 3 >> BDC\n/Span BMC\n");
    // The name replaces the inline dictionary, and the operand becomes /MC0 in place of << /MCID 3
    // >>.
    bdc->setProperties(QXName("MC0"));
    EXPECT_TRUE(bdc->hasProperties());
    EXPECT_EQ(writtenBy({bdc}), "/Span /MC0 BDC\n");
    // With the first flag set, a mark answers with the all-zero matrix, which has no inverse;
    // without it, the identity.
    EXPECT_EQ(bmc->getMatrix(true, false), QXTransMatrix(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(bmc->getMatrix(false, false), QXTransMatrix());
}

} // namespace
