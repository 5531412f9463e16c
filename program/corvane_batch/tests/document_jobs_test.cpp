// The document jobs without the application: a page recognised is the page given, failures come
// back as messages, an export of "the current page" is the page given, and a close leaves no
// working file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QFileInfo>

#include "corvane_batch/AnalysisAhead.h"
#include "corvane_batch/DocumentJobs.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_export/ExportProgress.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/CGleanerTemplate.h"
#include "qxpdf/QXPDFParse.h"
#include "qxrender/PDFDocument.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/RuledTable.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextEncoding.h"
#include "testsupport/TempDir.h"

// fontconfig keeps a pattern the drawing of the pictures' files made for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::string threePages() {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    for (int i = 1; i <= 3; ++i)
        b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (Page " + std::to_string(i) + " says its own words) Tj ET"}});
    return b.bytes();
}

// Three pages of text, each with a picture, for the export's picture files and their summary.
std::string threePagesWithPictures() {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addImage("Im1", testsupport::Image{.width = 16, .height = 16});
    for (int i = 1; i <= 3; ++i)
        b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (Page " + std::to_string(i) +
                                " says its own words) Tj ET q 200 0 0 150 72 400 cm /Im1 Do Q"}});
    return b.bytes();
}

// Pages whose fonts every page shares, an embedded TrueType and a composite font read through
// its program (no ToUnicode), each page with a picture: while one page is written and the next
// analysed, both read the same fonts.
std::string pagesSharingFonts(int count) {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::TrueTypeFont{});
    const std::filesystem::path japanese = testsupport::japaneseFontPath();
    const testsupport::EncodedText line = testsupport::encodeIdentity(japanese, "ページごとの本文が続いている");
    b.addFont("F2", testsupport::CidFont{.file = japanese, .widths = line.widths});
    b.addImage("Im1", testsupport::Image{.width = 16, .height = 16});
    for (int i = 1; i <= count; ++i) {
        std::string content;
        for (int row = 0; row < 12; ++row)
            content += "BT /F1 11 Tf 72 " + std::to_string(760 - 16 * row) + " Td (Page " + std::to_string(i) +
                       " line " + std::to_string(row) + " of its own words) Tj ET ";
        content += "BT /F2 11 Tf 72 540 Td " + line.pdf() + " Tj ET q 200 0 0 150 72 300 cm /Im1 Do Q";
        b.addPage({.contents = {content}});
    }
    return b.bytes();
}

// The window's progress display: counts the pages told, cancels when asked to.
class CountingProgress : public CExportProgress {
public:
    void SetProgress(int, const QString&) override { ++pages; }
    bool IsCancelled() override { return cancel; }
    int pages = 0;
    bool cancel = false;
};

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class DocumentJobsTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name).string()); }
    QString write(const char* name, const std::string& bytes) const {
        return QString::fromStdString(dir.write(name, bytes).string());
    }
    CorvaneJobs::OpenRequest request(const QString& file) {
        CorvaneJobs::OpenRequest r;
        r.path = file;
        r.profile = &profile;
        r.tempFilePath = tempFiles();
        return r;
    }
    CorvaneJobs::TempFilePath tempFiles() const {
        return [this](const QString& suffix) { return Tallowin::MakeTempFilePath(path("work"), suffix); };
    }
    // Exports the open document to name (text), readying each page with prepare.
    void exportAs(const char* name, const std::function<bool(int)>& prepare) {
        CorvaneJobs::ExportRequest r;
        r.path = path(name);
        r.preparePage = prepare;
        std::ostringstream pages;
        r.pages = &pages;
        const CorvaneJobs::ExportResult result = CorvaneJobs::ExportDocument(document, r);
        EXPECT_TRUE(result.ok) << result.errors.join(u'\n').toStdString();
    }
    // No model host is registered: the jobs and the document's services take the model they read.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(path("work"))); }

    testsupport::TempDir dir;
    CRVProfile profile{path("settings.ini")};
    COpenDocument document;
};

