// tools/tag-pdf on a package made by the batch from a corpus document (a Word file with a
// structure of its own, which is replaced), and its arguments.
#include <QDir>
#include <QFileInfo>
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
