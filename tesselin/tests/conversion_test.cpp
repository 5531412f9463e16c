// The conversion context: output folder, passwords, page range, the page pipeline and its
// stages, page results, the catalog and write failures, over a scripted page source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <qxcommon/QXXmlUtil.h>

#include "ScriptedPageSource.h"
#include "kolt_error.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;
namespace fs = std::filesystem;

namespace {

// Runs conversions through CKOLT_Lib over pages built in memory and checks the return code, the
// calls the page source logged and the files left in a temporary folder. Conversion ties these
// together: the scripted source writes to a shared log, Convert feeds the library a stub stream,
// and Catalog and DocumentRoot parse the output back. A page's inner state is reached through the
// stage observer, which runs just before a stage, so tests use it to inspect, alter or fail a
// page. Listeners are told the page number and can cancel or change limits. Settings go in before
// Convert, and one context can convert again.
ScriptedDocument Pages(int count) {
    ScriptedDocument doc;
    for (int i = 0; i < count; ++i) {
        ScriptedPage page;
        page.items.push_back(MakeRun(u"Hello world", 72, 100 + 10 * i));
        doc.pages.push_back(page);
    }
    return doc;
}

// The temporary folder exists from the start but "out" below it does not, so Convert has to create
// it unless a test puts something there first.
class Conversion {
public:
    // The log handed to the source is the one the test keeps, so calls can still be checked after
    // the document has been moved into the library.
    explicit Conversion(ScriptedDocument doc)
        : lib(std::make_unique<ScriptedPageSource>(std::move(doc), log)) {
        lib.SetOutFolder(Out());
        lib.SetBaseName(u"doc");
    }
    icu::UnicodeString Out() const { return dir.UPath() + u"/out"; }
    std::string OutPath(const std::string& name = "") const { return dir.Path() + "/out/" + name; }
    // Each call makes a fresh stream, so a second conversion never starts from one already read to
    // its end. The stream holds only a header because the pages come from the scripted source.
    int Convert() {
        std::istringstream in("%PDF-1.7");
        return lib.Convert(&in);
    }
    // f sees the page whenever the stage is about to run.
    void OnStage(KOLT_PageStage stage, std::function<void(CKOLT_Page&)> f) {
        // Stage and callback are captured by value because the observer outlives this call. The
        // callback runs once for each time the stage comes up: once per page as a rule, but twice
        // for a stage that a second layout pass repeats.
        lib.SetStageObserver([stage, f](KOLT_PageStage s, CKOLT_Lib&, CKOLT_Page& page) {
            if (s == stage)
                f(page);
        });
    }
    // (href, file-type, id) of every catalog entry.
    std::vector<std::tuple<std::string, std::string, std::string>> Catalog() const {
        std::vector<std::tuple<std::string, std::string, std::string>> entries;
        std::ifstream in(OutPath("doc_catalog.xml"), std::ios::binary);
        auto parser = QXCommonNS::QXXmlUtil::createXmlParser();
        parser->setInput(&in);
        const icu::UnicodeString& ns = lib.NamespaceUri();
        for (int e = parser->next(); e != QXCommonNS::QXXmlParser::END_DOCUMENT; e = parser->next()) {
            if (e != QXCommonNS::QXXmlParser::START_TAG || parser->getName().toString() != u"content")
                continue;
            // EXPECT rather than ASSERT, since a fatal check can only be used in a function that
            // returns void.
            EXPECT_EQ(parser->getNamespace().toString(), ns);
            auto attr = [&](const char16_t* n) {
                return QXCommonNS::toUTF8(parser->getAttributeValue(ns, icu::UnicodeString(n)));
            };
            entries.emplace_back(attr(u"href"), attr(u"file-type"), attr(u"id"));
        }
        return entries;
    }
    // The root element of the document file, with its namespace.
    std::pair<std::string, std::string> DocumentRoot() const {
        // Stops at the first start tag, which is the root in well-formed XML. Without any start
        // tag it gives a pair of empty strings, so a comparison with a real root fails.
        std::ifstream in(OutPath("doc.xml"), std::ios::binary);
        auto parser = QXCommonNS::QXXmlUtil::createXmlParser();
        parser->setInput(&in);
        for (int e = parser->next(); e != QXCommonNS::QXXmlParser::END_DOCUMENT; e = parser->next())
            if (e == QXCommonNS::QXXmlParser::START_TAG)
                return {QXCommonNS::toUTF8(parser->getName().toString()),
                        QXCommonNS::toUTF8(parser->getNamespace().toString())};
        return {};
    }

    // The order of these members matters: log is built before lib, whose initializer passes it on,
    // and dir exists before the constructor body asks for Out(). They are destroyed in reverse, so
    // the folder outlasts the library.
    std::shared_ptr<ScriptedLog> log = std::make_shared<ScriptedLog>();
    TempDir dir;
    CKOLT_Lib lib;
};

using Entries = std::vector<std::tuple<std::string, std::string, std::string>>;

// Relies on each page being announced before the cancel question is asked. m_current starts at 0,
// so a question before the first announcement does not cancel for a page number of 1 or more.
class CancelAt : public KOLT_ProcessingPageNoListener {
public:
    explicit CancelAt(int page) : m_page(page) {}
    void setProcessingPageNo(int pageNo) override { m_current = pageNo; }
    void isCancel(bool& cancel) override { cancel = m_current == m_page; }

private:
    int m_page;
    int m_current = 0;
};

} // namespace

