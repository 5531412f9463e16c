// Article threads and the outline table.
#include "WalkerFixture.h"

using namespace PathwenTest;
using testsupport::Bead;
using testsupport::Dest;
using testsupport::OutlineItem;
using testsupport::PdfBuilder;
using testsupport::Thread;

namespace {

// Builds small PDFs in memory, opens them through OpenPdf and checks what doc.x reports about
// article threads and about the outline, which comes as a flat table linked by index. Expected
// coordinates are in page space, with y measured down from the top edge: on the default page, 842
// high, a user-space y of 700 becomes 142. Page numbers count from 1, and 0 stands for no page.
// Entry 0 of an outline table is an untitled root, so the items themselves start at entry 1.
PdfBuilder pages(int n, testsupport::Page page = {}) {
    PdfBuilder pdf;
    for (int i = 0; i < n; ++i) pdf.addPage(page);
    return pdf;
}

TEST(PathwenThreads, BeadChainAndInformation) {
    PdfBuilder pdf = pages(2);
    // Bead rectangles are written as left, bottom, right, top. The first one therefore comes out
    // with top 842 - 700 = 142 and bottom 842 - 100 = 742.
    pdf.thread({.beads = {Bead{1, {50, 100, 300, 700}}, Bead{2, {10, 20, 30, 40}}, Bead{0, {1, 2, 3, 4}}},
                .info = {{"Title", "Chapter 1"}, {"Author", "Me"}}});
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetThreadsCount(), 1);
    const CQXPW_Thread t = doc.x.GetThread(0);
    EXPECT_EQ(t.threadNo, 0);
    EXPECT_EQ(t.beadCount, 3);
    ASSERT_EQ(t.beads.size(), 3u);
    EXPECT_EQ(t.beads[0].pageNo, 1);
    EXPECT_DOUBLE_EQ(t.beads[0].left, 50);
    EXPECT_DOUBLE_EQ(t.beads[0].top, 142);
    EXPECT_DOUBLE_EQ(t.beads[0].right, 300);
    EXPECT_DOUBLE_EQ(t.beads[0].bottom, 742);
    EXPECT_EQ(t.beads[1].pageNo, 2);
    // A bead without a page keeps the page of the bead before it.
    EXPECT_EQ(t.beads[2].pageNo, 2);
    EXPECT_DOUBLE_EQ(t.beads[2].top, 838);
    EXPECT_EQ(utf8(t.title), "Chapter 1");
    EXPECT_EQ(utf8(t.author), "Me");
    EXPECT_TRUE(t.subject.isEmpty());
}

TEST(PathwenThreads, OnePastTheEndIsEmpty) {
    PdfBuilder pdf = pages(1);
    pdf.thread({.beads = {Bead{}}});
    OpenPdf doc(pdf);
    const CQXPW_Thread t = doc.x.GetThread(1);
    // The number asked for is echoed back even when there is no such thread, so a caller has to
    // look at beadCount to recognise an empty record.
    EXPECT_EQ(t.threadNo, 1);
    EXPECT_EQ(t.beadCount, 0);
    EXPECT_TRUE(t.title.isEmpty());
    EXPECT_EQ(doc.x.GetThread(-1).beadCount, 0);
}

TEST(PathwenThreads, ChainThatCyclesElsewhereEnds) {
    PdfBuilder pdf = pages(1);
    // The last bead leads back to a bead other than the first. A walk that waited for the first
    // bead to come round again would circle for good; here the four beads are still counted once
    // each.
    pdf.thread({.beads = {Bead{}, Bead{}, Bead{}, Bead{}}, .lastNextTo = 2});
    OpenPdf doc(pdf);
    EXPECT_EQ(doc.x.GetThread(0).beadCount, 4);
}

