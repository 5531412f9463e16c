// Loading file sets through their catalog: order, progress texts, interruption, errors for
// missing, hostile and broken sets, and what the reader holds afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LorvexTestSupport.h"
#include "lorvex/QXPDFXMLReader.h"

using namespace QXPDFXMLReaderNS;
using namespace lorvex_test;
namespace fs = std::filesystem;

namespace {

// Records every text; refuses the text at position refuseAt (0-based), if any.
class Recorder : public ReaderMessageListener {
public:
    // The default of -1 refuses nothing, because a position computed after a text has been stored
    // is at least 0.
    explicit Recorder(int refuseAt = -1) : refuseAt(refuseAt) {}
    bool onMessage(const char* text) override {
        // The text is stored before the verdict, so a refused text is itself in the list. Tests
        // rely on this when they expect refuseAt + 1 texts.
        texts.emplace_back(text);
        // After the append, size() - 1 is the position of the current text. With refuseAt 1, the
        // first text gives 0 and returns true, the second gives 1 and returns false. The cast
        // keeps the comparison signed, so -1 works as "no position".
        return static_cast<int>(texts.size()) - 1 != refuseAt;
    }
    std::vector<std::string> texts;
    int refuseAt;
};

// Holds exactly one run style, s3, and no paragraph style. Other tests tell this file from a
// second style file by those two counts.
const char* const kStyles = R"(<qxp:styles $NS>
  <qxp:style qxp:style-type="run" qxp:name="s3"><qxp:font qxp:size="16.00" qxp:bold="true"/></qxp:style>
</qxp:styles>)";

// The page-count attribute says 5 while only three qxp:page elements follow, so a test can tell
// the stated count from the number of pages loaded. The qxp:section directly under the root must
// not add a page, and run style s77 is not defined in kStyles.
const char* const kThreePages = R"(<qxp:document $NS qxp:page-count="5" qxp:title="T">
  <qxp:page qxp:width="100"><qxp:section><qxp:frame qxp:frame-type="image" qxp:file-id="f3"/>
    <qxp:frame qxp:frame-type="text"><qxp:p><qxp:line><qxp:run qxp:s-id="s3">Big</qxp:run>
    <qxp:run qxp:s-id="s77">Unknown style</qxp:run></qxp:line></qxp:p></qxp:frame></qxp:section></qxp:page>
  <qxp:section/>
  <qxp:page qxp:width="200"/>
  <qxp:page qxp:width="300"/>
</qxp:document>)";

// A complete set: document, article, outline, an image, style.
fs::path writeFullSet(const FileSet& set) {
    set.write("set.xml", kThreePages);
    set.write("set_article.xml", R"(<qxp:threads $NS><qxp:thread qxp:thread-id="1"><qxp:bead qxp:page-no="1"/></qxp:thread></qxp:threads>)");
    set.write("set_outline.xml", R"(<qxp:outlines $NS qxp:child-count="1"><qxp:outline qxp:outline-id="1" qxp:title="One"/></qxp:outlines>)");
    // The load is expected to succeed with these bytes, so a listed image only has to exist for
    // its path to resolve.
    set.write("set_3.png", "not really a png");
    set.write("set_style.xml", kStyles);
    // STYLE is listed last on purpose: the progress texts expect it right after the catalog, which
    // shows that the load order comes from the entry types and not from their order here.
    return set.catalog({{"set.xml", "DOCUMENT", "f0"},
                        {"set_article.xml", "ARTICLE", "f1"},
                        {"set_outline.xml", "OUTLINE", "f2"},
                        {"set_3.png", "PNG", "f3"},
                        {"set_style.xml", "STYLE", "f4"}});
}

// Runs the load and returns the error it threw (code 0 when none), caught as a caller that
// knows only the standard base would catch it.
XML2DOCError loadError(QXPDFXMLReader& reader, const fs::path& catalog) {
    try {
        reader.loadCatalogXML(UP(catalog));
    } catch (const std::exception& caught) {
        // The pointer form of dynamic_cast yields null for a foreign exception type instead of
        // throwing, so the mismatch can be reported with its text.
        const auto* e = dynamic_cast<const XML2DOCError*>(&caught);
        // This has to be EXPECT and not ASSERT, because the fatal macros return without a value
        // and this function returns one.
        EXPECT_NE(e, nullptr) << caught.what();
        if (!e)
            return XML2DOCError(-1, caught.what());
        // Both ways of reading the text must agree, since a caller holding only std::exception
        // sees nothing but what().
        EXPECT_EQ(std::string(caught.what()), e->getMessage());
        // Returns a copy, so the result stays valid after the handler ends and the thrown object
        // is gone.
        return *e;
    }
    return {};
}

} // namespace

