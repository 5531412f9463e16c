// Form XObject elements: parsed forms with nested content, caller-made forms written into a page
// or another form, private copies under a new name, use counts, and geometry.
#include <gtest/gtest.h>

#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditPath.h"
#include "ElementsFixture.h"
#include "QXPDFEditFormImpl.h"
#include "QXPDFEditPageImpl.h"

using namespace QXPDFEditNS;
using namespace elements_test;
using QXCommonNS::QXName;
using QXCommonNS::QXPointT;
using QXCommonNS::QXTransMatrix;

namespace {

QXPtr<QXPDFEditForm> formAt(QXPDFEditContent& content, int nth = 0) {
    for (int i = 0; i < content.getElementCount(); ++i)
        if (auto e = content.getElement(i); e && e->getType() == QXPDFEditObject::Form && nth-- == 0)
            return QXPtr<QXPDFEditForm>(e);
    return nullptr;
}

// A page drawing form Fm1 (which draws image Im1 and form Fm2) twice.
testsupport::PdfBuilder nestedForms() {
    testsupport::PdfBuilder pdf;
    testsupport::Resources inner;
    inner.xobject("Im1", pdf.image(testsupport::Image{.width = 2, .height = 2}));
    auto fm2 = pdf.form(testsupport::Form{.content = "0 1 0 rg 0 0 10 10 re f", .bbox = {0, 0, 10, 10}});
    inner.xobject("Fm2", fm2);
    auto fm1 = pdf.form(testsupport::Form{.content = "q 50 0 0 50 0 0 cm /Im1 Do Q /Fm2 Do 1 0 0 rg 0 0 m 100 100 l S",
                                          .bbox = {0, 0, 100, 100},
                                          .matrix = std::array<double, 6>{2, 0, 0, 2, 0, 0},
                                          .resources = inner});
    pdf.resources().xobject("Fm1", fm1);
    pdf.addPage({.contents = {"q 1 0 0 1 50 60 cm /Fm1 Do Q q 0.5 0 0 0.5 300 300 cm /Fm1 Do Q"}});
    return pdf;
}

} // namespace

TEST(FormElement, ParsedFormsAndTheirNestedContent) {
    auto doc = OpenedPdf::from(nestedForms());
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    auto form = formAt(*content);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getResourceName(), QXName("Fm1"));
    EXPECT_TRUE(form->getObjectId().isIndirect());
    EXPECT_FALSE(form->copy(0x7, false));
    auto nested = form->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(nested);
    EXPECT_EQ(form->getContent(0xFFFFFFFFu), nested); // parsed once
    EXPECT_TRUE(nested->isFormContent());
    ASSERT_EQ(nested->getElementCount(), 3); // image, form, path
    auto inner = formAt(*nested);
    ASSERT_TRUE(inner);
    auto innerContent = inner->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(innerContent);
    ASSERT_EQ(innerContent->getElementCount(), 1);
    // The inner rectangle on the page: its own box (half a line width wider), then Fm1's matrix
    // (2x) and placement (50, 60).
    auto rect = innerContent->getElement(0);
    const auto box = rect->getBBox(true);
    EXPECT_NEAR(box.x0, 49, 1e-3);
    EXPECT_NEAR(box.y0, 59, 1e-3);
    EXPECT_NEAR(box.x1, 71, 1e-3);
    EXPECT_NEAR(box.y1, 81, 1e-3);
    // The form's box: its bbox through its matrix and placement, the same in content and page space.
    EXPECT_EQ(form->getBBox(false), QXPDFNS::QXPDFRect(50, 60, 250, 260));
    EXPECT_EQ(form->getBBox(true), QXPDFNS::QXPDFRect(50, 60, 250, 260));
    form->setMatrix(QXTransMatrix(1, 0, 0, 1, 0, 0), false, true);
    EXPECT_EQ(form->getBBox(true), QXPDFNS::QXPDFRect(0, 0, 200, 200));
    // Written back (page and form), everything draws the same.
    auto fresh = OpenedPdf::from(nestedForms());
    const auto before = effectOfPage(*fresh.page);
    auto c2 = fresh.edit->getContent(0xFFFFFFFFu);
    auto f2 = formAt(*c2);
    auto n2 = f2->getContent(0xFFFFFFFFu);
    f2->setContent(n2.get());
    fresh.edit->setContent(c2.get());
    EXPECT_EQ(effectOfPage(*fresh.reopened().page), before);
}

TEST(FormElement, RemovingWithinAFormReleasesItsOwnNames) {
    auto doc = OpenedPdf::from(nestedForms());
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto form = formAt(*content);
    auto nested = form->getContent(0xFFFFFFFFu);
    auto* impl = form->getFormImpl();
    EXPECT_EQ(impl->imageCounts[QXName("Im1")], 1);
    EXPECT_EQ(impl->formCounts[QXName("Fm2")], 1);
    // The page counts the two uses of Fm1, not the names inside it.
    auto* page = doc.edit->getImplObject();
    EXPECT_EQ(page->formCounts[QXName("Fm1")], 2);
    EXPECT_EQ(page->imageCounts.count(QXName("Im1")), 0u);
    ASSERT_TRUE(nested->removeElement(0)); // the image
    auto resources = form->getQXPDFForm()->getResources();
    auto xobjects = form->getQXPDFForm()->lookupDictionary(*resources, QXPDFNS::QXPDFName("XObject"));
    ASSERT_TRUE(xobjects);
    EXPECT_FALSE(xobjects->hasKey(QXPDFNS::QXPDFName("Im1")));
    EXPECT_TRUE(xobjects->hasKey(QXPDFNS::QXPDFName("Fm2")));
    // A name the form does not define is counted where it is defined.
    impl->addImageResource(QXName("Elsewhere"));
    EXPECT_EQ(impl->imageCounts.count(QXName("Elsewhere")), 0u);
    EXPECT_EQ(page->imageCounts[QXName("Elsewhere")], 1);
}