TEST_F(DocumentJobsTest, TheGivenPageIsRecognisedAndExportedAsTheCurrentPage) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("three.pdf", threePages()))));
    ASSERT_EQ(document.PageCount(), 3);
    const QString copy = document.Data().work_pdf_path;
    EXPECT_TRUE(copy.startsWith(path("work")));

    // Only the page named gets areas; nothing else of the document moves.
    const CorvaneJobs::RecognizeResult result = CorvaneJobs::RecognizePageByAnalysis(document, 1);
    EXPECT_EQ(result.status, CorvaneJobs::RecognizeDone);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_TRUE(document.Page(0).text_areas.isEmpty());
    EXPECT_GE(document.Page(1).text_areas.size(), 1);
    EXPECT_TRUE(document.Page(2).text_areas.isEmpty());
    EXPECT_EQ(document.Data().modified, 1);

    // "The current page only" exports the page the caller names.
    document.Data().gleaner_template.option.exp_pageno_mode = 1;
    CorvaneJobs::ExportRequest exportRequest;
    exportRequest.path = path("page.txt");
    exportRequest.currentPage = 1;
    std::ostringstream pages;
    exportRequest.pages = &pages;
    const CorvaneJobs::ExportResult exported = CorvaneJobs::ExportDocument(document, exportRequest);
    ASSERT_TRUE(exported.ok) << exported.errors.join(u'\n').toStdString();
    EXPECT_FALSE(exported.stopped);
    EXPECT_EQ(pages.str(), "2 ");
    const QString text = readAll(path("page.txt"));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 says"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1"))) << text.toStdString();

    // The window's way: the whole document with a progress display; a cancel fails the export
    // and leaves the earlier file as it was.
    document.Data().gleaner_template.option.exp_pageno_mode = 0;
    CountingProgress progress;
    CorvaneJobs::ExportRequest windowRequest;
    windowRequest.path = path("page.txt");
    windowRequest.progress = &progress;
    progress.cancel = true;
    EXPECT_FALSE(CorvaneJobs::ExportDocument(document, windowRequest).ok);
    EXPECT_EQ(readAll(path("page.txt")), text);
    progress.cancel = false;
    progress.pages = 0;
    ASSERT_TRUE(CorvaneJobs::ExportDocument(document, windowRequest).ok);
    // Every page is told; only page 2 has areas to write.
    EXPECT_EQ(progress.pages, 3);
    EXPECT_EQ(readAll(path("page.txt")), text);

    CorvaneJobs::CloseDocument(document, profile);
    EXPECT_EQ(document.Data().doc_open, 0);
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(document.KeldTool(), nullptr);
}

// The page job owns its one-page copy with the parse the analyser's walk made; Finish hands both
// to the page cache, and the page's text extraction opens the copy from that parse instead of
// parsing the bytes again.
TEST_F(DocumentJobsTest, TheTextExtractionTakesTheParseOfThePageAnalysis) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("three.pdf", threePages()))));
    CPageAnalysis analysis(document, 1);
    analysis.Run();
    ASSERT_EQ(analysis.Finish(document).status, CorvaneJobs::RecognizeDone);
    ASSERT_FALSE(document.Page(1).text_areas.isEmpty());
    const std::shared_ptr<QXPDFNS::QXPDFParse> copy = document.PageCache().GetParsedCopy(1, 0, {});
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->holdsParse());
    const int written = document.PageCache().CopiesWritten();

    QString text;
    QList<Tallowin::GleanerRect> boxes;
    ASSERT_TRUE(document.GetAreaText(1, document.Page(1).text_areas.front(), text, boxes, true));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 says"))) << text.toStdString();
    EXPECT_FALSE(copy->holdsParse()); // taken by the text extraction
    const COnePageCache::Entry* entry = document.PageCache().Find(1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->parsed, copy);
    EXPECT_EQ(document.PageCache().CopiesWritten(), written); // not written again
}

// Every file of an export under folder whose name starts with stem, by its path and with its
// contents (the summary names the picture files) both without the stem.
QMap<QString, QByteArray> exportFiles(const QString& folder, const QString& stem) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(folder).relativeFilePath(file);
        if (!relative.startsWith(stem)) continue;
        QFile f(file);
        files[QString(relative).remove(stem)] = f.open(QIODevice::ReadOnly) ? f.readAll().replace(stem.toUtf8(), "") : QByteArray();
    }
    return files;
}

