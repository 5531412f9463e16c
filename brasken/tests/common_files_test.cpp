/*
 * Checks the shared helper functions that deal with files, string tables, errors, paths, resources
 * and clipboard data. The plain tests call the static helpers directly and create what they need
 * in temporary folders. The tests that need texts by id share a fixture, which installs a small
 * loader before each test and removes it afterwards. The error checks use that same loader,
 * because an error can take its message from a string id. The Japanese texts are compared as UTF-8
 * literals.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>

#include "brasken_common/CRVCommon.h"
#include "brasken_common/CRVError.h"

namespace {

// Wraps the bytes in an in-memory device to reach the device overload of isPdfFile. The buffer has
// to be open before the call, since a closed QIODevice cannot be read.
bool pdfCheck(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return CRVCommon::isPdfFile(&buffer);
}

TEST(CRVCommonFilesTest, PdfSignature) {
    EXPECT_TRUE(pdfCheck("\xEF\xBB\xBF%PDF-1.7\n"));
    EXPECT_TRUE(pdfCheck("%PDF-2.0\n%binary"));
    // Seven characters, up to and including the dot, are enough. The next case lacks only the dot
    // and is refused.
    EXPECT_TRUE(pdfCheck("%PDF-1."));
    EXPECT_FALSE(pdfCheck("%PDF-1"));
    EXPECT_FALSE(pdfCheck(""));
    EXPECT_FALSE(pdfCheck("%PDF-3.0"));
    // The seven signature bytes must end within the first 1024 bytes: 1017 + 7 = 1024 still
    // passes, while 1020 + 7 = 1027 does not.
    EXPECT_TRUE(pdfCheck(QByteArray(1017, ' ') + "%PDF-1.4"));
    EXPECT_FALSE(pdfCheck(QByteArray(1020, ' ') + "%PDF-1.4"));

    QTemporaryDir dir;
    const QString path = dir.filePath("a.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    // Closing flushes the text to disk before isPdfFile opens the same path by name.
    f.close();
    EXPECT_TRUE(CRVCommon::isPdfFile(path));
    EXPECT_FALSE(CRVCommon::isPdfFile(dir.filePath("missing.pdf")));
}

// Supplies a handful of string ids. An id outside the switch yields an empty string, which the
// tests use for the unknown-id case.
class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        CRVCommon::setStringLoader([](unsigned id) -> QString {
            switch (id) {
            case 36: return "1.0";
            case 1063: return "Window Position";
            case 1064: return "Settings";
            case 33778: return QString::fromUtf8("システムエラーです。");
            default: return {};
            }
        });
    }
    // The loader is set through a static function, so it would stay in force for later tests if it
    // were not taken out here.
    void TearDown() override { CRVCommon::setStringLoader(nullptr); }
};

TEST_F(StringTableTest, LoadString) {
    // The second id's text goes in front, joined by a backslash: 36 gives "1.0", 1064 gives
    // "Settings".
    EXPECT_EQ(CRVCommon::loadString(1064, 36), "1.0\\Settings");
    EXPECT_EQ(CRVCommon::loadString(1063), "Window Position");
    EXPECT_EQ(CRVCommon::loadString(5), "");
}

TEST_F(StringTableTest, AppDataFolderIsMadeUnderTheConfigFolder) {
    QTemporaryDir config;
    // A null result means the variable was not set at all, which differs from set but empty. The
    // restore below relies on that, and it runs before the expectations.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString folder = CRVCommon::getAppDataFolderPath(36, 1064, 1063);
    if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(folder, config.path() + "/1.0/Settings/Window Position/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(StringTableTest, ErrorMessages) {
    const QString prefix = QString::fromUtf8("エラー:");
    EXPECT_EQ(CRVError(33778).GetFullMessage(prefix), QString::fromUtf8("エラー:システムエラーです。"));
    // Id 4 has no text in the table, so the message is the general system error wording followed
    // by the detail "x".
    EXPECT_EQ(CRVError(4, "x").GetFullMessage(), QString::fromUtf8("システムエラーx"));
    EXPECT_EQ(CRVError(4, "x").GetMessage(), "x");
    EXPECT_EQ(CRVError(4, "x").GetErrorCode(), 4);
    try {
        CRVCommon::issueError(1064, "!");
        FAIL();
    } catch (const std::exception& thrown) {
        // The assertion ends the test on a wrong type, so the static_cast below is reached only
        // with a CRVIssuedError.
        ASSERT_NE(dynamic_cast<const CRVIssuedError*>(&thrown), nullptr);
        const CRVIssuedError& issued = static_cast<const CRVIssuedError&>(thrown);
        EXPECT_EQ(issued.text(), "Settings!");
        EXPECT_EQ(issued.category(), CRVException::issued);
        EXPECT_EQ(issued.code(), 1064);
        EXPECT_STREQ(thrown.what(), "Settings!");
    }
}

TEST(CRVCommonFilesTest, Paths) {
    // The second argument is a file, and the result is relative to its folder /a. The reverse
    // function below takes the folder itself: "../d/c.pdf" from /a/b gives /a/d/c.pdf.
    EXPECT_EQ(CRVCommon::fullPathToRelativePath("/a/b/c.pdf", "/a/x.ivor"), "b/c.pdf");
    EXPECT_EQ(CRVCommon::fullPathToRelativePath("/d/c.pdf", "/a/x.ivor"), "../d/c.pdf");
    EXPECT_EQ(CRVCommon::fullPathToRelativePath("rel/c.pdf", "/a/x.ivor"), "rel/c.pdf");
    EXPECT_EQ(CRVCommon::relativePathToFullPath("../d/c.pdf", "/a/b"), "/a/d/c.pdf");
    EXPECT_EQ(CRVCommon::relativePathToFullPath("/abs.pdf", "/a/b"), "/abs.pdf");
    EXPECT_EQ(CRVCommon::pathFromUri("file:///tmp/a%20b.pdf"), "/tmp/a b.pdf");
    EXPECT_EQ(CRVCommon::pathFromUri("/tmp/x.pdf"), "/tmp/x.pdf");
    const QString module = CRVCommon::getModuleFolderPath();
    EXPECT_TRUE(module.endsWith('/'));
    // Holds only while the test executable is called brasken_tests; renaming the build target
    // breaks this line.
    EXPECT_TRUE(QFile::exists(module + "brasken_tests")) << module.toStdString();
}

TEST(CRVCommonFilesTest, ResourcesAndClipboardData) {
    QTemporaryDir dir;
    EXPECT_FALSE(CRVCommon::extractFileFromResource(999999, dir.filePath("x")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    EXPECT_TRUE(CRVCommon::loadBitmapFile(dir.filePath("none.bmp")).isNull());
    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(CRVCommon::textToClipHandle("abc"));
    EXPECT_EQ(data->text(), "abc");
}

} // namespace
