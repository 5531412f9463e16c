// Documents: opening, passwords and permissions, versions, pages and boxes, outlines, name
// trees, destinations, damaged files.
#include <gtest/gtest.h>

#include <sstream>

#include "TestUtil.h"
#include "testsupport/PdfDamage.h"

using namespace qxpdftest;
using testsupport::Encryption;
using testsupport::PdfBuilder;

namespace {

// The smallest useful document: one page that fills a rectangle and needs no font. Tests add
// encryption, outlines or damage to it before taking its bytes.
PdfBuilder onePage() {
    PdfBuilder b;
    b.addPage({.contents = {"0 0 10 10 re f"}});
    return b;
}

} // namespace

TEST(QXPDFDocument, OpensFromStreamAndMemory) {
    auto bytes = onePage().bytes();
    std::istringstream in(bytes);
    QXPtr<QXPDF> a(new QXPDF());
    EXPECT_EQ(a->begin(in), QXPDF_OK);
    EXPECT_EQ(a->getPageCount(), 1);
    QXPtr<QXPDF> b(new QXPDF());
    EXPECT_EQ(b->beginMemory(bytes.data(), bytes.size()), QXPDF_OK);
    EXPECT_TRUE(b->isOpen());
    EXPECT_FALSE(b->isEncrypted());
    EXPECT_TRUE(b->isContentCopyingAllowed());
    EXPECT_FALSE(b->hasOwnerPassword());
    EXPECT_FALSE(b->hasUserPassword());
    b->close();
    EXPECT_FALSE(b->isOpen());
    // A closed document answers with zero pages and does not keep the old count.
    EXPECT_EQ(b->getPageCount(), 0);
}

TEST(QXPDFDocument, PasswordsAndPermissions) {
    // openResult is what opening without a password gives. copy is compared only in the rows that
    // open that way; the false in the user password rows is not checked.
    struct Case {
        std::string name;
        Encryption enc;
        int openResult;
        bool ownerPassword, userPassword, copy;
    };
    const Case cases[] = {
        {"owner only, copy allowed", {.userPassword = "", .ownerPassword = "own"}, QXPDF_OK, true, false, true},
        {"owner only, copy forbidden", {.userPassword = "", .ownerPassword = "own", .allowCopy = false}, QXPDF_OK, true, false, false},
        {"user password", {.userPassword = "usr", .ownerPassword = "own"}, QXPDF_ERR_PASSWORD_NEEDED, true, true, false},
        {"RC4 40 user password", {.userPassword = "usr", .ownerPassword = "own", .cipher = testsupport::Cipher::RC4_40}, QXPDF_ERR_PASSWORD_NEEDED, true, true, false},
    };
    for (const auto& k : cases) {
        auto b = onePage();
        b.encrypt(k.enc);
        int r = -1;
        auto pdf = open(b.bytes(), &r);
        EXPECT_EQ(r, k.openResult) << k.name;
        // Both flags are checked before any password is given, so they must be known even while
        // the document is still locked.
        EXPECT_EQ(pdf->hasOwnerPassword(), k.ownerPassword) << k.name;
        EXPECT_EQ(pdf->hasUserPassword(), k.userPassword) << k.name;
        if (r == QXPDF_OK) {
            EXPECT_EQ(pdf->isContentCopyingAllowed(), k.copy) << k.name;
            // No password was passed, so it is the empty user password that matched, and the
            // rights are those of a user.
            EXPECT_EQ(pdf->getPasswordMatched(), QXPDFPasswordMatch::User) << k.name;
        } else {
            EXPECT_FALSE(pdf->isOpen()) << k.name;
            EXPECT_EQ(pdf->getPageCount(), 0) << k.name;
            // The wrong password comes first on purpose: a failed try must leave the document in a
            // state where the right one still opens it.
            EXPECT_EQ(pdf->setPassword(icu::UnicodeString::fromUTF8("wrong")), QXPDF_ERR_PASSWORD_WRONG) << k.name;
            EXPECT_EQ(pdf->setPassword(icu::UnicodeString::fromUTF8("usr")), QXPDF_OK) << k.name;
            EXPECT_EQ(pdf->getPasswordMatched(), QXPDFPasswordMatch::User) << k.name;
            EXPECT_EQ(pdf->getPageCount(), 1) << k.name;
            EXPECT_TRUE(pdf->hasUserPassword()) << k.name;
        }
        // The owner password always gives full rights; as a user password it is refused.
        EXPECT_EQ(pdf->setOwnerPassword(icu::UnicodeString::fromUTF8("usr")), QXPDF_ERR_PASSWORD_WRONG) << k.name;
        // By now the document is open with user rights in every row, so this raises the rights of
        // an open document and does not open a locked one.
        EXPECT_EQ(pdf->setOwnerPassword(icu::UnicodeString::fromUTF8("own")), QXPDF_OK) << k.name;
        EXPECT_EQ(pdf->getPasswordMatched(), QXPDFPasswordMatch::Owner) << k.name;
        EXPECT_TRUE(pdf->isContentCopyingAllowed()) << k.name;
        // The argument false leaves the owner's rights out of the answer. In the copy forbidden
        // row the call above gives true and this one false, which equals copy. Rows that needed a
        // password pass whatever the answer, because the second condition is false for them.
        EXPECT_FALSE(pdf->isContentCopyingAllowed(false) != k.copy && k.openResult == QXPDF_OK) << k.name;
        EXPECT_EQ(pdf->getPageCount(), 1) << k.name;
    }
}