TEST_F(DocumentJobsTest, PagesReleasedBehindTheExportWriteWhatKeptPagesWrite) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("pictures.pdf", threePagesWithPictures()))));
    ASSERT_EQ(document.PageCount(), 3);
    // All pages analysed first and kept.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(CorvaneJobs::RecognizePageByAnalysis(document, i).status, CorvaneJobs::RecognizeDone);
    ASSERT_GE(document.Page(0).image_areas.size(), 1) << "the fixture's pictures are exported";
    exportAs("kept.txt", {});

    // Each page analysed as the export reaches it, the page behind it freed.
    for (int i = 0; i < 3; ++i) CorvaneJobs::ReleasePageAreas(document, i);
    exportAs("released.txt", [&](int i) {
        if (i > 0) {
            CorvaneJobs::ReleasePageAreas(document, i - 1);
            const Tallowin::CGleanerPage& behind = document.Page(i - 1);
            EXPECT_EQ(behind.text_areas.capacity() + behind.image_areas.capacity() + behind.break_areas.capacity(), 0)
                << "page " << i << " keeps storage";
        }
        return CorvaneJobs::RecognizePageByAnalysis(document, i).status == CorvaneJobs::RecognizeDone;
    });
    EXPECT_GE(document.Page(2).text_areas.size(), 1) << "the page being written keeps its areas";

    const QMap<QString, QByteArray> kept = exportFiles(path(""), QStringLiteral("kept"));
    EXPECT_GE(kept.size(), 3) << "text, pictures and their summary";
    EXPECT_TRUE(kept.value(QStringLiteral(".txt")).contains("Page 3 says"));
    const QMap<QString, QByteArray> released = exportFiles(path(""), QStringLiteral("released"));
    EXPECT_EQ(released.keys(), kept.keys());
    for (auto it = kept.begin(); it != kept.end(); ++it)
        EXPECT_EQ(released.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();

    // Pages outside the document are left alone.
    CorvaneJobs::ReleasePageAreas(document, -1);
    CorvaneJobs::ReleasePageAreas(document, 3);
    EXPECT_GE(document.Page(2).text_areas.size(), 1);
    CorvaneJobs::CloseDocument(document, profile);
}

TEST_F(DocumentJobsTest, PagesAnalysedAheadOnAThreadWriteWhatPagesAnalysedInTurnWrite) {
    if (testsupport::japaneseFontPath().empty()) GTEST_SKIP() << "no Japanese font on this machine";
    constexpr int kPages = 6;
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("shared.pdf", pagesSharingFonts(kPages)))));
    ASSERT_EQ(document.PageCount(), kPages);

    // Each page analysed as the export reaches it.
    exportAs("inturn.txt", [&](int i) {
        if (i > 0) CorvaneJobs::ReleasePageAreas(document, i - 1);
        document.PageCache().ReleaseAllBut(i);
        return CorvaneJobs::RecognizePageByAnalysis(document, i).status == CorvaneJobs::RecognizeDone;
    });
    ASSERT_GE(document.Page(kPages - 1).image_areas.size(), 1) << "the fixture's pictures are exported";

    // The next pages analysed on threads of their own, several at once, while a page is
    // written, their areas put on each page when the export reaches it.
    for (int i = 0; i < kPages; ++i) CorvaneJobs::ReleasePageAreas(document, i);
    CAnalysisAhead ahead(3);
    ASSERT_EQ(ahead.Workers(), 3);
    exportAs("ahead.txt", [&](int i) {
        if (i > 0) CorvaneJobs::ReleasePageAreas(document, i - 1);
        document.PageCache().ReleaseAllBut(i);
        for (int next = i + 1; next <= std::min(kPages - 1, i + ahead.Workers()); ++next) ahead.Start(document, next);
        EXPECT_TRUE(ahead.IsStarted(std::min(kPages - 1, i + 1)));
        EXPECT_EQ(ahead.Finish(document, i).status, CorvaneJobs::RecognizeDone) << "page " << i;
        EXPECT_FALSE(i > 0 && ahead.IsStarted(i)) << "taken by Finish";
        return true;
    });
    EXPECT_EQ(ahead.PagesTakenAhead(), kPages - 1);
    EXPECT_EQ(document.PageCache().CopiesWritten(), 2 * kPages) << "each page copied once a run";

    const QMap<QString, QByteArray> inTurn = exportFiles(path(""), QStringLiteral("inturn"));
    EXPECT_GE(inTurn.size(), 2 + kPages) << "text, the pictures and their summary";
    EXPECT_TRUE(inTurn.value(QStringLiteral(".txt")).contains("Page 6 line 11"));
    const QMap<QString, QByteArray> aheadFiles = exportFiles(path(""), QStringLiteral("ahead"));
    EXPECT_EQ(aheadFiles.keys(), inTurn.keys());
    for (auto it = inTurn.begin(); it != inTurn.end(); ++it)
        EXPECT_EQ(aheadFiles.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();

    // Finish takes the analysis of its own page only. Those of the pages before it are
    // dropped; those after it stay for their pages. A page not started is analysed then.
    for (int i = 0; i < kPages; ++i) CorvaneJobs::ReleasePageAreas(document, i);
    ahead.Start(document, 2);
    ahead.Start(document, 4);
    EXPECT_EQ(ahead.Finish(document, 3).status, CorvaneJobs::RecognizeDone);
    EXPECT_EQ(ahead.PagesTakenAhead(), kPages - 1);
    EXPECT_GE(document.Page(3).text_areas.size(), 1);
    EXPECT_FALSE(ahead.IsStarted(2));
    EXPECT_TRUE(document.Page(2).text_areas.empty());
    EXPECT_TRUE(ahead.IsStarted(4));
    EXPECT_EQ(ahead.Finish(document, 4).status, CorvaneJobs::RecognizeDone);
    EXPECT_EQ(ahead.PagesTakenAhead(), kPages);
    EXPECT_GE(document.Page(4).text_areas.size(), 1);
    // Those still under way when the caller goes are waited for.
    ahead.Start(document, 0);
    ahead.Start(document, 5);
    ahead.Drop();
    EXPECT_FALSE(ahead.IsStarted(0) || ahead.IsStarted(5));
    CorvaneJobs::CloseDocument(document, profile);
}

