// The content walk: results, forms, clip save and restore, marked content and masks.
#include "WalkerFixture.h"

#include <SessionState.h>

#include <string>
#include <thread>
#include <vector>

using namespace PathwenTest;
using testsupport::Form;
using testsupport::PdfBuilder;

namespace {

// NormalMask has the two bits 0x5000 that TextOnlyMask lacks. Both report forms and text, but only
// the first hands out the image in MasksChooseWhatIsHandedOut.
constexpr unsigned NormalMask = 0xD11A;
constexpr unsigned TextOnlyMask = 0x811A;

using Results = std::vector<int>;

// The expected lists hold the plain result codes: 100 for entering a form, 1 for text, 2 for a
// path, 3 for an image and 0 for the end. The operators q and Q give no result of their own.
TEST(PathwenContent, FormBetweenSaveAndRestore) {
    PdfBuilder pdf = onePage("q /Fm0 Do Q");
    pdf.addForm("Fm0", Form{.content = "0 0 10 10 re f"});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    EXPECT_EQ(w.results, (Results{100, 2, 0}));
    ASSERT_EQ(w.graphics.size(), 1u);
    EXPECT_GT(w.graphics[0].formObjNo, 0);
    EXPECT_EQ(w.graphics[0].pageNo, 1);
}

// The form is the last thing on the page, and its own q and Q close right at its end; the page
// must still finish with a single 0.
TEST(PathwenContent, FormEndingWithThePage) {
    PdfBuilder pdf = onePage("/Fm0 Do");
    pdf.addForm("Fm0", Form{.content = "q 0 0 10 10 re f Q"});
    OpenPdf doc(pdf);
    EXPECT_EQ(doc.walk().results, (Results{100, 2, 0}));
}

// A form that ends where the content that invoked it ends must not end the page's walk.
TEST(PathwenContent, NestedFormsEndingTogetherResumeThePage) {
    // Read in order, the results are Outer entered, its path, Inner entered, its path, then the
    // page's own path and the end. The last path must have formObjNo -1, which shows that both
    // forms were left and not just the inner one.
    PdfBuilder pdf = onePage("/Outer Do 0 0 5 5 re f");
    pdf.addForm("Outer", Form{.content = "1 1 2 2 re f /Inner Do"});
    pdf.addForm("Inner", Form{.content = "3 3 4 4 re f"});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    EXPECT_EQ(w.results, (Results{100, 2, 100, 2, 2, 0}));
    ASSERT_EQ(w.graphics.size(), 3u);
    EXPECT_EQ(w.graphics[2].formObjNo, -1);
}

// A path painted by the page itself has formObjNo -1, so the form's number must be put back once
// the form ends, and operator counting must go on where the page left off.
TEST(PathwenContent, FormRecordsCarryTheFormsObjectNumber) {
    PdfBuilder pdf = onePage("/Fm0 Do 0 0 5 5 re f");
    const testsupport::Ref form = pdf.addForm("Fm0", Form{.content = "0 0 10 10 re f"});
    (void)form;
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.graphics.size(), 2u);
    EXPECT_NE(w.graphics[0].formObjNo, -1);
    EXPECT_EQ(w.graphics[1].formObjNo, -1);
    EXPECT_EQ(w.graphics[1].opeNo, 3); // Do, re, f: numbered in the page's own content
}

// How often the form may enter itself is left open: the test asks for at least one path from the
// form, then the page's own path as the last one, and an end to the walk.
TEST(PathwenContent, SelfInvokingFormEnds) {
    PdfBuilder pdf = onePage("/Loop Do 0 0 5 5 re f");
    pdf.addForm("Loop", Form{.content = "0 0 1 1 re f /Loop Do"});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    EXPECT_EQ(w.results.back(), 0);
    EXPECT_GE(w.graphics.size(), 2u);
    EXPECT_EQ(w.graphics.back().formObjNo, -1);
}