TEST(QXPDFDocument, VersionsFromHeaderAndCatalog) {
    // The expected number is major times 100 plus minor, so 1.7 is 107 and 2.0 is 200. The higher
    // of header and catalog wins: 1.4 with /1.6 gives 106, while 1.7 with /1.2 stays 107.
    struct Case {
        std::string header;
        std::string catalogVersion;
        unsigned expected;
    };
    const Case cases[] = {{"1.3", "", 103}, {"1.7", "", 107}, {"2.0", "", 200}, {"1.4", "/1.6", 106}, {"1.7", "/1.2", 107}};
    for (const auto& k : cases) {
        auto b = onePage();
        b.version(k.header);
        // An empty string stands for no Version key at all, so those rows test the header alone.
        if (!k.catalogVersion.empty()) b.catalog("Version", k.catalogVersion);
        auto pdf = openBuilt(b);
        ASSERT_TRUE(pdf) << k.header;
        EXPECT_EQ(pdf->getPDFVersion(), k.expected) << k.header << " " << k.catalogVersion;
    }
}

TEST(QXPDFDocument, PagesByNumberAndObject) {
    PdfBuilder b;
    // With two kids to a node, five pages need more than one level of nodes, so finding a page by
    // number has to go down through the tree.
    b.pageTree().kidsPerNode = 2;
    for (int i = 0; i < 5; ++i) b.addPage({});
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->getPageCount(), 5);
    // Page numbers start at 1, so 0 and count plus one are the two nearest misses; both give null.
    EXPECT_FALSE(pdf->getPage(0));
    EXPECT_FALSE(pdf->getPage(6));
    for (int n = 1; n <= 5; ++n) {
        auto page = pdf->getPage(n);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getPageNumber(), n);
        // The way back: the object number of a page, with or without its generation, must lead to
        // the number it was fetched by.
        auto id = page->getObjectId();
        EXPECT_EQ(pdf->getPageNumber(id.objectNumber), n);
        EXPECT_EQ(pdf->getPageNumber(id.objectNumber, id.generation), n);
    }
    // An object that is no page gives 0, which is never a valid page number.
    EXPECT_EQ(pdf->getPageNumber(99999), 0);
}

