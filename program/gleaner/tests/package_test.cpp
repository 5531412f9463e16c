/*
 * Checks saving and opening of packages, which are ZIP archives holding an information file, a
 * template and the PDF under Corvane/. The Package fixture fills the application data with a
 * document, and the tests then run SavePackage and OpenPackage on archives that the program wrote
 * or that rawPackage put together entry by entry. A failed save must leave the earlier archive
 * alone, and a failed open must leave the loaded document alone. Both work through temporary
 * files, so the work folder is searched for leftovers after success and failure alike.
 */
#include "ModelFixture.h"

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <qxzip/QXZipReader.h>
#include <qxzip/QXZipWriter.h>

#include "gleaner/GleanerMessages.h"
#include "testsupport/FileBytes.h"

namespace Tallowin::test {
namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// The smallest document a PDF reader opens.
const QByteArray minimalPdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

// Loads a document into the application data before each test. The bytes to be packed come from
// work_pdf_path; pdf_path is only a remembered text, so nothing has to exist there. The Japanese
// letters in path and name take non-ASCII text through the information file.
class Package : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        writeBytes(path("work.pdf"), minimalPdf);
        CGleanerAppData& d = GetGleanerAppData();
        d.pdf_path = "/home/user/書類/report.pdf";
        d.pdf_name = QString::fromUtf8("report 報告");
        d.text_encoding = GleanerEncodingUtf16Be;
        d.work_pdf_path = path("work.pdf");
        d.password = "top-secret-password";
        fillRichTemplate(d.gleaner_template);
    }
    // Entry names of a package, in order, through the zip layer.
    std::vector<std::string> entryNames(const QString& package) {
        QXZipNS::QXZipReader r;
        std::vector<std::string> names;
        // An archive that cannot be opened gives an empty list, which then fails the caller's
        // comparison with the expected names.
        if (!r.open(package.toStdString())) return names;
        for (const auto& e : r.entries()) names.push_back(e.name);
        return names;
    }
    // Builds an archive from (name, bytes) pairs with libzip itself.
    void rawPackage(const QString& package, const std::vector<std::pair<std::string, QByteArray>>& entries) {
        int err = 0;
        // Truncating lets a loop reuse one file name, such as bad.ivor, without entries of the
        // previous case staying in the archive.
        zip_t* z = zip_open(package.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        for (const auto& [name, bytes] : entries) {
            // The source only points into bytes, and the final 0 tells libzip not to free them.
            // libzip reads the data in zip_close, so the entries must stay alive until then.
            zip_source_t* src = zip_source_buffer(z, bytes.constData(), bytes.size(), 0);
            ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    // The attributes are pasted in without escaping, so a case can pass raw XML such as &#1;.
    // Version 1.1 is an accepted one, which leaves the attributes as the ground for a refusal.
    QByteArray mainXml(const QByteArray& attributes) {
        return "<?xml version=\"1.0\"?>\n<gleaner_option file_version=\"1.1\" " + attributes + "/>\n";
    }
    // Returns the bytes of a template with default options and one empty page. As a side effect,
    // good.tvor stays in the test folder.
    QByteArray goodTemplate() {
        CGleanerTemplate t;
        t.pages.append(CGleanerPage());
        EXPECT_TRUE(t.WriteTemplateXml(path("good.tvor")));
        return readBytes(path("good.tvor"));
    }
    // Files in the work folder besides what the test put there.
    QStringList workFiles() { return QDir(host->WorkFolder()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(Package, SavedAndOpenedAgainEqual) {
    ASSERT_TRUE(GetGleanerAppData().SavePackage(path("doc.ivor"), host->TempFiles()));
    // The comparison covers the order too: information file, template, PDF.
    EXPECT_EQ(entryNames(path("doc.ivor")),
              (std::vector<std::string>{"Corvane/main.xml", "Corvane/main.tvor", "Corvane/main.pdf"}));
    EXPECT_TRUE(workFiles().isEmpty()) << "temporary XML files are removed";

    // What unzip lists.
    const QString listing = path("listing.txt");
    // An independent program has to accept the archive as well. The shell returns 0 only if unzip
    // is installed and finishes without a complaint; the quotes keep a path with spaces in one
    // piece.
    ASSERT_EQ(std::system(("unzip -l '" + path("doc.ivor") + "' > '" + listing + "'").toLocal8Bit().constData()), 0);
    const QByteArray listed = readBytes(listing);
    for (const char* name : {"Corvane/main.xml", "Corvane/main.tvor", "Corvane/main.pdf"})
        EXPECT_TRUE(listed.contains(name)) << name;

    // A second application opens it.
    CGleanerBasicHost other(path("other.ini"));
    // The current host now points to a local object, so the fixture's host is put back at the end,
    // before other is destroyed.
    SetGleanerHost(&other);
    CGleanerAppData& d = other.GetGleanerAppData();
    ASSERT_TRUE(d.OpenPackage(path("doc.ivor"), other.TempFiles()));
    const CGleanerAppData& saved = host->GetGleanerAppData();
    EXPECT_EQ(d.pdf_path, saved.pdf_path);
    EXPECT_EQ(d.pdf_name, saved.pdf_name);
    EXPECT_EQ(d.text_encoding, GleanerEncodingUtf16Be);
    // The saving application did have a password. It is not part of the package, so the opening
    // one starts without it.
    EXPECT_TRUE(d.password.isEmpty());
    EXPECT_TRUE(d.gleaner_template.option == saved.gleaner_template.option);
    EXPECT_TRUE(d.gleaner_template.color == saved.gleaner_template.color);
    ASSERT_EQ(d.gleaner_template.pages.size(), saved.gleaner_template.pages.size());
    for (qsizetype i = 0; i < d.gleaner_template.pages.size(); ++i)
        EXPECT_TRUE(d.gleaner_template.pages[i].SameStoredData(saved.gleaner_template.pages[i])) << i;
    // The PDF is unpacked into the second host's own work folder, so the two applications do not
    // share a working copy.
    EXPECT_TRUE(d.work_pdf_path.startsWith(other.WorkFolder()));
    EXPECT_EQ(readBytes(d.work_pdf_path), minimalPdf);
    EXPECT_EQ(QDir(other.WorkFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "only the working copy stays";
    SetGleanerHost(host.get());
}

TEST_F(Package, ThePasswordIsNeverWritten) {
    ASSERT_TRUE(GetGleanerAppData().SavePackage(path("doc.ivor"), host->TempFiles()));
    QXZipNS::QXZipReader r;
    ASSERT_TRUE(r.open(path("doc.ivor").toStdString()));
    // Entries are unpacked before the search because compression would hide the text. section('/',
    // -1) keeps the last part of the name, so Corvane/main.xml lands as main.xml in the test
    // folder. The search through the raw archive afterwards covers what lies outside the entries'
    // data.
    for (const auto& e : r.entries()) {
        const QString out = path(QString::fromStdString(e.name).section('/', -1));
        ASSERT_TRUE(r.extractToFile(e.index, out.toStdString()));
        EXPECT_FALSE(readBytes(out).contains("top-secret-password")) << e.name;
    }
    EXPECT_FALSE(readBytes(path("doc.ivor")).contains("top-secret-password"));
}

TEST_F(Package, InformationFileValues) {
    struct Case {
        QByteArray attributes;
        int encoding;
    };
    const Case cases[] = {
        {"text_encoding=\"utf-16be\"", 4},
        {"text_encoding=\"shift_jis\"", 2},
        {"", 1},
        {"text_encoding=\"latin-1\"", 1},
    };
    for (const Case& c : cases) {
        CGleanerAppData& d = GetGleanerAppData();
        // The application data is shared by all rounds. Without this reset, the 2 read from
        // shift_jis could linger into the rounds whose encoding is absent or unknown, where 1 is
        // expected.
        d.text_encoding = 1;
        writeBytes(path("main.xml"), mainXml("pdf_name=\"x\" " + c.attributes));
        ASSERT_TRUE(d.ReadMainXml(path("main.xml"))) << c.attributes.constData();
        EXPECT_EQ(d.text_encoding, c.encoding) << c.attributes.constData();
        // SetUp had given a path, so an absent attribute clears the field instead of keeping the
        // old text.
        EXPECT_EQ(d.pdf_path, "");
    }
    CGleanerAppData& d = GetGleanerAppData();
    // No keyword belongs to 9, so the writer falls back to utf-8 and the file stays readable.
    d.text_encoding = 9;
    ASSERT_TRUE(d.WriteMainXml(path("w.xml")));
    EXPECT_TRUE(readBytes(path("w.xml")).contains("text_encoding=\"utf-8\""));
    EXPECT_FALSE(readBytes(path("w.xml")).contains("top-secret-password"));
}

TEST_F(Package, HostileInformationFilesAreRefused) {
    // The grounds for refusal are a name that could lead out of its folder, a control character, a
    // root or version that does not fit, and broken XML. The version zero row has an ordinary
    // pdf_name, so only its version can be at fault.
    const std::pair<const char*, QByteArray> cases[] = {
        {"traversal in the name", mainXml("pdf_name=\"../../etc/passwd\"")},
        {"folder in the name", mainXml("pdf_name=\"a/b\"")},
        {"dot dot name", mainXml("pdf_name=\"..\"")},
        {"backslash in the name", mainXml("pdf_name=\"..\\\\x\"")},
        {"control character", mainXml("pdf_path=\"a&#1;b\"")},
        {"wrong root", "<template_option file_version=\"1.1\"/>"},
        {"no root", "<?xml version=\"1.0\"?>\n"},
        {"unknown version", "<gleaner_option file_version=\"7.5\"/>"},
        {"version zero", "<gleaner_option file_version=\"0.0\" pdf_name=\"n\"/>"},
        {"broken", "<gleaner_option"},
    };
    for (const auto& [what, bytes] : cases) {
        CGleanerAppData& d = GetGleanerAppData();
        // A marker from before the read: a refused file must not have replaced the name, even if
        // its own name was fine.
        d.pdf_name = "before";
        writeBytes(path("main.xml"), bytes);
        EXPECT_FALSE(d.ReadMainXml(path("main.xml"))) << what;
        EXPECT_EQ(d.pdf_name, "before") << what;
    }
}

// A save that fails half-way leaves the package that was there byte for byte.
class PackageSaveFailure : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        ASSERT_TRUE(GetGleanerAppData().SavePackage(path("doc.ivor"), host->TempFiles()));
        old = readBytes(path("doc.ivor"));
        // An empty snapshot could match an archive that had been cut to nothing, so the tests
        // insist on real content.
        ASSERT_FALSE(old.isEmpty());
        GetGleanerTemplate().pages.clear(); // what a new save would write differs
    }
    // The pattern doc.ivor* also finds a temporary archive whose name merely extends the target's,
    // which a check of the target alone would miss.
    void expectOldPackage() {
        EXPECT_EQ(readBytes(path("doc.ivor")), old);
        const QStringList left = QDir(dir.path()).entryList({"doc.ivor*"}, QDir::Files);
        EXPECT_EQ(left, QStringList{"doc.ivor"}) << "no temporary archive is left";
        EXPECT_TRUE(workFiles().isEmpty());
    }
    QByteArray old;
};

TEST_F(PackageSaveFailure, WorkingCopyMissing) {
    // No file exists at this path, so the PDF part has no source. XML parts that were already
    // written for the archive must be gone again afterwards.
    GetGleanerAppData().work_pdf_path = path("gone.pdf");
    QString why;
    EXPECT_FALSE(GetGleanerAppData().SavePackage(path("doc.ivor"), host->TempFiles(), &why));
    EXPECT_FALSE(why.isEmpty());
    expectOldPackage();
}

TEST_F(PackageSaveFailure, NoTemporaryFolder) {
    // Takes away the folder in which the host's temporary files are made, so the XML parts have
    // nowhere to go.
    QDir(host->WorkFolder()).removeRecursively();
    EXPECT_FALSE(GetGleanerAppData().SavePackage(path("doc.ivor"), host->TempFiles()));
    EXPECT_EQ(readBytes(path("doc.ivor")), old);
}

TEST_F(PackageSaveFailure, DiskFull) {
    // A big incompressible working copy, and a file-size limit that stops the archive
    // part-way, as a full disk would.
    std::mt19937 rng(7);
    // Random bytes hardly compress, so the archive needs about 400,000 bytes and is bound to cross
    // the limit of 200,000. The fixed seed produces the same bytes on each run.
    QByteArray big(400000, '\0');
    for (char& c : big) c = char(rng());
    writeBytes(path("big.pdf"), minimalPdf + big);
    GetGleanerAppData().work_pdf_path = path("big.pdf");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error instead, and SavePackage gets the chance to clean up and
    // report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // may raise its soft limit again only up to the hard one.
    small.rlim_cur = 200000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and judged later, once limit and handler are restored. The limit holds
    // for the whole process, so it could also cut off test output that goes to a file.
    const bool ok = GetGleanerAppData().SavePackage(path("doc.ivor"), host->TempFiles());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    expectOldPackage();
}

TEST_F(PackageSaveFailure, PartsThatCannotBeWrittenSayWhy) {
    // The parts go to temporary files named by the namer: here in a folder that is not there.
    const TempFileNamer nowhere = [this](const QString& suffix) { return path("gone/part") + suffix; };
    QString why;
    EXPECT_FALSE(GetGleanerAppData().SavePackage(path("doc.ivor"), nowhere, &why));
    // The text joins two sentences: which step failed, and the system's reason for it, here a
    // missing file or folder.
    EXPECT_EQ(why, QString::fromUtf8("作業フォルダーに抽出情報を書き込めません。 ファイルまたはフォルダーがありません。"));
    expectOldPackage();
}

TEST_F(PackageSaveFailure, TargetCannotBeReplaced) {
    // The inner folder makes the target non-empty, so it cannot be swapped for a file even by a
    // step that would remove an empty folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.ivor/inside"));
    QString why;
    EXPECT_FALSE(GetGleanerAppData().SavePackage(path("folder.ivor"), host->TempFiles(), &why));
    EXPECT_EQ(why, QString::fromUtf8("ファイル %1 を書き込めません。 同じ名前のフォルダーがあります。").arg(path("folder.ivor")));
    // No file type filter is given here, so the pattern would list a temporary archive next to the
    // folder as well.
    EXPECT_EQ(QDir(dir.path()).entryList({"folder.ivor*"}), QStringList{"folder.ivor"});
    expectOldPackage();
}

TEST_F(Package, EntryNamesIgnoreLetterCase) {
    rawPackage(path("case.ivor"), {{"corvane/MAIN.XML", mainXml("pdf_name=\"case\"")},
                                   {"CORVANE/Main.Tvor", goodTemplate()},
                                   {"Corvane/main.PDF", minimalPdf}});
    CGleanerAppData& d = GetGleanerAppData();
    // Emptied first, so the single page counted below is the one that goodTemplate wrote.
    d.gleaner_template.pages.clear();
    ASSERT_TRUE(d.OpenPackage(path("case.ivor"), host->TempFiles()));
    EXPECT_EQ(d.pdf_name, "case");
    EXPECT_EQ(d.gleaner_template.pages.size(), 1);
}

TEST_F(Package, HostilePackagesAreRefusedAndChangeNothing) {
    const QByteArray tpl = goodTemplate();
    const QByteArray xml = mainXml("pdf_name=\"fine\"");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, QByteArray>> entries;
    };
    // Apart from the defect named in its first field, each package is complete and well formed, so
    // the refusal can be put down to that defect. The extra traversal entry spoils the package
    // although the three needed entries are all there.
    const Case cases[] = {
        {"entries in another folder", {{"Other/main.xml", xml}, {"Other/main.tvor", tpl}, {"Other/main.pdf", minimalPdf}}},
        {"no main.pdf", {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", tpl}}},
        {"no main.xml", {{"Corvane/main.tvor", tpl}, {"Corvane/main.pdf", minimalPdf}}},
        {"traversal entry beside the good ones",
         {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", tpl}, {"Corvane/main.pdf", minimalPdf}, {"../../evil.sh", "x"}}},
        {"traversal in the document name",
         {{"Corvane/main.xml", mainXml("pdf_name=\"../../../tmp/x\"")}, {"Corvane/main.tvor", tpl}, {"Corvane/main.pdf", minimalPdf}}},
        {"unsafe export name in the template",
         {{"Corvane/main.xml", xml},
          {"Corvane/main.tvor", "<template_option file_version=\"1.1\"><ext_option file_base=\"../x\"/></template_option>"},
          {"Corvane/main.pdf", minimalPdf}}},
        {"template of version 0",
         {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", "<template_option file_version=\"0.0\"/>"}, {"Corvane/main.pdf", minimalPdf}}},
        {"broken template", {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", "<template_option"}, {"Corvane/main.pdf", minimalPdf}}},
        {"information file without root", {{"Corvane/main.xml", ""}, {"Corvane/main.tvor", tpl}, {"Corvane/main.pdf", minimalPdf}}},
        {"absurd page size",
         {{"Corvane/main.xml", xml},
          {"Corvane/main.tvor", "<template_option file_version=\"1.1\"><pages><page page_width=\"1e15\"/></pages></template_option>"},
          {"Corvane/main.pdf", minimalPdf}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rawPackage(path("bad.ivor"), c.entries);
        CGleanerAppData& d = GetGleanerAppData();
        // Page count, name and working path stand for the loaded document. A defect may come to
        // light only after other parts were read successfully, and even then none of the three may
        // have changed.
        const qsizetype pages = d.gleaner_template.pages.size();
        QString why;
        EXPECT_FALSE(d.OpenPackage(path("bad.ivor"), host->TempFiles(), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(d.pdf_name, QString::fromUtf8("report 報告"));
        EXPECT_EQ(d.work_pdf_path, path("work.pdf"));
        EXPECT_EQ(d.gleaner_template.pages.size(), pages);
        EXPECT_TRUE(workFiles().isEmpty()) << "extracted files are removed";
        // This is where the entry would land if its name were followed literally from the test
        // folder.
        EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath("../../evil.sh")));
    }
    EXPECT_FALSE(GetGleanerAppData().OpenPackage(path("missing.ivor"), host->TempFiles()));
    writeBytes(path("text.ivor"), "not an archive");
    EXPECT_FALSE(GetGleanerAppData().OpenPackage(path("text.ivor"), host->TempFiles()));
    EXPECT_EQ(GleanerMessageText(MsgPackageReadFailed), QString::fromUtf8("抽出情報ファイルの読み込みに失敗しました。"));
}

TEST_F(Package, RefusalsSayWhyInTheProgramsLanguage) {
    const QByteArray tpl = goodTemplate();
    const QByteArray xml = mainXml("pdf_name=\"fine\"");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, QByteArray>> entries;
        const char* reason;
    };
    const Case cases[] = {
        {"traversal entry", {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", tpl}, {"Corvane/main.pdf", minimalPdf}, {"../x", "x"}}, "安全でない名前のファイルが含まれています。"},
        {"no main.pdf", {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", tpl}}, "Corvane/main.pdf が含まれていません。"},
        {"broken template",
         {{"Corvane/main.xml", xml},
          {"Corvane/main.tvor", "<template_option file_version=\"1.1\"><pages><page></template_option>"},
          {"Corvane/main.pdf", minimalPdf}},
         "XML として正しくありません"},
        {"template of version 0",
         {{"Corvane/main.xml", xml}, {"Corvane/main.tvor", "<template_option file_version=\"0.0\"/>"}, {"Corvane/main.pdf", minimalPdf}},
         "対応していないファイルバージョンです。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rawPackage(path("bad.ivor"), c.entries);
        QString why;
        EXPECT_FALSE(GetGleanerAppData().OpenPackage(path("bad.ivor"), host->TempFiles(), &why));
        // Looks for a part of the text only. The expected reason for the broken template has no
        // full stop, because details about the XML error may follow it.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
    }
    writeBytes(path("text.ivor"), "not an archive");
    QString why;
    EXPECT_FALSE(GetGleanerAppData().OpenPackage(path("text.ivor"), host->TempFiles(), &why));
    EXPECT_EQ(why, QString::fromUtf8("ZIP 形式のファイルではありません。"));
}

TEST_F(Package, WhatIsNoPackageOrADamagedOneIsToldAsSuch) {
    // A package whose PDF does not compress: its data fills the archive's last part.
    std::mt19937 rng(11);
    QByteArray noise(8000, '\0');
    for (char& c : noise) c = char(rng());
    rawPackage(path("good.ivor"), {{"Corvane/main.xml", mainXml("pdf_name=\"fine\"")},
                                   {"Corvane/main.tvor", goodTemplate()},
                                   {"Corvane/main.pdf", minimalPdf + noise}});
    const QByteArray good = readBytes(path("good.ivor"));
    // Inverting a byte is certain to change it. The position, 2,000 bytes before the end, lies
    // well inside the 8,000 bytes of noise, so the entry's data is hit and its headers are not.
    QByteArray damaged = good;
    // Before the central directory (three entries, some 200 bytes), inside main.pdf's data.
    for (qsizetype i = damaged.size() - 2000; i < damaged.size() - 1996; ++i) damaged[i] = char(~damaged[i]);
    // ZIP keeps its directory at the end of the file, so half an archive has lost it and cannot be
    // opened as one. damaged.ivor still has its directory and fails only when main.pdf is
    // unpacked, which is why its reason can name the entry.
    writeBytes(path("cut.ivor"), good.left(good.size() / 2));
    writeBytes(path("damaged.ivor"), damaged);
    writeBytes(path("text.ivor"), "not an archive");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ivor"));
    const std::pair<const char*, const char*> cases[] = {
        {"missing.ivor", "ファイルまたはフォルダーがありません。"},
        {"folder.ivor", "ファイルではなくフォルダーです。"},
        {"text.ivor", "ZIP 形式のファイルではありません。"},
        {"cut.ivor", "ZIP ファイルが途中で切れているか、壊れています。"},
        {"damaged.ivor", "Corvane/main.pdf が壊れています。"},
    };
    for (const auto& [file, reason] : cases) {
        QString why;
        EXPECT_FALSE(GetGleanerAppData().OpenPackage(path(file), host->TempFiles(), &why)) << file;
        EXPECT_EQ(why, QString::fromUtf8(reason)) << file << ": " << why.toStdString();
        EXPECT_TRUE(workFiles().isEmpty()) << file;
    }
    QString why;
    // The untouched archive opens, so the failures above come from the cut and the inverted bytes
    // and not from the way rawPackage built it.
    EXPECT_TRUE(GetGleanerAppData().OpenPackage(path("good.ivor"), host->TempFiles(), &why)) << why.toStdString();
}

TEST_F(Package, WhatAPackageUnpacksToIsBoundedByItsSizeAndTheMargin) {
    // A main.pdf that compresses about four to one (far below the expansion cap): 3 MiB of
    // four letters in a random order.
    std::mt19937 random(7);
    QByteArray big(3 << 20, 'a');
    // One of four letters carries two bits of information in an eight-bit byte, hence the ratio of
    // about four to one.
    for (char& ch : big) ch = char('a' + random() % 4);
    rawPackage(path("big.ivor"), {{"Corvane/main.xml", mainXml("pdf_name=\"big\"")},
                                  {"Corvane/main.tvor", goodTemplate()},
                                  {"Corvane/main.pdf", big}});
    const qint64 packageSize = QFileInfo(path("big.ivor")).size();
    // The numbers below rest on this: less than 2 MiB of package plus 1 MiB of margin stays under
    // the 3 MiB that the PDF alone unpacks to.
    ASSERT_LT(packageSize, qint64(2) << 20);
    CGleanerAppData& d = GetGleanerAppData();
    EXPECT_EQ(d.package_unpack_margin, CGleanerAppData::defaultPackageUnpackMargin);
    EXPECT_EQ(CGleanerAppData::defaultPackageUnpackMargin, qint64(512) << 20);

    // A margin of 1 MiB: the package may unpack to its size plus 1 MiB, less than 3 MiB.
    d.package_unpack_margin = qint64(1) << 20;
    QString why;
    EXPECT_FALSE(d.OpenPackage(path("big.ivor"), host->TempFiles(), &why));
    EXPECT_EQ(why, QString::fromUtf8("展開後のサイズが上限を超えます。"));
    EXPECT_TRUE(workFiles().isEmpty()) << "nothing is left of the refused package";

    // The default margin takes it.
    d.package_unpack_margin = CGleanerAppData::defaultPackageUnpackMargin;
    // Same archive, same application data: only the margin differs from the refused attempt, which
    // also shows that a refusal does not stand in the way of a later open.
    ASSERT_TRUE(d.OpenPackage(path("big.ivor"), host->TempFiles(), &why)) << why.toStdString();
    EXPECT_EQ(readBytes(d.work_pdf_path), big);
}

} // namespace
} // namespace Tallowin::test