// Forms that each invoke the next one many times over: the walk is cut off, not endless.
TEST(PathwenContent, ExponentialFormFanOutIsBounded) {
    // Twenty forms each invoke the next one 8 times, so an unlimited walk would run F20 8^20
    // times, more than 10^18.
    PdfBuilder pdf = onePage("/F0 Do");
    for (int i = 0; i < 20; ++i) {
        std::string content = "0 0 1 1 re n ";
        for (int k = 0; k < 8; ++k) content += "/F" + std::to_string(i + 1) + " Do ";
        pdf.addForm("F" + std::to_string(i), Form{.content = content});
    }
    pdf.addForm("F20", Form{.content = "0 0 1 1 re n"});
    OpenPdf doc(pdf);
    // The limit belongs to the opened document's state, so it can be set only after opening and
    // must be set before the page is walked.
    Pathwen::QXPDFExplorerLib* state = doc.session.state().document.get();
    ASSERT_NE(state, nullptr);
    state->operatorLimit = 50000; // the real limit is higher; the cut-off works the same
    doc.x.SetTargetBoxType(QXPW_CropBox);
    ASSERT_EQ(doc.x.BeginPage(1), 0);
    long long calls = 0;
    while (doc.x.LoadContents() != QXPW_ContentEnd) ++calls;
    // The cut-off gives the same end result as a finished page; only HasWalkError tells the two
    // apart.
    EXPECT_TRUE(doc.x.HasWalkError());
    EXPECT_LE(calls, 50000);
    // The next page walk starts afresh.
    ASSERT_EQ(doc.x.BeginPage(1), 0);
    EXPECT_FALSE(doc.x.HasWalkError());
}

TEST(PathwenContent, RepeatedLoadAfterTheEndStaysAtZero) {
    OpenPdf doc(onePage("0 0 1 1 re f"));
    // The helper has already called EndPage, so the two calls below are made with no page open.
    doc.walk();
    EXPECT_EQ(doc.x.LoadContents(), QXPW_ContentEnd);
    EXPECT_EQ(doc.x.LoadContents(), QXPW_ContentEnd);
}

// The last path painted is the one examined, so `content` must end with the path whose clips
// matter.
struct ClipCase {
    const char* name;
    std::string content;
    size_t clipsOnLastPath;
};

class PathwenClips : public ::testing::TestWithParam<ClipCase> {};

// Clipper is added for every case, though only the two form cases invoke it. It sets a clip and
// paints under it, so a clip that outlived the form would show on the page's path.
TEST_P(PathwenClips, ClipsOnTheLastPath) {
    PdfBuilder pdf = onePage(GetParam().content);
    pdf.addForm("Clipper", Form{.content = "0 0 50 50 re W n 0 0 1 1 re f"});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_FALSE(w.graphics.empty());
    EXPECT_EQ(w.graphics.back().clips.size(), GetParam().clipsOnLastPath);
}

// In NestedSaves the clips grow from 1 to 2 inside the outer q; the empty q Q pair changes
// nothing, and the outer Q brings the last path back to 1. The case names become part of the test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathwenClips,
    ::testing::Values(ClipCase{"ClipInsideSaveIsUndone", "q 0 0 100 100 re W n 1 1 m 2 2 l S Q 0 0 10 10 re f", 0},
                      ClipCase{"ClipBeforeSaveStays", "0 0 100 100 re W n q 1 1 m 2 2 l S Q 0 0 10 10 re f", 1},
                      ClipCase{"NestedSaves",
                               "0 0 100 100 re W n q 0 0 50 50 re W n q Q 0 0 1 1 re f Q 0 0 10 10 re f", 1},
                      ClipCase{"BothClipsInside", "0 0 100 100 re W n q 0 0 50 50 re W* n 0 0 10 10 re f Q", 2},
                      // A form runs as if inside q and Q.
                      ClipCase{"ClipInsideFormIsUndone", "/Clipper Do 0 0 10 10 re f", 0},
                      ClipCase{"ClipBeforeFormStays", "0 0 100 100 re W n /Clipper Do 0 0 10 10 re f", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Clips are listed in the order they were set, each with its own fill rule. A rectangle stays one
// path operation, while the triangle's m, l and l count as three. Paths ended by n only clip and
// are not handed out, so a single graphic is left.
TEST(PathwenContent, ClipKindsAndPaths) {
    OpenPdf doc(onePage("0 0 100 100 re W n 10 10 m 20 10 l 20 20 l W* n 0 0 1 1 re f"));
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.graphics.size(), 1u);
    const auto& clips = w.graphics[0].clips;
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].kind, QXPW_ClipNonZero);
    ASSERT_EQ(clips[0].path.size(), 1u);
    EXPECT_EQ(clips[0].path[0].kind, QXPW_OpRectangle);
    EXPECT_EQ(clips[1].kind, QXPW_ClipEvenOdd);
    EXPECT_EQ(clips[1].path.size(), 3u);
}