TEST(QXPDFDocument, BoxesInheritanceAndFallbacks) {
    using testsupport::Rect;
    PdfBuilder b;
    // These values go on the page tree node, not on a page; pages that lack an entry of their own
    // inherit them.
    b.pageTree().mediaBox = Rect{0, 0, 595, 842};
    b.pageTree().cropBox = Rect{10, 10, 585, 832};
    b.pageTree().rotate = 90;
    b.addPage({});                                                                                      // all inherited
    b.addPage({.mediaBox = Rect{0, 0, 300, 400}, .cropBox = Rect{350, 450, -50, -20}, .rotate = -270}); // clipped, normalised
    b.addPage({.bleedBox = Rect{5, 5, 590, 837}, .trimBox = Rect{20, 20, 575, 822}, .artBox = Rect{30, 30, 565, 812}});
    b.addPage({.extra = "<< /MediaBox [0 0 0 0] /CropBox [1 2 3] >>"}); // unusable: inherited ones apply
    b.pageTree().bleedBox = Rect{1, 1, 2, 2};                           // not inheritable
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    QXPDFRect r;
    auto p1 = pdf->getPage(1);
    EXPECT_EQ(p1->getRotate(), 90);
    EXPECT_EQ(p1->getMediaBox(), QXPDFRect(0, 0, 595, 842));
    ASSERT_TRUE(p1->getCropBox(r, false));
    EXPECT_EQ(r, QXPDFRect(10, 10, 585, 832));
    // With false only a BleedBox that applies to the page itself counts, and the one on the tree
    // node does not. With true the CropBox takes its place, here the inherited one.
    EXPECT_FALSE(p1->getBleedBox(r, false));
    ASSERT_TRUE(p1->getBleedBox(r, true));
    EXPECT_EQ(r, QXPDFRect(10, 10, 585, 832)); // Bleed -> CropBox

    auto p2 = pdf->getPage(2);
    // The rotation comes back as written: -270 is not turned into the equal 90.
    EXPECT_EQ(p2->getRotate(), -270);
    ASSERT_TRUE(p2->getCropBox(r, false));
    // The corners were given in reverse. Ordered they are -50 -20 350 450, and cutting that to the
    // MediaBox 0 0 300 400 leaves exactly the MediaBox.
    EXPECT_EQ(r, QXPDFRect(0, 0, 300, 400));
    ASSERT_TRUE(p2->getTrimBox(r, true));
    // The fallback takes the CropBox after ordering and clipping, not the numbers written in the
    // file.
    EXPECT_EQ(r, QXPDFRect(0, 0, 300, 400));

    auto p3 = pdf->getPage(3);
    ASSERT_TRUE(p3->getBleedBox(r, false));
    // This box reaches past the inherited CropBox of 10 10 585 832 and still comes back whole, so
    // a BleedBox is not cut to the CropBox.
    EXPECT_EQ(r, QXPDFRect(5, 5, 590, 837));
    ASSERT_TRUE(p3->getTrimBox(r, false));
    EXPECT_EQ(r, QXPDFRect(20, 20, 575, 822));
    ASSERT_TRUE(p3->getArtBox(r, false));
    EXPECT_EQ(r, QXPDFRect(30, 30, 565, 812));

    auto p4 = pdf->getPage(4);
    // True because a usable box was found on the tree node. An empty rectangle and an array of
    // three numbers count as if they were not there.
    EXPECT_TRUE(p4->getMediaBox(r));
    EXPECT_EQ(r, QXPDFRect(0, 0, 595, 842));
    ASSERT_TRUE(p4->getCropBox(r, false));
    EXPECT_EQ(r, QXPDFRect(10, 10, 585, 832));

    PdfBuilder bare;
    bare.addPage({.extra = "<< /MediaBox null >>"});
    auto pdf2 = openBuilt(bare);
    ASSERT_TRUE(pdf2);
    // False says that no box was found, yet r is filled with the default, so a caller may use r
    // either way.
    EXPECT_FALSE(pdf2->getPage(1)->getMediaBox(r)); // no MediaBox at all: US Letter
    EXPECT_EQ(r, QXPDFRect(0, 0, 612, 792));
}

TEST(QXPDFDocument, OutlinesWalkAndStopAtCycles) {
    using testsupport::OutlineItem;
    // The same outline is built without a cycle and with each of two kinds, and all the checks
    // below must hold for the three alike.
    for (auto cycle : {testsupport::OutlineCycle::None, testsupport::OutlineCycle::NextToFirst,
                       testsupport::OutlineCycle::ChildToRoot}) {
        auto b = onePage();
        b.outlines({OutlineItem{.title = "Chapter 1", .dest = testsupport::Dest{.page = 1, .view = "/XYZ 72 720 0"}, .children = {OutlineItem{.title = "Section 1.1"}}},
                    OutlineItem{.title = "第二章", .namedDest = "ch2"}},
                   cycle);
        b.namedDestination("ch2", {.page = 1, .view = "/FitH 500"});
        auto pdf = openBuilt(b);
        ASSERT_TRUE(pdf);
        auto root = pdf->getDocumentOutline();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getChildCount(), 2);
        auto first = root->getFirstChild();
        ASSERT_TRUE(first);
        EXPECT_EQ(utf8(first->getTitle()), "Chapter 1");
        EXPECT_EQ(first->getChildCount(), 1);
        auto dest = first->getDestination();
        ASSERT_TRUE(dest);
        // The five elements are the page, the name XYZ and its three numbers 72, 720 and 0.
        EXPECT_EQ(dest->getArraySize(), 5);
        // Starts at 2 and rises only when an item turns up below the section or after the second
        // chapter, the two places where a cycle would lead on. If the links were followed blindly,
        // these loops could run for ever.
        int visited = 2;
        auto child = first->getFirstChild();
        ASSERT_TRUE(child);
        EXPECT_EQ(utf8(child->getTitle()), "Section 1.1");
        for (auto c = child->getFirstChild(); c; c = c->getFirstChild()) ++visited;
        auto second = first->getNext();
        ASSERT_TRUE(second);
        EXPECT_EQ(utf8(second->getTitle()), "第二章");
        // The second chapter holds only the name ch2. Resolving it gives the array with the page
        // at index 0 and the view name at index 1.
        auto resolved = pdf->resolveNamedDestination(*second->getDestination());
        ASSERT_TRUE(resolved);
        EXPECT_TRUE(resolved->getArrayItem(1)->isName(QXPDFNameEnum::FitH));
        for (auto s = second->getNext(); s; s = s->getNext()) ++visited;
        EXPECT_EQ(visited, 2); // the cycles lead back to visited items and end the walk
    }
}

