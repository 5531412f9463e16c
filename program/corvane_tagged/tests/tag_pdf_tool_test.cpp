// tools/tag-pdf on a package made by the batch from a corpus document (a Word file with a
// structure of its own, which is replaced), and its arguments.
#include <algorithm>
#include <iostream>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TaggedFixture.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_docsvc/OnePageCache.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerAccess.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TrailerDamage.h"

using namespace taggedtest;

namespace {
const QString kCorpus = QStringLiteral("../shared/corpus/pdf/");

// The batch makes FOLDER/NAME.ivor of source, then tag-pdf tags it as FOLDER/NAME.tag.pdf.
void PackageAndTag(const QString& source, const QString& folder, const QString& name, QString* package,
                   QString* tagged) {
    *package = folder + QStringLiteral("/") + name + QStringLiteral(".ivor");
    *tagged = folder + QStringLiteral("/") + name + QStringLiteral(".tag.pdf");
    int status = -1;
    const std::string batch = RunProgram(QStringLiteral(CORVANE_EXE),
                                         {QStringLiteral("/D"), source, QStringLiteral("/O"), *package}, &status, folder);
    ASSERT_EQ(status, 0) << batch;
    const std::string tool = RunProgram(QStringLiteral(TAG_PDF_EXE), {*package, *tagged}, &status, folder);
    ASSERT_EQ(status, 0) << tool;
    EXPECT_NE(tool.find("タグ付きPDFの保存を終了しました。"), std::string::npos) << tool;
}
} // namespace

TEST(TagPdfTool, TagsAPackageOfTheBatch) {
    const QString source = kCorpus + QStringLiteral("tag-word365.pdf");
    if (!QFileInfo::exists(source)) GTEST_SKIP() << "no corpus at ../shared/corpus";
    QTemporaryDir dir;
    QString package, tagged;
    ASSERT_NO_FATAL_FAILURE(PackageAndTag(source, dir.path(), QStringLiteral("word"), &package, &tagged));
    ExpectSoundTaggedPdf(source, tagged);
    // The analysed text comes out in the areas' order; the document's own tags are gone.
    const std::vector<std::string> texts = StructTextOf(tagged);
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    EXPECT_NE(all.find("Lorem ipsum"), std::string::npos) << all;
    for (const std::string& line : StructureOf(tagged)) EXPECT_EQ(line.find("LBody"), std::string::npos);

    // A range of the package's pages, and one beyond them.
    int status = -1;
    const QString one = dir.filePath(QStringLiteral("one.tag.pdf"));
    RunProgram(QStringLiteral(TAG_PDF_EXE), {package, one, QStringLiteral("--pages"), QStringLiteral("1-1")}, &status,
               dir.path());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(StructureOf(one), StructureOf(tagged));
    const QString beyond = dir.filePath(QStringLiteral("beyond.tag.pdf"));
    RunProgram(QStringLiteral(TAG_PDF_EXE), {package, beyond, QStringLiteral("--pages"), QStringLiteral("2-2")},
               &status, dir.path());
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(QFileInfo::exists(beyond));
}

TEST(TagPdfTool, TagsPagesOfEverySizeThroughOneReadingOfTheDocument) {
    // The renderer reads the document through the text tool's reading: pages of three sizes,
    // each with its text and a picture, are tagged alike, the text of each where it stands.
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addImage("Im1", testsupport::Image{.width = 16, .height = 16});
    const double sizes[][2] = {{300, 400}, {612, 792}, {900, 500}};
    for (int i = 0; i < 3; ++i) {
        const double w = sizes[i][0], h = sizes[i][1];
        const std::string text = "BT /F1 14 Tf 40 " + std::to_string(int(h) - 60) + " Td (Page number " +
                                 std::to_string(i + 1) + " of sizes) Tj ET";
        const std::string picture = "q 120 0 0 120 40 " + std::to_string(int(h) / 2 - 100) + " cm /Im1 Do Q";
        b.addPage({.mediaBox = testsupport::Rect{0, 0, w, h}, .contents = {text + "\n" + picture}});
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sizes.pdf"));
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string bytes = b.bytes();
        ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    QString package, tagged;
    ASSERT_NO_FATAL_FAILURE(PackageAndTag(source, dir.path(), QStringLiteral("sizes"), &package, &tagged));
    ExpectSoundTaggedPdf(source, tagged);
    std::string all;
    for (const std::string& t : StructTextOf(tagged)) all += t + "\n";
    for (int page = 1; page <= 3; ++page)
        EXPECT_NE(all.find("Page number " + std::to_string(page) + " of sizes"), std::string::npos) << all;
    const std::vector<std::string> structure = StructureOf(tagged);
    std::string lines;
    for (const std::string& line : structure) lines += line + "\n";
    EXPECT_EQ(std::count_if(structure.begin(), structure.end(),
                            [](const std::string& line) { return line.find("Figure") != std::string::npos; }),
              3)
        << lines;
}

TEST(TagPdfTool, WritesASoundFileFromASourceTheReaderRepaired) {
    // The source's trailer has no /Size and its startxref no offset: read by repairing it, and
    // the tagged copy must not carry that on.
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addPage({.contents = {"BT /F1 14 Tf 72 700 Td (A repaired source) Tj ET"}});
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("repaired.pdf"));
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string bytes = testsupport::damage::withoutTrailerSize(b.bytes());
        ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    ASSERT_NE(QpdfCheck(source), "") << "the fixture is not damaged";
    QString package, tagged;
    ASSERT_NO_FATAL_FAILURE(PackageAndTag(source, dir.path(), QStringLiteral("repaired"), &package, &tagged));
    EXPECT_EQ(QpdfCheck(tagged), "");
}