TEST(LorvexLoad, CompleteSetInOrderWithProgressTexts) {
    FileSet set;
    const fs::path catalog = writeFullSet(set);
    Recorder recorder;
    QXPDFXMLReader reader;
    EXPECT_EQ(S(reader.getCatalogPath()), "");
    // The listener must be set before the load, as the very first text already belongs to the
    // catalog.
    reader.setMessageListener(&recorder);
    reader.loadCatalogXML(UP(catalog));

    // Nine texts: five for the files, one for the page count and one for each of three pages. The
    // PNG entry adds none. Page numbers in the texts start at 1, while getPage() counts from 0.
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{
                                  "Loading Catalog XML.", "Loading Style XML.", "Loading Article XML.",
                                  "Loading Outline XML.", "Loading Document XML.",
                                  "loading qxp:document - total page count = 5", "loading qxp:page - page no = 1",
                                  "loading qxp:page - page no = 2", "loading qxp:page - page no = 3"}));
    EXPECT_EQ(S(reader.getCatalogPath()), catalog.string());
    EXPECT_EQ(reader.getContents().getNumberOfContents(), 5);
    EXPECT_EQ(S(reader.getContents().getContent(U("PNG")).getHref()), "set_3.png");
    EXPECT_EQ(reader.getThreads().getNumberOfThreads(), 1);
    // The file has one qxp:outline inside its qxp:outlines root, yet 2 is expected, so this is not
    // the number of qxp:outline elements. Sets without an outline file are expected to give 0.
    EXPECT_EQ(reader.getOutlines().getNumberOfOutlines(), 2);
    EXPECT_EQ(S(reader.getOutlines().getOutline(U("1")).getTitle()), "One");

    QxpDocument& doc = reader.getDocument();
    EXPECT_EQ(doc.getPageCount(), 5);
    // Fatal on purpose: the lines below index pages up to 2 and must not run on a shorter
    // document.
    ASSERT_EQ(doc.getNumberOfPages(), 3);
    EXPECT_FLOAT_EQ(doc.getPage(2).getWidth(), 300);

    // References of the page tree resolve safely: the image's file inside the set, run styles
    // by name, an unknown style name to the default style.
    const QxpFrame& image = doc.getPage(0).getSection(0).getFrame(0);
    // The expected path goes through canonical() because the reader's path is compared in resolved
    // form, and the test folder itself may be reached through a link.
    EXPECT_EQ(fs::path(S(reader.getFilePath(image.getFileId()))), fs::canonical(set.path() / "set_3.png"));
    EXPECT_EQ(S(reader.getFilePath(U("f99"))), "");
    EXPECT_EQ(S(reader.getFilePath(U(""))), "");
    // Frame 0 is the image, so the text lies in frame 1. Its run 0 names s3 and its run 1 names
    // the undefined s77.
    const QxpLine& line = doc.getPage(0).getSection(0).getFrame(1).getParagraph(0).getLine(0);
    QxpStyles& styles = reader.getStyles();
    EXPECT_FLOAT_EQ(styles.getStyleRun(line.getRun(0).getSid()).getFont().getSize(), 16);
    EXPECT_TRUE(styles.getStyleRun(line.getRun(0).getSid()).getFont().getBold());
    // Size 0 marks the default style here; a fall-back to s3 would show 16 instead.
    EXPECT_FLOAT_EQ(styles.getStyleRun(line.getRun(1).getSid()).getFont().getSize(), 0);
}

TEST(LorvexLoad, ListenerLevels) {
    FileSet set;
    const fs::path catalog = writeFullSet(set);
    Recorder quiet;
    quiet.setLogLevel(ReaderListenerLevelError);
    Recorder loud;
    // A level value cast from a plain integer must still let all nine texts through.
    loud.setLogLevel(static_cast<ReaderListenerLevel>(7));
    QXPDFXMLReader reader;
    reader.setMessageListener(&quiet);
    reader.loadCatalogXML(UP(catalog));
    EXPECT_TRUE(quiet.texts.empty());
    reader.setMessageListener(&loud);
    reader.loadCatalogXML(UP(catalog));
    EXPECT_EQ(loud.texts.size(), 9u);
    reader.setMessageListener(nullptr);
    reader.loadCatalogXML(UP(catalog));
    // Passing null detaches the listener: the third load succeeds and the count stays at 9 instead
    // of reaching 18.
    EXPECT_EQ(loud.texts.size(), 9u);

    ReaderMessageListener base;
    EXPECT_EQ(base.getLogLevel(), ReaderListenerLevelInfo);
    // The base class can be used on its own, and its answer of true means "go on".
    EXPECT_TRUE(base.onMessage("x"));
    base.setLogLevel(ReaderListenerLevelNone);
    ReaderMessageListener copy(base);
    EXPECT_EQ(copy.getLogLevel(), ReaderListenerLevelNone);
}