TEST(QXPDFDocument, NameTreesAndEmbeddedFiles) {
    auto b = onePage();
    for (int i = 0; i < 7; ++i)
        b.embeddedFile({.name = "file" + std::to_string(i), .fileName = "名前" + std::to_string(i) + ".txt", .data = std::string(size_t(i) + 1, char('a' + i))});
    // Seven names at three to a leaf need at least three leaves, so index 3 lies beyond the first
    // leaf and the lookup by index has to count across leaves.
    b.embeddedFilesPerLeaf(3);
    b.info("Title", "題名").info("CreationDate", "D:20240102030405+09'00'").infoRaw("Trapped", "/True");
    b.xmpMetadata("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    auto tree = pdf->getNameTree(QXPDFName(QXPDFNameEnum::EmbeddedFiles));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->getCount(), 7);
    EXPECT_EQ(tree->getKeyBytes(3), "file3");
    // Entry 3 was built with i = 3: the file name ends in 3 and the data is i + 1 = 4 times the
    // letter d. A lookup that is off by one would show in all three checks.
    QXPDFFileSpec fileSpec(*tree->getValue(3));
    EXPECT_EQ(utf8(fileSpec.getFileName()), "名前3.txt");
    QXPDFBuffer data;
    ASSERT_TRUE(fileSpec.getEmbeddedFile(data));
    EXPECT_EQ(data.bytes(), "dddd");
    // The index starts at 0, so 7 is one past the last entry and gives null.
    EXPECT_FALSE(tree->getValue(7));

    auto info = pdf->getDocumentInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(utf8(info->getKey(QXPDFName(std::string_view("Title")))->getTextString()), "題名");
    // The PDF date becomes the ISO form used in metadata. The offset +09'00' is kept as +09:00 and
    // the time is not moved to UTC.
    EXPECT_EQ(QXPDFDate::toMetadataString(info->getKey(QXPDFName(std::string_view("CreationDate")))->getStringBytes()),
              "2024-01-02T03:04:05+09:00");
    // The value was written raw as a PDF name, not as a string, so it is read with getPDFName,
    // which gives the text without the slash.
    EXPECT_EQ(info->getKey(QXPDFName(std::string_view("Trapped")))->getPDFName().getText(), "True");
    QXPDFBuffer xmp;
    ASSERT_TRUE(pdf->getMetadata(xmp));
    EXPECT_NE(xmp.bytes().find("xmpmeta"), std::string::npos);
}

TEST(QXPDFDocument, NameTreeLoopsAreCut) {
    auto b = onePage();
    // The reference is reserved before the object is written, because the body of the node has to
    // name itself among its Kids.
    auto kid = b.newRef();
    b.object("<< /Kids [" + testsupport::objRef(kid) + "] /Names [(a) 1 (b) 2] >>", kid);
    // The root lists the same kid twice, and the kid lists itself. Each node may be taken only
    // once, so the count is 2: taking the kid twice would give 4, and following its own link would
    // never end.
    b.catalog("Names", "<< /EmbeddedFiles << /Kids [" + testsupport::objRef(kid) + " " + testsupport::objRef(kid) + "] >> >>");
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    auto tree = pdf->getNameTree(QXPDFName(QXPDFNameEnum::EmbeddedFiles));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->getCount(), 2);
}

