// Marked-content containers and points, PostScript XObjects and shadings.
#include <functional>

#include <gtest/gtest.h>

#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditMCPlace.h"
#include "quillet/QXPDFEditPS.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditShading.h"
#include "ElementsFixture.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditPSImpl.h"

using namespace QXPDFEditNS;
using namespace elements_test;
using QXCommonNS::QXName;
using QXCommonNS::QXPointT;
using QXCommonNS::QXTransMatrix;

namespace {

// Writes marked-content, shading and PostScript elements and checks the operators they give.
// Elements built by hand go through ownOperators, which writes one element into a fresh scratch
// content so that exact strings can be compared. Parsed pages are handed back with setContent,
// reopened and compared by what they draw. The filled rectangle made here serves as nested content
// with a known box and known output: one re and one f.
QXPtr<QXPDFEditPath> rect(float x, float y, float w, float h) {
    QXPtr<QXPDFEditPath> p(new QXPDFEditPath());
    p->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemRect(x, y, w, h)));
    p->setPaintOp(0x4);
    return p;
}

// In a call such as el(rect(...).get()) the temporary that holds the path lives to the end of the
// whole statement, so the raw pointer is still valid while the element is appended.
QXPtr<QXPDFEditElement> el(QXPDFEditElement* e) { return QXPtr<QXPDFEditElement>(e); }

// Each call gets its own scratch content, so nothing written or left open by an earlier call shows
// up in the result. Changes made to the element itself do carry over between calls.
std::vector<std::string> ownOperators(QXPDFEditElementImpl* impl) {
    auto ctx = scratchContent();
    impl->writeElement(ctx->getImpl(), nullptr);
    return operatorsOf(ctx->getQXPDFContent()->getAppendedContent());
}

} // namespace

TEST(MarkedContent, BeginMarksByProperties) {
    struct Case {
        int kind;
        const char* expected;
    };
    // The three kinds are properties by resource name, properties as an inline dictionary and no
    // properties; the first two need BDC and the last BMC.
    for (const Case c : {Case{0, "/P /MC0 BDC"}, Case{1, "/P <</MCID 3>> BDC"}, Case{2, "/P BMC"}}) {
        QXPtr<QXPDFEditMCContainer> container(new QXPDFEditMCContainer(QXName("P")));
        if (c.kind == 0) container->setProperties(QXName("MC0"));
        if (c.kind == 1) {
            auto props = QXPDFNS::QXPDFObject::newDictionary();
            props->setKey(QXPDFNS::QXPDFName("MCID"), *QXPDFNS::QXPDFObject::newInteger(3));
            container->setProperties(props);
        }
        QXPtr<QXPDFEditContent> nested(new QXPDFEditContent());
        nested->appendElement(el(rect(0, 0, 10, 10).get()));
        container->setContent(nested);
        const auto ops = ownOperators(container->getContainerImpl());
        ASSERT_FALSE(ops.empty());
        std::string first = ops.front();
        // The operator text may break lines inside the dictionary; turning them into spaces lets
        // the search for MCID 3 work whatever the layout.
        for (char& ch : first)
            if (ch == '\n') ch = ' ';
        // Four characters are enough to tell the kinds apart: "/P /" for a name, "/P <" for a
        // dictionary and "/P B" for no properties. The full text is compared only for the name,
        // since the spacing of a dictionary is not fixed.
        EXPECT_EQ(first.substr(0, 4), std::string(c.expected).substr(0, 4));
        if (c.kind == 1) {
            EXPECT_NE(first.find("MCID 3"), std::string::npos) << first;
        }
        if (c.kind == 0) {
            EXPECT_EQ(first, c.expected);
        }
        EXPECT_EQ(ops.back(), "EMC");
        // The fill stands directly before EMC, which shows that the nested content is written
        // inside the marks.
        EXPECT_EQ(ops[ops.size() - 2], "f");
        EXPECT_TRUE(container->getContent()->isContainerContent());
        // setContent also links the nested content back to its container, and that link must name
        // this very object.
        EXPECT_EQ(container->getContent()->getContainer(), container.get());
    }
    // Null properties become an empty dictionary: still BDC.
    QXPtr<QXPDFEditMCContainer> bdc(new QXPDFEditMCContainer(QXName("Span"), nullptr));
    ASSERT_TRUE(bdc->getProperties());
    EXPECT_TRUE(bdc->hasProperties());
    EXPECT_FALSE(bdc->copy(0x7, false));
}