// A heading over a ruled table, drawn upright on page 1 and turned on pages 2 to 4 (cm gives
// the turn); on page 5 upright text beside a few words set sideways; on pages 6 and 7 the page
// turned 180 degrees by its own rotation, the table drawn upright (shown upside down) and
// upside down (shown upright).
std::string pagesTurned() {
    testsupport::RuledTable table;
    table.top = 380;
    table.rows = {{"Region", "Sales", "Units"}, {"North", "1200", "30"}, {"South", "950", "41"}, {"East", "700", "12"}};
    const std::string drawing = "BT /F1 14 Tf 20 400 Td (Quarterly sales by region) Tj ET " + table.content();
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    for (const char* turn : {"1 0 0 1 0 0", "0 1 -1 0 500 100", "0 -1 1 0 100 700", "-1 0 0 -1 500 700"})
        b.addPage({.contents = {std::string("q ") + turn + " cm " + drawing + " Q"}});
    std::string upright;
    for (int row = 0; row < 6; ++row)
        upright += "BT /F1 12 Tf 72 " + std::to_string(700 - 16 * row) + " Td (Line " + std::to_string(row) +
                   " of a page that reads upright) Tj ET ";
    b.addPage({.contents = {upright + "q 0 1 -1 0 40 500 cm BT /F1 10 Tf 0 0 Td (Axis title) Tj ET Q"}});
    b.addPage({.rotate = 180, .contents = {"q " + drawing + " Q"}});
    b.addPage({.rotate = 180, .contents = {"q -1 0 0 -1 500 700 cm " + drawing + " Q"}});
    return b.bytes();
}