TEST(QXPDFDocument, DamagedFilesGiveErrorsOrRecover) {
    const auto good = onePage().bytes();
    // opens tells whether the damage can be repaired. The two rows with true keep most of the
    // bytes of a good file; the others hold no complete document.
    struct Case {
        std::string name;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"header only", "%PDF-1.7\n", false},
        {"not a PDF", std::string(1000, 'x'), false},
        {"truncated half", testsupport::damage::truncated(good, 0.5), false},
        {"broken xref", testsupport::damage::brokenXref(good), true},
        {"garbage in the middle", testsupport::damage::overwritten(good, good.size() / 2, std::string(40, '\xff')), true},
    };
    for (const auto& k : cases) {
        int r = -1;
        auto pdf = open(k.bytes, &r);
        if (k.opens) {
            EXPECT_EQ(r, QXPDF_OK) << k.name;
        } else {
            EXPECT_NE(r, QXPDF_OK) << k.name;
            // The good file is not encrypted, so damage must not be reported as a missing
            // password, which would make a caller ask the user for one.
            EXPECT_NE(r, QXPDF_ERR_PASSWORD_NEEDED) << k.name;
        }
        // Whatever opened can be read to the end.
        for (int n = 1; n <= pdf->getPageCount(); ++n) readAll(*pdf->getPage(n)->beginContent());
    }
}

TEST(QXPDFDocument, ErrorListenerHearsRepairs) {
    struct Log {
        int reports = 0;
        bool stop = false;
    };
    // The lambda captures nothing and gets its Log through the user pointer, so each Log is
    // declared before the document that uses it and outlives it. Its return value decides what
    // follows a report: false lets the repair go on, true stops it.
    auto listener = [](void* user, const QXPDFError& e) {
        auto* log = static_cast<Log*>(user);
        ++log->reports;
        EXPECT_FALSE(e.message.empty());
        return log->stop;
    };
    const auto damaged = testsupport::damage::brokenXref(onePage().bytes());
    Log quiet;
    QXPtr<QXPDF> a(new QXPDF(listener, &quiet));
    EXPECT_EQ(a->beginMemory(damaged.data(), damaged.size()), QXPDF_OK);
    EXPECT_GT(quiet.reports, 0);
    // The same damaged bytes as above. Only the listener's answer differs, and it alone turns a
    // successful open into QXPDF_ERR_DAMAGED.
    Log strict{0, true};
    QXPtr<QXPDF> b(new QXPDF(listener, &strict));
    EXPECT_EQ(b->beginMemory(damaged.data(), damaged.size()), QXPDF_ERR_DAMAGED);
}

namespace {

// A one-page document showing font F1.
PdfBuilder fontPage(const std::string& tag, const std::string& baseFont = "Helvetica") {
    PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = baseFont});
    b.addPage({.contents = {"BT /F1 10 Tf (" + tag + ") Tj ET"}});
    return b;
}

// Looks the font up by its resource name without reading any operator. The page and content are
// released on return, so the caller holds nothing but the font; null when the page or its content
// is missing.
QXPtr<QXPDFFont> fontF1(QXPDF& pdf) {
    auto page = pdf.getPage(1);
    auto content = page ? page->beginContent() : nullptr;
    return content ? content->lookupFont(QXPDFName(std::string_view("F1"))) : nullptr;
}

std::shared_ptr<QXPDFParse> handleOf(const std::string& bytes) {
    // The bytes are copied once into a shared constant string. Readers of the handle share that
    // string, which is why a test can compare the pointers.
    return std::make_shared<QXPDFParse>(std::make_shared<const std::string>(bytes));
}

// A reader of the handle that reads F1; the font read (null when it cannot open).
QXPtr<QXPDFFont> readFont(QXPDF& reader, const std::shared_ptr<QXPDFParse>& handle, bool repair = true) {
    if (reader.begin(handle, repair) != QXPDF_OK) return nullptr;
    return fontF1(reader);
}

} // namespace

