// The facade: levels, profile settings, runs from streams, files and documents, cancel, save.
#include <fstream>

#include <gtest/gtest.h>

#include "LevelClasses.h"
#include "MendrixFixture.h"
#include "testsupport/ObjectStreamFile.h"
#include "testsupport/PdfDamage.h"
#include "testsupport/QpdfCheck.h"
#include "testsupport/TempDir.h"
#include "testsupport/TrailerDamage.h"

namespace {

using namespace mendrix_test;
using QXCommonNS::QXUri;

QXUri uri(const std::string& path) { return QXUri(icu::UnicodeString::fromUTF8(path)); }

TEST(Facade, TypeIdentity) {
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    EXPECT_EQ(f->getTypeID(), 0x2A4EC997u);
    EXPECT_TRUE(f->isA(0x2A4EC997));
    EXPECT_TRUE(f->isA(0xDF537371));
    EXPECT_TRUE(f->isA(0xD18D040A));
    EXPECT_FALSE(f->isA(0));
    EXPECT_EQ(f->getTypeName(), icu::UnicodeString(u"QXPDFFixUp"));
}

TEST(Facade, UnknownLevelLeavesNoWorker) {
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(pdfaBytes(cleanDocument().bytes()));
    EXPECT_FALSE(f->validatePDFA(static_cast<Level>(150), &in));
    EXPECT_TRUE(f->getError().empty());
    EXPECT_FALSE(f->getQXPDF());
    EXPECT_FALSE(f->save(uri("/nonexistent/x.pdf")));
}

TEST(Facade, CleanDocumentSucceedsAtEveryLevel) {
    for (auto [level, part, conf] : {std::tuple{QXPDFFixUp::PDFA_1B, 1, "B"}, {QXPDFFixUp::PDFA_2B, 2, "B"}, {QXPDFFixUp::PDFA_2U, 2, "U"}, {QXPDFFixUp::PDFA_3B, 3, "B"}}) {
        auto f = QXCommonNS::makeQX<QXPDFFixUp>();
        std::istringstream in(pdfaBytes(cleanDocument(part, conf).bytes()));
        EXPECT_TRUE(f->validatePDFA(level, &in)) << level;
        auto errors = f->getError();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, 0);
        EXPECT_EQ(errors[0].englishMessage, icu::UnicodeString(u"Succeeded."));
        EXPECT_FALSE(f->getQXPDF()); // a validation keeps no document
    }
}

TEST(Facade, ProfileSettersKeepTheEarlierSettingOnFailure) {
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    EXPECT_EQ(f->setICCProfileRGB(uri(kSRGB)), QXPDFFixUpNS::xSucceeded);
    EXPECT_EQ(f->setICCProfileRGB(uri("/nonexistent/profile.icc")), QXPDFFixUpNS::xOpenICCProfileFailed);
    EXPECT_EQ(f->setICCProfileRGB(uri(kCMYK)), QXPDFFixUpNS::xICCInvalidComponents);
    EXPECT_EQ(f->setICCProfileCMYK(uri(kSRGB)), QXPDFFixUpNS::xICCInvalidComponents);
    EXPECT_EQ(f->setICCProfileCMYK(uri(kCMYK)), QXPDFFixUpNS::xSucceeded);
    std::istringstream notAProfile(pdfaBytes(cleanDocument().bytes()));
    EXPECT_EQ(f->setICCProfileRGB(&notAProfile), QXPDFFixUpNS::xLoadICCProfileFailed);
    // The RGB profile set first is still the one a fix uses: device RGB gets an intent.
    testsupport::PdfBuilder pdf = cleanDocument();
    pdf.addPage({.contents = {"1 0 0 rg 0 0 10 10 re f"}});
    std::istringstream in(pdfaBytes(pdf.bytes()));
    f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in);
    ASSERT_TRUE(f->getQXPDF());
}

