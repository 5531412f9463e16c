// Edits of a parsed content written back: removals, insertions of new elements, elements wrapped
// in a new marked-content sequence, marks switched off, tagging inside text objects. Each result
// is checked for soundness with QPDF and for what it draws.
#include "CoreFixture.h"

#include <algorithm>

#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditPathItem.h"
#include "quillet/QXPDFEditText.h"

using namespace core_test;
using namespace QXPDFEditNS;
using QXCommonNS::QXName;

namespace {

// The trace lines of a document that mention a path drawn at (x, y).
std::vector<std::string> withoutPathAt(std::vector<std::string> trace, const std::string& corner) {
    // The "path re " in front and the space behind make the whole corner match: a bare
    // "0.000,0.000" would also be found inside "10.000,0.000". The trace comes in by value, so the
    // caller's copy keeps its lines.
    trace.erase(std::remove_if(trace.begin(), trace.end(),
                               [&](const std::string& l) { return l.find("path re " + corner + " ") != std::string::npos; }),
                trace.end());
    return trace;
}

// Hands the edited content to the page first and saves after that, since the saved bytes are what
// the tests open and compare. The content goes in as a plain pointer, so the caller keeps its own
// reference to it.
std::string write(EditDoc& d, QXPDFEditContent& content) {
    d.edit->setContent(&content);
    return d.save();
}

// A 10 by 10 square with its lower left corner at (x, y) and a graphic state of its own. No case
// in the insertion table uses red, so a colour that leaked from the square into its neighbours, or
// from them into it, would show in the traces.
QXPtr<QXPDFEditPath> redSquare(float x, float y) {
    QXPtr<QXPDFEditPath> path(new QXPDFEditPath);
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemRect(x, y, 10, 10)));
    path->setPaintOp(0x4);
    QXPtr<QXPDFEditGraphicState> gs(new QXPDFEditGraphicState);
    gs->setFillColor(QXPtr<QXPDFEditColor>(new QXPDFEditColor(QXCommonNS::QXColor(255, 0, 0))));
    path->setGraphicState(gs);
    return path;
}

// The index counts top-level elements from 0. The corner is written as the trace prints it, with
// three decimals and after the matrix is applied: 20 20 under a scale of 2 is "40.000,40.000".
struct RemovalCase {
    const char* name;
    const char* content;
    int index;           // element to remove
    const char* removed; // the corner of the rectangle it draws
};

// The rectangle removed stands next to operators that the remaining ones depend on: colours, a
// line width, a clip, cm and the q/Q levels. In state_setter_removed the second rectangle must
// stay blue although the rg stands before the first. In closing_element a Q follows the removed
// rectangle; were it lost, the last one would be drawn at 160,160 instead of 80,80.
const RemovalCase kRemovals[] = {
    {"middle_in_own_levels", "q 1 0 0 rg 0 0 10 10 re f Q q 0 1 0 rg 20 20 10 10 re f Q q 40 40 10 10 re f Q", 1,
     "20.000,20.000"},
    {"first_sharing_a_level", "q 1 0 0 rg 2 w 0 0 10 10 re f 20 20 10 10 re f Q 40 40 10 10 re f", 0, "0.000,0.000"},
    {"state_setter_removed", "0 0 1 rg 0 0 10 10 re f 20 20 10 10 re f 1 0 0 rg 40 40 10 10 re f", 0, "0.000,0.000"},
    {"closing_element", "q 2 0 0 2 0 0 cm q 0 0 10 10 re f Q 20 20 10 10 re f Q 80 80 10 10 re f", 1,
     "40.000,40.000"},
    {"under_shared_clip", "q 0 0 100 100 re W n 0 0 10 10 re f 20 20 10 10 re f Q 150 150 10 10 re f", 0,
     "0.000,0.000"},
    {"last_with_clip", "q 0 0 100 100 re W n 0 0 10 10 re f 20 20 10 10 re f Q", 1, "20.000,20.000"},
    {"with_cm_levels", "q 1 0 0 1 5 5 cm q 2 0 0 2 0 0 cm 0 0 10 10 re f Q 1 0 0 rg 30 30 10 10 re f Q", 0,
     "5.000,5.000"},
};