// A page copy parsed once: the reader after the first takes the first one's parse (the same
// font objects come back) without parsing the bytes again.
TEST(QXPDFParse, SecondReaderTakesTheFirstReadersParse) {
    const std::string bytes = fontPage("one").bytes();
    const auto handle = handleOf(bytes);
    EXPECT_FALSE(handle->holdsParse());
    QXPtr<QXPDF> first(new QXPDF());
    // The font is held until the end of the test, which does not keep the parse from going back.
    // Holding it also means its address cannot be reused, so comparing pointers later is sound.
    const QXPtr<QXPDFFont> font = readFont(*first, handle);
    ASSERT_TRUE(font);
    const void* parsed = first->getDocData().get(); // not held: a holder keeps it from going back
    // Closing is what hands the parse back: the handle is empty before the first reader and holds
    // a parse after this.
    first->close();
    EXPECT_TRUE(handle->holdsParse());

    QXPtr<QXPDF> second(new QXPDF());
    EXPECT_EQ(readFont(*second, handle).get(), font.get());
    EXPECT_EQ(second->getDocData().get(), parsed);
    // The parse is moved to the reader and not shared with it, so the handle is empty for as long
    // as the second reader is open.
    EXPECT_FALSE(handle->holdsParse());
    EXPECT_EQ(second->getPageCount(), 1);
    EXPECT_EQ(*second->getSourceBytes(), bytes);
    EXPECT_EQ(second->getSourceBytes(), handle->bytes()); // shared, not copied

    // An open of the same bytes without the handle parses them itself.
    second->close();
    // second has just given the parse back. Opening by bytes alone must neither find that parse
    // nor take it out of the handle.
    QXPtr<QXPDF> other = open(bytes);
    EXPECT_NE(fontF1(*other).get(), font.get());
    EXPECT_TRUE(handle->holdsParse());
}

// While one reader has the parse, another reader of the handle parses the bytes for itself;
// the handle then keeps one of the two parses for the next reader.
TEST(QXPDFParse, OneReaderAtATime) {
    const auto handle = handleOf(fontPage("shared").bytes());
    QXPtr<QXPDF> a(new QXPDF()), b(new QXPDF());
    const QXPtr<QXPDFFont> fontA = readFont(*a, handle);
    // a still has its parse and the handle is empty, so b has to parse the bytes itself and gets a
    // different font object.
    const QXPtr<QXPDFFont> fontB = readFont(*b, handle);
    ASSERT_TRUE(fontA && fontB);
    EXPECT_NE(fontA.get(), fontB.get());
    EXPECT_NE(a->getDocData(), b->getDocData());
    const void* parsedB = b->getDocData().get();
    // The order of the two closes matters for the checks below: b closes first and its parse goes
    // into the handle, then a closes and the handle keeps the one it has. So c gets the font of b.
    b->close();
    a->close();
    QXPtr<QXPDF> c(new QXPDF());
    EXPECT_EQ(readFont(*c, handle).get(), fontB.get());
    EXPECT_EQ(c->getDocData().get(), parsedB);
    // c is still open and has taken the parse, so d is again left to parse for itself.
    QXPtr<QXPDF> d(new QXPDF());
    EXPECT_NE(readFont(*d, handle).get(), fontB.get());
}