TEST(Facade, LoadFailuresBecomeFindings) {
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, "this is no PDF at all"), (std::vector<int>{12}));
    testsupport::PdfBuilder v20 = cleanDocument();
    v20.version("2.0");
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, pdfaBytes(v20.bytes())), (std::vector<int>{102}));
    testsupport::PdfBuilder locked = cleanDocument();
    locked.encrypt({.userPassword = "secret", .ownerPassword = "owner"});
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(locked.bytes())), (std::vector<int>{105}));
    EXPECT_EQ(fix(QXPDFFixUp::PDFA_2B, pdfaBytes(locked.bytes())).codes, (std::vector<int>{105}));

    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    EXPECT_FALSE(f->validatePDFA(QXPDFFixUp::PDFA_2B, uri("/nonexistent/in.pdf")));
    EXPECT_EQ(codesOf(*f), (std::vector<int>{10}));
}

TEST(Facade, DamagedFilesNeverThrow) {
    const std::string good = pdfaBytes(cleanDocument().bytes());
    for (double fraction : {0.1, 0.5, 0.9}) {
        auto codes = validate(QXPDFFixUp::PDFA_2B, testsupport::damage::truncated(good, fraction));
        EXPECT_FALSE(codes.empty());
        EXPECT_FALSE(has(codes, 0));
    }
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_2B, testsupport::damage::brokenXref(good)), 0));
}

bool cancelAlways(void*) { return true; }
bool cancelSecond(void* data) { return ++*static_cast<int*>(data) >= 2; }

TEST(Facade, CancelEndsTheRun) {
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    f->setCancelProc(&cancelAlways, nullptr);
    std::istringstream in(pdfaBytes(cleanDocument().bytes()));
    EXPECT_FALSE(f->validatePDFA(QXPDFFixUp::PDFA_2B, &in));
    EXPECT_EQ(codesOf(*f), (std::vector<int>{1}));

    int calls = 0;
    f->setCancelProc(&cancelSecond, &calls);
    testsupport::PdfBuilder two = cleanDocument();
    two.addPage({.contents = {""}});
    std::istringstream in2(pdfaBytes(two.bytes()));
    EXPECT_FALSE(f->validatePDFA(QXPDFFixUp::PDFA_2B, &in2));
    EXPECT_EQ(calls, 2); // after the outline, after page 1
}

TEST(Facade, FixThenValidateLeavesNoDocument) {
    testsupport::TempDir dir;
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(pdfaBytes(cleanDocument().bytes()));
    EXPECT_TRUE(f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in));
    ASSERT_TRUE(f->getQXPDF());
    const std::string out = dir.file("out.pdf").string();
    EXPECT_TRUE(f->save(uri(out)));
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, [&] {
                  std::ifstream s(out, std::ios::binary);
                  return std::string(std::istreambuf_iterator<char>(s), {});
              }()),
              (std::vector<int>{0}));
    std::istringstream again(pdfaBytes(cleanDocument().bytes()));
    f->validatePDFA(QXPDFFixUp::PDFA_2B, &again);
    EXPECT_FALSE(f->getQXPDF());
    EXPECT_FALSE(f->save(uri(dir.file("second.pdf").string())));
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.pdf")));
}

// A save right after the repair writes the very file its check passed; a document handed out
// to the caller may have changed and is written anew.
TEST(Facade, SaveWritesTheCheckedFileUnlessTheDocumentWasHandedOut) {
    testsupport::TempDir dir;
    auto read = [](const std::string& path) {
        std::ifstream s(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(s), {});
    };
    testsupport::PdfBuilder pdf = cleanDocument();
    pdf.catalog("AA", "<< /WC << /S /JavaScript /JS (app.alert(1)) >> >>");
    const std::string input = pdfaBytes(pdf.bytes());

    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(input);
    ASSERT_TRUE(f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in));
    const std::string first = dir.file("first.pdf").string(), second = dir.file("second.pdf").string();
    ASSERT_TRUE(f->save(uri(first)));
    ASSERT_TRUE(f->save(uri(second)));
    EXPECT_EQ(read(first), read(second));
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, read(first)), std::vector<int>{0});

    auto doc = f->getQXPDF();
    ASSERT_TRUE(doc);
    doc->getCatalog()->setKey(QXPDFNS::QXPDFName("Lang"), *QXPDFNS::QXPDFObject::newString("de-CH"));
    const std::string changed = dir.file("changed.pdf").string();
    ASSERT_TRUE(f->save(uri(changed)));
    EXPECT_NE(read(changed).find("de-CH"), std::string::npos);
    EXPECT_EQ(read(first).find("de-CH"), std::string::npos);
}