TEST(LorvexLoad, RefusedTextsInterruptAndKeepWhatWasLoaded) {
    struct Case {
        // Position in the nine-text sequence of a full load. For 3, catalog, style and article
        // texts pass and the outline text is refused, leaving one run style and one thread but no
        // page. For 7, page 1 is already stored when the text for page 2 is refused, so one page
        // remains.
        int refuseAt;
        int contents, runStyles, threads, pages;
    };
    // Refusing: the catalog text, the style text, the outline text, the document's page count,
    // the second page.
    const Case cases[] = {{0, 0, 0, 0, 0}, {1, 5, 0, 0, 0}, {3, 5, 1, 1, 0}, {5, 5, 1, 1, 0}, {7, 5, 1, 1, 1}};
    FileSet set;
    const fs::path catalog = writeFullSet(set);
    for (const Case& c : cases) {
        Recorder recorder(c.refuseAt);
        // A new reader for each case, so that the counts come from this interrupted load alone.
        // The files can be shared because loading does not change them.
        QXPDFXMLReader reader;
        reader.setMessageListener(&recorder);
        const XML2DOCError e = loadError(reader, catalog);
        EXPECT_EQ(e.getCode(), 1100) << c.refuseAt;
        EXPECT_EQ(e.getMessage(), "Interruption by user.");
        // No further text may arrive after the refused one.
        EXPECT_EQ(static_cast<int>(recorder.texts.size()), c.refuseAt + 1);
        EXPECT_EQ(reader.getContents().getNumberOfContents(), c.contents) << c.refuseAt;
        EXPECT_EQ(reader.getStyles().getNumberOfStyleRuns(), c.runStyles) << c.refuseAt;
        EXPECT_EQ(reader.getThreads().getNumberOfThreads(), c.threads) << c.refuseAt;
        EXPECT_EQ(reader.getDocument().getNumberOfPages(), c.pages) << c.refuseAt;
    }
}

TEST(LorvexLoad, MissingFilesAndCatalogEntries) {
    FileSet set;
    set.write("doc.xml", kThreePages);
    set.write("style.xml", kStyles);
    struct Case {
        const char* name;
        std::vector<CatalogEntry> entries;
        int code;
        // Null means that only the code is checked for this case.
        const char* message;
    };
    // When several things are wrong, the order of checks decides the code. With lower-case types
    // neither entry is recognised, and 203 for the style wins over 204 for the document. An
    // ARTICLE entry may be left out, but once listed its file must be readable, hence 205.
    const Case cases[] = {
        {"no STYLE entry", {{"doc.xml", "DOCUMENT", "f0"}}, 203, "There is no style XML information."},
        {"lower-case types", {{"doc.xml", "document", "f0"}, {"style.xml", "style", "f1"}}, 203, "There is no style XML information."},
        {"no DOCUMENT entry", {{"style.xml", "STYLE", "f1"}}, 204, "There is no document XML information."},
        {"style file missing", {{"doc.xml", "DOCUMENT", "f0"}, {"gone.xml", "STYLE", "f1"}}, 205, "A file listed in the catalog XML cannot be read."},
        {"empty style href", {{"doc.xml", "DOCUMENT", "f0"}, {"", "STYLE", "f1"}}, 205, nullptr},
        {"document file missing", {{"gone.xml", "DOCUMENT", "f0"}, {"style.xml", "STYLE", "f1"}}, 205, nullptr},
        {"article file missing",
         {{"doc.xml", "DOCUMENT", "f0"}, {"gone.xml", "ARTICLE", "f1"}, {"style.xml", "STYLE", "f2"}},
         205,
         nullptr},
        {"href names the folder", {{"doc.xml", "DOCUMENT", "f0"}, {".", "STYLE", "f1"}}, 205, nullptr},
    };
    for (const Case& c : cases) {
        const fs::path catalog = set.catalog(c.entries);
        Recorder recorder;
        QXPDFXMLReader reader;
        reader.setMessageListener(&recorder);
        const XML2DOCError e = loadError(reader, catalog);
        EXPECT_EQ(e.getCode(), c.code) << c.name;
        if (c.message) {
            EXPECT_EQ(e.getMessage(), c.message) << c.name;
        }
        // The document file is never read before the style file.
        EXPECT_EQ(reader.getDocument().getNumberOfPages(), 0) << c.name;
        // The catalog is loaded completely before any listed file is opened, so its entries remain
        // although the load failed.
        EXPECT_EQ(reader.getContents().getNumberOfContents(), static_cast<int>(c.entries.size())) << c.name;
    }

    // No catalog file: 201, and no text at all.
    Recorder recorder;
    QXPDFXMLReader reader;
    reader.setMessageListener(&recorder);
    const XML2DOCError e = loadError(reader, set.path() / "none_catalog.xml");
    EXPECT_EQ(e.getCode(), 201);
    EXPECT_EQ(e.getMessage(), "There is no catalog XML information.");
    // The catalog file is checked before its progress text is sent, so a missing one is not
    // announced.
    EXPECT_TRUE(recorder.texts.empty());
    // A folder given as the catalog, and an empty path on the next line, count as no catalog, with
    // the same code as a missing file.
    EXPECT_EQ(loadError(reader, set.path()).getCode(), 201);
    EXPECT_EQ(loadError(reader, "").getCode(), 201);
}