class Removal : public testing::TestWithParam<RemovalCase> {};

// Compares what is drawn, not the bytes, because the writer may group states and levels
// differently as long as the remaining rectangles come out the same and in the same order.
TEST_P(Removal, DrawsTheRestAsBefore) {
    const std::string original = pageWith(GetParam().content).bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->removeElement(GetParam().index));
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "") << pageContentText(written);
    auto expected = withoutPathAt(traceOf(original), GetParam().removed);
    // Guards the table itself: the corner has to match exactly one line. With a mistyped corner
    // nothing would be filtered out, and a removal that did nothing would then pass the comparison
    // below.
    EXPECT_EQ(expected.size() + 1, traceOf(original).size());
    EXPECT_EQ(traceOf(written), expected) << pageContentText(written);
}

// The name field becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Quillet, Removal, testing::ValuesIn(kRemovals),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// The page has a single top-level element, the container, so -1 and 1 are the nearest indexes on
// either side of the valid range. A refused call must leave the container in place.
TEST(QuilletEdit, RemovalRefusesBadRequests) {
    EditDoc d = EditDoc::open(pageWith("/P BMC 0 0 5 5 re f EMC").bytes());
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->removeElement(-1));
    EXPECT_FALSE(content->removeElement(1));
    EXPECT_FALSE(content->removeElement(0, RemoveKeepContainer)); // 1 alone is refused
    EXPECT_EQ(content->getElementCount(), 1);
}

TEST(QuilletEdit, ContainerRemovalOptions) {
    // Three rectangles: one in P inside Sect, one directly in Sect and one outside. At the top
    // level that makes two elements, the Sect container and the last rectangle.
    const std::string original =
        pageWith("/Sect BMC /P <</MCID 0>> BDC 0 0 5 5 re f EMC 10 10 5 5 re f EMC 20 20 5 5 re f").bytes();
    {
        // Marks off, content kept.
        EditDoc d = EditDoc::open(original);
        auto content = d.edit->getContent(0xFFFFFFFFu);
        ASSERT_TRUE(content->removeElement(0, RemoveContainerMarks));
        // The container stays as an element and only its marks go unwritten. Had its children been
        // lifted out, the count would be 3: P and two rectangles.
        EXPECT_EQ(content->getElementCount(), 2);
        const std::string written = write(d, *content);
        EXPECT_EQ(checkWithQpdf(written), "");
        // The trace does not include marks, so it must be unchanged here, while the mark list
        // below shows that the nested P lost its marks along with Sect.
        EXPECT_EQ(traceOf(written), traceOf(original));
        EXPECT_EQ(marksOf(written), "* * * ");
    }
    {
        // Children removed at every depth, containers kept.
        EditDoc d = EditDoc::open(original);
        auto content = d.edit->getContent(0xFFFFFFFFu);
        // Keeping the container is accepted only together with another option. Both rectangles
        // inside go, the one in P included, and the emptied sequences still have to be written
        // with their EMCs paired.
        ASSERT_TRUE(content->removeElement(0, RemoveKeepContainer | RemoveContainerChildren));
        const std::string written = write(d, *content);
        EXPECT_EQ(checkWithQpdf(written), "");
        EXPECT_EQ(traceOf(written).size(), 1u);
        EXPECT_EQ(marksOf(written), "Sect:BMC P:BDC EMC EMC * ");
    }
    {
        // The whole sequence.
        EditDoc d = EditDoc::open(original);
        auto content = d.edit->getContent(0xFFFFFFFFu);
        // Without the keep option the marks go along with the children, which leaves the outside
        // rectangle as the only element.
        ASSERT_TRUE(content->removeElement(0, RemoveContainerChildren));
        EXPECT_EQ(content->getElementCount(), 1);
        EXPECT_EQ(marksOf(write(d, *content)), "* ");
    }
}

