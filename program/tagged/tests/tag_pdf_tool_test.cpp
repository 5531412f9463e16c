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

using namespace taggedtest;

namespace {
const QString kCorpus = QStringLiteral("../shared/corpus/pdf/");
}

TEST(TagPdfTool, TagsAPackageOfTheBatch) {
    const QString source = kCorpus + QStringLiteral("tag-word365.pdf");
    if (!QFileInfo::exists(source)) GTEST_SKIP() << "no corpus at ../shared/corpus";
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("word.ivor"));
    const QString tagged = dir.filePath(QStringLiteral("word.tag.pdf"));
    int status = -1;
    const std::string batch = RunProgram(QStringLiteral(CORVANE_EXE),
                                         {QStringLiteral("/D"), source, QStringLiteral("/O"), package}, &status, dir.path());
    ASSERT_EQ(status, 0) << batch;
    const std::string tool = RunProgram(QStringLiteral(TAG_PDF_EXE), {package, tagged}, &status, dir.path());
    ASSERT_EQ(status, 0) << tool;
    EXPECT_NE(tool.find("タグ付きPDFの保存を終了しました。"), std::string::npos) << tool;
    ExpectSoundTaggedPdf(source, tagged);
    // The analysed text comes out in the areas' order; the document's own tags are gone.
    const std::vector<std::string> texts = StructTextOf(tagged);
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    EXPECT_NE(all.find("Lorem ipsum"), std::string::npos) << all;
    for (const std::string& line : StructureOf(tagged)) EXPECT_EQ(line.find("LBody"), std::string::npos);

    // A range of the package's pages, and one beyond them.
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

// The whole check on corpus documents, run by hand (the batch on long documents takes minutes):
//   CORVANE_TAGGED_CORPUS=txt-multicolumn-latex.pdf,tag-word365.pdf CORVANE_BIN_DIR=build/release
//   build/asan/program/tagged/corvane_tagged_tests --gtest_filter='TagPdfTool.Corpus*'
// Each document is recognised into a package by the batch, tagged, checked, and its element
// texts are looked for, in order, in the package's HTML export.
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
        const QString html = dir.filePath(QStringLiteral("doc.html"));
        int status = -1;
        std::string out = RunProgram(corvane, {QStringLiteral("/D"), source, QStringLiteral("/O"), package}, &status, dir.path());
        ASSERT_TRUE(status == 0 || status == 4) << out;
        out = RunProgram(tagPdf, {package, tagged}, &status, dir.path());
        ASSERT_EQ(status, 0) << out;
        ExpectSoundTaggedPdf(source, tagged);
        const std::vector<std::string> structure = StructureOf(tagged);
        std::map<std::string, int> counts;
        for (const std::string& line : structure) ++counts[line.substr(line.find_first_not_of(' '))];
        // The HTML export holds the areas' texts in output order, tables among them.
        out = RunProgram(corvane, {QStringLiteral("/D"), package, QStringLiteral("/O"), html, QStringLiteral("/P"),
                                   QStringLiteral("@HTML")},
                         &status, dir.path());
        QFile file(html);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << out;
        QString exported = QString::fromUtf8(file.readAll());
        exported.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"},
                                                {"&nbsp;", " "}, {"&amp;", "&"}})
            exported.replace(QLatin1String(entity), QLatin1String(character));
        // Vertical forms of punctuation read as their usual forms in the export.
        exported = exported.normalized(QString::NormalizationForm_KC);
        exported.remove(QRegularExpression(QStringLiteral("\\s")));
        // Each element's text, or else its start, is looked for after the one before it: an
        // element takes whole operators, where the area text may cut a string at the area's edge.
        int found = 0, total = 0;
        qsizetype at = 0;
        for (const std::string& entry : StructTextOf(tagged)) {
            QString t = QString::fromStdString(entry.substr(entry.find(": ") + 2)).normalized(QString::NormalizationForm_KC);
            t.remove(QRegularExpression(QStringLiteral("\\s")));
            if (t.isEmpty()) continue;
            ++total;
            if (const qsizetype next = exported.indexOf(t, at); next >= 0) {
                ++found;
                at = next + t.size();
            } else if (exported.indexOf(t.left(std::clamp<qsizetype>(t.size() - 1, 1, 20)), at) >= 0) {
                ++found; // the rest cut or ordered otherwise by the area text; the place stays
            } else if (total - found <= 3) {
                std::cout << "  not found in order: " << t.left(60).toStdString() << "\n";
            }
        }
        std::string summary;
        for (const auto& [type, n] : counts) summary += type + " " + std::to_string(n) + ", ";
        std::cout << name.toStdString() << ": " << summary << "texts in order " << found << "/" << total << "\n";
        EXPECT_GE(found, total * 9 / 10);
    }
}
