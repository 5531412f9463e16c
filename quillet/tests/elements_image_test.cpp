// Images: new images placed and registered under a new name, renamed, inline images, copies,
// quadrilaterals, image data, and parsed images moved or removed with their resources released.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "qxpdf/QXPDFQPDF.h"

#include "quillet/QXPDFEditImage.h"
#include "ElementsFixture.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditImageImpl.h"
#include "QXPDFEditPageImpl.h"

using namespace QXPDFEditNS;
using namespace elements_test;
using QXCommonNS::QXName;
using QXCommonNS::QXPointT;
using QXCommonNS::QXTransMatrix;

namespace {

// Builds small PDFs in memory, parses a page into elements, adds or changes images and compares
// the operators, XObject entries and drawing that result. The shared page draws XObject /Im1,
// XObject /Im2 and an inline image in that order, so imageAt finds them at positions 0, 1 and 2.
// New images begin as bare streams with no entry on the page, and tests look at their names after
// the content has been written or appended. Tests that check what is stored hand the content back
// to the page, reopen the document and parse or compare again.
testsupport::PdfBuilder twoImages() {
    testsupport::PdfBuilder pdf;
    pdf.addImage("Im1", testsupport::Image{.width = 4, .height = 2});
    pdf.addImage("Im2", testsupport::Image{.width = 3, .height = 3, .colorSpace = testsupport::ColorSpace::DeviceGray});
    pdf.addPage({.contents = {"q 100 0 0 50 10 20 cm /Im1 Do Q q 30 0 0 30 200 200 cm /Im2 Do Q "
                              "q 20 0 0 10 300 300 cm BI /W 2 /H 1 /CS /G /BPC 8 ID \x10\x80 EI Q"}});
    return pdf;
}

// The position is zero-based and counts images only: nth is lowered last in the condition, so
// other elements do not use it up. Containers are not entered, and null is returned when there are
// too few images.
QXPtr<QXPDFEditImage> imageAt(QXPDFEditContent& content, int nth) {
    for (int i = 0; i < content.getElementCount(); ++i)
        if (auto e = content.getElement(i); e && e->getType() == QXPDFEditObject::Image && nth-- == 0)
            return QXPtr<QXPDFEditImage>(e);
    return nullptr;
}

// A new image XObject stream in the document.
QXPtr<QXPDFNS::QXPDFObject> newImageStream(OpenedPdf& doc) {
    QPDF* qpdf = QXPDFNS::qpdfOf(*doc.doc);
    // The explicit length keeps the zero bytes; built from a plain C string, the data would end
    // after the first byte instead of filling 2 x 2 gray samples of 8 bits.
    QPDFObjectHandle s = qpdf->newStream(std::string("\xFF\x00\xFF\x00", 4));
    s.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
    // The stream belongs to the document but no page resource names it yet.
    return QXPtr<QXPDFNS::QXPDFObject>(new QXPDFNS::QXPDFObject(doc.doc->getDocData(), s));
}

} // namespace