TEST(TesselinConversionRun, WritesTheDocumentAndTheCatalog) {
    Conversion c(Pages(2));
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
    EXPECT_EQ(c.log->pagesBegun, (std::vector<int>{1, 2}));
    EXPECT_TRUE(c.log->ignorePagination);
    EXPECT_EQ(c.log->opens, 1);
    EXPECT_EQ(c.log->closes, 1);
    EXPECT_EQ(c.DocumentRoot(), std::make_pair(std::string("document"), QXCommonNS::toUTF8(c.lib.NamespaceUri())));
    EXPECT_EQ(c.Catalog(), (Entries{{"doc.xml", "DOCUMENT", "f0"}, {"doc_style.xml", "STYLE", "f1"}}));
    // The context is ready for another conversion.
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
    // The same two entries with the same ids show that the file list and the id count start over,
    // instead of the second run adding f2 and f3.
    EXPECT_EQ(c.Catalog(), (Entries{{"doc.xml", "DOCUMENT", "f0"}, {"doc_style.xml", "STYLE", "f1"}}));
}

// Four folder states: already there, with a missing parent, blocked by a plain file, and empty.
// Only the first converts.
TEST(TesselinConversionRun, OutputFolderMustBeCreatableAsOneLevel) {
    Conversion existing(Pages(1));
    fs::create_directories(existing.OutPath());
    EXPECT_EQ(existing.Convert(), KOLT_NO_ERROR);

    Conversion deep(Pages(1));
    // The parent "a" does not exist, so creating "a/b" would take two levels. The zero opens below
    // show that the folder is settled before the source is touched.
    deep.lib.SetOutFolder(deep.dir.UPath() + u"/a/b");
    EXPECT_EQ(deep.Convert(), KOLT_OUTFOLDER_ERROR);
    EXPECT_EQ(deep.log->opens, 0);

    Conversion file(Pages(1));
    // The temporary stream closes at the end of the statement, so the file is on disk before
    // Convert tries to use that name as a folder.
    std::ofstream(file.dir.Path() + "/out") << "x";
    EXPECT_EQ(file.Convert(), KOLT_OUTFOLDER_ERROR);

    Conversion none(Pages(1));
    none.lib.SetOutFolder(u"");
    EXPECT_EQ(none.Convert(), KOLT_OUTFOLDER_ERROR);
}

TEST(TesselinConversionRun, PasswordsAndPermissionsAndTheDocumentIsAlwaysClosed) {
    // With open result 2049 the given password is tried as the kind the flags allow: flags 1 gives
    // kind 1, flags 2 gives kind 2, and flags 3 also gives kind 2. An empty password leaves kind
    // 0. Copy protection fails the conversion even after the right kind 1 password, or when the
    // open itself returned 0. Open result 7 is a read error, not a password error.
    struct Case {
        int openResult, flags;
        bool copyProtected;
        const char16_t* given;
        int expected, kind;
    } cases[] = {
        {2049, 2, false, u"", KOLT_PASSWORD_ERROR, 0},
        {2049, 2, false, u"wrong", KOLT_PASSWORD_ERROR, 2},
        {2049, 2, false, u"secret", KOLT_NO_ERROR, 2},
        {2049, 1, false, u"secret", KOLT_NO_ERROR, 1},
        {2049, 3, false, u"secret", KOLT_NO_ERROR, 2},
        {2049, 1, true, u"secret", KOLT_PASSWORD_ERROR, 1},
        {0, 1, true, u"", KOLT_PASSWORD_ERROR, 0},
        {7, 0, false, u"", KOLT_PDF_READ_ERROR, 0},
    };
    for (const auto& k : cases) {
        ScriptedDocument doc = Pages(1);
        doc.openResult = k.openResult;
        doc.passwordFlags = k.flags;
        doc.password = u"secret";
        doc.copyProtected = k.copyProtected;
        Conversion c(doc);
        c.lib.SetPassword(k.given);
        EXPECT_EQ(c.Convert(), k.expected) << k.openResult << " " << k.flags;
        EXPECT_EQ(c.log->lastPasswordKind, k.kind);
        EXPECT_EQ(c.log->opens, 1);
        // Exactly one close is expected even where the open failed, so closing must not depend on
        // a successful open.
        EXPECT_EQ(c.log->closes, 1);
        EXPECT_EQ(fs::exists(c.OutPath("doc_catalog.xml")), k.expected == KOLT_NO_ERROR);
    }
}

