#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "QpdfOpen.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

TEST(PdfBuilderPages, WritesPagesWithBoxesRotationAndContent)
{
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.rotate = 90, .contents = {"BT /F1 12 Tf 72 720 Td (Hello) Tj ET"}});
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 300, 400},
                 .cropBox = ts::Rect{10, 20, 290, 380},
                 .rotate = -450,
                 .contents = {"0 0 m 10 10 l S", "BT ET"}});

    auto doc = openPdf(pdf.bytes());
    auto pages = QPDFPageDocumentHelper(*doc).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    auto first = pages[0].getObjectHandle();
    EXPECT_EQ(first.getKey("/Rotate").getIntValue(), 90);
    EXPECT_EQ(first.getKey("/MediaBox").unparse(), "[ 0 0 595 842 ]");
    EXPECT_TRUE(first.getKey("/Resources").getKey("/Font").getKey("/F1").isDictionary());
    auto second = pages[1].getObjectHandle();
    EXPECT_EQ(second.getKey("/Rotate").getIntValue(), -450);
    EXPECT_EQ(second.getKey("/CropBox").unparse(), "[ 10 20 290 380 ]");
    EXPECT_TRUE(second.getKey("/Contents").isArray());
    EXPECT_EQ(second.getKey("/Contents").getArrayItem(0).getStreamData()->getSize(), 15u);
}