TEST(ImageElement, ParsedImagesAndTheirData) {
    auto doc = OpenedPdf::from(twoImages());
    // With every bit set the parse delivers all kinds the tests look for; a narrower mask leaves
    // some out, as the shading and PostScript tests show.
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    auto im1 = imageAt(*content, 0), inl = imageAt(*content, 2);
    ASSERT_TRUE(im1);
    ASSERT_TRUE(inl);
    EXPECT_EQ(im1->getResourceName(), QXName("Im1"));
    EXPECT_EQ(im1->getWidth(), 4);
    EXPECT_EQ(im1->getHeight(), 2);
    EXPECT_EQ(im1->getBitsPerComponent(), 8);
    EXPECT_FALSE(im1->isInlineImage());
    EXPECT_FALSE(im1->isStencilMask());
    ASSERT_TRUE(im1->getColorSpace());
    EXPECT_EQ(im1->getColorSpace()->getColorSpaceName(), QXPDFNS::QXPDFName(QXPDFNS::QXPDFNameEnum::DeviceRGB));
    auto data = im1->getDecodedStream();
    ASSERT_TRUE(data);
    // Width 4 times height 2 times three RGB components of one byte gives 24 bytes.
    EXPECT_EQ(data->getSize(), 4u * 2 * 3);
    EXPECT_FALSE(im1->getJpegStream());
    EXPECT_TRUE(im1->getObjectId().isIndirect());
    EXPECT_TRUE(inl->isInlineImage());
    EXPECT_EQ(inl->getWidth(), 2);
    EXPECT_FALSE(inl->getOpeXObjectImage());
    // An inline image cannot be copied this way, so callers must be ready for a null result.
    EXPECT_FALSE(inl->copy(0x7, false));
    // The unit square placed by the image's matrix.
    EXPECT_EQ(im1->getQuadPoint(false), QXQuadPoint(QXPointT<float>(10, 70), QXPointT<float>(110, 70),
                                                    QXPointT<float>(10, 20), QXPointT<float>(110, 20)));
    // The matrix scales the unit square by 100 and 50 and moves it by 10 and 20, so x runs from 10
    // to 110 and y from 20 to 70.
    EXPECT_EQ(im1->getBBox(false), QXPDFNS::QXPDFRect(10, 20, 110, 70));
    // Everything written back draws the same.
    const auto before = effectOfPage(*doc.page);
    // The drawn effect had to be taken before this call, because the call replaces the page's
    // content and a later reading would compare the result with itself.
    doc.edit->setContent(content.get());
    EXPECT_EQ(effectOfPage(*doc.reopened().page), before);
}

TEST(ImageElement, NewImageTakesANewNameFromThePage) {
    auto doc = OpenedPdf::from(twoImages());
    const size_t drawn = effectOfPage(*doc.page).size();
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    QXPtr<QXPDFEditImage> image(new QXPDFEditImage(newImageStream(doc), QXTransMatrix(100, 0, 0, 50, 10, 20)));
    EXPECT_EQ(image->getWidth(), 0); // no operator yet
    // The second QXPtr refers to the same element, so a name given to it during the write can be
    // read through image afterwards.
    content->appendElement(QXPtr<QXPDFEditElement>(image.get()));
    const auto ops = operatorsOf(written(*content));
    // Without this guard the step back by four from the end could leave the vector.
    ASSERT_GE(ops.size(), 4u);
    const std::string name = QXPDFNS::QXPDFName::fromQXName(image->getResourceName()).getText();
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, "Im1");
    EXPECT_NE(name, "Im2");
    // The new image was appended behind the parsed ones, so its operators are the last four; its
    // matrix is kept between q and Q and does not reach later drawing.
    const std::vector<std::string> tail(ops.end() - 4, ops.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"q", "100 0 0 50 10 20 cm", "/" + name + " Do", "Q"}));
    // The name has to resolve in the page's resources as well, or the Do operator would have
    // nothing to draw.
    EXPECT_TRUE(hasXObject(*doc.page, name.c_str()));
    // Renamed, it is written under the given name without asking the page.
    QXPtr<QXPDFEditContent> other(new QXPDFEditContent());
    QXPtr<QXPDFEditImage> renamed(new QXPDFEditImage(newImageStream(doc), QXTransMatrix(1, 0, 0, 1, 0, 0)));
    renamed->setResourceName(QXName("Pic"));
    other->appendElement(QXPtr<QXPDFEditElement>(renamed.get()));
    doc.edit->appendContent(other.get());
    EXPECT_TRUE(hasXObject(*doc.page, "Pic"));
    // A name another image holds is not taken over: the image gets a free one.
    QXPtr<QXPDFEditImage> clash(new QXPDFEditImage(newImageStream(doc), QXTransMatrix()));
    // Im1 is already held by the page's first image, which forces the conflict.
    clash->setResourceName(QXName("Im1"));
    QXPtr<QXPDFEditContent> third(new QXPDFEditContent());
    third->appendElement(QXPtr<QXPDFEditElement>(clash.get()));
    doc.edit->appendContent(third.get());
    EXPECT_NE(clash->getResourceName(), QXName("Im1"));
    // The page's own content was not replaced: it draws what it drew, then the two new images.
    EXPECT_EQ(effectOfPage(*doc.reopened().page).size(), drawn + 2);
}

