// The export driver: encodings of every file, the choice and order of areas, page ranges,
// progress and cancel, file names, and failures that must not pass for success.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "ExportFixture.h"
#include "corvane_export/COutputCsv.h"
#include "testsupport/FileSizeLimit.h"

using namespace exporttest;
using Tallowin::GleanerRect;

class DriverTest : public ExportTest {
protected:
    void body(int pageIndex, int id, const QString& text, GleanerRect rect, int order) {
        addArea(pageIndex, 0, rect, id, order);
        services.texts[id] = Boxed(text);
    }
    void table(int pageIndex, int id, const QString& csv) {
        Tallowin::CGleanerArea& t = addArea(pageIndex, 0, GleanerRect(100, 1000, 900, 1400), id, 50);
        t.is_table = 1;
        services.texts[id] = Boxed(csv);
    }
    // Exports to name in a child process killed (SIGKILL) after the given step of its publish;
    // then the next export, stopped before it writes anything, finishes or undoes what the
    // killed one left. True when the child ran to its end instead.
    bool exportKilledAfter(int step, const char* name, int html) {
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "no child process: " << std::strerror(errno);
            return true;
        }
        if (child == 0) {
            ::setenv("CORVANE_TEST_PUBLISH_KILL", std::to_string(step).c_str(), 1);
            ::_exit(exportTo(QString::fromLatin1(name), html) ? 0 : 1);
        }
        int status = 0;
        const bool reaped = ::waitpid(child, &status, 0) == child;
        EXPECT_TRUE(reaped);
        const bool finished = reaped && WIFEXITED(status);
        if (finished) EXPECT_EQ(WEXITSTATUS(status), 0);
        else EXPECT_TRUE(reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        stopCheck = [] { return true; };
        EXPECT_FALSE(exportTo(QString::fromLatin1(name), html));
        stopCheck = nullptr;
        return finished || !reaped;
    }
};

TEST_F(DriverTest, EncodingsOfTheTextAndCsvFiles) {
    addPages(1);
    body(0, 1, QStringLiteral(u"あA"), GleanerRect(100, 100, 900, 200), 1);
    table(0, 2, QStringLiteral(u"\"表\"\n"));
    Tallowin::CGleanerArea& image = addArea(0, Tallowin::GleanerAreaImage, GleanerRect(0, 0, 50, 50), 3, 60);
    image.image_type = 0;

    const std::string utf8Bom = "\xEF\xBB\xBF", le = "\xFF\xFE", be = "\xFE\xFF";
    const std::string aA8 = "\xE3\x81\x82"
                            "A";
    const std::string caption8 = "\xE3\x80\x93\xE8\xA1\xA8:csv-001-002.csv:\xE8\xA1\xA8\xE3\x80\x93";
    // The summary takes the CSV encoding whatever the main file is, so an HTML export with
    // index 4 has a UTF-8 page and big-endian UTF-16 CSV files.
    const std::string header8 = "\"PageNo\"";
    const std::string header16le("\"\0P\0", 4), header16be("\0\"\0P", 4);
    struct Case {
        int html, encoding, csvEncoding;
        std::string textStart; // the first bytes of the main file
        std::string csv;       // the table's CSV file (text export only)
        std::string summary;   // the first bytes of the image summary
    } cases[] = {
        {0, 0, 1, aA8, "\"\xE8\xA1\xA8\"\n", header8},
        {0, 0, 0, aA8, utf8Bom + "\"\xE8\xA1\xA8\"\n", utf8Bom + header8},
        {0, 1, 1, utf8Bom + aA8, utf8Bom + "\"\xE8\xA1\xA8\"\n", utf8Bom + header8},
        {0, 2, 1, "\x82\xA0"
                  "A",
         "\"\x95\x5C\"\n", header8},
        {0, 3, 1, le + std::string("\x42\x30\x41\x00", 4), le + std::string("\"\x00\x68\x88\"\x00\n\x00", 8), le + header16le},
        {0, 4, 1, be + std::string("\x30\x42\x00\x41", 4), be + std::string("\x00\"\x88\x68\x00\"\x00\n", 8), be + header16be},
        {0, 4, 0, be + std::string("\x30\x42\x00\x41", 4), le + std::string("\"\x00\x68\x88\"\x00\n\x00", 8), le + header16le},
        {0, 9, 0, aA8, "\"\xE8\xA1\xA8\"\n", header8},
        {1, 4, 1, "<html>", "", be + header16be},
        {1, 3, 1, "<html>", "", le + header16le},
        {1, 0, 0, "<html>", "", utf8Bom + header8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.html) + "/" + std::to_string(c.encoding) + "/" + std::to_string(c.csvEncoding));
        QDir(out("doc_csv")).removeRecursively();
        ScriptedProgress progress;
        ASSERT_TRUE(exportWithProgress("doc.out", c.html, progress, c.encoding, c.csvEncoding)) << errors.join("\n").toStdString();
        const std::string text = ReadBytes(out("doc.out"));
        EXPECT_EQ(text.substr(0, c.textStart.size()), c.textStart);
        if (c.html) EXPECT_FALSE(Exists(out("doc_csv/csv-001-002.csv")));
        else EXPECT_EQ(ReadBytes(out("doc_csv/csv-001-002.csv")), c.csv);
        EXPECT_EQ(ReadBytes(out("doc_csv/doc_image_summary.csv")).substr(0, c.summary.size()), c.summary);
    }
    // The command line's CSV files take the text encoding exactly, whatever the flag.
    ASSERT_TRUE(exportTo("doc.txt", 0, 4, 0));
    EXPECT_EQ(ReadBytes(out("doc_csv/csv-001-002.csv")), be + std::string("\x00\"\x88\x68\x00\"\x00\n", 8));
    // The caption line of the text file in Shift_JIS: 〓 is 81 AC, 表 95 5C.
    ASSERT_TRUE(exportTo("doc.txt", 0, 2));
    EXPECT_NE(ReadBytes(out("doc.txt")).find("\x81\xAC\x95\x5C:csv-001-002.csv:\x95\x5C\x81\xAC\r\n"), std::string::npos);
    ASSERT_TRUE(exportTo("doc.txt", 0, 0));
    EXPECT_NE(ReadBytes(out("doc.txt")).find(caption8), std::string::npos);
}

