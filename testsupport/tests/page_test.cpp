/*
 * Checks how page descriptions turn into page objects, by building a document in memory, reopening
 * its bytes through QPDF and comparing dictionary entries. The tests cover values set on a page,
 * values inherited from the page tree, output settings, rejected input, and the ways to pass raw
 * objects or edit the finished document. Most mistakes in a description show up when the bytes are
 * requested, not when the page or object is added, so the failure tests set up a builder first and
 * expect the exception from the build.
 */
#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "TestTools.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

namespace {

// The index counts from zero, unlike the builder's page references, and an index past the end
// throws from at() instead of reading out of bounds.
QPDFObjectHandle pageDict(QPDF& pdf, int index) {
    return QPDFPageDocumentHelper(pdf).getAllPages().at(index).getObjectHandle();
}

} // namespace

TEST(PdfBuilderPages, WritesBoxesRotationResourcesAndContentStreams) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.rotate = 90, .contents = {"BT /F1 12 Tf 72 720 Td (Hello) Tj ET"}});
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 300, 400},
                 .cropBox = ts::Rect{10, 20, 290, 380},
                 .bleedBox = ts::Rect{5, 5, 295, 395},
                 .trimBox = ts::Rect{15, 25, 285, 375},
                 .artBox = ts::Rect{290, 380, 10, 20}, // reversed corners stay as given
                 .rotate = -450,
                 .contents = {"0 0 m 10 10 l S", "BT ET"},
                 .annotations = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [" +
                                 ts::pageRef(1) + " /Fit] >>"},
                 .extra = "<< /UserUnit 2 >>"});

    auto doc = openPdf(pdf.bytes());
    ASSERT_EQ(QPDFPageDocumentHelper(*doc).getAllPages().size(), 2u);
    auto first = pageDict(*doc, 0);
    EXPECT_EQ(first.getKey("/Rotate").getIntValue(), 90);
    // The first page gives no media box, so this is the builder's default, written on the page
    // itself.
    EXPECT_EQ(first.getKey("/MediaBox").unparse(), "[ 0 0 595 842 ]");
    EXPECT_TRUE(first.getKey("/Resources").getKey("/Font").getKey("/F1").isDictionary());
    // The operator string has exactly 36 characters, so the test also fails if the builder adds a
    // line break or other padding to the stream.
    EXPECT_EQ(first.getKey("/Contents").getStreamData()->getSize(), 36u);

    auto second = pageDict(*doc, 1);
    // The angle is kept as given and not reduced: -450 is a full turn plus -90, which would
    // otherwise come back as 270.
    EXPECT_EQ(second.getKey("/Rotate").getIntValue(), -450);
    EXPECT_EQ(second.getKey("/MediaBox").unparse(), "[ 0 0 300 400 ]");
    EXPECT_EQ(second.getKey("/CropBox").unparse(), "[ 10 20 290 380 ]");
    EXPECT_EQ(second.getKey("/BleedBox").unparse(), "[ 5 5 295 395 ]");
    EXPECT_EQ(second.getKey("/TrimBox").unparse(), "[ 15 25 285 375 ]");
    EXPECT_EQ(second.getKey("/ArtBox").unparse(), "[ 290 380 10 20 ]");
    EXPECT_EQ(second.getKey("/UserUnit").getIntValue(), 2);
    auto contents = second.getKey("/Contents");
    // Two content strings give an array of two streams. The assertions stop the test before an
    // item is read from something that is not such an array.
    ASSERT_TRUE(contents.isArray());
    ASSERT_EQ(contents.getArrayNItems(), 2);
    EXPECT_EQ(contents.getArrayItem(1).getStreamData()->getSize(), 5u);
    auto link = second.getKey("/Annots").getArrayItem(0);
    EXPECT_TRUE(link.isIndirect());
    // Page references count from one, so pageRef(1) must lead to the first page. Object and
    // generation numbers are compared because they identify the object itself, not just equal
    // contents.
    EXPECT_EQ(link.getKey("/Dest").getArrayItem(0).getObjGen(), first.getObjGen());
}

TEST(PdfBuilderPages, PagesInheritFromThePageTree) {
    ts::PdfBuilder pdf;
    // With two kids per node, the four pages below give two intermediate nodes of two pages each
    // under the root, hence the counts of 2 and 4 checked later.
    pdf.pageTree() = {.mediaBox = ts::Rect{0, 0, 612, 792},
                      .cropBox = ts::Rect{36, 36, 576, 756},
                      .rotate = 270,
                      .resources = ts::Resources().extGState("GS1", "<< /CA 0.5 >>"),
                      .kidsPerNode = 2};
    for (int i = 0; i < 3; ++i)
        pdf.addPage({.contents = {"/GS1 gs"}});
    // An explicit zero has to be written to the page. If it were dropped as a default, the page
    // would inherit the 270 degrees of the tree.
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 100, 100}, .rotate = 0});

    auto doc = openPdf(pdf.bytes());
    auto pages = QPDFPageDocumentHelper(*doc).getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    auto page = pages[0].getObjectHandle();
    // Nothing was pushed down to the page: it really inherits, through an intermediate node.
    EXPECT_FALSE(page.hasKey("/MediaBox"));
    EXPECT_FALSE(page.hasKey("/Rotate"));
    EXPECT_FALSE(page.hasKey("/Resources"));
    auto parent = page.getKey("/Parent");
    EXPECT_EQ(parent.getKey("/Count").getIntValue(), 2);
    auto root = parent.getKey("/Parent");
    EXPECT_EQ(root.getKey("/Count").getIntValue(), 4);
    EXPECT_EQ(root.getKey("/Rotate").getIntValue(), 270);
    EXPECT_EQ(page.getKey("/Parent").getKey("/Parent").getKey("/CropBox").unparse(), "[ 36 36 576 756 ]");
    // This lookup follows the parent chain, in contrast to hasKey above, which sees only the
    // page's own dictionary. Passing false asks for no private copy of a shared value.
    EXPECT_EQ(pages[0].getAttribute("/MediaBox", false).unparse(), "[ 0 0 612 792 ]");
    EXPECT_TRUE(pages[0].getAttribute("/Resources", false).getKey("/ExtGState").hasKey("/GS1"));
    auto last = pages[3].getObjectHandle();
    EXPECT_EQ(last.getKey("/MediaBox").unparse(), "[ 0 0 100 100 ]");
    EXPECT_EQ(last.getKey("/Rotate").getIntValue(), 0);
}