TEST(ImageElement, InlineImageAndAccessors) {
    // A 1 x 1 gray image at 8 bits needs exactly one byte, which the string's explicit length
    // supplies.
    QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> data(new QXPDFNS::QXPDFOperatorInlineImageData(
        QXPDFNS::QXPDFOperand::makeDictionary({QXPDFNS::QXPDFOperand::makeName("W"), QXPDFNS::QXPDFOperand::makeNumber(1),
                                               QXPDFNS::QXPDFOperand::makeName("H"), QXPDFNS::QXPDFOperand::makeNumber(1),
                                               QXPDFNS::QXPDFOperand::makeName("CS"), QXPDFNS::QXPDFOperand::makeName("G"),
                                               QXPDFNS::QXPDFOperand::makeName("BPC"), QXPDFNS::QXPDFOperand::makeNumber(8)}),
        std::string("\x80", 1)));
    QXPtr<QXPDFEditImage> image(new QXPDFEditImage(data, QXTransMatrix(5, 0, 0, 5, 1, 1)));
    EXPECT_TRUE(image->isInlineImage());
    EXPECT_FALSE(image->copy(0x7, false));
    // Inline data travels within the content and needs no resource name, so a scratch content is
    // enough here.
    auto content = scratchContent();
    content->appendElement(QXPtr<QXPDFEditElement>(image.get()));
    const auto ops = operatorsOf(written(*content));
    ASSERT_EQ(ops.size(), 6u); // q cm BI ID EI Q
    EXPECT_EQ(ops[2], "BI");
    EXPECT_EQ(ops[4], "EI");
    // An operator of another type given to the setter leaves the getter null instead of being
    // passed off as image data.
    image->setOpeInlineImageData(QXPtr<QXPDFNS::QXPDFOperator>(new QXPDFNS::QXPDFOperatorBeginInlineImage()));
    EXPECT_FALSE(image->getOpeInlineImageData());
    QXPDFEditImage empty;
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_FALSE(empty.isStencilMask());
    EXPECT_FALSE(empty.getSoftMask());
    // Written where no name can be had (no page, no form), the image writes nothing.
    QXPtr<QXPDFEditImage> unnamed(new QXPDFEditImage());
    auto c2 = scratchContent();
    c2->appendElement(QXPtr<QXPDFEditElement>(unnamed.get()));
    // Only Do is ruled out, so state operators around the missing image would not fail the test.
    for (const auto& op : operatorsOf(written(*c2))) EXPECT_EQ(op.find("Do"), std::string::npos);
}

TEST(ImageElement, CopyDrawsTheSameImageUnderANewName) {
    auto doc = OpenedPdf::from(twoImages());
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto im1 = imageAt(*content, 0);
    auto copied = im1->copy(0x1, false);
    ASSERT_TRUE(copied);
    // The copy keeps the size of 100 by 50 but starts at x 300, which gives the box 300, 20, 400,
    // 70 checked at the end.
    copied->setMatrix(QXTransMatrix(100, 0, 0, 50, 300, 20), false, true);
    content->appendElement(copied);
    doc.edit->setContent(content.get());
    auto again = doc.reopened();
    auto c2 = again.edit->getContent(0xFFFFFFFFu);
    // The copy was appended after the three parsed images, hence position 3.
    auto first = imageAt(*c2, 0), last = imageAt(*c2, 3);
    ASSERT_TRUE(last);
    EXPECT_NE(last->getResourceName(), first->getResourceName());
    // Both names lead to one stream, so copying adds a resource entry but no second set of image
    // data. The ids are compared within the reopened document, where saving cannot have numbered
    // them differently.
    EXPECT_EQ(last->getObjectId(), first->getObjectId());
    EXPECT_EQ(last->getBBox(false), QXPDFNS::QXPDFRect(300, 20, 400, 70));
}