TEST_F(DriverTest, CharactersShiftJisLacksBecomeQuestionMarks) {
    addPages(1);
    body(0, 1, QStringLiteral(u"a😀é"), GleanerRect(100, 100, 900, 200), 1);
    ASSERT_TRUE(exportTo("doc.txt", 0, 2));
    EXPECT_EQ(ReadBytes(out("doc.txt")), "a??\r\n");
}

TEST_F(DriverTest, AreasInsideTheRangesInOutputOrder) {
    addPages(1);
    addArea(0, Tallowin::GleanerAreaBorder, GleanerRect(0, 0, 2000, 2000), 1);
    addArea(0, Tallowin::GleanerAreaExclude, GleanerRect(0, 0, 1000, 500), 1);
    body(0, 1, "inside-exclusion", GleanerRect(100, 100, 900, 400), 1);
    body(0, 2, "straddles-exclusion", GleanerRect(100, 400, 900, 600), 5);
    body(0, 3, "outside-range", GleanerRect(2100, 100, 2500, 400), 2);
    body(0, 4, "touches-range", GleanerRect(2000, 700, 2500, 800), 2);
    body(0, 5, "first", GleanerRect(100, 700, 900, 800), 3);
    body(0, 6, "same-order-text", GleanerRect(100, 900, 900, 1000), 4);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 1100, 900, 1200), 1, 4);
    body(0, 7, "last", GleanerRect(100, 1300, 900, 1400), 9);
    options().break_textarea = 1;

    ASSERT_TRUE(exportTo("doc.html", 1));
    const QString html = ReadUtf8(out("doc.html"));
    EXPECT_NE(html.indexOf("<p>first</p>\r\n<p>same-order-text</p>\r\n<img src=\"./doc_image/img-001-001.png\""), -1)
        << html.toStdString();
    EXPECT_NE(html.indexOf("/>\r\n<p>straddles-exclusion</p>\r\n<p>last</p>\r\n</body>"), -1) << html.toStdString();
    EXPECT_EQ(html.indexOf("inside-exclusion"), -1);
    EXPECT_EQ(html.indexOf("outside-range"), -1);
    EXPECT_EQ(html.indexOf("touches-range"), -1);
}