TEST(MarkedContent, OutputMarkAndTextBrackets) {
    QXPtr<QXPDFEditMCContainer> container(new QXPDFEditMCContainer(QXName("Artifact")));
    QXPtr<QXPDFEditContent> nested(new QXPDFEditContent());
    nested->appendElement(el(rect(0, 0, 10, 10).get()));
    container->setContent(nested);
    // Switching the marks off drops only the marks; the nested path is still written.
    container->outputMark(false);
    EXPECT_EQ(ownOperators(container->getContainerImpl()), (std::vector<std::string>{"0 0 10 10 re", "f"}));
    container->outputMark(true);
    auto* impl = container->getContainerImpl();
    // These flags ask for a text object around the container. BT comes before the opening mark and
    // ET after EMC, so that the marks nest wholly inside the text object.
    impl->btBefore = true;
    impl->etAfter = true;
    const auto ops = ownOperators(impl);
    EXPECT_EQ(ops.front(), "BT");
    EXPECT_EQ(ops[1], "/Artifact BMC");
    EXPECT_EQ(ops[ops.size() - 2], "EMC");
    EXPECT_EQ(ops.back(), "ET");
    // No nested content: the marks alone.
    QXPtr<QXPDFEditMCContainer> bare(new QXPDFEditMCContainer(QXName("X")));
    EXPECT_EQ(ownOperators(bare->getContainerImpl()), (std::vector<std::string>{"/X BMC", "EMC"}));
}

TEST(MarkedContent, PendingRestoresNeverExceedOpenSaves) {
    struct Case {
        int open;
        int pending;
        int written;
    };
    // The number of Q operators is the smaller of the two counts: with 1 open and 3 pending one is
    // written, with 0 open none, and with 2 open and 1 pending one.
    for (const Case c : {Case{1, 3, 1}, Case{0, 3, 0}, Case{2, 1, 1}}) {
        auto ctx = scratchContent();
        auto* w = ctx->getImpl();
        // The count of open saves must be set before the element is written, which is why this
        // test calls writeElement itself and does not use ownOperators.
        w->writtenSaveCount = c.open;
        QXPtr<QXPDFEditMCContainer> container(new QXPDFEditMCContainer(QXName("P")));
        // The nested content is empty, so every Q counted below comes from the container's own
        // pending restores.
        container->setContent(QXPtr<QXPDFEditContent>(new QXPDFEditContent()));
        auto* impl = container->getContainerImpl();
        impl->writeRestore = true;
        impl->restoreCount = c.pending;
        impl->writeElement(w, nullptr);
        int q = 0;
        for (const auto& op : operatorsOf(ctx->getQXPDFContent()->getAppendedContent()))
            if (op == "Q") ++q;
        EXPECT_EQ(q, c.written);
        // The pending count is brought down to the number really written, here from 3 to 1 or 0,
        // so that it agrees with the output.
        EXPECT_EQ(impl->restoreCount, c.written);
    }
}

TEST(MarkedContent, ContainerBoxUnitesItsElements) {
    QXPtr<QXPDFEditMCContainer> container(new QXPDFEditMCContainer(QXName("P")));
    QXPtr<QXPDFEditContent> nested(new QXPDFEditContent());
    QXPtr<QXPDFEditPath> flat(new QXPDFEditPath()); // an empty box first
    nested->appendElement(el(flat.get()));
    nested->appendElement(el(rect(10, 10, 10, 10).get()));
    nested->appendElement(el(rect(30, 0, 5, 5).get()));
    container->setContent(nested);
    // The rectangles cover 10 to 20 by 10 to 20 and 30 to 35 by 0 to 5, which unite to 10, 0, 35,
    // 20. If the empty path's box counted as a point at the origin, the left edge would become 0.
    EXPECT_EQ(container->getBBox(false), QXPDFNS::QXPDFRect(10, 0, 35, 20));
    EXPECT_TRUE(container->getQuadPoint(false).isEmpty());
}