TEST(PathwenThreads, BeadOnAPageWhoseMediaBoxIsShifted) {
    // The box runs from (100, 100) to (695, 942), so left is 150 - 100 = 50, top is 942 - 800 =
    // 142 and bottom is 942 - 200 = 742.
    PdfBuilder pdf = pages(1, {.mediaBox = testsupport::Rect{100, 100, 695, 942}});
    pdf.thread({.beads = {Bead{1, {150, 200, 400, 800}}}});
    OpenPdf doc(pdf);
    const CQXPW_Thread t = doc.x.GetThread(0);
    ASSERT_EQ(t.beads.size(), 1u);
    EXPECT_DOUBLE_EQ(t.beads[0].left, 50);
    EXPECT_DOUBLE_EQ(t.beads[0].top, 142);
    EXPECT_DOUBLE_EQ(t.beads[0].bottom, 742);
}

TEST(PathwenOutlines, TreeLinks) {
    PdfBuilder pdf = pages(3);
    // Entries are numbered depth first, a parent before its children: root 0, One 1, One.A 2,
    // One.B 3, Two 4. Four items thus give a count of 5, and the links below are these indices.
    pdf.outlines({OutlineItem{.title = "One", .dest = Dest{1}, .children = {OutlineItem{.title = "One.A", .dest = Dest{2}}, OutlineItem{.title = "One.B", .dest = Dest{3}}}},
                  OutlineItem{.title = "Two", .dest = Dest{3}}});
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetOutlineCount(), 5);
    const CQXPW_Outline* root = doc.x.GetOutline(0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->title.isEmpty());
    EXPECT_EQ(root->childCount, 2);
    EXPECT_EQ(root->firstChild, 1);
    EXPECT_EQ(root->lastChild, 4);
    const CQXPW_Outline& one = *doc.x.GetOutline(1);
    EXPECT_EQ(utf8(one.title), "One");
    EXPECT_EQ(one.childCount, 2);
    EXPECT_EQ(one.firstChild, 2);
    EXPECT_EQ(one.lastChild, 3);
    EXPECT_EQ(one.next, 4);
    EXPECT_EQ(one.parent, 0);
    const CQXPW_Outline& b = *doc.x.GetOutline(3);
    EXPECT_EQ(utf8(b.title), "One.B");
    EXPECT_EQ(b.parent, 1);
    EXPECT_EQ(b.previous, 2);
    // 0 means no further sibling; it cannot be confused with a link, because entry 0 is the root.
    EXPECT_EQ(b.next, 0);
    EXPECT_EQ(b.destPageNo, 3);
    const CQXPW_Outline& two = *doc.x.GetOutline(4);
    EXPECT_EQ(two.previous, 1);
    EXPECT_EQ(two.parent, 0);
    EXPECT_EQ(doc.x.GetOutline(5), nullptr);
}

TEST(PathwenOutlines, SingleChildChain) {
    PdfBuilder pdf = pages(1);
    pdf.outlines({OutlineItem{.title = "Top", .children = {OutlineItem{.title = "Child"}}}});
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetOutlineCount(), 3);
    EXPECT_EQ(doc.x.GetOutline(0)->childCount, 1);
    EXPECT_EQ(doc.x.GetOutline(0)->firstChild, 1);
    EXPECT_EQ(doc.x.GetOutline(0)->lastChild, 1);
    EXPECT_EQ(doc.x.GetOutline(1)->firstChild, 2);
    EXPECT_EQ(doc.x.GetOutline(1)->lastChild, 2);
    EXPECT_EQ(doc.x.GetOutline(2)->parent, 1);
}

// One outline item and the record expected for it. A coordinate is 0 when the destination does not
// give it, so FitV sets left alone.
struct DestCase {
    const char* name;
    OutlineItem item;
    const char* type;
    int page;
    double left, top, right, bottom;
};

class PathwenOutlineDests : public ::testing::TestWithParam<DestCase> {};

TEST_P(PathwenOutlineDests, Coordinates) {
    const DestCase& c = GetParam();
    PdfBuilder pdf = pages(2);
    pdf.namedDestination("chap2", Dest{2, "/XYZ 30 500 0"});
    pdf.outlines({c.item});
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetOutlineCount(), 2);
    const CQXPW_Outline& e = *doc.x.GetOutline(1);
    EXPECT_EQ(utf8(e.destType), c.type);
    EXPECT_EQ(e.destPageNo, c.page);
    EXPECT_DOUBLE_EQ(e.left, c.left);
    EXPECT_DOUBLE_EQ(e.top, c.top);
    EXPECT_DOUBLE_EQ(e.right, c.right);
    EXPECT_DOUBLE_EQ(e.bottom, c.bottom);
}