TEST(FormElement, NewFormWrittenIntoAPage) {
    auto doc = OpenedPdf::from(nestedForms());
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    QXPtr<QXPDFEditFormAttrs> attrs(new QXPDFEditFormAttrs());
    attrs->setBBox(QXPDFNS::QXPDFRect(0, 0, 20, 20));
    attrs->setMatrix(QXTransMatrix(1, 0, 0, 1, 0, 0));
    QXPtr<QXPDFEditForm> form(new QXPDFEditForm(attrs, QXTransMatrix(1, 0, 0, 1, 400, 400), doc.doc.get()));
    // Its content: one filled square.
    QXPtr<QXPDFEditContent> inside(new QXPDFEditContent());
    QXPtr<QXPDFEditPath> square(new QXPDFEditPath());
    square->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemRect(0, 0, 20, 20)));
    square->setPaintOp(0x4);
    inside->appendElement(QXPtr<QXPDFEditElement>(square.get()));
    form->setContent(inside.get());
    content->appendElement(QXPtr<QXPDFEditElement>(form.get()));
    const auto ops = operatorsOf(written(*content));
    const std::string name = QXPDFNS::QXPDFName::fromQXName(form->getResourceName()).getText();
    ASSERT_FALSE(name.empty());
    const std::vector<std::string> tail(ops.end() - 4, ops.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"q", "1 0 0 1 400 400 cm", "/" + name + " Do", "Q"}));
    EXPECT_TRUE(hasXObject(*doc.page, name.c_str()));
    EXPECT_EQ(doc.edit->getImplObject()->formCounts[form->getResourceName()], 1);
    EXPECT_EQ(form->getQXPDFForm()->getBBox(), QXPDFNS::QXPDFRect(0, 0, 20, 20));
    doc.edit->setContent(content.get());
    const auto effect = effectOfPage(*doc.reopened().page);
    ASSERT_FALSE(effect.empty());
    EXPECT_NE(effect.back().find("re 0.0000 0.0000 20.0000 20.0000"), std::string::npos) << effect.back();
    EXPECT_NE(effect.back().find("ctm[1.0000 0.0000 0.0000 1.0000 400.0000 400.0000]"), std::string::npos);
    // Written into another form's content, the name comes from that form.
    auto fm1 = formAt(*content);
    auto nested = fm1->getContent(0xFFFFFFFFu);
    QXPtr<QXPDFEditForm> second(new QXPDFEditForm(attrs, QXTransMatrix(), doc.doc.get()));
    nested->appendElement(QXPtr<QXPDFEditElement>(second.get()));
    fm1->setContent(nested.get());
    auto resources = fm1->getQXPDFForm()->getResources();
    auto xobjects = fm1->getQXPDFForm()->lookupDictionary(*resources, QXPDFNS::QXPDFName("XObject"));
    ASSERT_TRUE(xobjects);
    EXPECT_TRUE(xobjects->hasKey(QXPDFNS::QXPDFName::fromQXName(second->getResourceName())));
    // A form without form or Do writes nothing; one without content gets a form from setContent.
    QXPtr<QXPDFEditForm> bare(new QXPDFEditForm());
    auto c3 = scratchContent();
    c3->appendElement(QXPtr<QXPDFEditElement>(bare.get()));
    for (const auto& op : operatorsOf(written(*c3))) EXPECT_EQ(op.find("Do"), std::string::npos);
    EXPECT_FALSE(bare->getContent(0xFFFFFFFFu));
    EXPECT_FALSE(bare->cloneResource());
}

TEST(FormElement, CloneResourceGivesAPrivateCopy) {
    auto doc = OpenedPdf::from(nestedForms());
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto first = formAt(*content, 0), second = formAt(*content, 1);
    auto original = first->getContent(0xFFFFFFFFu);
    const auto originalId = first->getQXPDFForm()->getObjectId();
    ASSERT_TRUE(second->cloneResource());
    EXPECT_NE(second->getResourceName(), QXName("Fm1"));
    EXPECT_FALSE(second->getQXPDFForm()->getObjectId() == originalId);
    EXPECT_EQ(doc.edit->getImplObject()->formCounts[QXName("Fm1")], 1);
    EXPECT_TRUE(hasXObject(*doc.page, "Fm1")); // still used by the first Do
    // Editing the copy leaves the original alone.
    auto copyContent = second->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(copyContent);
    EXPECT_NE(copyContent, original);
    copyContent->removeElement(copyContent->getElementCount() - 1);
    second->setContent(copyContent.get());
    doc.edit->setContent(content.get());
    auto again = doc.reopened();
    const auto effect = effectOfPage(*again.page);
    int strokes = 0;
    for (const auto& line : effect)
        if (line.find_first_not_of(' ') != std::string::npos && line.compare(line.find_first_not_of(' '), 2, "S ") == 0)
            ++strokes;
    EXPECT_EQ(strokes, 1);
}
