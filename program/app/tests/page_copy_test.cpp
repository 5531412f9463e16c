// One-page copies, page records and the renderable-size check.
#include <gtest/gtest.h>

#include <sstream>

#include "DocsvcFixture.h"
#include "docsvc/PageCopy.h"
#include "docsvc/PageRecord.h"

namespace ts = testsupport;
using namespace docsvctest;

namespace {

std::unique_ptr<QXToolkitNS::PtlPDFDocument> loadCopy(const std::string& bytes) {
    auto doc = std::make_unique<QXToolkitNS::PtlPDFDocument>();
    QXToolkitNS::PtlMemoryInput in(bytes);
    doc->load(in);
    return doc;
}

} // namespace

class PageCopyTest : public DocumentTest {};

// The user's quarter turns add to the page's own /Rotate, modulo 360: page 1 at 90 with three
// turns gives 90 + 270 = 360, so 0. A rotation of 7 is taken as no turn, not as 7 mod 4 = 3, which
// would give 270.
TEST_F(PageCopyTest, CopiesShowThePageTurnedByTheUsersRotation) {
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 300}, .contents = {"0 0 10 10 re f"}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 300}, .rotate = 90});
    b.encrypt({.userPassword = "u", .ownerPassword = "o"});
    open(b.bytes(), 0, "o");
    struct Case { int page; int rotation; int expected; };
    for (Case c : {Case{0, 0, 0}, Case{0, 2, 180}, Case{0, 3, 270}, Case{0, 7, 0}, Case{1, 0, 90}, Case{1, 1, 180},
                   Case{1, 3, 0}}) {
        std::ostringstream out;
        ASSERT_TRUE(CPageCopy::WritePageCopy(tool, c.page, c.rotation, out)) << c.page << " " << c.rotation;
        // A complete unencrypted one-page PDF.
        auto copy = loadCopy(out.str());
        EXPECT_FALSE(copy->isEncrypted());
        ASSERT_EQ(copy->getPageCount(), 1);
        EXPECT_EQ(copy->getPages().get(0).getRotateNative(), c.expected) << c.page << " " << c.rotation;
    }
    std::ostringstream out;
    // The page index is zero-based, so 2 is the first one past the end of this two-page document.
    EXPECT_FALSE(CPageCopy::WritePageCopy(tool, 2, 0, out));
    EXPECT_FALSE(CPageCopy::WritePageCopy(tool, -1, 0, out));
}

TEST_F(PageCopyTest, SignedDocumentsGiveNoCopy) {
    ts::PdfBuilder b;
    b.addPage({});
    // The field carries a /V signature dictionary, which makes it a signed field and not just an
    // empty place for a signature.
    b.catalog("AcroForm", "<< /Fields [<< /FT /Sig /T (s) /V << /Type /Sig /Contents <00> /ByteRange [0 1 2 3] >> >>] "
                          "/SigFlags 3 >>");
    open(b.bytes());
    std::ostringstream out;
    EXPECT_FALSE(CPageCopy::WritePageCopy(tool, 0, 0, out));
}

TEST_F(PageCopyTest, PageRecordsTakeTheCropBoxInWholeMillimetres) {
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 595.28, 841.89}});                       // A4: 210 x 297
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .cropBox = ts::Rect{10, 10, 110, 60}, .rotate = 270});
    open(b.bytes(), 1);
    // The millimetre sizes stay those of the unrotated page, while the pixel width follows the
    // user's quarter turn: 841.89 pt / 72 x 400 = 4677.
    const Tallowin::CGleanerPage& a4 = Tallowin::GetPageData(0);
    EXPECT_EQ(a4.page_width_mm, 210);
    EXPECT_EQ(a4.page_height_mm, 297);
    EXPECT_EQ(a4.page_org_rotate, 0);
    EXPECT_EQ(a4.page_rotate, 1);
    EXPECT_EQ(a4.page_width, 4677); // turned by the user: 297 mm across at 400 dpi
    const Tallowin::CGleanerPage& small = Tallowin::GetPageData(1);
    // 35.28 mm becoming 35 and 17.64 mm becoming 18 together show rounding to the nearest, neither
    // up nor down throughout. The media box, 600 pt wide, would give 212.
    EXPECT_EQ(small.page_width_mm, 35); // 100 pt, unrotated
    EXPECT_EQ(small.page_height_mm, 18); // 50 pt = 17.6 mm
    EXPECT_EQ(small.page_org_rotate, 3);
}

// Two limits are tested apart. A page beyond A0 both ways is refused in either orientation even at
// 72 dpi, where 34 x 47 / 1000 x 72 = 115 is well under 309.98. A page within A0 is refused only
// when that product is too large, as 30 x 40 is at 300 dpi.
TEST_F(PageCopyTest, RenderablePagesStayWithinA0AtTheResolution) {
    ts::PdfBuilder b;
    struct Case { double wIn, hIn; int dpi; bool renderable; };
    const Case cases[] = {
        {34, 10, 400, true},   // beyond A0 one way only; 34 x 10 / 1000 x 400 = 136
        {34, 47, 72, false},   // beyond A0 both ways
        {47, 34, 72, false},
        {30, 40, 200, true},   // 240
        {30, 40, 300, false},  // 360 > 309.98
        {8.27, 11.69, 1200, true},
    };
    // The cases are in inches, and 72 points make one inch.
    for (const Case& c : cases) b.addPage({.mediaBox = ts::Rect{0, 0, c.wIn * 72, c.hIn * 72}});
    EXPECT_FALSE(CPageCopy::IsPageRenderable(&renderer, 1, 72, 0)); // nothing open yet
    EXPECT_FALSE(CPageCopy::IsPageRenderable(nullptr, 1, 72, 0));
    open(b.bytes());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CPageCopy::IsPageRenderable(&renderer, int(i) + 1, cases[i].dpi, 0), cases[i].renderable) << i;
    // Page numbers are one-based here, unlike the zero-based index of WritePageCopy; 99 lies past
    // the last page.
    EXPECT_FALSE(CPageCopy::IsPageRenderable(&renderer, 99, 72, 0));
}