TEST(TesselinConversionRun, PageRanges) {
    // Zero and not set must mean the same, hence the separate flags. An end before the start is
    // ignored except that the start page remains: 5 to 2 converts page 5 alone. A start of 12 in a
    // ten-page document converts nothing and still succeeds.
    struct Case {
        int start, end; // 0: not set
        bool setStart, setEnd;
        std::vector<int> pages;
    } cases[] = {
        {5, 2, true, true, {5}},
        {0, 0, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 0, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 3, false, true, {1, 2, 3}},
        {8, 0, true, false, {8, 9, 10}},
        {12, 0, true, true, {}},
    };
    for (const auto& k : cases) {
        Conversion c(Pages(10));
        if (k.setStart)
            c.lib.SetStartPage(k.start);
        if (k.setEnd)
            c.lib.SetEndPage(k.end);
        EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
        EXPECT_EQ(c.log->pagesBegun, k.pages) << k.start << "-" << k.end;
        // Both files are expected even for the empty range, so the document is finished without a
        // single page.
        EXPECT_TRUE(fs::exists(c.OutPath("doc.xml")));
        EXPECT_TRUE(fs::exists(c.OutPath("doc_catalog.xml")));
    }
}

TEST(TesselinConversionRun, AFailedPageIsReportedEvenWhenLaterPagesSucceed) {
    ScriptedDocument doc = Pages(3);
    // The log still lists page 1 as begun, because the attempt is recorded although it fails.
    doc.pages[0].beginFails = true;
    Conversion c(doc);
    EXPECT_EQ(c.Convert(), KOLT_PDF_READ_ERROR);
    EXPECT_EQ(c.log->pagesBegun, (std::vector<int>{1, 2, 3}));

    Conversion nested(Pages(2));
    int calls = 0;
    // A table the nested-table pass cannot read fails the first page.
    nested.OnStage(KOLT_PageStage::ConvertNestedTables, [&](CKOLT_Page& page) {
        // Only the first page gets the null table. The stage is counted on both pages, so calls
        // reaching 2 shows that page 2 got through the earlier stages after page 1 was to fail.
        if (++calls == 1)
            page.tables[99] = nullptr;
    });
    EXPECT_EQ(nested.Convert(), KOLT_OTHER_ERROR);
    EXPECT_EQ(calls, 2);
}

// Gives page 2 tight limits and every other page room.
class TightOnPage2 : public KOLT_ProcessingPageNoListener {
public:
    TightOnPage2(CKOLT_Lib& lib, KOLT_PageLimits tight) : m_lib(lib), m_tight(tight) {}
    // Works only if the limits are taken up after the page number is announced and before that
    // page is measured. Pages other than 2 get the defaults back, otherwise page 3 would fail on
    // the tight limits too.
    void setProcessingPageNo(int pageNo) override { m_lib.SetPageLimits(pageNo == 2 ? m_tight : KOLT_PageLimits{}); }

private:
    CKOLT_Lib& m_lib;
    KOLT_PageLimits m_tight;
};