// A framed table whose title shares the frame's first cell with the header: the column rules
// rise from the header's bottom rule into that cell, some to a group rule, some only part of
// the way. Drawn on an upright page and on one the page's own rotation turns a quarter.
std::string framedHeaderTable() {
    std::string drawing = "0.5 w ";
    const auto line = [&](double x1, double y1, double x2, double y2) {
        drawing += std::to_string(x1) + " " + std::to_string(y1) + " m " + std::to_string(x2) + " " +
                   std::to_string(y2) + " l S ";
    };
    const double xs[] = {50, 110, 170, 230, 290, 350, 410};
    for (double y : {260.0, 210.0, 190.0, 170.0}) line(50, y, 410, y);
    line(110, 227, 350, 227);
    for (double x : {50.0, 410.0}) line(x, 260, x, 170);
    for (double x : {110.0, 350.0}) line(x, 227, x, 170);
    for (double x : {170.0, 230.0, 290.0}) line(x, 219, x, 170);
    drawing += "BT /F1 12 Tf 180 240 Td (Firearm Checks) Tj ET ";
    const char* words[] = {"Name", "Permit", "Handgun", "Other", "Multiple", "Totals"};
    for (int c = 0; c < 6; ++c) {
        drawing += "BT /F1 7 Tf " + std::to_string(xs[c] + 5) + " 213 Td (" + words[c] + ") Tj ET ";
        for (double y : {196.0, 176.0})
            drawing += "BT /F1 7 Tf " + std::to_string(xs[c] + 20) + " " + std::to_string(y) + " Td (" +
                       std::to_string(c * 7 + int(y)) + ") Tj ET ";
    }
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 460, 300}, .contents = {drawing}});
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 460, 300}, .rotate = 90, .contents = {drawing}});
    return b.bytes();
}

TEST_F(DocumentJobsTest, HeaderWordsInACellTheColumnRulesDivideStayInTheirColumns) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("framed.pdf", framedHeaderTable()))));
    ASSERT_EQ(document.PageCount(), 2);
    CAnalysisAhead ahead(1, [](COpenDocument& d, int page) { return std::make_unique<CPageAnalysis>(d, page, false, CPageAnalysis::Turn::Upright); });
    for (int i = 0; i < 2; ++i) ASSERT_EQ(ahead.Finish(document, i).status, CorvaneJobs::RecognizeDone) << i;
    exportAs("framed.txt", {});
    const QMap<QString, QByteArray> files = exportFiles(path(""), QStringLiteral("framed"));
    QMap<int, QList<QByteArray>> headers;
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.key().contains(QStringLiteral("csv-")) && it.value().contains("Permit"))
            headers[it.key().section(u'-', 1, 1).toInt()] = it.value().left(it.value().indexOf('\n')).split(',');
    ASSERT_EQ(headers.keys(), QList<int>({1, 2}));
    const char* words[] = {"Name", "Permit", "Handgun", "Other", "Multiple", "Totals"};
    for (int page : {1, 2}) {
        ASSERT_EQ(headers[page].size(), 6) << page;
        for (int c = 0; c < 6; ++c) EXPECT_TRUE(headers[page][c].contains(words[c])) << page << ": " << headers[page][c].toStdString();
    }
    CorvaneJobs::CloseDocument(document, profile);
}

TEST_F(DocumentJobsTest, TheBatchTurnsAPageWhoseTextStandsTurnedUprightAndReadsItsTable) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("turned.pdf", pagesTurned()))));
    ASSERT_EQ(document.PageCount(), 7);
    CAnalysisAhead ahead(1, [](COpenDocument& d, int page) { return std::make_unique<CPageAnalysis>(d, page, false, CPageAnalysis::Turn::Upright); });
    for (int i = 0; i < 7; ++i) ASSERT_EQ(ahead.Finish(document, i).status, CorvaneJobs::RecognizeDone) << i;
    // The user's quarter turns clockwise that stand each page's text upright; page 5 stays as
    // it is.
    const int expected[] = {0, 1, 3, 2, 0, 2, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(document.Page(i).page_rotate, expected[i]) << "page " << i + 1;
    // A page turned upright is read from its copy turned further (page 6, read turned back
    // first, from the same copy): each page is copied from the document once.
    EXPECT_EQ(document.PageCache().CopiesWritten(), 7);
    exportAs("turned.txt", {});
    // Every page's table reads as the upright one: its rows from the top, its cells whole.
    const QMap<QString, QByteArray> files = exportFiles(path(""), QStringLiteral("turned"));
    QMap<int, QByteArray> tables;
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.key().contains(QStringLiteral("csv-")) && it.value().contains("Region"))
            tables[it.key().section(u'-', 1, 1).toInt()] = it.value();
    ASSERT_EQ(tables.keys(), QList<int>({1, 2, 3, 4, 6, 7}));
    EXPECT_TRUE(tables[1].startsWith("\"Region\",\"Sales\",\"Units\"")) << tables[1].toStdString();
    for (int page : {2, 3, 4, 6, 7}) EXPECT_EQ(tables[page].toStdString(), tables[1].toStdString()) << page;
    EXPECT_EQ(files.value(QStringLiteral(".txt")).count("Quarterly sales by region"), 6);

    // The window's analysis leaves the page as the user shows it.
    CorvaneJobs::ReleasePageAreas(document, 1);
    document.Page(1).page_rotate = 0;
    document.Page(1).SetDisplayDpi(document.Data().gleaner_template.option.text_dpi, false);
    ASSERT_EQ(CorvaneJobs::RecognizePageByAnalysis(document, 1).status, CorvaneJobs::RecognizeDone);
    EXPECT_EQ(document.Page(1).page_rotate, 0);
    CorvaneJobs::CloseDocument(document, profile);
}