TEST_F(DriverTest, APagesPicturesAreStartedBeforeItsText) {
    // Drawn meanwhile on other threads: the names and the places in the text keep the areas'
    // order, and a picture that cannot be started is named in the error, which ends the export.
    addPages(2);
    body(0, 1, "one", GleanerRect(100, 100, 900, 200), 1);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 2, 2);
    body(0, 3, "three", GleanerRect(100, 500, 900, 600), 3);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 700, 900, 800), 4, 4);
    body(1, 5, "five", GleanerRect(100, 100, 900, 200), 1);
    addArea(1, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 6, 2);
    options().break_textarea = 1;
    services.deferImages = true;

    ASSERT_TRUE(exportTo("doc.html", 1)) << errors.join("\n").toStdString();
    EXPECT_EQ(services.calls, QStringList({"image img-001-001.png", "image img-001-002.png", "text 1", "text 3",
                                           "image img-002-001.png", "text 5"}));
    const QString html = ReadUtf8(out("doc.html"));
    const QString img = QStringLiteral("<img src=\"./doc_image/%1\"");
    EXPECT_NE(html.indexOf("<p>one</p>\r\n" + img.arg("img-001-001.png")), -1) << html.toStdString();
    EXPECT_NE(html.indexOf("<p>three</p>\r\n" + img.arg("img-001-002.png")), -1) << html.toStdString();
    EXPECT_NE(html.indexOf("<p>five</p>\r\n" + img.arg("img-002-001.png")), -1) << html.toStdString();
    EXPECT_NE(ReadUtf8(out("doc_csv/doc_image_summary.csv")).indexOf("\"img-001-002.png\""), -1);

    services.deferImages = false;
    services.imageFiles.clear();
    services.failFromImage = 1;
    services.calls.clear();
    EXPECT_FALSE(exportTo("doc.html", 1));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral(u"画像ファイル %1 を書き込めませんでした。").arg(out("doc_image/img-001-002.png")));
    EXPECT_FALSE(services.calls.contains("image img-002-001.png")) << "the export went on after a failed write";
}

TEST_F(DriverTest, APictureThatCannotBeDrawnIsReportedWithItsReasonNotAsAWrite) {
    addPages(2);
    body(0, 1, "one", GleanerRect(100, 100, 900, 200), 1);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 2, 2);
    addArea(1, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 3, 2);
    services.deferImages = true;
    services.undrawable = {"img-002-001.png"};
    for (const char* name : {"doc.html", "doc.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exportTo(name, QString(name).endsWith(".html") ? 1 : 0));
        EXPECT_EQ(errors, QStringList({QStringLiteral(u"画像ファイル %1 の画像を描画できませんでした。ページを読み取れませんでした。")
                                           .arg(out("doc_image/img-002-001.png"))}));
        EXPECT_FALSE(QFile::exists(out(name)));
    }
}

TEST_F(DriverTest, PageRanges) {
    addPages(3);
    for (int p = 0; p < 3; ++p) body(p, p + 1, QStringLiteral("page%1").arg(p + 1), GleanerRect(100, 100, 900, 200), 1);
    // A page boundary does not end a paragraph: the pages' texts run on, a space apart.
    options().break_textarea = 0;
    struct Case {
        int mode, top, end, current;
        bool ok;
        const char* text;
        const char* console;
    } cases[] = {
        {0, 0, 0, 0, true, "page1 page2 page3\r\n", "1 2 3 "},
        {1, 0, 0, 1, true, "page2\r\n", "2 "},
        {2, 2, 3, 0, true, "page2 page3\r\n", "2 3 "},
        {2, 3, 2, 0, true, "", ""},
        {2, 2, 4, 0, false, nullptr, ""},
        {2, 0, 1, 0, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + ":" + std::to_string(c.top) + "-" + std::to_string(c.end));
        QFile::remove(out("doc.txt"));
        options().exp_pageno_mode = c.mode;
        options().exp_pageno_top = c.top;
        options().exp_pageno_end = c.end;
        currentPage = c.current;
        EXPECT_EQ(exportTo("doc.txt", 0), c.ok);
        EXPECT_EQ(console, c.console);
        EXPECT_EQ(Exists(out("doc.txt")), c.ok);
        if (c.ok) {
            EXPECT_EQ(ReadBytes(out("doc.txt")), c.text);
        }
    }
    // A range with no page still gives a complete HTML document.
    options().exp_pageno_mode = 2;
    options().exp_pageno_top = 3;
    options().exp_pageno_end = 2;
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(ReadUtf8(out("doc.html")).toStdString(),
              "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\r\n"
              "</head>\r\n<body>\r\n</body>\r\n</html>\r\n");
    EXPECT_FALSE(Exists(out("doc_csv")));
}