TEST(TesselinConversionRun, APagePastItsBudgetFailsAloneAndTheNextPageGoesOn) {
    // Each limit in turn: the page that goes past it fails with the page error, nothing of it
    // reaches the document file, and the conversion goes on with the next page.
    struct Case {
        // The limits stand in the order time, memory, output. In each case the other two are far
        // out of reach, so only the named one can fail the page: no time at all, 16 MiB of memory,
        // or 1000 units of output.
        const char* what;
        KOLT_PageLimits tight;
    };
    const Case cases[] = {
        {"time", {0, uint64_t(1) << 40, uint64_t(1) << 40}},
        {"memory", {1e9, uint64_t(16) << 20, uint64_t(1) << 40}},
        {"output", {1e9, uint64_t(1) << 40, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conv(Pages(3));
        TightOnPage2 listener(conv.lib, c.tight);
        conv.lib.SetListener(&listener);
        // Declared outside the observer so the memory is still held when the budget is next
        // checked, and inside the loop so it is gone before the next case. It is also still held
        // while page 3 runs, which has to pass.
        std::vector<char> hog;
        std::vector<int> written;
        conv.lib.SetStageObserver([&](KOLT_PageStage stage, CKOLT_Lib& lib, CKOLT_Page& page) {
            // Noted before the page and stage filter below, so every page that gets as far as
            // writing is seen.
            if (stage == KOLT_PageStage::WritePage)
                written.push_back(page.pageNo);
            if (stage != KOLT_PageStage::GroupFigures || page.pageNo != 2)
                return;
            // 48 MiB goes past the limit of 16 MiB, and 1001 past the limit of 1000. The time case
            // needs nothing here, since its limit is zero.
            if (std::string(c.what) == "memory")
                hog.assign(size_t(48) << 20, 1); // touched, so resident
            else if (std::string(c.what) == "output")
                lib.Budget().AddOutput(1001);
        });
        EXPECT_EQ(conv.Convert(), KOLT_PAGE_ERROR);
        EXPECT_EQ(conv.log->pagesBegun, (std::vector<int>{1, 2, 3}));
        // The failed page must be ended like the others, or the source would be left with a page
        // open.
        EXPECT_EQ(conv.log->pagesEnded, 3);
        EXPECT_EQ(written, (std::vector<int>{1, 3}));
        EXPECT_EQ(conv.log->closes, 1);
        EXPECT_TRUE(fs::exists(conv.OutPath("doc_catalog.xml")));
    }
}

TEST(TesselinConversionRun, ErrorsCarryTheirCategoryCodeAndReason) {
    // A page past its budget is the analyser's error too, so one handler sees every failure.
    KOLT_PageBudget budget;
    // Time and memory are set out of reach, so the 1001 added below can only break the output
    // limit of 1000.
    budget.SetLimits({1e9, uint64_t(1) << 40, 1000});
    budget.Start();
    try {
        budget.AddOutput(1001);
        // Reached only if AddOutput returns normally, so a missing exception is a failure and not
        // a silent pass.
        ADD_FAILURE() << "no error";
    } catch (const CKOLT_ANALYZER_Error& e) {
        EXPECT_EQ(e.code, KOLT_PAGE_ERROR);
        EXPECT_EQ(e.errorCode(), KOLT_PAGE_ERROR);
        EXPECT_EQ(e.category(), QXCommonNS::QXErrorCategory::Limit);
        EXPECT_STREQ(e.what(), "the page is past its output budget");
    }
    // The category is worked out from the code alone; the throwing line passes nothing else.
    struct Case {
        int code;
        QXCommonNS::QXErrorCategory category;
    } const cases[] = {
        {KOLT_SECTION_ERROR, QXCommonNS::QXErrorCategory::Limit},
        {KOLT_DOCUMENT_WRITE_ERROR, QXCommonNS::QXErrorCategory::Output},
        {KOLT_PDF_READ_ERROR, QXCommonNS::QXErrorCategory::Input},
        {KOLT_OTHER_ERROR, QXCommonNS::QXErrorCategory::Internal},
    };
    for (const Case& c : cases) {
        try {
            KOLT_THROW(c.code);
        } catch (const std::exception& e) {
            // Caught as std::exception and then cast, which shows that a handler for the standard
            // base class also receives these errors with code and category intact.
            const auto* error = dynamic_cast<const CKOLT_ANALYZER_Error*>(&e);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code, c.code);
            EXPECT_EQ(error->category(), c.category) << c.code;
            // The reason names the source file of the throw, so renaming this file means changing
            // this string.
            EXPECT_NE(std::string(e.what()).find("conversion_test.cpp:"), std::string::npos) << e.what();
        }
    }
}

TEST(TesselinConversionRun, APageThatRunsOutOfTimeWhileLoadingIsEndedInTheWalker) {
    ScriptedDocument doc = Pages(2);
    // Adds fifty runs from x 72 to x 464, so page 1 has 51 items to load while the zero time limit
    // is in force.
    for (int i = 0; i < 50; ++i)
        doc.pages[0].items.push_back(MakeRun(u"x", 72 + i * 8, 200));
    Conversion conv(doc);
    conv.lib.SetPageLimits({0, uint64_t(1) << 40, uint64_t(1) << 40});
    EXPECT_EQ(conv.Convert(), KOLT_PAGE_ERROR);
    EXPECT_EQ(conv.log->pagesBegun, (std::vector<int>{1, 2}));
    // Both pages run under the zero limit, and each begun page is matched by an end although
    // loading was cut short.
    EXPECT_EQ(conv.log->pagesEnded, 2);
}

TEST(TesselinConversionRun, CancelStopsBeforeThePageAndStillEndsTheDocument) {
    Conversion c(Pages(5));
    // Page 3 is announced and then refused, so it never shows up among the begun pages. Pages 1
    // and 2 are kept, and the catalog is written as in a full run.
    CancelAt listener(3);
    c.lib.SetListener(&listener);
    EXPECT_EQ(c.Convert(), KOLT_CANCELED);
    EXPECT_EQ(c.log->pagesBegun, (std::vector<int>{1, 2}));
    EXPECT_EQ(c.Catalog(), (Entries{{"doc.xml", "DOCUMENT", "f0"}, {"doc_style.xml", "STYLE", "f1"}}));
    EXPECT_EQ(c.log->closes, 1);

    // A listener that leaves the flag alone never cancels.
    Conversion quiet(Pages(2));
    // isCancel hands its answer back through a reference that the base class does not touch, so
    // the caller must set the flag to false before asking.
    KOLT_ProcessingPageNoListener plain;
    quiet.lib.SetListener(&plain);
    EXPECT_EQ(quiet.Convert(), KOLT_NO_ERROR);
}

TEST(TesselinConversionRun, AnErrorThrownByAPassEndsTheConversionAndClosesTheDocument) {
    Conversion c(Pages(2));
    // Unlike a page over budget, an error thrown here stops everything: page 2 is not begun and no
    // output file remains. The caller sees the read error, not the table error that was thrown.
    c.OnStage(KOLT_PageStage::DetectTables, [](CKOLT_Page&) { KOLT_THROW(KOLT_TABLE_ERROR); });
    EXPECT_EQ(c.Convert(), KOLT_PDF_READ_ERROR);
    EXPECT_EQ(c.log->pagesBegun, (std::vector<int>{1}));
    EXPECT_EQ(c.log->closes, 1);
    EXPECT_FALSE(fs::exists(c.OutPath("doc_catalog.xml")));
    EXPECT_FALSE(fs::exists(c.OutPath("doc.xml")));
}

TEST(TesselinConversionRun, ReferencedImagesAreCataloguedAndTheOthersRemoved) {
    ScriptedDocument doc = Pages(1);
    // The last argument selects the image format: 2 becomes doc_0.png and 4 becomes doc_1.jpeg.
    // The running number follows the order of the items on the page.
    doc.pages[0].items.push_back(MakeImage(50, 300, 80, 60, 11, 2));
    doc.pages[0].items.push_back(MakeImage(50, 400, 80, 60, 12, 4));
    Conversion c(doc);
    c.lib.SetStageObserver([](KOLT_PageStage stage, CKOLT_Lib& lib, CKOLT_Page& page) {
        // The page writer lists the files it refers to: here the JPEG only, the PNG's object
        // being taken away before it writes.
        if (stage != KOLT_PageStage::WritePage)
            return;
        // An object's index points into the library's file list, and a negative index means no
        // file, so it is tested before the lookup.
        std::erase_if(page.pageObjects, [&](const auto& entry) {
            const CKOLT_PageObject& object = entry.second;
            return object.kind == KOLT_PO_IMAGE && object.index >= 0 &&
                   lib.Files()[static_cast<size_t>(object.index)].fileType != KOLT_FILE_JPEG;
        });
    });
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
    // Ids keep the place of the removed PNG: doc.xml is f0, the JPEG f2 and the style file f3, so
    // f1 stays unused.
    EXPECT_EQ(c.Catalog(), (Entries{{"doc.xml", "DOCUMENT", "f0"}, {"doc_1.jpeg", "JPEG", "f2"}, {"doc_style.xml", "STYLE", "f3"}}));
    EXPECT_TRUE(fs::exists(c.OutPath("doc_1.jpeg")));
    EXPECT_FALSE(fs::exists(c.OutPath("doc_0.png")));
}

TEST(TesselinConversionRun, FilesThatCannotBeWrittenFailTheConversion) {
    // Something that is no file stands where an output file has to go.
    for (const char* blocked : {"doc_catalog.xml", "doc_0.png", "doc.xml"}) {
        ScriptedDocument doc = Pages(1);
        // Format 2 makes the conversion write doc_0.png, the second of the blocked names.
        doc.pages[0].items.push_back(MakeImage(50, 300, 80, 60, 11, 2));
        Conversion c(doc);
        // A folder takes the name of the output file. The "x" inside keeps it from being empty, so
        // a plain remove cannot clear it out of the way.
        fs::create_directories(c.OutPath(blocked) + "/x");
        EXPECT_EQ(c.Convert(), KOLT_DOCUMENT_WRITE_ERROR) << blocked;
        EXPECT_EQ(c.log->closes, 1);
        // When the catalog itself is blocked the folder bears its name, so exists() would be true
        // and say nothing about a written file.
        if (std::string(blocked) != "doc_catalog.xml") {
            EXPECT_FALSE(fs::exists(c.OutPath("doc_catalog.xml")));
        }
    }
}

TEST(TesselinConversionRun, StagesRunInPipelineOrderUnderTheirConditions) {
    // Indexed by the numeric value of KOLT_PageStage, so a stage added, removed or moved in the
    // enum must be changed at the same place here.
    const char* names[] = {"MarkTextInRegions", "DetectTables", "ValidateTables", "DetectDividingRules",
                           "AssignTextsToCells", "CellParagraphs", "MarkTableRuleSegments", "GroupFigures",
                           "BuildTextLines", "BuildParagraphs", "DetectTextFrames", "BuildSections",
                           "Relayout", "AdjustSections", "BuildHeaderFooterBoxes",
                           "ExportFigures", "ConvertNestedTables", "WritePage"};
    // Each list gives every stage that runs, in order. A page without texts skips table detection
    // and the assignment of texts to cells. Relayout repeats the stages from GroupFigures to
    // DetectTextFrames but not BuildSections, then goes on with AdjustSections. One-section mode
    // suppresses both Relayout and the header and footer boxes, even when these are asked for.
    struct Case {
        int options;
        bool texts;
        bool relayout;
        std::string expected;
    } cases[] = {
        {0, true, false,
         "MarkTextInRegions DetectTables ValidateTables DetectDividingRules AssignTextsToCells CellParagraphs "
         "MarkTableRuleSegments GroupFigures BuildTextLines BuildParagraphs DetectTextFrames BuildSections "
         "AdjustSections ExportFigures ConvertNestedTables WritePage"},
        {KOLT_OPT_TEXT_ONLY | KOLT_OPT_NO_TABLES, true, false,
         "DetectDividingRules AssignTextsToCells CellParagraphs GroupFigures BuildTextLines BuildParagraphs "
         "DetectTextFrames BuildSections AdjustSections ConvertNestedTables WritePage"},
        {KOLT_OPT_NO_TEXT_IN_FIGURES, false, true,
         "DetectDividingRules CellParagraphs MarkTableRuleSegments GroupFigures BuildTextLines BuildParagraphs "
         "DetectTextFrames BuildSections Relayout GroupFigures BuildTextLines BuildParagraphs DetectTextFrames "
         "AdjustSections ExportFigures ConvertNestedTables WritePage"},
        {KOLT_OPT_HEADER_FOOTER | KOLT_OPT_ONE_SECTION, true, true,
         "MarkTextInRegions DetectTables ValidateTables DetectDividingRules AssignTextsToCells CellParagraphs "
         "MarkTableRuleSegments GroupFigures BuildTextLines BuildParagraphs DetectTextFrames BuildSections "
         "AdjustSections ExportFigures ConvertNestedTables WritePage"},
        {KOLT_OPT_HEADER_FOOTER, true, false,
         "MarkTextInRegions DetectTables ValidateTables DetectDividingRules AssignTextsToCells CellParagraphs "
         "MarkTableRuleSegments GroupFigures BuildTextLines BuildParagraphs DetectTextFrames BuildSections "
         "AdjustSections BuildHeaderFooterBoxes ExportFigures ConvertNestedTables WritePage"},
    };
    for (const auto& k : cases) {
        ScriptedDocument doc;
        doc.pages.emplace_back();
        if (k.texts)
            doc.pages[0].items.push_back(MakeRun(u"text", 72, 100));
        Conversion c(doc);
        c.lib.SetOptions(k.options);
        std::string seen;
        bool relayoutFlagInside = false;
        c.lib.SetSecondLayoutPass(k.relayout);
        c.lib.SetStageObserver([&](KOLT_PageStage stage, CKOLT_Lib& lib, CKOLT_Page& page) {
            seen += (seen.empty() ? "" : " ") + std::string(names[static_cast<int>(stage)]);
            // A page object for the second layout pass's test to find.
            if (stage == KOLT_PageStage::BuildSections)
                page.pageObjects[KOLT_ObjectKey::FromSerial(999)] = CKOLT_PageObject{};
            // Both marks must already be set when the observer is told of the stage, that is,
            // before Relayout itself does any work.
            if (stage == KOLT_PageStage::Relayout)
                relayoutFlagInside = lib.IsRelayout() && page.relayoutMark;
        });
        EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
        EXPECT_EQ(seen, k.expected) << k.options;
        EXPECT_EQ(relayoutFlagInside, k.relayout && !(k.options & KOLT_OPT_ONE_SECTION));
        // Text-only mode clears the bits 0x5000 from the mask given to the source: 0xD11A less
        // 0x5000 is 0x811A.
        EXPECT_EQ(c.log->masks.front(), (k.options & KOLT_OPT_TEXT_ONLY) ? 0x811Au : 0xD11Au);
    }
}

TEST(TesselinConversionRun, PageSetUpDefaultSectionAndItemsNearThePage) {
    ScriptedDocument doc;
    ScriptedPage p;
    p.width = 600;
    p.height = 850;
    p.items.push_back(MakeLine(-3, 100, -3, 700));     // 3 pt left of the page: kept
    p.items.push_back(MakeLine(-4.5, 100, -4.5, 700)); // beyond: dropped
    CQXPW_Text invisible = MakeRun(u"hidden", 72, 300, 10, u"Hidden");
    // Render mode 3 draws no glyphs in PDF, so this run is kept by default and dropped under
    // KOLT_OPT_DROP_INVISIBLE. Its font then disappears with it, as the count of 0 fonts shows.
    invisible.renderMode = 3;
    p.items.push_back(invisible);
    p.items.push_back(MakeImage(50, 300, 80, 60, 11, 2));
    doc.pages.push_back(p);

    // The second case expects tolerances of 1.5 and 2.2 on this 600 by 850 page in place of 2.0
    // for both. The line count is the same in both cases, since neither option set drops graphics.
    struct Case {
        int options;
        double hTol, vTol;
        size_t texts, images, fonts;
    } cases[] = {
        {0, 2.0, 2.0, 1, 1, 1},
        {KOLT_OPT_RELATIVE_TOLERANCES | KOLT_OPT_DROP_INVISIBLE | KOLT_OPT_TEXT_ONLY, 1.5, 2.2, 0, 0, 0},
    };
    for (const auto& k : cases) {
        Conversion c(doc);
        c.lib.SetOptions(k.options);
        c.lib.SetTargetBox(3);
        // The checks sit in a callback, so without this flag a page that never reached WritePage
        // would pass with nothing checked.
        bool checked = false;
        c.OnStage(KOLT_PageStage::WritePage, [&](CKOLT_Page& page) {
            checked = true;
            EXPECT_DOUBLE_EQ(page.hTolerance, k.hTol);
            EXPECT_DOUBLE_EQ(page.vTolerance, k.vTol);
            EXPECT_EQ(page.graphics.size(), 1u);
            EXPECT_EQ(page.texts.size(), k.texts);
            EXPECT_EQ(page.images.size(), k.images);
            EXPECT_EQ(c.lib.Fonts().size(), k.fonts);
            // A failed ASSERT leaves only the callback, but that is enough to guard the at(0)
            // below.
            ASSERT_EQ(page.sections.size(), 1u);
            const CKOLT_Section& s = *page.sections.at(0);
            EXPECT_EQ(s.GetBox(), page.contentBox);
            EXPECT_EQ(s.columns.size(), 1u);
        });
        EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
        EXPECT_TRUE(checked);
        EXPECT_EQ(c.log->targetBox, 3);
    }
}

TEST(TesselinConversionRun, FontsAreRegisteredOncePerNameWithCleanedNames) {
    ScriptedDocument doc;
    ScriptedPage p;
    CQXPW_Text a = MakeRun(u"one", 72, 100, 10, u"ABCDEF+Minion");
    // This flag is what makes runs of the font count as bold. Both runs carry it because the
    // second one finds the font already registered and must still be marked.
    a.fontInfo.flags = 0x40000;
    CQXPW_Text b = MakeRun(u"two", 72, 200, 10, u"ABCDEF+Minion");
    b.fontInfo.flags = 0x40000;
    CQXPW_Text d = MakeRun(u"\u2022", 72, 300, 10, u"ZapfDingbats");
    p.items = {a, b, d};
    doc.pages.push_back(p);
    Conversion c(doc);
    c.OnStage(KOLT_PageStage::WritePage, [&](CKOLT_Page& page) {
        ASSERT_EQ(c.lib.Fonts().size(), 2u);
        // The subset prefix up to the plus sign is cut, so both Minion runs share font 0.
        // ZapfDingbats is renamed to Symbol and, as the second name met, becomes font 1.
        EXPECT_EQ(c.lib.Fonts().at(0)->fontName, u"Minion");
        EXPECT_EQ(c.lib.Fonts().at(1)->fontName, u"Symbol");
        EXPECT_EQ(c.lib.Fonts().at(1)->fontInfo.familyName, u"Symbol");
        ASSERT_EQ(page.texts.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(page.texts.at(i)->run.fontKey, 0);
            EXPECT_TRUE(page.texts.at(i)->run.boldByRendering) << i; // every run of a bold font
        }
        EXPECT_EQ(page.texts.at(2)->run.fontKey, 1);
    });
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
}

TEST(TesselinConversionRun, StandardTextStyleFollowsTheEncodingsOfTheFonts) {
    struct Case {
        const char16_t* encoding; // null: no text at all
        const char16_t* font;
    } cases[] = {
        {u"WinAnsiEncoding", u"Times New Roman"},
        {u"Identity-H", u"MS-PMincho"},
        {nullptr, u"Times New Roman"},
    };
    for (const auto& k : cases) {
        ScriptedDocument doc;
        doc.pages.emplace_back();
        if (k.encoding) {
            CQXPW_Text run = MakeRun(u"x", 72, 100);
            run.fontInfo.encoding = k.encoding;
            doc.pages[0].items.push_back(run);
        }
        Conversion c(doc);
        EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
        // The standard text style is the second style of the style file.
        std::ifstream in(c.OutPath("doc_style.xml"), std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), {});
        // The inner search finds the first style and the outer one starts just after it. The space
        // after the name keeps longer element names that begin the same way from matching.
        size_t at = xml.find("<qxp:style ", xml.find("<qxp:style ") + 1);
        at = xml.find("<qxp:font ", at);
        ASSERT_NE(at, std::string::npos) << xml;
        // Skips the ten characters of qxp:name=" so that the text up to the next quote is the font
        // name.
        at = xml.find("qxp:name=\"", at) + 10;
        EXPECT_EQ(xml.substr(at, xml.find('"', at) - at), QXCommonNS::toUTF8(icu::UnicodeString(k.font)));
    }
}