// The repaired document of a file the repair read goes while the written file is checked (two
// readings of a file of many objects at once cost twice the memory): what is handed out after
// is a reading of the checked file. A document the caller handed in stays the caller's.
TEST(Facade, ARepairOfAFileItReadHandsOutAReadingOfTheCheckedFile) {
    testsupport::PdfBuilder pdf = cleanDocument();
    pdf.catalog("AA", "<< /WC << /S /JavaScript /JS (app.alert(1)) >> >>");
    std::istringstream in(pdfaBytes(pdf.bytes()));
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    ASSERT_TRUE(f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in));
    testsupport::TempDir dir;
    const std::string out = dir.file("out.pdf").string();
    ASSERT_TRUE(f->save(uri(out)));
    std::ifstream saved(out, std::ios::binary);
    auto doc = f->getQXPDF();
    ASSERT_TRUE(doc && doc->getSourceBytes());
    EXPECT_EQ(*doc->getSourceBytes(), std::string(std::istreambuf_iterator<char>(saved), {}));
    EXPECT_FALSE(doc->getCatalog()->hasKey(QXPDFNS::QXPDFName("AA")));
}

// A repair whose written file passed keeps those bytes and reads no document from them until one
// is asked for: a third reading of a file of many objects would cost as much again.
TEST(Facade, ACheckedRepairReadsItsDocumentOnlyWhenAskedFor) {
    testsupport::PdfBuilder pdf = cleanDocument();
    pdf.catalog("AA", "<< /WC << /S /JavaScript /JS (app.alert(1)) >> >>");
    std::istringstream in(pdfaBytes(pdf.bytes()));
    std::unique_ptr<QXPDFFixUpNS::QXPDFFixdUpPDF> worker = QXPDFFixUpNS::createWorker(QXPDFFixUp::PDFA_2B);
    ASSERT_TRUE(worker->fixUp(&in));
    EXPECT_FALSE(worker->document);
    std::ostringstream saved;
    ASSERT_TRUE(worker->save(saved));
    EXPECT_FALSE(worker->document);
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> doc = worker->getDocument();
    ASSERT_TRUE(doc && doc->getSourceBytes());
    EXPECT_EQ(*doc->getSourceBytes(), saved.str());
    EXPECT_EQ(worker->getDocument().get(), doc.get());
}

TEST(Facade, SaveLeavesTheTargetAloneOnFailure) {
    testsupport::TempDir dir;
    const auto target = dir.write("keep.pdf", "old bytes");
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(pdfaBytes(cleanDocument().bytes()));
    f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in);
    f->terminate();
    EXPECT_FALSE(f->save(uri(target.string())));
    std::ifstream s(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(s), {}), "old bytes");
}

// A save that writes nothing says why: the run had nothing to write (and which finding ended
// it), or the file system's reason.
TEST(Facade, SaveSaysWhyItWroteNothing) {
    testsupport::TempDir dir;
    testsupport::PdfBuilder locked = cleanDocument();
    locked.encrypt({.userPassword = "secret", .ownerPassword = "owner"});
    struct Case {
        const char* name;
        std::string pdf;
        std::string target;
        std::string why;
    };
    const Case cases[] = {
        {"encrypted", pdfaBytes(locked.bytes()), dir.file("locked.pdf").string(), "nothing was repaired: 105 Is encrypted."},
        {"not a PDF", "this is no PDF at all", dir.file("none.pdf").string(), "nothing was repaired: 12 Is not pdf."},
        {"no such folder", pdfaBytes(cleanDocument().bytes()), dir.file("missing/out.pdf").string(),
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = QXCommonNS::makeQX<QXPDFFixUp>();
        std::istringstream in(c.pdf);
        f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in);
        EXPECT_FALSE(f->save(uri(c.target)));
        EXPECT_NE(f->getSaveFailure().find(c.why), std::string::npos) << f->getSaveFailure();
        EXPECT_FALSE(std::filesystem::exists(c.target));
    }
    // A save that wrote leaves no reason behind.
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(pdfaBytes(cleanDocument().bytes()));
    f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in);
    EXPECT_TRUE(f->save(uri(dir.file("written.pdf").string())));
    EXPECT_EQ(f->getSaveFailure(), "");
}