TEST(QuilletEdit, RemovedImageLeavesTheResources) {
    testsupport::PdfBuilder pdf;
    testsupport::Resources r;
    r.xobject("Im1", pdf.image(testsupport::Image{.width = 2, .height = 2}));
    r.xobject("Im2", pdf.image(testsupport::Image{.width = 3, .height = 3}));
    pdf.addPage({.contents = {"q 10 0 0 10 0 0 cm /Im1 Do Q q 10 0 0 10 20 20 cm /Im2 Do Q"}, .resources = r});
    EditDoc d = EditDoc::open(pdf.bytes());
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_EQ(content->getElementCount(), 2);
    ASSERT_TRUE(content->removeElement(0));
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "");
    // Reads the resources from the saved bytes, not from the document in memory. Im2 is checked as
    // well, so that dropping the entire XObject dictionary would not pass as removing Im1.
    auto xobjects = EditDoc::open(written).page->getResource()->getKey(QXPDFNS::QXPDFName("XObject"));
    ASSERT_TRUE(xobjects);
    EXPECT_FALSE(xobjects->hasKey(QXPDFNS::QXPDFName("Im1")));
    EXPECT_TRUE(xobjects->hasKey(QXPDFNS::QXPDFName("Im2")));
}

TEST(QuilletEdit, RemoveByOperatorNumberTakesTheWholeText) {
    const std::string original =
        pageWith("BT /F1 12 Tf 10 10 Td (a) Tj (b) Tj ET 0 0 5 5 re f /P BMC BT /F1 9 Tf (c) Tj ET EMC").bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    // Operators: 1 BT, 2 Tf, 3 Td, 4 Tj, 5 Tj ... the second Tj is an item of the first text.
    auto text = content->getElementFromOpeNo(5);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getType(), QXPDFEditObject::Text);
    EXPECT_EQ(content->getIndexFromOpeNo(5), 0);
    // Number 5 names the second Tj, yet the removal works on the whole element, so number 3, the
    // Td of the same text, finds nothing afterwards either.
    EXPECT_TRUE(content->removeElementFromOpeNo(5));
    EXPECT_FALSE(content->getElementFromOpeNo(3));
    EXPECT_FALSE(content->getElementFromOpeNo(5));
    // The nested text is found through its container.
    auto nested = content->getElementFromOpeNo(12);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->getType(), QXPDFEditObject::Text);
    // With true as the second argument the lookup stops at the container that holds the operator
    // instead of going down to the text.
    auto container = content->getElementFromOpeNo(12, true);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->getType(), QXPDFEditObject::MCContainer);
    // An index refers to the top level only, so a nested element has none and gives -1 although it
    // can be found.
    EXPECT_EQ(content->getIndexFromOpeNo(12), -1);
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "");
    // What remains is the rectangle and the nested (c).
    EXPECT_EQ(traceOf(written).size(), 2u);
}

// The index is the top-level position the new element takes; an index equal to the element count
// puts it at the end.
struct InsertCase {
    const char* name;
    const char* content;
    int index;
};

// The cases insert where a colour, width, matrix or clip is in force. In end_after_open_levels a
// scale of 2 that still applied would put the square at 400,400, and the search for 200,200 would
// fail.
const InsertCase kInserts[] = {
    {"front", "0 0 1 rg 3 w 50 50 10 10 re f 60 60 m 90 90 l S", 0},
    {"middle_between_state_users", "0 0 1 rg 50 50 10 10 re f 0 0 m 60 60 l S 100 100 10 10 re f", 1},
    {"end_after_open_levels", "q 2 0 0 2 0 0 cm 0 1 0 rg 50 50 10 10 re f Q", 1},
    {"inside_a_clip", "q 0 0 100 100 re W n 0 1 0 rg 50 50 10 10 re f 70 70 10 10 re f Q", 1},
    {"after_text", "BT /F1 12 Tf 0 0 1 rg 100 100 Td (abc) Tj ET 0 0 5 5 re f", 1},
};

