// Large object streams spread into plain objects, so that QPDF reads each object when it is
// needed instead of the whole stream with the first.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <memory>
#include <sstream>
#include <string>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFObjectStreams.h"
#include "testsupport/ObjectStreamFile.h"
#include "testsupport/PdfBuilder.h"

namespace {

// A page of `links` link annotations, each with its own address.
testsupport::PdfBuilder linkPage(int links) {
    testsupport::PdfBuilder b;
    std::vector<std::string> annotations;
    for (int i = 0; i < links; ++i)
        annotations.push_back("<< /Type /Annot /Subtype /Link /Rect [" + std::to_string(i) + " 0 " + std::to_string(i + 1) +
                              " 10] /A << /S /URI /URI (https://example.com/" + std::to_string(i) + ") >> >>");
    b.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (Links) Tj ET"}, .annotations = annotations});
    return b;
}

// QPDF's reading of bytes, which must outlive it.
std::unique_ptr<QPDF> reading(const std::string& bytes) {
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->processMemoryFile("test", bytes.data(), bytes.size());
    return q;
}

} // namespace

TEST(QXPDFObjectStreams, ALargeStreamIsSpreadIntoTheSameObjectsReadOneAtATime) {
    const std::string packed = testsupport::inOneObjectStream(linkPage(60).bytes());
    auto source = reading(packed);
    const std::shared_ptr<const std::string> spread = QXPDFNS::spreadObjectStreams(*source, packed, 50);
    ASSERT_TRUE(spread);
    // The file stays as it was; the objects follow it as an update.
    EXPECT_EQ(spread->compare(0, packed.size(), packed), 0);

    auto original = reading(packed);
    auto spreadReading = reading(*spread);
    int inStream = 0;
    const auto spreadXref = spreadReading->getXRefTable();
    for (const auto& [og, entry] : original->getXRefTable()) {
        if (entry.getType() != 2) continue;
        ++inStream;
        ASSERT_TRUE(spreadXref.count(og));
        EXPECT_EQ(spreadXref.at(og).getType(), 1) << og.unparse();
    }
    EXPECT_GT(inStream, 60);
    for (QPDFObjectHandle o : original->getAllObjects())
        EXPECT_EQ(spreadReading->getObject(o.getObjGen()).unparseResolved(), o.unparseResolved()) << o.getObjGen().unparse();
    EXPECT_EQ(spreadReading->getTrailer().getKey("/Root").getObjGen(), original->getTrailer().getKey("/Root").getObjGen());
    EXPECT_EQ(spreadReading->getAllPages().size(), 1u);
    EXPECT_FALSE(spreadReading->anyWarnings());
}

TEST(QXPDFObjectStreams, FilesNotPlainlyWrittenAreReadAsTheyAre) {
    const std::string packed = testsupport::inOneObjectStream(linkPage(60).bytes());
    testsupport::PdfBuilder qpdfStreams = linkPage(60);
    qpdfStreams.objectStreams(true);
    testsupport::PdfBuilder encrypted = linkPage(60);
    encrypted.objectStreams(true).encrypt({.userPassword = "", .ownerPassword = "owner"});
    struct Case {
        const char* name;
        std::string bytes;
        int minObjects;
        bool spread;
    };
    const Case cases[] = {
        {"QPDF's own object streams", qpdfStreams.bytes(), 50, true},
        {"no stream of more objects than the bound", packed, 1000, false},
        {"encrypted", encrypted.bytes(), 50, false},
        {"bytes before the header", "garbage\n" + packed, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        source->processMemoryFile("test", c.bytes.data(), c.bytes.size(), "");
        EXPECT_EQ(QXPDFNS::spreadObjectStreams(*source, c.bytes, c.minObjects) != nullptr, c.spread);
    }
}

TEST(QXPDFObjectStreams, AnObjectTheStreamDoesNotHoldReadsAsNullWithoutTheStream) {
    // The cross-reference data puts an object in the stream whose index lists it under another
    // number: QPDF reads it as null, and so does the spread file, where it is free.
    const std::string bytes = linkPage(60).bytes();
    auto plain = reading(bytes);
    QPDFObjectHandle page = plain->getAllPages().at(0);
    const QPDFObjGen first = page.getKey("/Annots").getArrayItem(0).getObjGen();
    const std::string packed = testsupport::inOneObjectStream(bytes, [&](testsupport::ObjectStreamFile::Packed& p) {
        if (p.number == first.getObj()) p.listedAs = 100000;
    });
    auto source = reading(packed);
    const std::shared_ptr<const std::string> spread = QXPDFNS::spreadObjectStreams(*source, packed, 50);
    ASSERT_TRUE(spread);
    auto original = reading(packed);
    auto spreadReading = reading(*spread);
    EXPECT_TRUE(original->getObject(first).isNull());
    EXPECT_TRUE(spreadReading->getObject(first).isNull());
    EXPECT_EQ(spreadReading->getXRefTable().count(first), 0u);
}

// A reader that asks for it reads a file of a large object stream from its spread bytes, each
// object as it is needed; the file as read stays its source, and what it writes packs the
// objects into object streams again.
TEST(QXPDFObjectStreams, ADocumentThatAsksReadsTheSpreadBytesAndWritesStreamsAgain) {
    const std::string packed = testsupport::inOneObjectStream(linkPage(60).bytes());
    QXPDFNS::QXPDF asRead, spread;
    spread.setSpreadLargeObjectStreams(true, 50);
    ASSERT_EQ(asRead.beginMemory(packed.data(), packed.size()), 0);
    ASSERT_EQ(spread.beginMemory(packed.data(), packed.size()), 0);
    EXPECT_FALSE(asRead.isReadSpread());
    ASSERT_TRUE(spread.isReadSpread());
    EXPECT_EQ(*spread.getSourceBytes(), packed);
    EXPECT_EQ(spread.getPageCount(), 1);

    std::ostringstream out;
    ASSERT_EQ(spread.output(out), 0);
    const std::string bytes = out.str();
    auto written = reading(bytes);
    std::vector<QPDFObjectHandle> pages = written->getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    QPDFObjectHandle links = pages[0].getKey("/Annots");
    ASSERT_EQ(links.getArrayNItems(), 60);
    EXPECT_EQ(links.getArrayItem(59).getKey("/A").getKey("/URI").getUTF8Value(), "https://example.com/59");
    int compressed = 0;
    for (const auto& [og, entry] : written->getXRefTable())
        if (entry.getType() == 2) ++compressed;
    EXPECT_GT(compressed, 60);
}