TEST(MarkedContent, PointsWriteMPorDP) {
    QXPtr<QXPDFEditMCPlace> mp(new QXPDFEditMCPlace(QXName("Tag")));
    EXPECT_EQ(ownOperators(mp->getPlaceImpl()), (std::vector<std::string>{"/Tag MP"}));
    EXPECT_FALSE(mp->hasProperties());
    // Setting a properties name is enough to turn the written operator from MP into DP.
    mp->setProperties(QXName("Props1"));
    EXPECT_EQ(ownOperators(mp->getPlaceImpl()), (std::vector<std::string>{"/Tag /Props1 DP"}));
    EXPECT_TRUE(mp->getBBox(false) == QXPDFNS::QXPDFRect());
    EXPECT_FALSE(mp->copy(0x7, false));
}

TEST(MarkedContent, ParsedContainersWriteBackUnchanged) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    pdf.resources().properties("MC0", "<< /MCID 0 >>");
    pdf.addPage({.contents = {"/P /MC0 BDC 0 0 1 rg 10 10 100 20 re f EMC\n"
                              "/Span << /MCID 1 >> BDC BT /F1 12 Tf 72 700 Td (Tagged) Tj ET EMC\n"
                              "/Outer BMC /Inner BMC 1 w 0 0 m 50 50 l S EMC EMC\n"
                              "/Pt MP /Pt2 << /A 1 >> DP\n"}});
    auto doc = OpenedPdf::from(pdf);
    const auto before = effectOfPage(*doc.page);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    // The page opens four containers, but /Inner lies inside /Outer and is reached only through
    // that container's content, so three are counted.
    EXPECT_EQ(countOf(*content, QXPDFEditObject::MCContainer), 3);
    EXPECT_EQ(countOf(*content, QXPDFEditObject::MCPlace), 2);
    doc.edit->setContent(content.get());
    EXPECT_EQ(effectOfPage(*doc.reopened().page), before);
    // With every mark switched off, the page draws the same without marked content.
    auto c2 = doc.edit->getContent(0xFFFFFFFFu);
    // std::function gives the lambda a name it can call itself by, which is needed to go down
    // through nested containers.
    std::function<void(QXPDFEditContent&)> unmark = [&](QXPDFEditContent& c) {
        for (int i = 0; i < c.getElementCount(); ++i)
            if (auto e = c.getElement(i); e->getType() == QXPDFEditObject::MCContainer) {
                // The type test just above is what makes this unchecked cast valid.
                auto* container = static_cast<QXPDFEditMCContainer*>(e.get());
                container->outputMark(false);
                // Without going down here /Inner would keep its marks; a container may have no
                // content, so that is tested first.
                if (container->getContent()) unmark(*container->getContent());
            }
    };
    unmark(*c2);
    doc.edit->setContent(c2.get());
    for (const auto& line : effectOfPage(*doc.reopened().page)) {
        EXPECT_EQ(line.find("BDC"), std::string::npos) << line;
        EXPECT_EQ(line.find("EMC"), std::string::npos) << line;
    }
}