// Tops and bottoms are subtracted from 842: /FitR 10 20 110 220 gives top 622 and bottom 822.
// /FitH 900 would give -58 and is held at 0. NoPage keeps its type, but without a page its
// coordinates stay 0. The remote /D counts pages from 0, hence page 1, and its top is 842 - 20 =
// 822. The lambda makes each name part of a test name, so names must be unique and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PathwenOutlineDests,
    ::testing::Values(
        DestCase{"FitR", {.title = "r", .dest = Dest{1, "/FitR 10 20 110 220"}, .asGoToAction = true}, "FitR", 1, 10, 622, 110, 822},
        DestCase{"XYZ", {.title = "x", .dest = Dest{2, "/XYZ 72 720 0"}, .asGoToAction = true}, "XYZ", 2, 72, 122, 0, 0},
        DestCase{"XYZNullTop", {.title = "x", .dest = Dest{1, "/XYZ 72 null 0"}, .asGoToAction = true}, "XYZ", 1, 72, 0, 0, 0},
        DestCase{"FitHAboveThePage", {.title = "h", .dest = Dest{1, "/FitH 900"}, .asGoToAction = true}, "FitH", 1, 0, 0, 0, 0},
        DestCase{"FitV", {.title = "v", .dest = Dest{1, "/FitV 40"}, .asGoToAction = true}, "FitV", 1, 40, 0, 0, 0},
        DestCase{"Fit", {.title = "f", .dest = Dest{2, "/Fit"}, .asGoToAction = true}, "Fit", 2, 0, 0, 0, 0},
        DestCase{"NoPage", {.title = "n", .dest = Dest{0, "/XYZ 72 720 0"}, .asGoToAction = true}, "XYZ", 0, 0, 0, 0, 0},
        // Destinations given directly, without an action, count as well.
        DestCase{"DirectDest", {.title = "d", .dest = Dest{2, "/FitH 800"}}, "FitH", 2, 0, 42, 0, 0},
        DestCase{"NamedDest", {.title = "n", .namedDest = "chap2"}, "XYZ", 2, 30, 342, 0, 0},
        DestCase{"UriAction", {.title = "u", .action = "<< /S /URI /URI (http://example.com) >>"}, "", 0, 0, 0, 0, 0},
        DestCase{"RemoteGoTo",
                 {.title = "g", .action = "<< /S /GoToR /F (other.pdf) /D [0 /XYZ 10 20 0] >>"},
                 "XYZ",
                 1,
                 10,
                 822,
                 0,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A crop box set in from the media box: destinations are measured from its top-left corner, as
// the page's text is.
TEST(PathwenOutlines, DestinationsOnACroppedPageStartAtTheCropCorner) {
    testsupport::Page page;
    page.cropBox = testsupport::Rect{50, 50, 545, 792};
    PdfBuilder pdf = pages(1, page);
    pdf.outlines({OutlineItem{.title = "r", .dest = Dest{1, "/FitR 10 20 110 220"}, .asGoToAction = true},
                  OutlineItem{.title = "x", .dest = Dest{1, "/XYZ 10 220 0"}, .asGoToAction = true}});
    OpenPdf doc(pdf);
    doc.x.SetTargetBoxType(QXPW_CropBox);
    ASSERT_EQ(doc.x.GetOutlineCount(), 3);
    const CQXPW_Outline& r = *doc.x.GetOutline(1);
    // 10 - 50 = -40: a point left of the crop box keeps its negative value. The top is measured
    // from the crop box's upper edge, 792 - 220 = 572.
    EXPECT_DOUBLE_EQ(r.left, -40);
    EXPECT_DOUBLE_EQ(r.top, 572);
    EXPECT_DOUBLE_EQ(r.right, 60);
    EXPECT_DOUBLE_EQ(r.bottom, 772);
    const CQXPW_Outline& x = *doc.x.GetOutline(2);
    EXPECT_DOUBLE_EQ(x.left, -40);
    EXPECT_DOUBLE_EQ(x.top, 572);
}

TEST(PathwenOutlines, NamedDestinationsInTheCatalogAndTheNameTree) {
    PdfBuilder pdf = pages(3);
    pdf.namedDestination("old", Dest{2, "/FitH 700"}, true);
    pdf.namedDestination("new", Dest{3, "/FitV 30"});
    pdf.outlines({OutlineItem{.title = "a", .namedDest = "old"}, OutlineItem{.title = "b", .namedDest = "new"},
                  OutlineItem{.title = "c", .namedDest = "missing"}});
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetOutlineCount(), 4);
    EXPECT_EQ(doc.x.GetOutline(1)->destPageNo, 2);
    EXPECT_DOUBLE_EQ(doc.x.GetOutline(1)->top, 142);
    EXPECT_EQ(doc.x.GetOutline(2)->destPageNo, 3);
    EXPECT_DOUBLE_EQ(doc.x.GetOutline(2)->left, 30);
    // An unknown name does not drop the item; it still takes entry 3, with no page and no type.
    EXPECT_EQ(doc.x.GetOutline(3)->destPageNo, 0);
    EXPECT_TRUE(doc.x.GetOutline(3)->destType.isEmpty());
}

TEST(PathwenOutlines, RemoteGoToKeepsTheFile) {
    PdfBuilder pdf = pages(1);
    pdf.outlines({OutlineItem{.title = "g", .action = "<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>"}});
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetOutlineCount(), 2);
    EXPECT_EQ(utf8(doc.x.GetOutline(1)->uri), "other.pdf");
}