TEST(TesselinConversionRun, AreaSettingFileImagesAndHostileFiles) {
    Conversion c(Pages(3));
    const std::string areas = c.dir.Path() + "/areas.xml";
    // The area covers only page 2, while the first conversion below starts at page 3. The
    // temporary stream closes with the statement, so the file is complete before Convert reads it.
    std::ofstream(areas) << "<areas><area area-type=\"image\" start-page-no=\"2\" end-page-no=\"2\" "
                            "area-left=\"2000\" area-top=\"2000\" area-right=\"4000\" area-bottom=\"4000\" "
                            "image-file=\"figure1.svg\" image-type=\"SVG\"/></areas>";
    c.lib.SetSettingFile(icu::UnicodeString::fromUTF8(areas));
    c.lib.SetStartPage(3);
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
    // Listed whether or not a page of its range was converted.
    EXPECT_EQ(c.Catalog(), (Entries{{"doc.xml", "DOCUMENT", "f0"}, {"figure1.svg", "SVG", "f1"}, {"doc_style.xml", "STYLE", "f2"}}));

    c.lib.SetStartPage(2);
    c.lib.SetEndPage(2);
    bool seen = false;
    c.OnStage(KOLT_PageStage::WritePage, [&](CKOLT_Page& page) {
        for (const auto& [key, object] : page.pageObjects)
            if (object.kind == KOLT_PO_IMAGE && object.memberIds == std::vector<int>{-1}) {
                seen = true;
                // Place 1 in the file list agrees with the id f1 above, doc.xml holding place 0.
                EXPECT_EQ(object.index, 1);
                // Area settings are in twentieths of a point: 2000 / 20 = 100 and 4000 / 20 = 200.
                EXPECT_EQ(object.GetBox(), (KOLT_Box{100, 100, 200, 200}));
            }
    });
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
    EXPECT_TRUE(seen);

    // An image path that climbs out of the output folder makes the whole conversion fail. The
    // unchanged open count below shows that the settings are read before the source is opened.
    std::ofstream(areas, std::ios::trunc) << "<areas><area image-file=\"../../etc/passwd\" area-type=\"image\"/></areas>";
    // The log adds up over all conversions of this context, so the count is compared with its
    // value here and not with zero.
    const int opensBefore = c.log->opens;
    EXPECT_EQ(c.Convert(), KOLT_OTHER_ERROR);
    EXPECT_EQ(c.log->opens, opensBefore);

    // A setting file that does not exist is passed over, unlike one with a refused path.
    c.lib.SetSettingFile(icu::UnicodeString::fromUTF8(c.dir.Path() + "/no-such-file.xml"));
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
}