TEST(LorvexLoad, OnlyStyleAndDocumentTheFirstOfEachType) {
    FileSet set;
    set.write("doc.xml", kThreePages);
    set.write("style.xml", kStyles);
    // Holds a paragraph style and no run style. If this second STYLE entry were loaded as well or
    // instead, the paragraph count below would not be 0.
    set.write("other_style.xml", "<qxp:styles $NS><qxp:style qxp:style-type=\"p\"/></qxp:styles>");
    const fs::path catalog = set.catalog(
        {{"style.xml", "STYLE", "f0"}, {"doc.xml", "DOCUMENT", "f1"}, {"other_style.xml", "STYLE", "f2"}});
    Recorder recorder;
    QXPDFXMLReader reader;
    reader.setMessageListener(&recorder);
    reader.loadCatalogXML(UP(catalog));
    EXPECT_EQ(reader.getStyles().getNumberOfStyleRuns(), 1);
    EXPECT_EQ(reader.getStyles().getNumberOfStyleParagraphs(), 0);
    EXPECT_EQ(reader.getThreads().getNumberOfThreads(), 0);
    EXPECT_EQ(reader.getOutlines().getNumberOfOutlines(), 0);
    for (const std::string& text : recorder.texts)
        EXPECT_TRUE(text.find("Article") == std::string::npos && text.find("Outline") == std::string::npos) << text;
}

TEST(LorvexLoad, HrefsNeverLeaveTheSetsFolder) {
    FileSet outside;
    // A valid style file: if it were read, the load would succeed with one run style. A 205
    // therefore comes from where the file lies and not from what it holds.
    outside.write("secret.xml", kStyles);
    FileSet set;
    set.write("doc.xml", kThreePages);
    // The link's own path is inside the set and only its target is outside, so the check has to
    // work on the resolved path.
    fs::create_symlink(outside.path() / "secret.xml", set.path() / "link.xml");
    // The folder must exist for the fourth href, which steps down into it and then up twice.
    fs::create_directory(set.path() / "sub");
    set.write("sub/style.xml", kStyles);
    const std::string relativeOut = "../" + outside.path().filename().string() + "/secret.xml";
    // Four ways out: relative, absolute, through a link, and down before up. The last shows that
    // looking for a leading ".." is not enough.
    const std::string hrefs[] = {relativeOut, (outside.path() / "secret.xml").string(), "link.xml",
                                 "sub/../../" + outside.path().filename().string() + "/secret.xml"};
    for (const std::string& href : hrefs) {
        const fs::path catalog = set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {href, "STYLE", "f1"}});
        QXPDFXMLReader reader;
        EXPECT_EQ(loadError(reader, catalog).getCode(), 205) << href;
        EXPECT_EQ(reader.getStyles().getNumberOfStyleRuns(), 0) << href;
        // Looking up the id gives an empty path too, so the limit holds for later lookups and not
        // just during the load.
        EXPECT_EQ(S(reader.getFilePath(U("f1"))), "") << href;
    }
    // A sub-folder of the set is inside it.
    const fs::path catalog = set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {"sub/./style.xml", "STYLE", "f1"}});
    QXPDFXMLReader reader;
    EXPECT_EQ(loadError(reader, catalog).getCode(), 0);
    EXPECT_EQ(reader.getStyles().getNumberOfStyleRuns(), 1);
}