TEST(PathwenOutlines, CyclesEnd) {
    for (auto cycle : {testsupport::OutlineCycle::NextToFirst, testsupport::OutlineCycle::ChildToRoot}) {
        PdfBuilder pdf = pages(1);
        pdf.outlines({OutlineItem{.title = "A", .children = {OutlineItem{.title = "A1"}}},
                      OutlineItem{.title = "B"}},
                     cycle);
        OpenPdf doc(pdf);
        const int n = doc.x.GetOutlineCount();
        // What matters is that the walk ends with a bounded table, not its exact shape: the
        // undamaged tree has four entries (root, A, A1, B), and a cycle may cost one or add a few.
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 10);
    }
}

TEST(PathwenOutlines, NoOutline) {
    OpenPdf doc(pages(1));
    EXPECT_EQ(doc.x.GetOutlineCount(), 0);
    EXPECT_EQ(doc.x.GetOutline(0), nullptr);
}

TEST(PathwenOutlines, QueriesDoNotDisturbAPageWalk) {
    PdfBuilder pdf = pages(2);
    pdf.addFont("F1", testsupport::StandardFont{});
    // Page 3 paints two rectangles, so it gives two graphics. The queries run between them and
    // concern pages 2 and 1; if they moved the walker's page or its place in the contents, the
    // second LoadContents would not yield a graphic of page 3.
    pdf.addPage({.contents = {"0 0 1 1 re f 0 0 2 2 re f"}});
    pdf.outlines({OutlineItem{.title = "x", .dest = Dest{2}}});
    pdf.thread({.beads = {Bead{1}}});
    OpenPdf doc(pdf);
    doc.x.SetTargetBoxType(QXPW_CropBox);
    ASSERT_EQ(doc.x.BeginPage(3), 0);
    EXPECT_EQ(doc.x.LoadContents(), QXPW_ContentGraphic);
    doc.x.GetOutlineCount();
    doc.x.GetThread(0);
    EXPECT_EQ(doc.x.LoadContents(), QXPW_ContentGraphic);
    EXPECT_EQ(doc.x.GetGraphic()->pageNo, 3);
}

} // namespace
