// One-page copies, page records and the renderable-size check.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "DocsvcFixture.h"
#include "corvane_docsvc/PageCopy.h"
#include "corvane_docsvc/PageRecord.h"
#include "qxpdf/QXPDFParse.h"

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

TEST_F(PageCopyTest, CopiesShowThePageTurnedByTheUsersRotation) {
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 300}, .contents = {"0 0 10 10 re f"}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 300}, .rotate = 90});
    b.encrypt({.userPassword = "u", .ownerPassword = "o"});
    open(b.bytes(), 0, "o");
    struct Case {
        int page;
        int rotation;
        int expected;
    };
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
    // Turning the copies left the document's own pages as they were.
    EXPECT_EQ(tool.GetDocument().getPages().get(0).getRotateNative(), 0);
    EXPECT_EQ(tool.GetDocument().getPages().get(1).getRotateNative(), 90);
    std::ostringstream out;
    EXPECT_FALSE(CPageCopy::WritePageCopy(tool, 2, 0, out));
    EXPECT_FALSE(CPageCopy::WritePageCopy(tool, -1, 0, out));
}

TEST_F(PageCopyTest, SignedDocumentsGiveNoCopy) {
    ts::PdfBuilder b;
    b.addPage({});
    b.catalog("AcroForm", "<< /Fields [<< /FT /Sig /T (s) /V << /Type /Sig /Contents <00> /ByteRange [0 1 2 3] >> >>] "
                          "/SigFlags 3 >>");
    open(b.bytes());
    std::ostringstream out;
    EXPECT_FALSE(CPageCopy::WritePageCopy(tool, 0, 0, out));
}

TEST_F(PageCopyTest, PageRecordsTakeTheCropBoxInWholeMillimetres) {
    ts::PdfBuilder b;
    b.addPage({.mediaBox = ts::Rect{0, 0, 595.28, 841.89}}); // A4: 210 x 297
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .cropBox = ts::Rect{10, 10, 110, 60}, .rotate = 270});
    open(b.bytes(), 1);
    const Tallowin::CGleanerPage& a4 = pageData(0);
    EXPECT_EQ(a4.page_width_mm, 210);
    EXPECT_EQ(a4.page_height_mm, 297);
    EXPECT_EQ(a4.page_org_rotate, 0);
    EXPECT_EQ(a4.page_rotate, 1);
    EXPECT_EQ(a4.page_width, 4677); // turned by the user: 297 mm across at 400 dpi
    const Tallowin::CGleanerPage& small = pageData(1);
    EXPECT_EQ(small.page_width_mm, 35);  // 100 pt, unrotated
    EXPECT_EQ(small.page_height_mm, 18); // 50 pt = 17.6 mm
    EXPECT_EQ(small.page_org_rotate, 3);
}

TEST_F(PageCopyTest, RenderablePagesStayWithinA0AtTheResolution) {
    ts::PdfBuilder b;
    struct Case {
        double wIn, hIn;
        int dpi;
        bool renderable;
    };
    const Case cases[] = {
        {34, 10, 400, true}, // beyond A0 one way only; 34 x 10 / 1000 x 400 = 136
        {34, 47, 72, false}, // beyond A0 both ways
        {47, 34, 72, false},
        {30, 40, 200, true},  // 240
        {30, 40, 300, false}, // 360 > 309.98
        {8.27, 11.69, 1200, true},
    };
    for (const Case& c : cases) b.addPage({.mediaBox = ts::Rect{0, 0, c.wIn * 72, c.hIn * 72}});
    EXPECT_FALSE(CPageCopy::IsPageRenderable(renderer.Draw().get(), 1, 72, 0)); // nothing open yet
    EXPECT_FALSE(CPageCopy::IsPageRenderable(nullptr, 1, 72, 0));
    open(b.bytes());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CPageCopy::IsPageRenderable(renderer.Draw().get(), int(i) + 1, cases[i].dpi, 0), cases[i].renderable) << i;
    EXPECT_FALSE(CPageCopy::IsPageRenderable(renderer.Draw().get(), 99, 72, 0));
}