TEST_F(DriverTest, ProgressAndCancel) {
    addPages(3);
    for (int p = 0; p < 3; ++p) {
        body(p, p + 1, "text", GleanerRect(100, 100, 900, 200), 1);
        addArea(p, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 1, 2);
    }
    ScriptedProgress progress;
    ASSERT_TRUE(exportWithProgress("doc.html", 1, progress));
    EXPECT_EQ(progress.percents, (QList<int>{0, 50, 100}));
    EXPECT_EQ(progress.messages.first(), QStringLiteral(u"1 ページ保存中"));
    EXPECT_EQ(progress.begins, 1);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_GE(services.clearCalls, 1);
    // The image serial starts anew on every page.
    EXPECT_TRUE(Exists(out("doc_image/img-003-001.png")));
    const std::string before = ReadBytes(out("doc.html"));

    // A cancelled export leaves the earlier file as it was and writes no summary.
    QFile::remove(out("doc_csv/doc_image_summary.csv"));
    ScriptedProgress cancelling;
    cancelling.cancelAt = 1;
    EXPECT_FALSE(exportWithProgress("doc.html", 1, cancelling));
    EXPECT_EQ(cancelling.ends, 1);
    EXPECT_EQ(ReadBytes(out("doc.html")), before);
    EXPECT_FALSE(Exists(out("doc_csv/doc_image_summary.csv")));
    EXPECT_EQ(QDir(out("")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.html"});

    // Single page: progress 0 naming that page.
    options().exp_pageno_mode = 1;
    currentPage = 2;
    ScriptedProgress single;
    ASSERT_TRUE(exportWithProgress("doc.html", 1, single));
    EXPECT_EQ(single.percents, QList<int>{0});
    EXPECT_EQ(single.messages, QStringList{QStringLiteral(u"3 ページ保存中")});
}

TEST_F(DriverTest, FileNamesFollowTheNamingOptions) {
    addPages(12);
    table(11, 3, "\"x\"\n");
    for (int i = 0; i < 2; ++i) addArea(11, Tallowin::GleanerAreaImage, GleanerRect(100, 100 + 200 * i, 900, 200 + 200 * i), i + 1, i + 1);
    page(11).image_areas[1].image_type = Tallowin::GleanerImageSvg;
    options().file_number_digits = 1;
    options().file_base = QStringLiteral(u"図");
    options().file_sep1 = QStringLiteral("_");
    options().file_sep2 = QString();
    options().file_number_start = 7;

    ASSERT_TRUE(exportTo("my doc#1.v2.html", 1));
    EXPECT_TRUE(Exists(out(QStringLiteral(u"my doc#1.v2_image/図_127.png"))));
    EXPECT_TRUE(Exists(out(QStringLiteral(u"my doc#1.v2_image/図_128.svg"))));
    EXPECT_NE(ReadUtf8(out("my doc#1.v2.html")).indexOf(QStringLiteral(u"src=\"./my%20doc%231.v2_image/図_127.png\"")), -1);
    EXPECT_TRUE(Exists(out("my doc#1.v2_csv/my doc#1.v2_image_summary.csv")));

    ASSERT_TRUE(exportTo("doc.txt", 0));
    EXPECT_TRUE(Exists(out("doc_csv/csv_123.csv")));
    EXPECT_EQ(COutputCsv::TableFileName(Tallowin::CGleanerOption(), 2, -1), QStringLiteral("csv-002--01.csv"));

    // A start number with no next one names no image.
    options().file_number_start = std::numeric_limits<int>::max();
    EXPECT_FALSE(exportTo("last.html", 1));
    EXPECT_FALSE(Exists(out("last.html")));
}

TEST_F(DriverTest, UnsafeNamingOptionsWriteNothing) {
    addPages(1);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 100, 900, 200), 1, 1);
    table(0, 2, "\"x\"\n");
    for (const QString& base : {QStringLiteral("../../escaped"), QStringLiteral("a/b"), QStringLiteral("x\ny")}) {
        SCOPED_TRACE(base.toStdString());
        options().file_base = base;
        EXPECT_FALSE(exportTo("doc.txt", 0));
        EXPECT_FALSE(errors.isEmpty());
    }
    options().file_base = QStringLiteral("img");
    options().file_sep1 = QStringLiteral("/");
    EXPECT_FALSE(exportTo("doc.txt", 0));
    EXPECT_TRUE(services.imageFiles.isEmpty());
    EXPECT_EQ(QDir(out("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
}

TEST_F(DriverTest, WriteFailuresAreNeverSuccess) {
    addPages(1);
    body(0, 1, "text", GleanerRect(100, 100, 900, 200), 1);
    QFile old(out("doc.html"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // An image that cannot be rendered: the export fails and leaves the old page in place.
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 1, 2);
    services.imagesFail = true;
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(ReadBytes(out("doc.html")), "old");
    EXPECT_FALSE(Exists(out("doc_csv/doc_image_summary.csv")));
    services.imagesFail = false;

    // A file where the image folder belongs.
    ASSERT_TRUE(QDir(out("doc_image")).removeRecursively());
    QFile blocker(out("doc_image"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_EQ(ReadBytes(out("doc.html")), "old");
    // The failed publish names the file and says why: the entry in the way.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral(u"ファイル %1 を置き換えられませんでした。 %2: フォルダーではありません。")
                             .arg(out("doc.html"), out("doc_image")));
    QFile::remove(out("doc_image"));

    // A folder where the image summary belongs: the images are there but the export fails.
    ASSERT_TRUE(QDir(out("")).mkpath("doc_csv/doc_image_summary.csv"));
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_EQ(ReadBytes(out("doc.html")), "old");
    ASSERT_TRUE(QDir(out("doc_csv")).removeRecursively());
    ASSERT_TRUE(QDir(out("doc_image")).removeRecursively());

    // A folder where the main file belongs.
    ASSERT_TRUE(QDir(out("")).mkdir("page.html"));
    EXPECT_FALSE(exportTo("page.html", 1));
    EXPECT_TRUE(QFileInfo(out("page.html")).isDir());

    // A link where the image folder belongs is not followed out of the output folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), out("doc_image")));
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
    QFile::remove(out("doc_image"));

    // A table whose CSV folder cannot be made, and one whose CSV file cannot be.
    table(0, 2, "\"x\"\n");
    QFile csvBlocker(out("doc_csv"));
    ASSERT_TRUE(csvBlocker.open(QIODevice::WriteOnly));
    csvBlocker.close();
    EXPECT_FALSE(exportTo("doc.txt", 0));
    EXPECT_FALSE(Exists(out("doc.txt")));
    QFile::remove(out("doc_csv"));
    ASSERT_TRUE(QDir(out("")).mkpath("doc_csv/csv-001-002.csv"));
    EXPECT_FALSE(exportTo("doc.txt", 0));
    EXPECT_FALSE(Exists(out("doc.txt")));
    EXPECT_FALSE(errors.isEmpty());
    ASSERT_TRUE(QDir(out("doc_csv")).removeRecursively());

    // An output folder that does not exist: the staging folder beside it cannot be made.
    EXPECT_FALSE(exportTo("missing/doc.html", 1));
    EXPECT_FALSE(Exists(out("missing")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral(u"ファイル %1 を書き込めません。 ファイルまたはフォルダーがありません。").arg(out("missing/doc.html")));

    EXPECT_TRUE(exportTo("doc.html", 1));
    EXPECT_TRUE(written.contains(out("doc.html")));
    EXPECT_TRUE(written.contains(out("doc_image/img-001-001.png")));
}

// Each file or folder that stands in the export's way is named with the system's reason, in the
// program's language, after the message of the file that failed.
TEST_F(DriverTest, EachWriteFailureSaysWhy) {
    addPages(1);
    body(0, 1, "text", GleanerRect(100, 100, 900, 200), 1);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 2, 2);
    table(0, 3, "\"x\"\n");
    struct Case {
        const char* what;
        const char* output;
        std::function<void()> block;
        QString error;
    };
    const auto folder = [this](const char* name) { return [this, name] { ASSERT_TRUE(QDir(out("")).mkpath(name)); }; };
    const auto file = [this](const char* name) {
        return [this, name] {
            QFile blocker(out(name));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        };
    };
    const Case cases[] = {
        {"a folder where the main file goes", "doc.html", folder("doc.html"),
         QStringLiteral(u"ファイル %1 を置き換えられませんでした。 同じ名前のフォルダーがあります。").arg(out("doc.html"))},
        {"a file where the CSV folder goes", "doc.txt", file("doc_csv"),
         QStringLiteral(u"ファイル %1 を置き換えられませんでした。 %2: フォルダーではありません。").arg(out("doc.txt"), out("doc_csv"))},
        {"a folder where the table's file goes", "doc.txt", folder("doc_csv/csv-001-003.csv"),
         QStringLiteral(u"ファイル %1 を置き換えられませんでした。 %2: 同じ名前のファイルまたはフォルダーがあります。")
             .arg(out("doc.txt"), out("doc_csv/csv-001-003.csv"))},
        {"a folder where the image summary goes", "doc.html", folder("doc_csv/doc_image_summary.csv"),
         QStringLiteral(u"ファイル %1 を置き換えられませんでした。 %2: 同じ名前のファイルまたはフォルダーがあります。")
             .arg(out("doc.html"), out("doc_csv/doc_image_summary.csv"))},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir(out("")).removeRecursively());
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        c.block();
        EXPECT_FALSE(exportTo(c.output, QString::fromLatin1(c.output).endsWith(".html") ? 1 : 0)) << c.what;
        EXPECT_EQ(errors, QStringList{c.error}) << c.what;
    }

    // A picture the writer refuses itself says why: its numbers have run out.
    ASSERT_TRUE(QDir(out("")).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    options().file_number_start = std::numeric_limits<int>::max();
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_EQ(errors, QStringList{QStringLiteral(u"画像ファイル %1 を書き込めませんでした。 画像ファイルの番号が上限に達しました。")
                                      .arg(out("doc_image"))});
    options().file_number_start = 1;

    // Files the export writes itself say why they failed, where the folder shows nothing: here a
    // file-size limit, as a file system that takes no larger files gives.
    ASSERT_TRUE(QDir(out("")).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    services.texts[1] = Boxed(QString(200000, u'x'));
    bool exported = true;
    {
        const testsupport::FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.active());
        exported = exportTo("doc.txt", 0);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(errors, QStringList{QStringLiteral(u"ファイル %1 を最後まで書き込めませんでした。 ファイルが大きすぎます。").arg(out("doc.txt"))});

    // A picture written on another thread says the reason its writer was given, which the
    // folder cannot show (here a full quota).
    ASSERT_TRUE(QDir(out("")).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    services.texts[1] = Boxed("text");
    services.deferImages = true;
    services.failFromImage = 0;
    services.imageWriteError = EDQUOT;
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_EQ(errors, QStringList{QStringLiteral(u"画像ファイル %1 を書き込めませんでした。 ディスクの使用量の上限を超えました。")
                                      .arg(out("doc_image/img-001-001.png"))});
}

TEST_F(DriverTest, SideFilesReplaceTheOldSetTogetherOrNotAtAll) {
    addPages(2);
    body(0, 1, "first text", GleanerRect(100, 100, 900, 200), 1);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 2, 2);
    addArea(1, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 3, 1);
    ASSERT_TRUE(exportTo("doc.html", 1)) << errors.join("\n").toStdString();
    const QStringList files = {"doc.html", "doc_image/img-001-001.png", "doc_image/img-002-001.png",
                               "doc_csv/doc_image_summary.csv"};
    std::map<QString, std::string> before;
    for (const QString& f : files) before[f] = ReadBytes(out(f));
    EXPECT_EQ(before["doc_image/img-002-001.png"], "PNGDATA");
    // A file of the user's own in the image folder, which no export writes.
    QFile mine(out("doc_image/notes.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    const QStringList entries = QDir(out("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto unchanged = [&](const char* when) {
        for (const QString& f : files) EXPECT_EQ(ReadBytes(out(f)), before[f]) << when << " " << f.toStdString();
        EXPECT_EQ(ReadBytes(out("doc_image/notes.txt")), "mine") << when;
        EXPECT_EQ(QDir(out("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries)
            << when << ": nothing is left beside the output";
    };

    // The second image cannot be written (a full disk): the first new one never replaced the
    // old one, and the error names the file where the user will look for it.
    services.texts[1] = Boxed("second text");
    services.imageBytes = "NEWDATA";
    services.imageFiles.clear();
    services.failFromImage = 1;
    EXPECT_FALSE(exportTo("doc.html", 1));
    unchanged("failed");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral(u"画像ファイル %1 を書き込めませんでした。").arg(out("doc_image/img-002-001.png")));
    EXPECT_TRUE(written.isEmpty());

    // The same when the picture fails only after the export moved on (written meanwhile on
    // another thread): nothing is published before every picture is written.
    services.imageFiles.clear();
    services.deferImages = true;
    EXPECT_FALSE(exportTo("doc.html", 1));
    unchanged("failed later");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral(u"画像ファイル %1 を書き込めませんでした。").arg(out("doc_image/img-002-001.png")));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(services.deferred.isEmpty());
    services.deferImages = false;

    // Asked to stop before its second page: the same.
    services.failFromImage = -1;
    services.imageFiles.clear();
    stopCheck = [this] { return services.imageFiles.size() >= 1; };
    EXPECT_FALSE(exportTo("doc.html", 1));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(console, "1 ");
    unchanged("stopped");

    // A whole export replaces the set; the user's file stays.
    stopCheck = nullptr;
    ASSERT_TRUE(exportTo("doc.html", 1)) << errors.join("\n").toStdString();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(ReadBytes(out("doc_image/img-001-001.png")), "NEWDATA");
    EXPECT_EQ(ReadBytes(out("doc_image/img-002-001.png")), "NEWDATA");
    EXPECT_NE(ReadUtf8(out("doc.html")).indexOf(QStringLiteral("second text")), -1);
    EXPECT_EQ(ReadBytes(out("doc_image/notes.txt")), "mine");
    EXPECT_EQ(QDir(out("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    for (const QString& f : written) EXPECT_TRUE(f.startsWith(out(""))) << f.toStdString();
    EXPECT_TRUE(written.contains(out("doc_image/img-002-001.png")));
}

TEST_F(DriverTest, StagingFoldersOfKilledExportsAreRemovedByTheNext) {
    addPages(1);
    body(0, 1, "text", GleanerRect(100, 100, 900, 200), 1);
    ASSERT_TRUE(QDir(out("")).mkpath(".doc.html.export-a1B2c3/doc_image"));
    ASSERT_TRUE(QDir(out("")).mkpath(".doc.html.export-toolong"));
    ASSERT_TRUE(QDir(out("")).mkpath(".other.html.export-a1B2c3"));
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_FALSE(QFileInfo::exists(out(".doc.html.export-a1B2c3")));
    EXPECT_TRUE(QFileInfo::exists(out(".doc.html.export-toolong")));
    EXPECT_TRUE(QFileInfo::exists(out(".other.html.export-a1B2c3")));
}

// Every file and folder under the output folder, hidden ones included, with its bytes.
std::map<QString, std::string> Snapshot(const QString& folder) {
    std::map<QString, std::string> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(folder.size())] = QFileInfo(path).isDir() ? std::string("(folder)") : ReadBytes(path);
    }
    return files;
}

TEST_F(DriverTest, PublishKilledAtEveryStepIsFinishedOrUndoneByTheNextExport) {
    addPages(2);
    body(0, 1, "old text", GleanerRect(100, 100, 900, 200), 1);
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 2, 2);
    addArea(1, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 3, 1);
    const auto exportSet = [&](const char* text, const char* image) {
        services.texts[1] = Boxed(QString::fromLatin1(text));
        services.imageBytes = image;
        services.imageFiles.clear();
        return exportTo("doc.html", 1);
    };
    ASSERT_TRUE(exportSet("new text", "NEWDATA")) << errors.join("\n").toStdString();
    QFile mine(out("doc_image/notes.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    const auto newSet = Snapshot(out(""));
    ASSERT_TRUE(exportSet("old text", "OLDDATA"));
    const auto oldSet = Snapshot(out(""));
    ASSERT_NE(oldSet, newSet);

    bool finished = false;
    for (int step = 0; step < 20 && !finished; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        ASSERT_TRUE(exportSet("old text", "OLDDATA"));
        services.texts[1] = Boxed(QStringLiteral("new text"));
        services.imageBytes = "NEWDATA";
        finished = exportKilledAfter(step, "doc.html", 1);
        // Before the journal the old set stays; from then on the new one is put in place whole.
        EXPECT_TRUE(Snapshot(out("")) == (step == 0 ? oldSet : newSet));
    }
    EXPECT_TRUE(finished);
}

TEST_F(DriverTest, PublishOfAMainFileAloneKilledAtEveryStepLeavesOneWholeSet) {
    // Without side folders there is no journal: the one rename is the whole publish.
    addPages(1);
    body(0, 1, "old text", GleanerRect(100, 100, 900, 200), 1);
    const auto exportText = [&](const char* text) {
        services.texts[1] = Boxed(QString::fromLatin1(text));
        return exportTo("doc.txt", 0);
    };
    ASSERT_TRUE(exportText("new text")) << errors.join("\n").toStdString();
    const auto newSet = Snapshot(out(""));
    ASSERT_TRUE(exportText("old text"));
    const auto oldSet = Snapshot(out(""));
    ASSERT_NE(oldSet, newSet);
    ASSERT_EQ(oldSet.size(), 1u);

    int finishedAt = -1;
    for (int step = 0; step < 10 && finishedAt < 0; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        ASSERT_TRUE(exportText("old text"));
        services.texts[1] = Boxed(QStringLiteral("new text"));
        if (exportKilledAfter(step, "doc.txt", 0)) finishedAt = step;
        // Until the main file is renamed (step 2) the old file stays, from then on the new one.
        EXPECT_TRUE(Snapshot(out("")) == (step < 2 ? oldSet : newSet));
    }
    EXPECT_EQ(finishedAt, 4); // steps 0 to 3 killed it: durable, no journal, renamed, staging removed
}

// Runs f in a child process that sees a tmpfs of the given size at folder (a mount of its own,
// in a user namespace); false when this system allows no such mount.
bool InSmallFileSystem(const QString& folder, const char* size, const std::function<void()>& f) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
        const auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
            ::_exit(77);
        f();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(DriverTest, FullDiskStopsAtTheFirstFailedWriteAndSaysWhy) {
    addPages(40);
    for (int p = 0; p < 40; ++p) {
        body(p, 100 + p, QString(2000, u'x'), GleanerRect(100, 100, 900, 200), 1);
        addArea(p, Tallowin::GleanerAreaImage, GleanerRect(100, 300, 900, 400), 200 + p, 2);
        table(p, 300 + p, QString(2000, u'y') + u'\n');
    }
    services.imageBytes = QByteArray(8000, 'i');
    for (const char* name : {"doc.html", "doc.txt"}) {
        SCOPED_TRACE(name);
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        QFile::remove(report);
        const bool ran = InSmallFileSystem(out(""), "64k", [&] {
            const bool ok = exportTo(QString::fromLatin1(name), QString::fromLatin1(name).endsWith(".html") ? 1 : 0);
            QFile f(report);
            if (!f.open(QIODevice::WriteOnly)) ::_exit(2);
            f.write((ok ? "ok\n" : "failed\n") + errors.join(u'\n').toUtf8());
            f.close();
        });
        if (!ran && !QFileInfo::exists(report)) GTEST_SKIP() << "no user namespace to mount a small file system in";
        const QStringList lines = ReadUtf8(report).split(u'\n');
        ASSERT_EQ(lines.size(), 2) << ReadUtf8(report).toStdString();
        EXPECT_EQ(lines[0], "failed");
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(u"ディスクの空き容量が足りません。"))) << lines[1].toStdString();
    }
}

TEST_F(DriverTest, AreaTextCheckThroughTheLowLevelCalls) {
    addPages(1);
    COutputHtml check(0, 3, out("check.txt"), 1, services);
    ASSERT_TRUE(check.OpenOutput());
    QList<Tallowin::CGleanerArea> markers;
    const AreaText t = Boxed(QStringLiteral(u"検査"));
    check.WriteTextArea(0, t.text, t.boxes, markers, 0);
    EXPECT_FALSE(Exists(out("check.txt"))); // not in place before it is closed
    ASSERT_TRUE(check.CloseOutput());
    EXPECT_EQ(ReadBytes(out("check.txt")), std::string("\xFF\xFE\x1C\x69\xFB\x67", 6));
}