TEST(ShadingElement, OperatorNameAndQuadrilateral) {
    QXPtr<QXPDFEditShading> shading(new QXPDFEditShading());
    // A shading without a resource name writes nothing, since sh cannot do without its operand.
    EXPECT_EQ(ownOperators(shading->getShadingImpl()), std::vector<std::string>{});
    shading->setResourceName(QXName("S1"));
    EXPECT_EQ(ownOperators(shading->getShadingImpl()), (std::vector<std::string>{"/S1 sh"}));
    EXPECT_FALSE(shading->copy(0x7, false));
    // Parsed shadings: the unit square without a /BBox, the box with one, through the matrix.
    testsupport::PdfBuilder pdf;
    pdf.resources().shading("Sh0", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
    pdf.resources().shading("Sh1", "<< /ShadingType 2 /ColorSpace /DeviceRGB /BBox [10 20 30 40] /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
    // /Sh0 is drawn under the page's initial matrix, while /Sh1 is moved by 5 in both directions,
    // so each expected quadrilateral shows a different step.
    pdf.addPage({.contents = {"/Sh0 sh q 1 0 0 1 5 5 cm /Sh1 sh Q"}});
    auto doc = OpenedPdf::from(pdf);
    const auto before = effectOfPage(*doc.page);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    std::vector<QXPtr<QXPDFEditShading>> found;
    for (int i = 0; i < content->getElementCount(); ++i)
        if (auto e = content->getElement(i); e->getType() == QXPDFEditObject::Shading) found.emplace_back(e);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->getResourceName(), QXName("Sh0"));
    // Corners run from upper left and upper right to lower left and lower right; with no /BBox and
    // no matrix change they are those of the unit square.
    EXPECT_EQ(found[0]->getQuadPoint(false), QXQuadPoint(QXPointT<float>(0, 1), QXPointT<float>(1, 1),
                                                         QXPointT<float>(0, 0), QXPointT<float>(1, 0)));
    // The box from 10, 20 to 30, 40 moved by 5 and 5 reaches from 15, 25 to 35, 45.
    EXPECT_EQ(found[1]->getQuadPoint(false), QXQuadPoint(QXPointT<float>(15, 45), QXPointT<float>(35, 45),
                                                         QXPointT<float>(15, 25), QXPointT<float>(35, 25)));
    doc.edit->setContent(content.get());
    EXPECT_EQ(effectOfPage(*doc.reopened().page), before);
    // Not delivered when shadings are not asked for.
    auto withoutShadings = doc.edit->getContent(0x7);
    ASSERT_TRUE(withoutShadings);
    for (int i = 0; i < withoutShadings->getElementCount(); ++i)
        EXPECT_NE(withoutShadings->getElement(i)->getType(), QXPDFEditObject::Shading);
}

TEST(PostScriptElement, ParsedAndRenamed) {
    testsupport::PdfBuilder pdf;
    auto ps = pdf.stream("<< /Type /XObject /Subtype /PS >>", "0 0 moveto");
    pdf.resources().xobject("PS0", ps);
    pdf.addPage({.contents = {"/PS0 Do"}});
    auto doc = OpenedPdf::from(pdf);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->getElementCount(), 1);
    auto element = content->getElement(0);
    ASSERT_EQ(element->getType(), QXPDFEditObject::PS);
    // The type assertion above must hold before this cast, as the cast itself checks nothing.
    auto* psElement = static_cast<QXPDFEditPS*>(element.get());
    EXPECT_EQ(psElement->getResourceName(), QXName("PS0"));
    EXPECT_EQ(ownOperators(psElement->getPSImpl()), (std::vector<std::string>{"/PS0 Do"}));
    // Renaming changes only what the element writes; the test adds no /PS1 entry to the page.
    psElement->setResourceName(QXName("PS1"));
    EXPECT_EQ(ownOperators(psElement->getPSImpl()), (std::vector<std::string>{"/PS1 Do"}));
    // Only the full parse delivers PostScript XObjects; a caller's element writes nothing.
    auto partial = doc.edit->getContent(0xF);
    ASSERT_TRUE(partial);
    // The page draws a single XObject, so leaving out PostScript leaves no elements, yet the
    // content itself is still returned.
    EXPECT_EQ(partial->getElementCount(), 0);
    QXPDFEditPS made;
    made.setResourceName(QXName("X"));
    // Unlike a shading, an element made by the caller is not written merely because it has a name.
    EXPECT_EQ(ownOperators(made.getPSImpl()), std::vector<std::string>{});
}