// The artifact's rectangle is dropped but its text is kept, so the 2 in the first list is the
// rectangle after EMC. With NormalMask the artifact's path comes first, which gives 2, 1, 2.
TEST(PathwenContent, PaginationArtifactHidesPathsNotText) {
    const std::string content =
        "/Artifact << /Type /Pagination >> BDC 0 0 10 10 re f BT /F1 12 Tf 72 72 Td (page 1) Tj ET EMC "
        "0 0 20 20 re f";
    OpenPdf doc(onePage(content));
    PageWalk w = doc.walk();
    EXPECT_EQ(w.results, (Results{1, 2, 0}));
    // Without marked content in the mask the artifact is not seen.
    w = doc.walk(1, NormalMask);
    EXPECT_EQ(w.results, (Results{2, 1, 2, 0}));
}

// The first two EMC close Span and P, so the rectangle 10 wide still lies in the artifact and is
// hidden. The right edge at 20 shows that the path handed out is the one after the artifact's own
// EMC.
TEST(PathwenContent, InnerMarkedContentDoesNotEndOuterArtifact) {
    const std::string content = "/Artifact << /Type /Pagination >> BDC /Span << /Lang (en) >> BDC EMC "
                                "/P BMC EMC 0 0 10 10 re f EMC 0 0 20 20 re f";
    OpenPdf doc(onePage(content));
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.graphics.size(), 1u);
    EXPECT_NEAR(w.graphics[0].x1, 20, 1e-6);
}

// Both pages paint the same rectangle, so a difference can come only from marked content carried
// over from the first page, which has no EMC.
TEST(PathwenContent, UnclosedArtifactEndsWithItsPage) {
    PdfBuilder pdf;
    pdf.addPage({.contents = {"/Artifact << /Type /Pagination >> BDC 0 0 10 10 re f"}});
    pdf.addPage({.contents = {"0 0 10 10 re f"}});
    OpenPdf doc(pdf);
    EXPECT_TRUE(doc.walk(1).graphics.empty());
    EXPECT_EQ(doc.walk(2).graphics.size(), 1u);
}

// The image sits inside a form: entering the form is reported even with the mask that leaves the
// image out.
TEST(PathwenContent, MasksChooseWhatIsHandedOut) {
    PdfBuilder pdf = onePage("/Fm0 Do");
    pdf.addImage("Im0", testsupport::Image{});
    pdf.addForm("Fm0", Form{.content = "BT /F1 12 Tf 10 10 Td (a) Tj ET q 10 0 0 10 0 0 cm /Im0 Do Q"});
    OpenPdf doc(pdf);
    EXPECT_EQ(doc.walk(1, TextOnlyMask).results, (Results{100, 1, 0}));
    EXPECT_EQ(doc.walk(1, NormalMask).results, (Results{100, 1, 3, 0}));
    EXPECT_EQ(doc.walk(1, QXPDFExplorer::DefaultContentMask).results, (Results{100, 1, 3, 0}));
}