// A source whose trailer lost /Size and whose startxref gives no offset is read by repairing
// it; the repair written is sound at every level's way of writing.
TEST(Facade, RepairOfARepairedSourceIsASoundFile) {
    testsupport::TempDir dir;
    const std::string damaged = testsupport::damage::withoutTrailerSize(pdfaBytes(cleanDocument().bytes()));
    ASSERT_NE(testsupport::qpdfCheck(dir.write("damaged.pdf", damaged)), "") << "the fixture is not damaged";
    for (QXPDFFixUp::PDFA_TYPE level : {QXPDFFixUp::PDFA_1B, QXPDFFixUp::PDFA_2B}) {
        SCOPED_TRACE(level);
        auto f = QXCommonNS::makeQX<QXPDFFixUp>();
        std::istringstream in(damaged);
        f->fixUpPDFA(level, &in);
        const auto out = dir.file("repaired-" + std::to_string(level) + ".pdf");
        ASSERT_TRUE(f->save(uri(out.string()))) << f->getSaveFailure();
        EXPECT_EQ(testsupport::qpdfCheck(out), "");
    }
}

TEST(Facade, DocumentFormRepairsTheCallersDocument) {
    testsupport::PdfBuilder pdf = cleanDocument();
    pdf.catalog("AA", "<< /WC << /S /JavaScript /JS (app.alert(1)) >> >>");
    const std::string bytes = pdfaBytes(pdf.bytes());
    auto doc = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
    ASSERT_EQ(doc->beginMemory(bytes.data(), bytes.size()), 0);
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    EXPECT_TRUE(f->fixUpPDFA(QXPDFFixUp::PDFA_2B, doc));
    EXPECT_FALSE(doc->getCatalog()->hasKey(QXPDFNS::QXPDFName("AA")));
    EXPECT_EQ(f->getQXPDF().get(), doc.get());
}

// A level-1 repair is saved without object and cross-reference streams and with the dates of
// Info and the metadata in step, so the saved file meets the level it claims.
TEST(Facade, SavedLevel1RepairMeetsTheLevelItClaims) {
    struct Case {
        const char* name;
        bool objectStreams;
        const char* modDate; // Info /ModDate; the metadata has no xmp:ModifyDate
    };
    const Case cases[] = {
        {"object streams", true, nullptr},
        {"Info date only", false, "D:20240102030405+09'00'"},
        {"both", true, "D:20240102030405Z"},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf = cleanDocument(1, "B");
        pdf.objectStreams(c.objectStreams);
        if (c.modDate) pdf.info("ModDate", c.modDate);
        const std::string input = pdfaBytes(pdf.bytes());
        if (c.objectStreams) {
            ASSERT_NE(input.find("/ObjStm"), std::string::npos) << c.name;
        }
        EXPECT_FALSE(validate(QXPDFFixUp::PDFA_1B, input) == std::vector<int>{0}) << c.name;

        testsupport::TempDir dir;
        const std::string out = dir.file("out.pdf").string();
        auto f = QXCommonNS::makeQX<QXPDFFixUp>();
        std::istringstream in(input);
        EXPECT_TRUE(f->fixUpPDFA(QXPDFFixUp::PDFA_1B, &in)) << c.name;
        ASSERT_TRUE(f->save(uri(out))) << c.name;
        std::ifstream s(out, std::ios::binary);
        const std::string saved(std::istreambuf_iterator<char>(s), {});
        EXPECT_EQ(saved.find("/ObjStm"), std::string::npos) << c.name;
        EXPECT_EQ(saved.find("/XRef"), std::string::npos) << c.name;
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, saved), std::vector<int>{0}) << c.name;
    }
}

// A clean repair is saved as the very file its check passed; once the document is handed out it
// may change, and is written again.
TEST(Facade, CleanRepairSavesTheFileItChecked) {
    testsupport::TempDir dir;
    auto saved = [&](QXPDFFixUp& f, const char* name) {
        const std::string out = dir.file(name).string();
        EXPECT_TRUE(f.save(uri(out))) << name;
        std::ifstream s(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(s), {});
    };
    auto f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(pdfaBytes(cleanDocument(2, "B").bytes()));
    ASSERT_TRUE(f->fixUpPDFA(QXPDFFixUp::PDFA_2B, &in));
    const std::string first = saved(*f, "first.pdf");
    EXPECT_EQ(saved(*f, "second.pdf"), first) << "the checked bytes, not a new writing";
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, first), std::vector<int>{0});
    // A change through the handed-out document reaches the saved file.
    f->getQXPDF()->getCatalog()->setKey(QXPDFNS::QXPDFName("Lang"), *QXPDFNS::QXPDFObject::newString("de"));
    EXPECT_NE(saved(*f, "changed.pdf").find("/Lang (de)"), std::string::npos);
}