TEST(PdfBuilderPages, OutputOptions) {
    ts::PdfBuilder pdf;
    pdf.addPage({.contents = {"BT /F1 12 Tf (uncompressed marker) Tj ET"}});

    std::string compressed = pdf.bytes();
    // Streams are compressed unless told otherwise, so the page text cannot be found in the raw
    // bytes.
    EXPECT_EQ(compressed.find("uncompressed marker"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(compressed.rfind("%PDF-1.7", 0), 0u);

    pdf.compress(false).version("2.0");
    std::string plain = pdf.bytes();
    EXPECT_NE(plain.find("uncompressed marker"), std::string::npos);
    EXPECT_EQ(plain.rfind("%PDF-2.0", 0), 0u);
    EXPECT_EQ(plain, pdf.bytes()) << "output must be reproducible";

    pdf.version("1.3");
    EXPECT_EQ(pdf.bytes().rfind("%PDF-1.3", 0), 0u);

    // Object streams belong to PDF 1.5 and later, so the version is raised again from the 1.3 set
    // just above.
    pdf.objectStreams(true).version("1.5");
    std::string packed = pdf.bytes();
    EXPECT_NE(packed.find("/ObjStm"), std::string::npos);
    EXPECT_EQ(QPDFPageDocumentHelper(*openPdf(packed)).getAllPages().size(), 1u);
}

TEST(PdfBuilderPages, BadDescriptionsThrowClearly) {
    // Syntax errors that QPDF would quietly repair into something else fail as well.
    for (const char* raw : {"<< /Broken [ >>", "<< /A 1 /B >>", "<< /A (open >>", "<< /A 1 >> junk"}) {
        ts::PdfBuilder unparsable;
        unparsable.addPage({.extra = raw});
        EXPECT_THROW(unparsable.bytes(), std::runtime_error) << raw;
        ts::PdfBuilder badObject;
        badObject.object(raw);
        EXPECT_THROW(badObject.bytes(), std::runtime_error) << raw;
    }

    ts::PdfBuilder badPage;
    // The document has a single page, so a reference to page 7 has no target.
    badPage.addPage({.annotations = {"<< /P " + ts::pageRef(7) + " >>"}});
    EXPECT_THROW(badPage.bytes(), std::runtime_error);

    ts::PdfBuilder badRef;
    // The number is made up by hand and no object was defined for it, unlike a reference returned
    // by object().
    badRef.resources().font("F1", ts::Ref{42});
    badRef.addPage({});
    EXPECT_THROW(badRef.bytes(), std::runtime_error);

    ts::PdfBuilder reused;
    ts::Ref defined = reused.object("<< /A 1 >>");
    // Defining the same reference twice is refused at once by object(), not at build time, and
    // with invalid_argument, which is not a kind of runtime_error.
    EXPECT_THROW(reused.object("<< /B 2 >>", defined), std::invalid_argument);
}

TEST(PdfBuilderPages, EscapeHatches) {
    ts::PdfBuilder pdf;
    // A font given as raw dictionary text, referring to another raw object.
    ts::Ref descriptor = pdf.object("<< /Type /FontDescriptor /FontName /Odd /Flags 4 >>");
    ts::Ref odd = pdf.object("<< /Type /Font /Subtype /TrueType /BaseFont /Odd /FontDescriptor " +
                             ts::objRef(descriptor) + " >>");
    pdf.addPage({.contents = {"BT /X1 10 Tf ET"},
                 .resources = ts::Resources().font("X1", odd),
                 .extra = "<< /MediaBox null >>"}); // null removes a key: a page without any box
    pdf.addPage({.omitResources = true});
    // The callback receives the QPDF document during the build. Its change is visible after
    // reopening, so it must run before the bytes are written.
    pdf.onBuild([](QPDF& q) {
        q.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    });
    auto doc = openPdf(pdf.bytes());

    auto first = pageDict(*doc, 0);
    EXPECT_FALSE(first.hasKey("/MediaBox"));
    auto font = first.getKey("/Resources").getKey("/Font").getKey("/X1");
    EXPECT_EQ(font.getKey("/FontDescriptor").getKey("/FontName").getName(), "/Odd");
    // The key must be absent altogether, which differs from an empty resource dictionary.
    EXPECT_FALSE(pageDict(*doc, 1).hasKey("/Resources"));
    EXPECT_EQ(doc->getRoot().getKey("/PageMode").getName(), "/UseOutlines");
}
