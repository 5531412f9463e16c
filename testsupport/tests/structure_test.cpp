/*
 * Checks the document-level structures of built PDFs: outlines, destinations, article threads,
 * embedded files, document information and catalog entries. The tests start from the same three
 * blank-text pages, add one kind of structure, reopen the bytes and walk the resulting objects,
 * either with QPDF's helper classes or key by key. Links between objects are compared by object
 * number, which lets the tests prove that a chain really returns to an earlier object. Some
 * structures are malformed on purpose, and there the test confirms that the fault reaches the
 * output.
 */
#include <gtest/gtest.h>

#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "TestTools.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

namespace {

// Three pages are enough for the destinations and beads below, which point at pages 1 to 3. The
// builder is returned by value, so a test can change its own without affecting another.
ts::PdfBuilder threePages() {
    ts::PdfBuilder pdf;
    for (int i = 0; i < 3; ++i)
        pdf.addPage({.contents = {"0 0 m 1 1 l S"}});
    return pdf;
}

// Returns the position counted from one, to match the builder's page numbers, and 0 when the
// object is not a page of the document.
int pageIndex(QPDF& doc, QPDFObjectHandle page) {
    auto pages = QPDFPageDocumentHelper(doc).getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjectHandle().getObjGen() == page.getObjGen())
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace

TEST(PdfBuilderStructure, OutlinesAndDestinations) {
    ts::PdfBuilder pdf = threePages();
    pdf.namedDestination("chapter2", {.page = 2, .view = "/XYZ 72 700 0"});
    // This one goes into the older /Dests dictionary of the catalog, whose keys are names. That is
    // why its outline entry is later expected to hold a name, while the one for chapter2 holds a
    // string.
    pdf.namedDestination("legacy", {.page = 3}, /*inCatalogDests=*/true);
    pdf.outlines({
        {.title = "第1章 Introduction",
         .dest = ts::Dest{.page = 1, .view = "/FitR 10 20 110 220"},
         .children = {{.title = "1.1", .dest = ts::Dest{.page = 1, .view = "/FitH 500"}},
                      {.title = "1.2", .dest = ts::Dest{.page = 2}, .asGoToAction = true}}},
        {.title = "Named", .namedDest = "chapter2"},
        {.title = "Legacy", .namedDest = "legacy"},
        {.title = "Closed", .children = {{.title = "hidden"}}, .open = false},
        {.title = "Remote", .action = "<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>"},
    });
    auto doc = openPdf(pdf.bytes());

    QPDFOutlineDocumentHelper outlines(*doc);
    auto top = outlines.getTopLevelOutlines();
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0].getTitle(), "第1章 Introduction");
    // The array begins with a page reference whose object number is not fixed, so the comparison
    // starts at the first slash.
    EXPECT_EQ(top[0].getDest().unparse().substr(top[0].getDest().unparse().find('/')), "/FitR 10 20 110 220 ]");
    EXPECT_EQ(pageIndex(*doc, top[0].getDestPage()), 1);
    ASSERT_EQ(top[0].getKids().size(), 2u);
    // A positive count means an open entry, here with its two visible children.
    EXPECT_EQ(top[0].getCount(), 2);
    EXPECT_EQ(top[0].getKids()[1].getObjectHandle().getKey("/A").getKey("/S").getName(), "/GoTo");
    EXPECT_EQ(pageIndex(*doc, top[0].getKids()[1].getDestPage()), 2);
    EXPECT_EQ(top[1].getObjectHandle().getKey("/Dest").getUTF8Value(), "chapter2");
    EXPECT_EQ(pageIndex(*doc, top[1].getDestPage()), 2) << "named destination resolves";
    EXPECT_TRUE(top[2].getObjectHandle().getKey("/Dest").isName());
    EXPECT_EQ(pageIndex(*doc, top[2].getDestPage()), 3) << "catalog /Dests resolves";
    // A negative count marks a closed entry, and its size tells how many entries would appear on
    // opening it.
    EXPECT_EQ(top[3].getCount(), -1);
    EXPECT_EQ(top[4].getObjectHandle().getKey("/A").getKey("/S").getName(), "/GoToR");
    // Seven entries are visible: the five at the top level plus 1.1 and 1.2. The child of the
    // closed entry is not counted.
    EXPECT_EQ(doc->getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 7);
}

TEST(PdfBuilderStructure, HostileOutlineCycles) {
    for (auto cycle : {ts::OutlineCycle::NextToFirst, ts::OutlineCycle::ChildToRoot}) {
        ts::PdfBuilder pdf = threePages();
        pdf.outlines({{.title = "A", .children = {{.title = "A1"}}}, {.title = "B"}}, cycle);
        auto doc = openPdf(pdf.bytes());
        auto first = doc->getRoot().getKey("/Outlines").getKey("/First");
        // With NextToFirst the siblings run A, B and back to A. With ChildToRoot the child A1
        // names its own parent A as its first child, so two steps lead back to the start in either
        // case.
        if (cycle == ts::OutlineCycle::NextToFirst)
            EXPECT_EQ(first.getKey("/Next").getKey("/Next").getObjGen(), first.getObjGen());
        else
            EXPECT_EQ(first.getKey("/First").getKey("/First").getObjGen(), first.getObjGen());
    }
}