TEST(TagPdfTool, SaysWhyNothingWasWritten) {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addPage({.contents = {"BT /F1 14 Tf 72 700 Td (Tagged or not) Tj ET"}});
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("plain.pdf"));
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string bytes = b.bytes();
        ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    QString package, tagged;
    ASSERT_NO_FATAL_FAILURE(PackageAndTag(source, dir.path(), QStringLiteral("plain"), &package, &tagged));
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/out.tag.pdf"));
    int status = -1;
    const std::string said = RunProgram(QStringLiteral(TAG_PDF_EXE), {package, missing}, &status, dir.path());
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("cannot write " + missing.toStdString() + ": its folder does not exist"), std::string::npos)
        << said;
}

TEST(TagPdfTool, RefusesBadArguments) {
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("p.ivor"));
    const QString out = dir.filePath(QStringLiteral("o.tag.pdf"));
    struct Case {
        const char* name;
        QStringList arguments;
        int status;
    } cases[] = {
        {"no output", {package}, 2},
        {"three files", {package, out, out}, 2},
        {"pages backwards", {package, out, QStringLiteral("--pages"), QStringLiteral("3-1")}, 2},
        {"pages not numbers", {package, out, QStringLiteral("--pages"), QStringLiteral("a-b")}, 2},
        {"pages without a value", {package, out, QStringLiteral("--pages")}, 2},
        {"unknown option", {package, out, QStringLiteral("--fast")}, 2},
        {"missing package", {package, out}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        RunProgram(QStringLiteral(TAG_PDF_EXE), c.arguments, &status, dir.path());
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

namespace {

// Text for comparing: compatibility forms folded (vertical punctuation, ligatures), no white space.
QString Folded(const QString& text) {
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// How much two texts share as multisets of characters (an element's text reads in content
// order, its area's in reading order): 0 to 1.
double Shared(const QString& a, const QString& b) {
    if (a.isEmpty() && b.isEmpty()) return 1;
    std::map<char16_t, int> count;
    for (QChar c : a) ++count[c.unicode()];
    int common = 0;
    for (QChar c : b)
        if (auto it = count.find(c.unicode()); it != count.end() && it->second > 0) {
            --it->second;
            ++common;
        }
    return 2.0 * common / double(a.size() + b.size());
}

// The cells of CSV text (quoted cells, doubled quotes, commas, a line feed after each row).
QStringList CsvCells(const QString& csv) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',' || c == u'\n') {
            cells << cell;
            cell.clear();
        }
    }
    return cells;
}

// The texts the package's areas give, in output order page by page, a table's cells one by one;
// what is only white space makes no element and is left out.
std::vector<QString> AreaTexts(const QString& package) {
    std::vector<QString> texts;
    // The host gives the work folder only; it is not registered.
    Tallowin::CGleanerBasicHost host;
    Tallowin::CGleanerAppData& data = host.GetGleanerAppData();
    if (data.OpenPackage(package, host.TempFiles())) {
        Keld::KeldTool tool;
        tool.SetPath(data.work_pdf_path);
        tool.Open();
        COnePageCache cache;
        CAreaTextExtractor extractor(data.gleaner_template, tool, cache, nullptr, [] { return 1.0; });
        for (int p = 0; p < int(data.gleaner_template.pages.size()); ++p) {
            Tallowin::CGleanerPage& page = data.gleaner_template.pages[p];
            page.SetDisplayDpi(data.gleaner_template.option.text_dpi, true);
            QList<Tallowin::CGleanerArea> areas = page.text_areas;
            std::stable_sort(areas.begin(), areas.end(),
                             [](const auto& a, const auto& b) { return a.output_order < b.output_order; });
            for (const Tallowin::CGleanerArea& area : areas) {
                QString text;
                QList<Tallowin::GleanerRect> boxes;
                if (!extractor.GetAreaText(p, area, text, boxes, true)) continue;
                for (const QString& t : area.is_table ? CsvCells(text) : QStringList{text})
                    if (!Folded(t).isEmpty()) texts.push_back(Folded(t));
            }
            cache.Clear();
        }
    }
    return texts;
}

} // namespace