TEST(TesselinConversionRun, PageCountOpensAndClosesTheDocument) {
    Conversion c(Pages(4));
    std::istringstream in("%PDF");
    EXPECT_EQ(c.lib.GetPageCount(&in), 4);
    EXPECT_EQ(c.log->closes, 1);

    ScriptedDocument locked = Pages(4);
    locked.openResult = 2049;
    locked.passwordFlags = 2;
    Conversion l(locked);
    std::istringstream in2("%PDF");
    // A locked document without a password gives a count of 0 and not an error code, and it is
    // still closed.
    EXPECT_EQ(l.lib.GetPageCount(&in2), 0);
    EXPECT_EQ(l.log->closes, 1);
}

TEST(TesselinOutputFiles, RunningNamesFileTypesAndCatalogTexts) {
    Conversion c(Pages(1));
    // No conversion runs in this test, so the folder for the catalog has to be made by hand.
    fs::create_directories(c.OutPath());
    c.lib.SetBaseName(u"pdf2tmp");
    EXPECT_EQ(c.lib.RegisterImageFile(2), c.Out() + u"/pdf2tmp_0.png");
    EXPECT_EQ(c.lib.RegisterFigureFile(KOLT_FILE_SVG), c.Out() + u"/pdf2tmp_1.svg");
    EXPECT_EQ(c.lib.RegisterFigureFile(KOLT_FILE_EMF), c.Out() + u"/pdf2tmp_2.emf");
    // A PNG is no figure format here: the empty path means nothing was registered, and no number
    // is used up, so the next image is number 3.
    EXPECT_TRUE(c.lib.RegisterFigureFile(KOLT_FILE_PNG).isEmpty());
    EXPECT_EQ(c.lib.RegisterImageFile(1), c.Out() + u"/pdf2tmp_3.bmp");
    EXPECT_EQ(c.lib.RegisterImageFile(16), c.Out() + u"/pdf2tmp_4.png");
    // An unknown image format is still registered and numbered, but it gets no extension and the
    // type KOLT_FILE_NONE.
    EXPECT_EQ(c.lib.RegisterImageFile(7), c.Out() + u"/pdf2tmp_5");
    auto& files = c.lib.Files();
    files.emplace_back(static_cast<int>(files.size()), 1, KOLT_FILE_EMBEDDED, u"data.csv", u"text/csv");
    ASSERT_EQ(files.size(), 7u);
    EXPECT_EQ(files[1].path, u"pdf2tmp_11.svg"); // the SVG writer appends the page number 1
    EXPECT_EQ(files[5].fileType, KOLT_FILE_NONE);
    EXPECT_EQ(c.lib.FindFileIndex(c.Out() + u"/pdf2tmp_3.bmp"), 3);
    // An unknown name also gives 0, which is the index of the first file too, so the result alone
    // cannot tell the two apart.
    EXPECT_EQ(c.lib.FindFileIndex(c.Out() + u"/none.png"), 0);
    // Marks the six registered files. The embedded one at place 6 is left unmarked and is expected
    // in the catalog all the same.
    for (int i = 0; i < 6; ++i)
        c.lib.MarkFileListed(i);
    // Changes only the name of the catalog, which Catalog() looks for as doc_catalog.xml. Files
    // registered earlier keep their pdf2tmp names.
    c.lib.SetBaseName(u"doc");
    ASSERT_TRUE(c.lib.WriteCatalogFile());
    EXPECT_EQ(c.Catalog(), (Entries{{"pdf2tmp_0.png", "PNG", "f0"},
                                    {"pdf2tmp_11.svg", "SVG", "f1"},
                                    {"pdf2tmp_2.emf", "EMF", "f2"},
                                    {"pdf2tmp_3.bmp", "BMP", "f3"},
                                    {"pdf2tmp_4.png", "PNG", "f4"},
                                    {"pdf2tmp_5", "", "f5"},
                                    {"data.csv", "text/csv", "f6"}}));
}

TEST(TesselinOutputFiles, TargetBoxAndOutputFolderSettings) {
    // A target box of 7 is replaced by 0, while 0, 2 and 5 reach the source unchanged.
    for (auto [given, passed] : {std::pair{7, 0}, {2, 2}, {5, 5}, {0, 0}}) {
        Conversion c(Pages(1));
        c.lib.SetTargetBox(given);
        EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
        EXPECT_EQ(c.log->targetBox, passed) << given;
    }
    Conversion c(Pages(1));
    // A trailing slash is kept as given, and the folder can still be created from such a path.
    c.lib.SetOutFolder(c.Out() + u"/");
    EXPECT_EQ(c.lib.OutFolder(), c.Out() + u"/");
    EXPECT_EQ(c.Convert(), KOLT_NO_ERROR);
}