TEST(PdfBuilderStructure, ArticleThreads) {
    ts::PdfBuilder pdf = threePages();
    pdf.thread({.beads = {{.page = 1, .rect = {50, 100, 300, 700}}, {.page = 2}, {.page = 2}},
                .info = {{"Title", "記事"}, {"Author", "A. Writer"}}});
    // Page 0 stands for a bead without a page. The last bead is linked to the bead at index 1, not
    // to the first, so the chain runs 0, 1, 2, 1, 2 and a walk that waits for the first bead would
    // not end.
    pdf.thread({.beads = {{.page = 0}, {.page = 3}, {.page = 3}}, .lastNextTo = 1});
    auto doc = openPdf(pdf.bytes());

    auto threads = doc->getRoot().getKey("/Threads");
    ASSERT_EQ(threads.getArrayNItems(), 2);
    auto thread = threads.getArrayItem(0);
    EXPECT_EQ(thread.getKey("/I").getKey("/Title").getUTF8Value(), "記事");
    auto first = thread.getKey("/F");
    EXPECT_EQ(first.getKey("/R").unparse(), "[ 50 100 300 700 ]");
    EXPECT_EQ(pageIndex(*doc, first.getKey("/P")), 1);
    auto second = first.getKey("/N");
    EXPECT_EQ(pageIndex(*doc, second.getKey("/P")), 2);
    EXPECT_EQ(second.getKey("/N").getKey("/N").getObjGen(), first.getObjGen()) << "ring of three";
    // The bead before the first one is the last of the ring, which is reached here as the
    // successor of the second.
    EXPECT_EQ(first.getKey("/V").getObjGen(), second.getKey("/N").getObjGen());
    auto page2 = QPDFPageDocumentHelper(*doc).getAllPages()[1].getObjectHandle();
    // A page lists the beads that lie on it. Two beads of the first thread are on page 2, and the
    // second thread adds none there.
    EXPECT_EQ(page2.getKey("/B").getArrayNItems(), 2);

    auto hostile = threads.getArrayItem(1).getKey("/F");
    EXPECT_FALSE(hostile.hasKey("/P"));
    auto b1 = hostile.getKey("/N");
    EXPECT_EQ(b1.getKey("/N").getKey("/N").getObjGen(), b1.getObjGen()) << "cycles past the first bead";
}

TEST(PdfBuilderStructure, EmbeddedFilesInfoMetadataAndCatalog) {
    // The case 0 expects one flat node without /Kids. With 2 names per leaf the three files no
    // longer fit in one leaf, so the tree needs /Kids.
    for (int perLeaf : {0, 2}) {
        ts::PdfBuilder pdf = threePages();
        // The files are added out of order on purpose, since a name tree needs sorted keys for
        // lookups to work.
        pdf.embeddedFile({.name = "c.txt", .data = "third"});
        pdf.embeddedFile({.name = "a.csv", .fileName = "データ.csv", .data = "1,2\n", .mimeType = "text/csv", .description = "numbers"});
        // The length is given explicitly because a string built from the literal alone would end
        // at its leading zero byte.
        pdf.embeddedFile({.name = "b.bin", .data = std::string("\x00\xFF", 2)});
        pdf.embeddedFilesPerLeaf(perLeaf);
        pdf.info("Title", "報告書").info("Author", "Author").info("CreationDate", "D:20240102030405+09'00'");
        // The raw form is needed because the value has to be a PDF name, whereas info() writes
        // text strings.
        pdf.infoRaw("Trapped", "/True");
        pdf.xmpMetadata("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
        pdf.catalog("MarkInfo", "<< /Marked true >>");
        pdf.catalog("StructTreeRoot", "<< /Type /StructTreeRoot /K [] >>");
        auto doc = openPdf(pdf.bytes());

        QPDFEmbeddedFileDocumentHelper files(*doc);
        auto all = files.getEmbeddedFiles();
        ASSERT_EQ(all.size(), 3u) << perLeaf;
        EXPECT_EQ(all.begin()->first, "a.csv");
        auto csv = all.at("a.csv");
        // The key in the name tree and the displayed file name are separate values, so the lookup
        // by a.csv returns a different name.
        EXPECT_EQ(csv->getFilename(), "データ.csv");
        EXPECT_EQ(csv->getDescription(), "numbers");
        auto data = csv->getEmbeddedFileStream().getStreamData();
        // The buffer is not zero-terminated, so its size has to be passed along.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), "1,2\n");
        EXPECT_EQ(QPDFEFStreamObjectHelper(csv->getEmbeddedFileStream()).getSubtype(), "text/csv");
        auto tree = doc->getRoot().getKey("/Names").getKey("/EmbeddedFiles");
        EXPECT_EQ(tree.hasKey("/Kids"), perLeaf == 2);

        auto info = doc->getTrailer().getKey("/Info");
        EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "報告書");
        EXPECT_EQ(info.getKey("/CreationDate").getUTF8Value(), "D:20240102030405+09'00'");
        EXPECT_EQ(info.getKey("/Trapped").getName(), "/True");
        auto xmp = doc->getRoot().getKey("/Metadata");
        // The metadata is a stream, so its entries are read from the stream's dictionary.
        EXPECT_EQ(xmp.getDict().getKey("/Subtype").getName(), "/XML");
        EXPECT_TRUE(doc->getRoot().getKey("/MarkInfo").getKey("/Marked").getBoolValue());
        EXPECT_EQ(doc->getRoot().getKey("/StructTreeRoot").getKey("/Type").getName(), "/StructTreeRoot");
    }
}