TEST(LorvexLoad, SpecialFilesDoNotBlock) {
    FileSet set;
    set.write("doc.xml", kThreePages);
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a reader that simply opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((set.path() / "pipe.xml").c_str(), 0600), 0);
    const fs::path catalog = set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {"pipe.xml", "STYLE", "f1"}});
    QXPDFXMLReader reader;
    EXPECT_EQ(loadError(reader, catalog).getCode(), 205);
    ::mkfifo((set.path() / "pipe_catalog.xml").c_str(), 0600);
    // The same kind of file as the catalog itself gives 201, the code for a missing catalog,
    // instead of the 205 used for listed files.
    EXPECT_EQ(loadError(reader, set.path() / "pipe_catalog.xml").getCode(), 201);
}

TEST(LorvexLoad, BrokenXmlIsAReaderError) {
    struct Case {
        const char* name;
        const char* catalog; // null: a valid catalog
        const char* style;
        const char* document;
    };
    // This document is well-formed and its entity is plain text, yet the load must end in 206:
    // declaring and using an entity is enough to be refused.
    const char* const entity = R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e "x">]><qxp:document $NS qxp:title="&e;"/>)";
    const char* const external =
        R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e SYSTEM "file:///etc/passwd">]><qxp:document $NS>&e;</qxp:document>)";
    // Builds 300 nested pages inside the root, 301 levels in all. The tags balance, so depth is
    // the only reason to refuse it.
    std::string deep = "<qxp:document $NS>";
    for (int i = 0; i < 300; ++i)
        deep += "<qxp:page>";
    for (int i = 0; i < 300; ++i)
        deep += "</qxp:page>";
    // The string must be complete before the table below takes its c_str(), since a later append
    // could move the buffer and leave the pointer dangling.
    deep += "</qxp:document>";
    const Case cases[] = {
        {"nesting beyond the parser's limit", nullptr, kStyles, deep.c_str()},
        {"catalog not XML", "<qxp:contents $NS><qxp:content", kStyles, kThreePages},
        {"style truncated", nullptr, "<qxp:styles $NS><qxp:style>", kThreePages},
        {"document mismatched tags", nullptr, kStyles, "<qxp:document $NS><qxp:page></qxp:section></qxp:document>"},
        {"document empty file", nullptr, kStyles, ""},
        {"internal entity", nullptr, kStyles, entity},
        {"external entity", nullptr, kStyles, external},
        {"undeclared prefix", nullptr, kStyles, "<qxp:document><qxp:page/></qxp:document>"},
    };
    for (const Case& c : cases) {
        FileSet set;
        set.write("doc.xml", c.document);
        set.write("style.xml", c.style);
        // A case with its own catalog text bypasses the usual two entries, so its style and
        // document files are written but not listed.
        const fs::path catalog = c.catalog ? set.write("c_catalog.xml", c.catalog)
                                           : set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {"style.xml", "STYLE", "f1"}});
        QXPDFXMLReader reader;
        const XML2DOCError e = loadError(reader, catalog);
        EXPECT_EQ(e.getCode(), 206) << c.name;
        EXPECT_EQ(e.getMessage(), "XML File parse errors.") << c.name;
        // In the mismatched-tags case a page has been opened before the error, and still none may
        // remain. This differs from an interruption, which keeps the pages already loaded.
        EXPECT_EQ(reader.getDocument().getNumberOfPages(), 0) << c.name;
        EXPECT_EQ(S(reader.getDocument().getTitle()), "") << c.name;
    }
}

TEST(LorvexLoad, RootsOfOtherNamesLoadEmpty) {
    FileSet set;
    // The local names are the familiar document and page, but the namespace differs, so matching
    // on local names alone would load a page here.
    set.write("doc.xml", "<x:document xmlns:x=\"urn:elsewhere\"><x:page/></x:document>");
    // A threads root in a file listed as STYLE: the entry's type decides what is loaded, so it
    // must fill neither the styles nor the threads.
    set.write("style.xml", "<qxp:threads $NS><qxp:thread/></qxp:threads>");
    const fs::path catalog = set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {"style.xml", "STYLE", "f1"}});
    QXPDFXMLReader reader;
    EXPECT_EQ(loadError(reader, catalog).getCode(), 0);
    EXPECT_EQ(reader.getDocument().getNumberOfPages(), 0);
    EXPECT_EQ(reader.getStyles().getNumberOfStyleRuns(), 0);
    EXPECT_EQ(reader.getThreads().getNumberOfThreads(), 0);
}