// The whole check on corpus documents, run by hand (the batch on long documents takes minutes):
//   CORVANE_TAGGED_CORPUS=txt-multicolumn-latex.pdf,tag-word365.pdf CORVANE_BIN_DIR=build/release
//   build/asan/program/corvane_tagged/corvane_tagged_tests --gtest_filter='TagPdfTool.Corpus*'
// Each document is recognised into a package by the batch and tagged; the tagged PDF passes the
// checks of every tagged PDF, and its elements' texts are its areas' texts in output order: each
// element with text is matched to the next area text (within a few, for areas that give no
// element) that shares most of its characters.
TEST(TagPdfTool, CorpusDocumentsPassEveryCheck) {
    const QString files = qEnvironmentVariable("CORVANE_TAGGED_CORPUS");
    if (files.isEmpty()) GTEST_SKIP() << "set CORVANE_TAGGED_CORPUS to run";
    const QString bin = qEnvironmentVariable("CORVANE_BIN_DIR");
    const QString corvane = bin.isEmpty() ? QStringLiteral(CORVANE_EXE) : bin + QStringLiteral("/program/corvane");
    const QString tagPdf = bin.isEmpty() ? QStringLiteral(TAG_PDF_EXE) : bin + QStringLiteral("/tools/tag-pdf/tag-pdf");
    for (const QString& name : files.split(u',', Qt::SkipEmptyParts)) {
        SCOPED_TRACE(name.toStdString());
        const QString source = kCorpus + name;
        ASSERT_TRUE(QFileInfo::exists(source));
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("doc.ivor"));
        const QString tagged = dir.filePath(QStringLiteral("doc.tag.pdf"));
        int status = -1;
        std::string out = RunProgram(corvane, {QStringLiteral("/D"), source, QStringLiteral("/O"), package}, &status, dir.path());
        ASSERT_TRUE(status == 0 || status == 4) << out;
        out = RunProgram(tagPdf, {package, tagged}, &status, dir.path());
        ASSERT_EQ(status, 0) << out;
        ExpectSoundTaggedPdf(source, tagged);
        std::map<std::string, int> counts;
        for (const std::string& line : StructureOf(tagged)) ++counts[line.substr(line.find_first_not_of(' '))];

        const std::vector<QString> areas = AreaTexts(package);
        size_t next = 0;
        int matched = 0, elements = 0;
        for (const std::string& entry : StructTextOf(tagged)) {
            if (entry.rfind("Figure", 0) == 0) continue;
            const QString text = Folded(QString::fromStdString(entry.substr(entry.find(": ") + 2)));
            if (text.isEmpty()) continue;
            ++elements;
            bool found = false;
            for (size_t k = next; k < areas.size() && k < next + 8 && !found; ++k) {
                if (Shared(text, areas[k]) < 0.6) continue;
                ++matched;
                next = k + 1;
                found = true;
            }
            if (!found && elements - matched <= 3)
                std::cout << "  no area for: " << text.left(50).toStdString() << "\n    next area: "
                          << (next < areas.size() ? areas[next].left(50).toStdString() : std::string()) << "\n";
        }
        std::string summary;
        for (const auto& [type, n] : counts) summary += type + " " + std::to_string(n) + ", ";
        std::cout << name.toStdString() << ": " << summary << "elements matching their areas in order " << matched
                  << "/" << elements << " (" << areas.size() << " area texts)\n";
        EXPECT_GE(matched, elements * 95 / 100);
    }
}