TEST(ImageElement, RemovedAndReplacedImagesReleaseTheirNames) {
    auto doc = OpenedPdf::from(twoImages());
    const size_t drawn = effectOfPage(*doc.page).size();
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    // Im2 drawn once: removing it drops its entry; Im1 gets a new graphic image under a new name.
    auto im2 = imageAt(*content, 1);
    // Removal changes the page's resources at once, before any setContent. Later positions move
    // down by one, but Im1 stays at 0.
    ASSERT_TRUE(content->removeElement(im2->getIndexAtContent()));
    EXPECT_FALSE(hasXObject(*doc.page, "Im2"));
    EXPECT_TRUE(hasXObject(*doc.page, "Im1"));
    auto im1 = imageAt(*content, 0);
    // Replacing the image releases the old name and takes a new one straight away, while the page
    // content follows only with setContent below.
    im1->setQXPDFGraphicImage(newImageStream(doc), true);
    EXPECT_FALSE(hasXObject(*doc.page, "Im1"));
    const QXName renamed = im1->getResourceName();
    EXPECT_NE(renamed, QXName("Im1"));
    doc.edit->setContent(content.get());
    auto again = doc.reopened();
    EXPECT_TRUE(hasXObject(*again.page, QXPDFNS::QXPDFName::fromQXName(renamed).getText().c_str()));
    const auto effect = effectOfPage(*again.page);
    // One of the drawn images is gone and the replaced one still counts, so the total falls by
    // exactly one.
    ASSERT_EQ(effect.size(), drawn - 1);
    // Replacement keeps the element's place in the content, so the new name turns up in the first
    // drawn entry.
    EXPECT_NE(effect[0].find(QXPDFNS::QXPDFName::fromQXName(renamed).getText()), std::string::npos);
}

TEST(ImageElement, MasksAndIntent) {
    testsupport::PdfBuilder pdf;
    auto mask = pdf.image(testsupport::Image{.width = 2, .height = 2, .colorSpace = testsupport::ColorSpace::DeviceGray});
    // For a stencil mask the decode array [1 0] swaps the meaning of the sample bits, which
    // isReverseImage reports further down.
    auto stencil = pdf.image(testsupport::Image{.width = 8, .height = 1, .imageMask = true, .decode = "[1 0]"});
    pdf.addImage("Soft", testsupport::Image{.width = 2, .height = 2, .softMask = mask, .extra = "<< /Intent /Saturation >>"});
    // A color key is an array with a lowest and highest value per component, so RGB takes six
    // numbers; an explicit mask would be a stream instead, which is why hasExplicitMask stays
    // false.
    pdf.addImage("Keyed", testsupport::Image{.width = 2, .height = 2, .colorKeyMask = "[0 10 0 10 0 10]"});
    pdf.resources().xobject("Stencil", stencil);
    // The drawing order fixes the positions 0, 1 and 2 used with imageAt.
    pdf.addPage({.contents = {"/Soft Do /Keyed Do /Stencil Do"}});
    auto doc = OpenedPdf::from(pdf);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto soft = imageAt(*content, 0), keyed = imageAt(*content, 1), st = imageAt(*content, 2);
    ASSERT_TRUE(soft && keyed && st);
    EXPECT_TRUE(soft->hasSoftMask());
    EXPECT_FALSE(soft->hasColorKeyMask());
    auto sm = soft->getSoftMask();
    ASSERT_TRUE(sm);
    EXPECT_EQ(sm->getWidth(), 2);
    EXPECT_EQ(soft->getIntent(), QXName("Saturation"));
    EXPECT_TRUE(keyed->hasColorKeyMask());
    EXPECT_FALSE(keyed->hasExplicitMask());
    EXPECT_TRUE(st->isStencilMask());
    EXPECT_TRUE(st->isReverseImage());
    EXPECT_FALSE(keyed->isReverseImage());
}