// A page turned upright whose analysis as shown fails keeps what its first analysis found: a
// page turned a quarter, read from its copy turned further, and a page shown upside down, read
// from the same copy.
class UprightFailing : public CPageAnalysis {
public:
    UprightFailing(COpenDocument& document, int page) : CPageAnalysis(document, page, false, Turn::Upright) {}

protected:
    void Recognize(Tallowin::CGleanerPage& page) override {
        if (++m_runs > 1) throw std::runtime_error("given up");
        CPageAnalysis::Recognize(page);
    }

private:
    int m_runs = 0;
};

TEST_F(DocumentJobsTest, APageThatCannotBeAnalysedTurnedUprightKeepsItsFirstAnalysis) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("turned.pdf", pagesTurned()))));
    for (int index : {1, 5}) {
        UprightFailing analysis(document, index);
        analysis.Run();
        EXPECT_EQ(analysis.Finish(document).status, CorvaneJobs::RecognizeDone) << index;
        const Tallowin::CGleanerPage& page = document.Page(index);
        EXPECT_EQ(page.page_rotate, 0) << index;
        EXPECT_FALSE(page.text_areas.isEmpty()) << index;
    }
    CorvaneJobs::CloseDocument(document, profile);
}

// Analyses whose pages are given up past their budget as a script says, each run counted with
// the analyses under way beside it.
struct BudgetScript {
    std::mutex lock;
    std::condition_variable changed;
    int underWay = 0;
    std::map<int, std::vector<int>> runs; // by page: the analyses under way as each run began
    // The page given up past its budget on its first run once another is under way; the
    // page that runs beside it waits until that has happened.
    int givenUpBeside = -1, besideIt = -1;
    bool givenUp = false;
    int givenUpAlone = -1; // given up past its budget on every run
    // Waits for pred at most 20 s, so that a broken order fails the test instead of hanging it.
    template <typename Pred>
    bool waitFor(std::unique_lock<std::mutex>& l, Pred pred) {
        return changed.wait_for(l, std::chrono::seconds(20), pred);
    }
};

class ScriptedAnalysis : public CPageAnalysis {
public:
    ScriptedAnalysis(COpenDocument& document, int page, BudgetScript& script)
        : CPageAnalysis(document, page), m_script(script) {}

protected:
    void Recognize(Tallowin::CGleanerPage& page) override {
        BudgetScript& s = m_script;
        std::unique_lock<std::mutex> l(s.lock);
        ++s.underWay;
        s.runs[PageIndex()].push_back(s.underWay);
        s.changed.notify_all();
        struct Leave {
            BudgetScript& s;
            std::unique_lock<std::mutex>& l;
            ~Leave() {
                if (!l.owns_lock()) l.lock();
                --s.underWay;
                s.changed.notify_all();
            }
        } leave{s, l};
        if (PageIndex() == s.givenUpAlone) throw CPageOverBudget(PageIndex());
        if (PageIndex() == s.givenUpBeside && s.runs[PageIndex()].size() == 1) {
            EXPECT_TRUE(s.waitFor(l, [&] { return s.underWay > 1; })) << "no analysis came beside it";
            s.givenUp = true;
            s.changed.notify_all();
            throw CPageOverBudget(PageIndex());
        }
        if (PageIndex() == s.besideIt) {
            EXPECT_TRUE(s.waitFor(l, [&] { return s.givenUp; }));
        }
        l.unlock();
        CPageAnalysis::Recognize(page);
    }

private:
    BudgetScript& m_script;
};

