// The page facade (parsing with callbacks, rotation, XObject use counts) and the ExtGState and
// font resources.
#include <gtest/gtest.h>

#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "ElementsFixture.h"
#include "QXPDFEditPageImpl.h"
#include "testsupport/SystemFonts.h"

using namespace QXPDFEditNS;
using namespace elements_test;
using QXCommonNS::QXName;

namespace {

// Checks how a page is parsed, how its rotation and image use counts behave, and how
// graphics-state and font resources keep their values. For the parsing tests one Seen is passed as
// the untyped data of both enumElements callbacks: one records element types and lets the parse go
// on, the other counts operators and can end it early. The remaining tests call the page or
// resource objects directly and reopen the document where the saved result matters.
struct Seen {
    std::vector<int> types;
    int operators = 0;
    int stopAfterOperators = -1;
};

// The data pointer must be a Seen, because the cast cannot check it.
bool onElement(QXPtr<QXPDFEditElement> e, void* data) {
    static_cast<Seen*>(data)->types.push_back(e->getType());
    return true;
}

bool onOperator(QXPtr<QXPDFNS::QXPDFOperator>, void* data) {
    auto* seen = static_cast<Seen*>(data);
    // The count is raised before the comparison, so a limit of 1 returns false on the very first
    // operator. The default of -1 is never reached by a count going up from 0, and the parse runs
    // to its end.
    return ++seen->operators != seen->stopAfterOperators;
}

} // namespace

TEST(PageFacade, RotationFoldedIntoAFullTurn) {
    struct Case {
        long long stored;
        int expected;
    };
    // Whole turns are added or taken away until the angle lies from 0 up to but not including 360:
    // -450 plus 720 gives 270, and 360 itself gives 0.
    for (const Case c : {Case{-90, 270}, Case{450, 90}, Case{360, 0}, Case{0, 0}, Case{-450, 270}, Case{180, 180}}) {
        testsupport::PdfBuilder pdf;
        pdf.addPage({.rotate = c.stored, .contents = {""}});
        EXPECT_EQ(OpenedPdf::from(pdf).edit->getRotate(), c.expected) << c.stored;
    }
}

TEST(PageFacade, CallbacksSeeContainersPathsAndEndMarkers) {
    testsupport::PdfBuilder pdf;
    pdf.addPage({.contents = {"/Outer BMC /P BMC 0 0 m 10 10 l S EMC EMC 1 1 m 2 2 l S"}});
    auto doc = OpenedPdf::from(pdf);
    Seen seen;
    // The inner /P container gives neither a type nor an end marker of its own in the callbacks;
    // its path is reported directly after the outer container.
    auto content = doc.edit->enumElements(onElement, &seen, onOperator, &seen);
    ASSERT_TRUE(content);
    // The outer container, the nested path, one end marker, the last path.
    EXPECT_EQ(seen.types, (std::vector<int>{QXPDFEditObject::MCContainer, QXPDFEditObject::Path,
                                            QXPDFEditObject::EndContainer, QXPDFEditObject::Path}));
    // The page has ten operators, so the bound shows that those inside containers reach the
    // callback too.
    EXPECT_GT(seen.operators, 8);
    // An operator callback that stops the parse at once: no content, no element.
    Seen stop;
    stop.stopAfterOperators = 1;
    EXPECT_FALSE(doc.edit->enumElements(onElement, &stop, onOperator, &stop));
    EXPECT_TRUE(stop.types.empty());
    EXPECT_FALSE(doc.edit->getContent(QXPtr<QXPDFNS::QXPDFContent>(), 0xFFFFFFFFu));
}

TEST(PageFacade, ContentBuiltByAppendingIsParsed) {
    testsupport::PdfBuilder pdf;
    pdf.addPage({.contents = {""}});
    auto doc = OpenedPdf::from(pdf);
    // The page's own content is empty, so the one element found must come from the content passed
    // to getContent.
    QXPtr<QXPDFNS::QXPDFContent> appended(new QXPDFNS::QXPDFContent(doc.page.get()));
    appended->append("0 0 m 5 5 l S", true);
    auto content = doc.edit->getContent(appended, 0xFFFFFFFFu);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getElementCount(), 1);
}

TEST(PageFacade, ReleasingTheLastUseDeletesTheEntry) {
    testsupport::PdfBuilder pdf;
    auto im = pdf.image(testsupport::Image{.width = 1, .height = 1});
    testsupport::Resources own;
    own.xobject("Im1", im);
    // Both pages are given the same resources, so deleting an entry for one of them could also
    // affect the other.
    pdf.addPage({.contents = {"/Im1 Do"}, .resources = own});
    pdf.addPage({.contents = {"/Im1 Do"}, .resources = own});
    auto doc = OpenedPdf::from(pdf);
    auto* page = doc.edit->getImplObject();
    // Two uses are counted, so the first release leaves one and keeps the entry, and the second
    // reaches zero and deletes it.
    page->addImageResource(QXName("Im1"));
    page->addImageResource(QXName("Im1"));
    page->releaseImageResource(QXName("Im1"));
    EXPECT_TRUE(hasXObject(*doc.page, "Im1"));
    page->releaseImageResource(QXName("Im1"));
    EXPECT_FALSE(hasXObject(*doc.page, "Im1"));
    page->releaseImageResource(QXName("Im1")); // again: nothing more to delete
    // Releasing a name that was never added must be harmless.
    page->releaseImageResource(QXName("Never"));
    // The second page shared the resources: it keeps its image.
    auto second = doc.doc->getPage(2);
    EXPECT_TRUE(hasXObject(*second, "Im1"));
    auto again = doc.reopened();
    // The check is repeated after saving, since the second page's entry must also survive in the
    // written document.
    EXPECT_TRUE(hasXObject(*again.doc->getPage(2), "Im1"));
}