// A call without an argument must act like 0x1D91A. The first list has no final 0 because its loop
// stops before storing it.
TEST(PathwenContent, DefaultMaskIsTheDocumentedOne) {
    const std::string content = "/Artifact << /Type /Pagination >> BDC 0 0 10 10 re f EMC 0 0 20 20 re f "
                                "BT /F1 12 Tf (x) Tj ET";
    OpenPdf doc(onePage(content));
    doc.x.SetTargetBoxType(QXPW_CropBox);
    ASSERT_EQ(doc.x.BeginPage(1), 0);
    Results plain;
    for (int r; (r = doc.x.LoadContents()) != 0;) plain.push_back(r);
    EXPECT_EQ(plain, (Results{2, 1}));
    const PageWalk w = doc.walk(1, 0x1D91A);
    EXPECT_EQ(w.results, (Results{2, 1, 0}));
}

TEST(PathwenContent, TextObjectsAreCountedOnlyWhenTheMaskHoldsThem) {
    OpenPdf doc(onePage("BT /F1 12 Tf (a) Tj ET BT /F1 12 Tf (b) Tj ET"));
    for (unsigned mask : {0x1D91Au, NormalMask, TextOnlyMask}) {
        const PageWalk w = doc.walk(1, mask);
        ASSERT_EQ(w.texts.size(), 2u);
        EXPECT_EQ(w.texts[0].textObjectNo, 0);
        EXPECT_EQ(w.texts[1].textObjectNo, 0);
    }
    // Adding 0x20 turns the counting on. Only the step between the two runs is checked, not the
    // number the count starts from.
    const PageWalk w = doc.walk(1, 0x1D91A | 0x20);
    ASSERT_EQ(w.texts.size(), 2u);
    EXPECT_EQ(w.texts[1].textObjectNo - w.texts[0].textObjectNo, 1);
}

// Page 1 ends with two saves open and a clip set between them. Had that state stayed, the Q at the
// start of page 2 would bring the clip back onto its path.
TEST(PathwenContent, UnbalancedSaveDoesNotLeakIntoTheNextPage) {
    PdfBuilder pdf;
    pdf.addPage({.contents = {"q 0 0 50 50 re W n q"}});
    pdf.addPage({.contents = {"Q 0 0 10 10 re f"}});
    OpenPdf doc(pdf);
    doc.walk(1);
    const PageWalk w = doc.walk(2);
    ASSERT_EQ(w.graphics.size(), 1u);
    EXPECT_TRUE(w.graphics[0].clips.empty());
}

// Each thread walks a document of its own: threads walking at once see their own pages only.
TEST(PathwenContent, ThreadsWalkDocumentsOfTheirOwnAtOnce) {
    // The document of thread t has t + 1 lines on a page, and its texts name thread and page, so a
    // run that strays into another thread shows up in the comparison.
    constexpr int kThreads = 4, kPages = 6, kRounds = 5;
    const auto document = [](int thread) {
        PdfBuilder pdf;
        pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
        for (int page = 0; page < kPages; ++page) {
            std::string content;
            for (int line = 0; line <= thread; ++line)
                content += "BT /F1 10 Tf 72 " + std::to_string(700 - 14 * line) + " Td (t" + std::to_string(thread) + "p" +
                           std::to_string(page) + ") Tj ET ";
            pdf.addPage({.contents = {content}});
        }
        return pdf.bytes();
    };
    // Sized before the threads start: each one appends to its own string only, so no lock is
    // needed.
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::string bytes = document(t);
            for (int round = 0; round < kRounds; ++round) {
                OpenPdf doc(bytes);
                // A failed open just ends the thread; the texts it did not collect make the
                // comparison after the join fail.
                if (doc.result != 0) return;
                for (int page = 1; page <= doc.x.GetPageCount(); ++page)
                    for (const CQXPW_Text& text : doc.walk(page).texts) seen[t] += utf8(text.text) + " ";
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        std::string expected;
        for (int round = 0; round < kRounds; ++round)
            for (int page = 0; page < kPages; ++page)
                for (int line = 0; line <= t; ++line) expected += "t" + std::to_string(t) + "p" + std::to_string(page) + " ";
        EXPECT_EQ(seen[t], expected) << "thread " << t;
    }
    // OpenPdf uses sessions of its own, so this thread's default session must still be empty.
    EXPECT_EQ(QXPDFExplorer().GetPageCount(), 0) << "this thread has no document open";
}

} // namespace