// The job's page cache: a page's copy is written once however many readers ask for it (the
// analysis and the text extraction of one page), opened once, released when the job moves on,
// and never holds more than a few pages.
TEST_F(PageCopyTest, ThePageCacheWritesEachCopyOnceAndLetsGoOfThePagesBehind) {
    ts::PdfBuilder b = helvetica();
    for (int i = 0; i < 5; ++i)
        b.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (Page" + std::to_string(i) + ") Tj ET"}});
    open(b.bytes());
    int written = 0;
    const COnePageCache::CopyWriter writer = [&](int page, int rotation, std::ostream& out) {
        ++written;
        return CPageCopy::WritePageCopy(tool, page, rotation, out);
    };

    const auto first = cache.GetCopy(0, 0, writer);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.GetCopy(0, 0, writer), first);           // the second analyser run
    COnePageCache::Entry* opened = cache.Open(0, 0, writer); // the export's text extraction
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->parsed->bytes(), first);
    EXPECT_TRUE(opened->pdf);
    EXPECT_EQ(cache.Open(0, 0, writer), opened);
    EXPECT_EQ(cache.Find(0), opened);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(cache.CopiesWritten(), 1);
    // The copy is the page as CPageCopy writes it.
    std::ostringstream direct;
    ASSERT_TRUE(CPageCopy::WritePageCopy(tool, 0, 0, direct));
    EXPECT_EQ(loadCopy(*first)->getPageCount(), 1);
    EXPECT_EQ(first->size(), direct.str().size());

    // Another rotation is another copy.
    const auto turned = cache.GetCopy(0, 1, writer);
    ASSERT_TRUE(turned);
    EXPECT_NE(turned, first);
    EXPECT_EQ(loadCopy(*turned)->getPages().get(0).getRotateNative(), 90);
    EXPECT_EQ(written, 2);

    // A job walking the pages: one copy each, never more than the kept pages at a time.
    cache.Clear();
    written = 0;
    for (int page = 0; page < 5; ++page) {
        cache.ReleaseAllBut(page);
        EXPECT_TRUE(cache.GetCopy(page, 0, writer));
        EXPECT_TRUE(cache.Open(page, 0, writer));
        EXPECT_EQ(cache.Count(), 1) << page;
        EXPECT_FALSE(cache.Find(page - 1)) << page;
    }
    EXPECT_EQ(written, 5);
    // Without releases the least recently used page goes first.
    cache.Clear();
    for (int page : {0, 1, 0, 2}) cache.GetCopy(page, 0, writer);
    EXPECT_EQ(cache.Count(), COnePageCache::kKeptPages);
    written = 0;
    cache.GetCopy(0, 0, writer);
    EXPECT_EQ(written, 0);
    cache.GetCopy(1, 0, writer);
    EXPECT_EQ(written, 1);

    // Pages readied ahead of the job: their copies are written but take no place until the
    // job reaches them and they are adopted, so the page being written stays opened.
    cache.Clear();
    COnePageCache::Entry* current = cache.Open(0, 0, writer);
    ASSERT_TRUE(current);
    written = 0;
    std::vector<std::shared_ptr<const std::string>> ahead;
    for (int page : {1, 2, 3}) ahead.push_back(cache.CopyOf(page, 0, writer));
    EXPECT_EQ(written, 3);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Find(0), current);
    EXPECT_EQ(cache.CopyOf(0, 0, writer), current->parsed->bytes()) << "a kept copy is not written again";
    cache.ReleaseAllBut(1);
    cache.Adopt(1, 0, ahead[0]);
    EXPECT_EQ(cache.GetCopy(1, 0, writer), ahead[0]);
    cache.Adopt(1, 0, ahead[1]);
    EXPECT_EQ(cache.GetCopy(1, 0, writer), ahead[0]) << "the first adopted stays";
    EXPECT_EQ(written, 3);

    // A page that cannot be copied leaves nothing behind and is tried again.
    EXPECT_FALSE(cache.GetCopy(9, 0, writer));
    EXPECT_FALSE(cache.Open(9, 0, writer));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.GetCopy(0, 0, {}));
}