TEST(ExtGStateResource, ValuesAndCopies) {
    QXPtr<QXPDFEditExtGState> e(new QXPDFEditExtGState(QXName("GS1")));
    EXPECT_FLOAT_EQ(e->getOpacityFill(), 1);
    EXPECT_FLOAT_EQ(e->getOpacityStroke(), 1);
    EXPECT_TRUE(e->getBlendMode().empty());
    EXPECT_FALSE(e->getOverPrintFill());
    EXPECT_EQ(e->getOverPrintMode(), 0);
    EXPECT_EQ(e->getQXPDFGraphicState(), nullptr);
    EXPECT_EQ(e->getOpeNo(), -1);
    EXPECT_EQ(e->getType(), QXPDFEditObject::ExtGState);
    struct Case {
        float value;
        float kept;
    };
    // Values outside 0 to 1 are ignored, not clamped: -0.1 leaves the earlier 1 in place where
    // clamping would give 0. Both ends of the range are accepted.
    for (const Case c : {Case{1.5f, 1}, Case{-0.1f, 1}, Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}}) {
        e->setOpacityFill(c.value);
        EXPECT_FLOAT_EQ(e->getOpacityFill(), c.kept) << c.value;
        // Going back to 1 gives each case the same starting value, so a rejected value can be
        // recognised by the 1 that remains.
        e->setOpacityFill(1);
    }
    e->setBlendMode({QXPDFNS::QXPDFName(QXPDFNS::QXPDFNameEnum::Multiply)});
    QXPDFEditExtGState copy(*e);
    // Emptying the copy's list must leave the original's single blend mode alone, which shows that
    // the two do not share it.
    copy.setBlendMode({});
    EXPECT_EQ(e->getBlendMode().size(), 1u);
    EXPECT_EQ(copy.getResourceName(), QXName("GS1"));
    copy = copy; // assigning to itself changes nothing
    EXPECT_EQ(copy.getResourceName(), QXName("GS1"));
}

TEST(FontResource, NamesAndAttributes) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    pdf.addFont("T3", testsupport::Type3Font{.fontMatrix = {0.01, 0, 0, 0.01, 0, 0}, .fontBBox = {0, 0, 100, 80}});
    pdf.addFont("J1", testsupport::CidFont{.embed = false, .encoding = "UniJIS-UCS2-H", .baseFont = "IPAGothic"});
    pdf.addPage({.contents = {"BT /F1 1 Tf (x) Tj /T3 1 Tf (A) Tj /J1 1 Tf <3042> Tj ET"}});
    auto doc = OpenedPdf::from(pdf);
    auto content = doc.page->beginContent();
    // The lambda holds content by reference, so it may be used only while content is alive in this
    // test.
    auto lookup = [&](const char* n) { return content->lookupFont(QXPDFNS::QXPDFName(n)); };

    QXPtr<QXPDFEditFont> helv(new QXPDFEditFont(lookup("F1"), 12));
    EXPECT_EQ(helv->getResourceName(), QXName("F1"));
    EXPECT_FLOAT_EQ(helv->getFontSize(), 12);
    auto attrs = helv->getAttrs();
    // Repeated calls hand back one object, so a caller can compare or keep it.
    EXPECT_EQ(helv->getAttrs(), attrs); // the same object each time
    EXPECT_TRUE(attrs->isSimpleFont());
    EXPECT_FALSE(attrs->isType3Font());
    EXPECT_EQ(attrs->getName(), QXName("Helvetica"));
    EXPECT_EQ(attrs->getXHeight(), 0);

    QXPtr<QXPDFEditFont> t3(new QXPDFEditFont(lookup("T3"), 1));
    auto a3 = t3->getAttrs();
    EXPECT_TRUE(a3->isType3Font());
    // The font's own matrix is reported, scaling by 0.01 and not by the usual 0.001 of other
    // fonts.
    EXPECT_EQ(a3->getFontMatrix(), QXCommonNS::QXTransMatrix(0.01f, 0, 0, 0.01f, 0, 0));
    EXPECT_EQ(a3->getFontBBox(), QXPDFNS::QXPDFRect(0, 0, 100, 80));

    QXPtr<QXPDFEditFont> j1(new QXPDFEditFont(lookup("J1"), 10));
    auto aj = j1->getAttrs();
    EXPECT_TRUE(aj->isCIDFont());
    // Composite and simple fonts exclude each other here, so code that branches on one test should
    // see the opposite answer from the other.
    EXPECT_FALSE(aj->isSimpleFont());
    EXPECT_EQ(aj->getRegistry(), QXName("Adobe"));
    EXPECT_EQ(aj->getOrdering(), QXName("Japan1"));
    EXPECT_EQ(aj->getSupplement(), 6);

    // Without a PDF-library font: the initial attributes; the name until set is empty.
    QXPtr<QXPDFEditFont> none(new QXPDFEditFont());
    EXPECT_EQ(none->getQXPDFFont(), nullptr);
    EXPECT_EQ(none->getAttrs()->getName(), QXName());
    EXPECT_EQ(none->getAttrs()->getFontMatrix(), QXCommonNS::QXTransMatrix());
    // A name can be set even when no library font stands behind the element.
    none->setResourceName(QXName("F9"));
    EXPECT_EQ(none->getResourceName(), QXName("F9"));
}