TEST_F(DocumentJobsTest, APageGivenUpPastItsBudgetBesideAnotherIsAnalysedAgainAlone) {
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("three.pdf", threePages()))));
    BudgetScript script;
    script.givenUpBeside = 0;
    script.besideIt = 1;
    script.givenUpAlone = 2;
    CAnalysisAhead ahead(2, [&script](COpenDocument& d, int page) {
        return std::make_unique<ScriptedAnalysis>(d, page, script);
    });

    // Page 1 runs on a thread while page 0 runs on the caller's and is given up: the process's
    // memory that its budget counts grew for both. Page 0 is analysed again once page 1 is
    // done, alone, and keeps its areas.
    ahead.Start(document, 1);
    const CorvaneJobs::RecognizeResult first = ahead.Finish(document, 0);
    EXPECT_EQ(first.status, CorvaneJobs::RecognizeDone) << first.message.toStdString();
    EXPECT_GE(document.Page(0).text_areas.size(), 1);
    ASSERT_EQ(script.runs[0].size(), 2);
    EXPECT_EQ(script.runs[0][1], 1) << "analysed again alone";
    EXPECT_EQ(ahead.PagesAnalysedAgain(), 1);
    EXPECT_EQ(ahead.Finish(document, 1).status, CorvaneJobs::RecognizeDone);
    EXPECT_EQ(script.runs[1].size(), 1) << "its result kept";
    EXPECT_GE(document.Page(1).text_areas.size(), 1);

    // Given up alone: the page's own doing, so it fails once, as it always did.
    const CorvaneJobs::RecognizeResult alone = ahead.Finish(document, 2);
    EXPECT_EQ(alone.status, CorvaneJobs::RecognizeAnalysisFailed);
    EXPECT_EQ(script.runs[2], std::vector<int>{1});
    EXPECT_TRUE(document.Page(2).text_areas.empty());
    EXPECT_EQ(ahead.PagesAnalysedAgain(), 1);
    EXPECT_EQ(document.PageCache().CopiesWritten(), 3) << "the page analysed again reads its copy again";
    CorvaneJobs::CloseDocument(document, profile);
}

TEST_F(DocumentJobsTest, TheRendererSeesThePagesTheToolkitReadThroughItsOneReading) {
    // Pages of three sizes: the renderer reads the toolkit's reading of the file rather than
    // one of its own, so both see the same pages and sizes; the reading goes with the close.
    testsupport::PdfBuilder b;
    for (const double width : {200.0, 612.0, 900.0}) b.addPage({.mediaBox = testsupport::Rect{0, 0, width, 300}});
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("sizes.pdf", b.bytes()))));
    const std::weak_ptr<QXToolkitNS::PtlPDFDocument> reading = document.KeldTool()->SharedDocument();
    EXPECT_GE(reading.use_count(), 2); // the program's document and the renderer's
    {
        const CSharedRenderer::Drawing renderer = document.Renderer().Draw();
        QXToolkitNS::PtlPDFDocument& toolkit = document.KeldTool()->GetDocument();
        ASSERT_EQ(renderer->getPageCount(), 3);
        ASSERT_EQ(toolkit.getPageCount(), 3);
        EXPECT_EQ(document.PageCount(), 3);
        for (int page = 1; page <= 3; ++page) {
            QXToolkitNS::PtlRect box;
            {
                std::lock_guard<std::recursive_mutex> guard(toolkit.useLock());
                box = toolkit.getPages().get(page - 1).getCropBox();
            }
            EXPECT_NEAR(renderer->getPageSize(page).cx, box.getWidth() / 25.4 * 1440, 1) << page;
        }
    }
    CorvaneJobs::CloseDocument(document, profile);
    EXPECT_TRUE(reading.expired());
}