// Parses that do not go back into the handle: the next reader parses the bytes again and sees
// them as they are.
TEST(QXPDFParse, ChangedWarnedOrStillHeldIsNotHandedOn) {
    auto encrypted = fontPage("encrypted");
    // With an empty user password the file opens without asking, so this row gets as far as
    // reading the font like the others.
    encrypted.encrypt({.userPassword = "", .ownerPassword = "own"});
    const std::string locked = encrypted.bytes();
    const std::string damaged = testsupport::damage::brokenXref(fontPage("damaged").bytes());
    const QXPDFName marker(std::string_view("Marker"));
    PdfBuilder withForm = fontPage("form");
    withForm.addForm("Fm1", {.content = "0 0 1 1 re f"});
    enum class Change {
        None,
        CatalogKey,   // the reader sets a key of the catalog
        PageResource, // the reader enters a resource for the page (as content written for it does)
        FormMatrix,   // the reader sets the matrix of a form XObject of the page
    };
    // Each row has one reason why the next reader must not get the first reader's objects. The
    // names of two rows, another repair setting and encrypted, are compared in the checks below,
    // so renaming them changes what is expected.
    struct Case {
        std::string name;
        std::string bytes;
        Change change = Change::None;
        bool holdPage = false;  // the reader still holds a page when it closes
        bool repairNext = true; // the repair setting of the next reader
    };
    const Case cases[] = {
        {"the document changed", fontPage("changed").bytes(), Change::CatalogKey},
        {"a resource entered for the page", fontPage("resource").bytes(), Change::PageResource},
        {"a form's matrix set", withForm.bytes(), Change::FormMatrix},
        {"a page still held at close", fontPage("held").bytes(), Change::None, true},
        {"another repair setting", fontPage("repair").bytes(), Change::None, false, false},
        {"repaired on opening (warned)", damaged},
        {"encrypted", locked},
    };
    // Whether the page's resources hold an ExtGState named marker.
    const auto hasMarkerState = [&marker](QXPDF& pdf) {
        QXPtr<QXPDFPage> page = pdf.getPage(1);
        QXPtr<QXPDFObject> resources = page ? page->getResource() : nullptr;
        QXPtr<QXPDFObject> states =
            resources ? page->lookupDictionary(*resources, QXPDFName(QXPDFNameEnum::ExtGState)) : nullptr;
        return states && states->hasKey(marker);
    };
    // The matrix of the page's form Fm1; empty without one.
    const auto formMatrix = [](QXPDF& pdf) {
        QXPtr<QXPDFPage> page = pdf.getPage(1);
        QXPtr<QXPDFObject> resources = page ? page->getResource() : nullptr;
        QXPtr<QXPDFObject> forms =
            resources ? page->lookupDictionary(*resources, QXPDFName(QXPDFNameEnum::XObject)) : nullptr;
        QXPtr<QXPDFObject> form = forms ? forms->getKey(QXPDFName(std::string_view("Fm1"))) : nullptr;
        QXPtr<QXPDFObject> matrix = form ? form->getKey(QXPDFName(std::string_view("Matrix"))) : nullptr;
        return matrix ? matrix->unparse() : std::string();
    };
    for (const auto& k : cases) {
        const auto handle = handleOf(k.bytes);
        QXPtr<QXPDF> reader(new QXPDF());
        const QXPtr<QXPDFFont> read = readFont(*reader, handle);
        ASSERT_TRUE(read) << k.name;
        // The objects fetched in these three blocks are released at the end of each block. Nothing
        // but the change itself is then left to keep the parse out of the handle at close.
        if (k.change == Change::CatalogKey) {
            QXPtr<QXPDFObject> catalog = reader->getCatalog();
            ASSERT_TRUE(catalog && catalog->setKey(marker, *QXPDFObject::newInteger(1))) << k.name;
        }
        if (k.change == Change::PageResource) {
            QXPtr<QXPDFPage> page = reader->getPage(1);
            ASSERT_TRUE(page) << k.name;
            QXPtr<QXPDFContent> content(new QXPDFContent(page.get()));
            QXPtr<QXPDFObject> state = QXPDFObject::newDictionary();
            state->setKey(QXPDFName(std::string_view("CA")), *QXPDFObject::newReal(0.5));
            EXPECT_EQ(content->setResourceGS(*state, marker).getText(), "Marker") << k.name;
            // Without this check a change that never took effect would let the later test for its
            // absence pass for the wrong reason.
            EXPECT_TRUE(hasMarkerState(*reader)) << k.name;
        }
        if (k.change == Change::FormMatrix) {
            QXPtr<QXPDFPage> page = reader->getPage(1);
            QXPtr<QXPDFObject> resources = page ? page->getResource() : nullptr;
            ASSERT_TRUE(resources) << k.name;
            QXPtr<QXPDFObject> forms = page->lookupDictionary(*resources, QXPDFName(QXPDFNameEnum::XObject));
            ASSERT_TRUE(forms) << k.name;
            QXPtr<QXPDFObject> stream = forms->getKey(QXPDFName(std::string_view("Fm1")));
            ASSERT_TRUE(stream) << k.name;
            QXPDFForm(*stream).setMatrix(QXCommonNS::QXTransMatrix(2, 0, 0, 2, 0, 0));
            EXPECT_FALSE(formMatrix(*reader).empty()) << k.name;
        }
        // Null in all rows but one. There the page outlives the close and is let go just after it;
        // that late release must not put the parse into the handle either, as the next check
        // shows.
        QXPtr<QXPDFPage> held = k.holdPage ? reader->getPage(1) : nullptr;
        reader->close();
        held = nullptr;
        // The repair row is the only one where the parse does go back. It is the next reader,
        // which opens with repair off, that must not take it, since it was made under the other
        // setting.
        EXPECT_EQ(handle->holdsParse(), k.name == "another repair setting") << k.name;

        QXPtr<QXPDF> next(new QXPDF());
        const QXPtr<QXPDFFont> font = readFont(*next, handle, k.repairNext);
        ASSERT_TRUE(font) << k.name;
        // read is still held, so a new font cannot happen to lie at the same address; a different
        // pointer means a fresh parse.
        EXPECT_NE(font.get(), read.get()) << k.name;
        EXPECT_FALSE(next->getCatalog()->hasKey(marker)) << k.name;
        EXPECT_FALSE(hasMarkerState(*next)) << k.name;
        EXPECT_EQ(formMatrix(*next), "") << k.name;
        EXPECT_EQ(next->isEncrypted(), k.name == "encrypted") << k.name;
    }
}