// A file of many objects in one object stream is read from spread bytes, an object at a time, and
// its repair makes its new objects (the page's content, the metadata stream) only once the page's
// content was walked. What it repairs, and how, is what the repair of the same objects stored
// plainly gives.
TEST(Facade, RepairOfOneLargeObjectStreamMatchesThePlainFile) {
    testsupport::PdfBuilder pdf = cleanDocument(1, "B");
    std::vector<std::string> links;
    for (int i = 0; i < 200; ++i)
        links.push_back("<< /Type /Annot /Subtype /Link /F 4 /Rect [" + std::to_string(i) + " 0 " +
                        std::to_string(i + 1) + " 10] /A << /S /URI /URI (https://example.com/" + std::to_string(i) +
                        ") >> >>");
    // DeviceGray wants an output intent, the unknown operator goes in the rewrite, and the Info
    // title the metadata lacks is written into a new metadata stream.
    pdf.addPage({.contents = {"q 0.5 g 10 10 100 100 re f Q zz"}, .annotations = links});
    pdf.info("Title", "Links");
    const std::string plain = pdfaBytes(pdf.bytes());
    const std::string packed = testsupport::inOneObjectStream(plain);
    {
        QXPDFNS::QXPDF reading;
        reading.setSpreadLargeObjectStreams(true, 100);
        ASSERT_EQ(reading.beginMemory(packed.data(), packed.size()), 0);
        ASSERT_TRUE(reading.isReadSpread());
    }
    // The repair of the packed file by a worker that spreads streams of 100 objects or more.
    auto fixSpread = [&](Level level) {
        std::unique_ptr<QXPDFFixUpNS::QXPDFFixdUpPDF> worker = QXPDFFixUpNS::createWorker(level);
        worker->spreadStreamObjects = 100;
        worker->rgbProfileUri = uri(kSRGB);
        worker->cmykProfileUri = uri(kCMYK);
        std::istringstream in(packed);
        FixResult r;
        r.clean = worker->fixUp(&in);
        for (const auto& e : worker->sortedErrors()) r.codes.push_back(e.code);
        // Saved as the facade's callers save it: the document handed out and written again.
        if (worker->getDocument()) {
            worker->forgetCheckedOutput();
            std::ostringstream out;
            EXPECT_TRUE(worker->save(out)) << level;
            r.output = out.str();
        }
        return r;
    };
    // Each file keeps its own version in its header (the packed one says 1.5) and gets an ID of
    // its own.
    auto comparable = [](std::string bytes) {
        if (bytes.compare(0, 5, "%PDF-") == 0) bytes.replace(5, 3, "1.x");
        const size_t id = bytes.rfind("/ID [");
        if (id != std::string::npos) bytes.erase(id, bytes.find(']', id) - id);
        return bytes;
    };
    for (Level level : {QXPDFFixUp::PDFA_1B, QXPDFFixUp::PDFA_2B}) {
        const FixResult fromPlain = fix(level, plain);
        const FixResult fromPacked = fixSpread(level);
        EXPECT_EQ(fromPacked.codes, fromPlain.codes) << level;
        EXPECT_EQ(fromPacked.clean, fromPlain.clean) << level;
        EXPECT_EQ(validate(level, fromPacked.output), validate(level, fromPlain.output)) << level;
        EXPECT_EQ(fromPacked.output.find(" zz"), std::string::npos) << level;
        // The same objects: page content, metadata and intent alike. (A level-2 file read spread
        // is written with object streams of its own, so only level 1 compares byte for byte.)
        if (level == QXPDFFixUp::PDFA_1B) {
            EXPECT_EQ(comparable(fromPacked.output), comparable(fromPlain.output));
        }
    }
}

} // namespace
