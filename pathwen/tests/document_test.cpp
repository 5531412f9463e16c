// Opening, passwords and permissions, document information, metadata and embedded files.
#include "WalkerFixture.h"

#include <qxpdf/QXPDF.h>
#include <qxpdf/QXPDFParse.h>
#include <testsupport/PdfDamage.h>

#include <sstream>
#include <thread>

using namespace PathwenTest;
using testsupport::Encryption;
using testsupport::PdfBuilder;

namespace {

// The text "secret" is what a test can read back to see that the content was decrypted.
PdfBuilder encrypted(Encryption e) {
    PdfBuilder pdf = onePage("BT /F1 12 Tf 72 720 Td (secret) Tj ET");
    pdf.encrypt(std::move(e));
    return pdf;
}

TEST(PathwenOpen, PlainDocument) {
    OpenPdf doc(onePage(""));
    EXPECT_EQ(doc.result, 0);
    EXPECT_EQ(doc.flags, 0);
    EXPECT_FALSE(doc.x.IsCopyProtected());
    EXPECT_EQ(doc.x.GetPageCount(), 1);
    // 107 stands for PDF 1.7, as 104 stands for 1.4 further down.
    EXPECT_EQ(doc.x.GetPdfVersion(), 107u);
}

// Flag 1 reports the owner password even though nothing is held back and the open succeeds.
TEST(PathwenOpen, OwnerPasswordThatAllowsCopying) {
    OpenPdf doc(encrypted({.ownerPassword = "owner", .allowCopy = true}));
    EXPECT_EQ(doc.result, 0);
    EXPECT_EQ(doc.flags, 1);
    EXPECT_FALSE(doc.x.IsCopyProtected());
}

// The result 2049 and the copy protection last until the owner password is given. A wrong one
// returns 2050 and leaves the document open, so another attempt can follow. The first argument of
// SetPassword is 1 for the owner password and 2 for the user password.
TEST(PathwenOpen, OwnerPasswordThatForbidsCopying) {
    OpenPdf doc(encrypted({.ownerPassword = "owner", .allowCopy = false}));
    EXPECT_EQ(doc.result, 2049);
    EXPECT_EQ(doc.flags & 1, 1);
    EXPECT_TRUE(doc.x.IsCopyProtected());
    EXPECT_EQ(doc.x.SetPassword(1, u"wrong"), 2050);
    EXPECT_EQ(doc.x.SetPassword(1, u"owner"), 0);
    EXPECT_FALSE(doc.x.IsCopyProtected());
}

// The flags are 2 alone, although an owner password is set as well. For each cipher a wrong
// password comes first, and the right one must still work on the same open document; reading the
// text shows that the page content was really decrypted.
TEST(PathwenOpen, UserPasswordIsNeeded) {
    for (testsupport::Cipher cipher : {testsupport::Cipher::RC4_40, testsupport::Cipher::AES_128, testsupport::Cipher::AES_256}) {
        OpenPdf doc(encrypted({.userPassword = "user", .ownerPassword = "owner", .cipher = cipher}));
        EXPECT_EQ(doc.result, 2049);
        EXPECT_EQ(doc.flags, 2);
        EXPECT_NE(doc.x.SetPassword(2, u"nope"), 0);
        ASSERT_EQ(doc.x.SetPassword(2, u"user"), 0);
        const PageWalk w = doc.walk();
        ASSERT_EQ(w.texts.size(), 1u);
        EXPECT_EQ(utf8(w.texts[0].text), "secret");
    }
}

// A 2.0 file opens normally, and only its version number is given as 0. The builder can be changed
// and used again because OpenPdf takes the bytes when it is made.
TEST(PathwenOpen, VersionOutsidePdf1IsZero) {
    PdfBuilder pdf = onePage("");
    pdf.version("2.0");
    OpenPdf doc(pdf);
    EXPECT_EQ(doc.result, 0);
    EXPECT_EQ(doc.x.GetPdfVersion(), 0u);
    pdf.version("1.4");
    OpenPdf old(pdf);
    EXPECT_EQ(old.x.GetPdfVersion(), 104u);
}

TEST(PathwenOpen, DamagedInputFailsCleanly) {
    // Input without a usable document is refused; a damaged cross-reference table or an
    // overwritten stretch of bytes is read past, and the page still walks to its end.
    const std::string good = onePage("BT /F1 12 Tf 72 720 Td (text) Tj ET 0 0 10 10 re f").bytes();
    const struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"empty", "", false},
        {"not a PDF", "not a pdf at all", false},
        {"first tenth", testsupport::damage::truncated(good, 0.1), false},
        {"first six tenths", testsupport::damage::truncated(good, 0.6), false},
        {"broken cross-reference table", testsupport::damage::brokenXref(good), true},
        {"overwritten middle", testsupport::damage::overwritten(good, good.size() / 2, "\x00\xff<<>>[[("), true},
    };
    for (const Case& c : cases) {
        OpenPdf doc(c.bytes);
        // A refused document must also leave no pages behind, and the remaining checks would have
        // nothing to work on.
        if (!c.opens) {
            EXPECT_NE(doc.result, 0) << c.what;
            EXPECT_EQ(doc.x.GetPageCount(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(doc.result, 0) << c.what;
        ASSERT_EQ(doc.x.GetPageCount(), 1) << c.what;
        const PageWalk w = doc.walk(1);
        ASSERT_FALSE(w.results.empty()) << c.what;
        EXPECT_EQ(w.results.back(), QXPW_ContentEnd) << c.what;
        // Damage may cost the page its text or its path, so only upper limits are given: the
        // undamaged page has one of each.
        EXPECT_LE(w.texts.size(), 1u) << c.what;
        EXPECT_LE(w.graphics.size(), 1u) << c.what;
        EXPECT_NE(doc.x.GetDocumentInfo(), nullptr) << c.what;
        EXPECT_EQ(doc.x.GetOutlineCount(), 0) << c.what;
    }
}

// Even with nothing open, the records for text and document information are not null, and
// LoadContents gives the end, so a caller's loop stops at once. Closing comes first, to show that
// it needs no earlier open.
TEST(PathwenOpen, CallsWithoutADocumentAreHarmless) {
    QXPDFExplorer x;
    x.ClosePdfFile();
    EXPECT_EQ(x.GetPageCount(), 0);
    EXPECT_EQ(x.BeginPage(1), -1);
    EXPECT_EQ(x.LoadContents(), QXPW_ContentEnd);
    EXPECT_NE(x.GetText(), nullptr);
    EXPECT_NE(x.GetDocumentInfo(), nullptr);
    EXPECT_EQ(x.GetOutlineCount(), 0);
    EXPECT_EQ(x.GetThread(0).beadCount, 0);
}

TEST(PathwenOpen, SecondOpenReplacesTheFirst) {
    std::istringstream a(onePage("").bytes());
    PdfBuilder two;
    two.addPage({});
    two.addPage({});
    std::istringstream b(two.bytes());
    QXPDFExplorer x;
    int flags = 0;
    ASSERT_EQ(x.OpenPdfFile(a, flags, 0), 0);
    // Opened without closing the first document; the page count of 2 can come only from the
    // second.
    ASSERT_EQ(x.OpenPdfFile(b, flags, 0), 0);
    EXPECT_EQ(x.GetPageCount(), 2);
    EXPECT_EQ(x.ClosePdfFile(), 0);
}

// A walk of a page copy from its parse handle leaves the parse there for the copy's next reader,
// which takes it instead of parsing the bytes again; a walk that gives the parse up while
// another one holds it parses the bytes for itself.
TEST(PathwenOpen, WalkFromAParseHandleLeavesTheParseForTheNextReader) {
    const std::string bytes = onePage("BT /F1 12 Tf 72 720 Td (copy) Tj ET").bytes();
    const auto handle = std::make_shared<QXPDFNS::QXPDFParse>(std::make_shared<const std::string>(bytes));
    QXPDFExplorerSession first, second;
    QXPDFExplorer x(first), y(second);
    // Starts at -1 so that the 0 checked below must have been written by the open.
    int flags = -1;
    // x takes the parse out of the handle, so y, opened before x is closed, finds none there.
    ASSERT_EQ(x.OpenPdfFile(handle, flags), 0);
    EXPECT_EQ(flags, 0);
    ASSERT_EQ(y.OpenPdfFile(handle, flags), 0); // at the same time: parses for itself
    // Both walks must read the same text, whether the parse came from the handle or was made anew.
    for (QXPDFExplorer* e : {&x, &y}) {
        ASSERT_EQ(e->BeginPage(1), 0);
        ASSERT_EQ(e->LoadContents(), QXPW_ContentText);
        EXPECT_EQ(e->GetText()->text, icu::UnicodeString(u"copy"));
        while (e->LoadContents() != QXPW_ContentEnd) {
        }
        e->EndPage();
    }
    EXPECT_EQ(x.ClosePdfFile(), 0);
    // Closing x has put its parse back into the handle.
    EXPECT_TRUE(handle->holdsParse());
    EXPECT_EQ(y.ClosePdfFile(), 0); // the handle keeps one parse

    QXCommonNS::QXPtr<QXPDFNS::QXPDF> reader(new QXPDFNS::QXPDF());
    // Beginning from the handle takes the parse out again; that holdsParse turns false shows that
    // the reader took the kept one.
    ASSERT_EQ(reader->begin(handle), QXPDFNS::QXPDF_OK);
    EXPECT_FALSE(handle->holdsParse());
    EXPECT_EQ(reader->getPageCount(), 1);
}

// Two sessions on one thread each keep their own document, page, walk and records; the
// thread's own session (explorers made without one) sees neither.
TEST(PathwenSession, TwoSessionsOnOneThreadShareNothing) {
    // The documents differ in page count and text, and the calls on a and b are interleaved, so a
    // document, page or record shared by the sessions would show up as a wrong value.
    PdfBuilder two = onePage("BT /F1 12 Tf 72 720 Td (b1) Tj ET");
    two.addPage({.contents = {"BT /F1 12 Tf 72 720 Td (b2) Tj ET"}});
    std::istringstream inA(onePage("BT /F1 12 Tf 72 720 Td (a1) Tj ET 0 0 5 5 re f").bytes());
    std::istringstream inB(two.bytes());
    QXPDFExplorerSession sessionA, sessionB;
    QXPDFExplorer a(sessionA), b(sessionB);
    EXPECT_NE(a.GetText(), b.GetText()) << "the records handed out without a document";
    int flags = 0;
    ASSERT_EQ(a.OpenPdfFile(inA, flags, 0), 0);
    ASSERT_EQ(b.OpenPdfFile(inB, flags, 0), 0);
    EXPECT_EQ(a.GetPageCount(), 1);
    EXPECT_EQ(b.GetPageCount(), 2);
    EXPECT_EQ(QXPDFExplorer().GetPageCount(), 0);

    ASSERT_EQ(a.BeginPage(1), 0);
    ASSERT_EQ(b.BeginPage(2), 0);
    ASSERT_EQ(a.LoadContents(), QXPW_ContentText);
    ASSERT_EQ(b.LoadContents(), QXPW_ContentText);
    EXPECT_EQ(utf8(a.GetText()->text), "a1");
    EXPECT_EQ(utf8(b.GetText()->text), "b2");
    // Closed while a is in the middle of its page, with its path still to come.
    EXPECT_EQ(b.ClosePdfFile(), 0);
    EXPECT_EQ(b.GetPageCount(), 0);
    EXPECT_EQ(a.LoadContents(), QXPW_ContentGraphic) << "a's walk goes on after b closed";
    EXPECT_EQ(a.LoadContents(), QXPW_ContentEnd);
    EXPECT_EQ(a.ClosePdfFile(), 0);
}

// Explorers made without a session work on the calling thread's session: on one thread they
// see the same document, on another thread they do not.
TEST(PathwenSession, ExplorersWithoutASessionShareTheThreadsDocument) {
    std::istringstream in(onePage("").bytes());
    QXPDFExplorer opener;
    int flags = 0;
    ASSERT_EQ(opener.OpenPdfFile(in, flags, 0), 0);
    EXPECT_EQ(QXPDFExplorer().GetPageCount(), 1);
    // Starts at -1, so a 0 afterwards shows that the other thread really asked.
    int elsewhere = -1;
    std::thread([&] { elsewhere = QXPDFExplorer().GetPageCount(); }).join();
    EXPECT_EQ(elsewhere, 0);
    // A temporary explorer closes the document that `opener` opened, since both work on this
    // thread's session.
    EXPECT_EQ(QXPDFExplorer().ClosePdfFile(), 0);
    EXPECT_EQ(opener.GetPageCount(), 0);
}

// A session opened on one thread may be walked on another (one thread at a time), as when a
// page is analysed ahead on a worker.
TEST(PathwenSession, ASessionMovesBetweenThreads) {
    std::istringstream in(onePage("BT /F1 12 Tf 72 720 Td (moved) Tj ET").bytes());
    QXPDFExplorerSession session;
    QXPDFExplorer x(session);
    int flags = 0;
    ASSERT_EQ(x.OpenPdfFile(in, flags, 0), 0);
    std::string text;
    // Joined at once, so the session is never used by two threads at a time. If a step in the
    // thread fails, `text` stays empty and the comparison after the join reports it.
    std::thread([&] {
        QXPDFExplorer there(session);
        if (there.BeginPage(1) == 0 && there.LoadContents() == QXPW_ContentText) text = utf8(there.GetText()->text);
    }).join();
    EXPECT_EQ(text, "moved");
    // The position in the page belongs to the session: x goes on after the text that the other
    // thread took, and only the end is left.
    EXPECT_EQ(x.LoadContents(), QXPW_ContentEnd);
    x.ClosePdfFile();
}

// A full PDF date is rewritten in ISO form with its time zone, while a date of only a year stays
// "2024", with no month or day filled in. Trapped is a name, not a string, so it is written raw
// and read back without its slash.
TEST(PathwenDocInfo, Fields) {
    PdfBuilder pdf = onePage("");
    pdf.info("Title", "Über Titel").info("Author", "A").info("Subject", "S").info("Keywords", "K");
    pdf.info("Creator", "C").info("Producer", "P").info("CreationDate", "D:20240102030405+09'00'");
    pdf.info("ModDate", "D:2024");
    pdf.infoRaw("Trapped", "/True");
    OpenPdf doc(pdf);
    const CQXPW_DocInfo& i = *doc.x.GetDocumentInfo();
    EXPECT_EQ(utf8(i.title), "Über Titel");
    EXPECT_EQ(utf8(i.author), "A");
    EXPECT_EQ(utf8(i.subject), "S");
    EXPECT_EQ(utf8(i.keywords), "K");
    EXPECT_EQ(utf8(i.creator), "C");
    EXPECT_EQ(utf8(i.producer), "P");
    EXPECT_EQ(utf8(i.creationDate), "2024-01-02T03:04:05+09:00");
    EXPECT_EQ(utf8(i.modDate), "2024");
    EXPECT_EQ(utf8(i.trapped), "True");
}

// A document without an information dictionary still gives a record, with empty strings in it.
TEST(PathwenDocInfo, MissingInfoLeavesTheRecordEmpty) {
    OpenPdf doc(onePage(""));
    const CQXPW_DocInfo& i = *doc.x.GetDocumentInfo();
    EXPECT_TRUE(i.title.isEmpty());
    EXPECT_TRUE(i.trapped.isEmpty());
}

TEST(PathwenMetadata, XmpStream) {
    PdfBuilder pdf = onePage("");
    pdf.xmpMetadata("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    OpenPdf doc(pdf);
    const unsigned char* data = nullptr;
    const int n = doc.x.GetMetaData(&data);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), n), "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");

    OpenPdf none(onePage(""));
    // The address of a local object serves as a marker: without metadata the call must return 0
    // and leave the caller's pointer as it was.
    unsigned char* untouched = reinterpret_cast<unsigned char*>(&none);
    EXPECT_EQ(none.x.GetMetaData(&untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<unsigned char*>(&none));
}

// The files are added as b.txt, a.csv but are numbered in name order, so index 0 is a.csv. Its
// file name differs from its key, which shows that `name` and `fileSpec` come from different
// entries. With one file per leaf, the reader must go through more than one leaf of the name tree.
TEST(PathwenEmbedded, NamesAndData) {
    PdfBuilder pdf = onePage("");
    pdf.embeddedFile({.name = "b.txt", .data = "second"});
    pdf.embeddedFile({.name = "a.csv", .fileName = "tables.csv", .data = "x,y\n"});
    pdf.embeddedFilesPerLeaf(1);
    OpenPdf doc(pdf);
    ASSERT_EQ(doc.x.GetEmbeddedFileCount(), 2);
    icu::UnicodeString name, fileSpec;
    const unsigned char* data = nullptr;
    int n = doc.x.GetEmbeddedFile(0, name, fileSpec, &data);
    EXPECT_EQ(utf8(name), "a.csv");
    EXPECT_EQ(utf8(fileSpec), "tables.csv");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), n), "x,y\n");
    n = doc.x.GetEmbeddedFile(1, name, fileSpec, &data);
    EXPECT_EQ(utf8(name), "b.txt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), n), "second");

    // Indexes just past the end and below zero both return 0, and the first of them must leave the
    // caller's `name` unchanged.
    name = u"kept";
    EXPECT_EQ(doc.x.GetEmbeddedFile(2, name, fileSpec, &data), 0);
    EXPECT_EQ(utf8(name), "kept");
    EXPECT_EQ(doc.x.GetEmbeddedFile(-1, name, fileSpec, &data), 0);
}

} // namespace