TEST(QXPDFDocument, SameObjectMeansSameIndirectObjectOrSameWrittenSyntax) {
    PdfBuilder b;
    // Two indirect objects with equal content but different numbers. They tell apart a comparison
    // by identity from one by value.
    auto one = b.object("<< /CA 1 >>");
    auto two = b.object("<< /CA 1 >>");
    const std::string r1 = testsupport::objRef(one), r2 = testsupport::objRef(two);
    // Pairs of direct values; each is judged by the written syntax of both.
    const std::pair<std::string, std::string> pairs[] = {
        {"<< /Font << /F1 " + r1 + " >> >>", "<< /Font << /F1 " + r1 + " >> >>"},
        {"<< /Font << /F1 " + r1 + " >> >>", "<< /Font << /F1 " + r2 + " >> >>"},
        {"<< /A 1 /B [ 1 2 (x) ] >>", "<< /B [ 1 2 (x) ] /A 1 >>"},
        {"<< /A 1 /B [ 1 2 (x) ] >>", "<< /A 1 /B [ 1 2 (y) ] >>"},
        {"<< /A 1 /B [ 1 2 ] >>", "<< /A 1 /B [ 1 2 3 ] >>"},
        {"<< /A 1 /N null >>", "<< /A 1 >>"},
        {"<< /A 1 /D 99 0 R >>", "<< /A 1 >>"},
        {"<< /A 1 >>", "<< /A 1 /B 2 >>"},
        {"<< /A 1 >>", "<< /A 1.0 >>"},
        {"<< /A /N#20x >>", "<< /A /N#20x >>"},
        {"<< /A << /B << /C [ << /D 1 >> ] >> >> >>", "<< /A << /B << /C [ << /D 1 >> ] >> >> >>"},
        {"<< /A << /B << /C [ << /D 1 >> ] >> >> >>", "<< /A << /B << /C [ << /D 2 >> ] >> >> >>"},
        {"[ " + r1 + " null ]", "[ " + r1 + " null ]"},
        {"[ " + r1 + " ]", "[ << /CA 1 >> ]"},
        {"<< /A 1 >>", "[ /A 1 ]"},
        {"(abc)", "<616263>"},
        {"3", "3"},
    };
    // Puts all pairs into one page dictionary as /L0 /R0 /L1 /R1 and so on, so a single parsed
    // file serves every row.
    std::string extra = "<<";
    for (size_t i = 0; i < std::size(pairs); ++i)
        extra += " /L" + std::to_string(i) + " " + pairs[i].first + " /R" + std::to_string(i) + " " + pairs[i].second;
    b.addPage({.extra = extra + " >>"});
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    auto page = pdf->getPage(1)->getQXPDFObject();
    for (size_t i = 0; i < std::size(pairs); ++i) {
        auto l = page->getKey(QXPDFName("L" + std::to_string(i))), r = page->getKey(QXPDFName("R" + std::to_string(i)));
        ASSERT_TRUE(l && r) << i;
        // The table states no expected result. isSameObject must agree with comparing the two
        // unparsed texts, whether a pair turns out equal or not, so a new row needs only its two
        // values.
        EXPECT_EQ(l->isSameObject(*r), l->unparse() == r->unparse()) << pairs[i].first << " / " << pairs[i].second;
        EXPECT_TRUE(l->isSameObject(*l)) << i;
    }
    // Indirect objects are the same only as themselves, whatever they hold.
    auto fontOf = [&](const char* key) { return page->getKey(QXPDFName(key))->getKey(QXPDFName("Font"))->getKey(QXPDFName("F1")); };
    // Depends on the first two rows of the table: L0 and L1 both refer to the first object and R1
    // to the second. Moving those rows would break these lookups.
    auto a = fontOf("L1"), again = fontOf("L0"), c = fontOf("R1");
    ASSERT_TRUE(a && again && c);
    // Makes sure that a value reached through a reference still knows its object number; otherwise
    // the two checks below would compare by content.
    ASSERT_TRUE(a->getObjectId().isIndirect());
    EXPECT_TRUE(a->isSameObject(*again));
    EXPECT_FALSE(a->isSameObject(*c));
}