class Insertion : public testing::TestWithParam<InsertCase> {};

TEST_P(Insertion, DrawsTheNewElementAndLeavesTheRest) {
    const std::string original = pageWith(GetParam().content).bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->insertElement(GetParam().index, redSquare(200, 200)));
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "") << pageContentText(written);
    auto after = traceOf(written);
    auto added = std::find_if(after.begin(), after.end(),
                              [](const std::string& l) { return l.find("path re 200.000,200.000") != std::string::npos; });
    // Has to stop the test when the square is missing, because the iterator is dereferenced and
    // erased below.
    ASSERT_NE(added, after.end()) << pageContentText(written);
    EXPECT_NE(added->find("fill(DeviceRGB 1.000 0.000 0.000)"), std::string::npos) << *added;
    // With the square's line taken out, the rest must equal the original trace, which shows that
    // the neighbours kept their own state and order.
    after.erase(added);
    EXPECT_EQ(after, traceOf(original)) << pageContentText(written);
}

INSTANTIATE_TEST_SUITE_P(Quillet, Insertion, testing::ValuesIn(kInserts),
                         [](const testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST(QuilletEdit, InsertionRefusesBadIndexes) {
    EditDoc d = EditDoc::open(pageWith("0 0 5 5 re f").bytes());
    auto content = d.edit->getContent(0xFFFFFFFFu);
    EXPECT_FALSE(content->insertElement(-1, redSquare(0, 0)));
    // With one element, 0 and 1 are valid positions and 2 is the first one past the end. The null
    // element below is tried at the valid index 0, so only the null can be the reason for its
    // refusal.
    EXPECT_FALSE(content->insertElement(2, redSquare(0, 0)));
    EXPECT_FALSE(content->insertElement(0, nullptr));
    EXPECT_EQ(content->getElementCount(), 1);
}

// A container put inside itself (directly or through a container it holds) would be written
// without end: adding it there and giving it such a content are refused.
TEST(QuilletEdit, AContainerIsNeverPutInsideItself) {
    const std::string original = pageWith("/A BMC /B BMC 0 0 5 5 re f EMC EMC 9 9 1 1 re f").bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_EQ(content->getElementCount(), 2);
    QXPtr<QXPDFEditMCContainer> outer(content->getElement(0));
    ASSERT_TRUE(outer);
    QXPtr<QXPDFEditContent> outerInside = outer->getContent();
    ASSERT_TRUE(outerInside);
    QXPtr<QXPDFEditMCContainer> inner(outerInside->getElement(0));
    ASSERT_TRUE(inner);
    QXPtr<QXPDFEditContent> innerInside = inner->getContent();
    // Appending reports nothing here, so its refusal is seen in the counts below. The first call
    // would close the loop directly, the second through inner, which outer holds.
    outerInside->appendElement(QXPtr<QXPDFEditElement>(outer.get()));
    innerInside->appendElement(QXPtr<QXPDFEditElement>(outer.get()));
    EXPECT_FALSE(innerInside->insertElement(0, QXPtr<QXPDFEditElement>(outer.get())));
    EXPECT_FALSE(innerInside->insertElement(0, QXPtr<QXPDFEditElement>(inner.get())));
    EXPECT_EQ(outerInside->getElementCount(), 1);
    EXPECT_EQ(innerInside->getElementCount(), 1);
    // A new container is refused its own content too.
    QXPtr<QXPDFEditMCContainer> fresh(new QXPDFEditMCContainer(QXName("Span")));
    // This pair never came from a parsed page: the link between container and content exists only
    // through setContent, and the check must follow it too.
    QXPtr<QXPDFEditContent> freshInside(new QXPDFEditContent);
    fresh->setContent(freshInside);
    EXPECT_FALSE(freshInside->insertElement(0, QXPtr<QXPDFEditElement>(fresh.get())));
    freshInside->appendElement(QXPtr<QXPDFEditElement>(fresh.get()));
    EXPECT_EQ(freshInside->getElementCount(), 0);
    // Nor is a container given a content that holds it.
    inner->setContent(content);
    inner->setContent(outerInside);
    outer->setContent(content);
    EXPECT_EQ(inner->getContent(), innerInside);
    EXPECT_EQ(outer->getContent(), outerInside);
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "");
    EXPECT_EQ(traceOf(written), traceOf(original));
}

// The tagged-PDF writer's way: parsed elements moved into a new marked-content sequence.
TEST(QuilletEdit, WrapElementsInAMarkedSequence) {
    const std::string original =
        pageWith("q 1 0 0 rg 0 0 10 10 re f Q BT /F1 12 Tf 50 50 Td (tag me) Tj ET 0 0 1 RG 0 0 m 90 90 l S").bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_EQ(content->getElementCount(), 3);
    QXPtr<QXPDFNS::QXPDFObject> props = QXPDFNS::QXPDFObject::newDictionary();
    props->setKey(QXPDFNS::QXPDFName("MCID"), *QXPDFNS::QXPDFObject::newInteger(7));
    QXPtr<QXPDFEditMCContainer> span(new QXPDFEditMCContainer(QXName("Span"), props));
    QXPtr<QXPDFEditContent> inside(new QXPDFEditContent);
    // The content is attached while still empty and filled later. This works because the container
    // refers to the same object, so what is appended to it afterwards is written between the
    // marks.
    span->setContent(inside);
    // Takes a reference before the removal, so that the text outlives its place in the list. The
    // span then goes in at the same index 1, which keeps the painting order of rectangle, text and
    // line.
    QXPtr<QXPDFEditElement> text = content->getElement(1);
    ASSERT_TRUE(content->removeElement(1, RemoveNoSaveCarry));
    inside->appendElement(text);
    ASSERT_TRUE(content->insertElement(1, span));
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "") << pageContentText(written);
    EXPECT_EQ(marksOf(written), "* Span:BDC * EMC * ");
    EXPECT_EQ(traceOf(written), traceOf(original)) << pageContentText(written);
    // The property dictionary must stand in the content stream itself, where its MCID can be read
    // next to the BDC.
    EXPECT_NE(pageContentText(written).find("/MCID 7"), std::string::npos);
}

// Marks written among the items of a text object keep BT ... ET around them.
TEST(QuilletEdit, MarksInsideATextObject) {
    const std::string original = pageWith("BT /F1 12 Tf 10 10 Td (a) Tj (b) Tj (c) Tj ET").bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    QXPtr<QXPDFEditText> text(content->getElement(0));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->getItemCount(), 3);
    QXPtr<QXPDFNS::QXPDFObject> props = QXPDFNS::QXPDFObject::newDictionary();
    props->setKey(QXPDFNS::QXPDFName("MCID"), *QXPDFNS::QXPDFObject::newInteger(0));
    // The begin mark at 1 and the end mark at 2 enclose only the middle item, (b). The expected
    // marks show it: one item before the BDC, one between the marks and one after the EMC.
    ASSERT_TRUE(text->insertBeginContainer(1, QXName("Span"), props));
    ASSERT_TRUE(text->insertEndContainer(2));
    const std::string written = write(d, *content);
    EXPECT_EQ(checkWithQpdf(written), "");
    EXPECT_EQ(marksOf(written), "* Span:BDC * EMC * ");
    EXPECT_EQ(traceOf(written), traceOf(original));
}

} // namespace