TEST(LorvexLoad, CatalogFileNamesAndBaseNames) {
    FileSet set;
    set.write("doc.xml", kThreePages);
    set.write("style.xml", kStyles);
    // The catalog named is the catalog read, whatever its name.
    for (const char* name : {"my_report_catalog.xml", "catalog.xml", "plain", "_catalog.xml"}) {
        const fs::path catalog = set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {"style.xml", "STYLE", "f1"}}, name);
        QXPDFXMLReader reader;
        EXPECT_EQ(loadError(reader, catalog).getCode(), 0) << name;
        EXPECT_EQ(S(reader.getCatalogPath()), catalog.string()) << name;
        EXPECT_EQ(reader.getDocument().getNumberOfPages(), 3) << name;
    }
    // A path that is not normal is read all the same.
    const fs::path catalog = set.catalog({{"doc.xml", "DOCUMENT", "f0"}, {"style.xml", "STYLE", "f1"}});
    QXPDFXMLReader reader;
    EXPECT_EQ(loadError(reader, set.path() / "." / "set_catalog.xml").getCode(), 0);
    // The stored path comes back without the "." segment, equal to the plain path of the catalog
    // and not to the text passed in.
    EXPECT_EQ(S(reader.getCatalogPath()), catalog.string());
}

TEST(LorvexLoad, EachLoadStartsFromAnEmptyModel) {
    FileSet first;
    const fs::path full = writeFullSet(first);
    FileSet second;
    const fs::path small = second.standard("<qxp:document $NS qxp:page-count=\"1\"><qxp:page qxp:width=\"9\"/></qxp:document>");
    QXPDFXMLReader reader;
    // Taken before the first load and used after every later one, so loads must clear and refill
    // this object and not replace it.
    QxpDocument& doc = reader.getDocument();
    reader.loadCatalogXML(UP(full));
    EXPECT_EQ(doc.getNumberOfPages(), 3);
    reader.loadCatalogXML(UP(small));
    // The same objects, holding the second set only: no pages, styles, threads or stale
    // catalog entries of the first.
    EXPECT_EQ(&doc, &reader.getDocument());
    ASSERT_EQ(doc.getNumberOfPages(), 1);
    EXPECT_FLOAT_EQ(doc.getPage(0).getWidth(), 9);
    // The first set's title was "T" and the second has none, so an attribute missing from the new
    // file must not keep its old value.
    EXPECT_EQ(S(doc.getTitle()), "");
    EXPECT_EQ(reader.getContents().getNumberOfContents(), 2);
    EXPECT_EQ(reader.getStyles().getNumberOfStyleRuns(), 0);
    EXPECT_EQ(reader.getThreads().getNumberOfThreads(), 0);
    EXPECT_EQ(reader.getOutlines().getNumberOfOutlines(), 0);
    // f3 was the image of the first set; the second catalog has no such id.
    EXPECT_EQ(S(reader.getFilePath(U("f3"))), "");
    // A failed load leaves an empty model, not the previous set's.
    EXPECT_EQ(loadError(reader, first.path() / "missing_catalog.xml").getCode(), 201);
    // Even a load that fails at the catalog, before anything is read, has already emptied the
    // model.
    EXPECT_EQ(doc.getNumberOfPages(), 0);
    EXPECT_EQ(reader.getContents().getNumberOfContents(), 0);
}

TEST(LorvexLoad, AnExistingSetIsOnlyRead) {
    FileSet set;
    const fs::path catalog = writeFullSet(set);
    const auto count = [&] { return std::distance(fs::directory_iterator(set.path()), fs::directory_iterator()); };
    const auto before = count();
    {
        // The inner scope destroys the reader before the folder is counted again, so files added
        // or removed by its destructor would show up as well.
        QXPDFXMLReader reader;
        reader.loadCatalogXML(catalog.c_str());
        EXPECT_EQ(reader.getDocument().getNumberOfPages(), 3);
    }
    EXPECT_EQ(count(), before);
    EXPECT_TRUE(fs::exists(catalog));
}