// A page too large to recognise is named with its file after the message, as the batch writes
// it and the window shows it.
TEST_F(DocumentJobsTest, APageTooLargeToRecogniseIsNamedWithItsFile) {
    testsupport::PdfBuilder b;
    b.addPage({});
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 3000, 4000}});
    const QString file = write("huge.pdf", b.bytes());
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(file)));
    EXPECT_EQ(CorvaneJobs::RecognizePageByAnalysis(document, 0).status, CorvaneJobs::RecognizeDone);
    const CorvaneJobs::RecognizeResult result = CorvaneJobs::RecognizePageByAnalysis(document, 1);
    EXPECT_EQ(result.status, CorvaneJobs::RecognizePageTooLarge);
    EXPECT_EQ(result.message,
              QStringLiteral(u"自動認識できません。\n本製品で扱える最大のページサイズはA0サイズ（841 x 1189 mm x 200 dpi）です。\n"
                             u"ファイル: %1、ページ: 2")
                  .arg(file));
    CorvaneJobs::CloseDocument(document, profile);
}

TEST_F(DocumentJobsTest, FailuresComeBackAsTheMessagesToShow) {
    struct Case {
        const char* name;
        QString file;
        const char* message;
        bool passwordGiven = true;
    };
    const Case cases[] = {
        {"garbage", write("junk.pdf", "junk"), "PDF ファイルを開けませんでした。"},
        {"not a package", write("junk.ivor", "junk"), "抽出情報ファイルの読み込みに失敗しました。\nZIP 形式のファイルではありません。"},
        {"missing", path("none.pdf"), "PDF ファイルを開けませんでした。\n"},
        {"neither PDF nor package", write("notes.txt", "notes"),
         "PDF ファイルを開けませんでした。\nPDF (.pdf) または抽出情報 (.ivor) のファイルではありません。"},
        {"password not given", write("three.pdf", threePages()), "PDF ファイルを開けませんでした。\nパスワードが入力されませんでした。",
         false},
    };
    for (const Case& c : cases) {
        CorvaneJobs::OpenRequest asked = request(c.file);
        if (!c.passwordGiven)
            asked.checkPassword = [](const QString&, const QString&, QString&) { return CorvaneJobs::kPasswordNotGiven; };
        const CorvaneJobs::JobResult opened = CorvaneJobs::OpenDocument(document, asked);
        EXPECT_FALSE(opened) << c.name;
        EXPECT_TRUE(opened.message.startsWith(QString::fromUtf8(c.message))) << c.name << ": " << opened.message.toStdString();
        // A failed open is cleaned up by the close job like a finished one.
        CorvaneJobs::CloseDocument(document, profile);
        EXPECT_TRUE(QDir(path("work")).isEmpty()) << c.name;
    }

    // A template that cannot be read leaves the pages as they were and says so.
    ASSERT_TRUE(CorvaneJobs::OpenDocument(document, request(write("three.pdf", threePages()))));
    const CTemplateApplier::Outcome applied = CorvaneJobs::ApplyTemplate(document, path("none.tvor"), true, true, true);
    EXPECT_FALSE(applied.applied);
    EXPECT_EQ(applied.notice, QStringLiteral("テンプレートファイルを開けませんでした。"));
    EXPECT_EQ(document.PageCount(), 3);
    // Nor is a template without pages: there is nothing to put on the pages or to repeat.
    ASSERT_TRUE(Tallowin::CGleanerTemplate().WriteTemplateXml(path("empty.tvor")));
    const CTemplateApplier::Outcome empty = CorvaneJobs::ApplyTemplate(document, path("empty.tvor"), true, true, true);
    EXPECT_FALSE(empty.applied);
    EXPECT_EQ(empty.notice, QStringLiteral("テンプレートファイルを開けませんでした。"));
    EXPECT_EQ(empty.why, QStringLiteral("テンプレートにページがありません。"));
    EXPECT_EQ(document.PageCount(), 3);
    EXPECT_EQ(document.Data().options_from_template, 0);

    // A package that cannot be written: the message says which file operation failed.
    const CorvaneJobs::JobResult saved = CorvaneJobs::SavePackage(document, path("no/such/folder/a.ivor"), tempFiles());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(saved.message.startsWith(QStringLiteral("抽出情報ファイルの保存に失敗しました。"))) << saved.message.toStdString();
    CorvaneJobs::CloseDocument(document, profile);
}

} // namespace
