/*
 * Exercises the archive writer and reader on real files in a fresh temporary folder. Writer tests
 * call create, then addBuffer or addFile, then commit, and afterwards compare the folder's
 * listing, because a failed save must leave no trace there. Reader tests mostly take archives
 * built with libzip directly, some with hostile names or a falsified size, and check both the
 * error code and that no output file remains. Two tests lower the file-size limit of the whole
 * process, so they restore it before judging any result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>

#include <zip.h>

#include "qxzip/QXZipReader.h"
#include "qxzip/QXZipWriter.h"
#include "testsupport/TempDir.h"

using namespace QXZipNS;
namespace fs = std::filesystem;

namespace {

// Paths in a private temporary folder as strings, the form the archive functions take.
struct TempFolder : testsupport::TempDir {
    // The name may hold slashes to reach nested paths, but it must be relative: operator/ lets an
    // absolute name replace the folder.
    std::string file(const std::string& name) const { return (path() / name).string(); }
};

// The unnamed stream is closed at the end of the statement, so the bytes can be read back by the
// very next line of a test.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixed seed gives the same bytes on each run. Such bytes hardly compress, which DiskFull
// relies on: 200000 of them must still exceed 65536 in the archive.
std::string randomBytes(size_t n) {
    std::mt19937 rng(42);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Builds an archive with libzip directly, so names our writer refuses can be stored.
void rawArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // A failed ASSERT leaves just this helper; the calling test carries on.
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // With the last argument 0 the buffer stays the caller's, and libzip reads it as late as
        // zip_close. The entries must therefore outlive that call, and the loop binds by reference
        // so that the pointers lead to the vector's own strings.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

TEST(QXZipWriterTest, WritesEntriesThatTheReaderListsAndExtracts) {
    TempFolder dir;
    writeFile(dir.file("a.pdf"), "%PDF-1.4 body");
    QXZipWriter w;
    ASSERT_TRUE(w.create(dir.file("out.zip")));
    ASSERT_TRUE(w.addBuffer("Corvane/main.xml", "<x/>"));
    ASSERT_TRUE(w.addFile("Corvane/main.pdf", dir.file("a.pdf")));
    ASSERT_TRUE(w.commit()) << w.lastError();
    // The comparison is exact, so a temporary file left beside out.zip would fail it.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.pdf", "out.zip"}));

    QXZipReader r;
    ASSERT_TRUE(r.open(dir.file("out.zip")));
    const auto list = r.entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Corvane/main.xml");
    EXPECT_EQ(list[1].name, "Corvane/main.pdf");
    // The uncompressed size: 8 characters of the version mark, a space and 4 letters make 13.
    EXPECT_EQ(list[1].size, 13u);
    // The flag makes the match ignore case. The result is an index into the entry list, or -1 when
    // nothing matches.
    EXPECT_EQ(r.find("CORVANE/Main.PDF", true), 1);
    EXPECT_EQ(r.find("CORVANE/Main.PDF", false), -1);
    ASSERT_TRUE(r.extractToFile(1, dir.file("copy.pdf")));
    EXPECT_EQ(readFile(dir.file("copy.pdf")), "%PDF-1.4 body");

    // The system's own unzip agrees.
    const std::string cmd = "unzip -l " + dir.file("out.zip") + " > " + dir.file("list.txt");
    // The shell creates list.txt in the same folder, so this has to come after the check of the
    // folder's listing.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string listing = readFile(dir.file("list.txt"));
    EXPECT_NE(listing.find("Corvane/main.xml"), std::string::npos);
    EXPECT_NE(listing.find("Corvane/main.pdf"), std::string::npos);
}

TEST(QXZipWriterTest, AnArchiveWithoutEntriesIsStillAnArchive) {
    TempFolder dir;
    QXZipWriter w;
    ASSERT_TRUE(w.create(dir.file("empty.zip")));
    // By default libzip leaves no file for an archive that ends up without entries, hence a case
    // of its own.
    ASSERT_TRUE(w.commit()) << w.lastError();
    QXZipReader r;
    ASSERT_TRUE(r.open(dir.file("empty.zip")));
    EXPECT_TRUE(r.entries().empty());
}

TEST(QXZipWriterTest, RefusesUnsafeEntryNames) {
    TempFolder dir;
    QXZipWriter w;
    ASSERT_TRUE(w.create(dir.file("out.zip")));
    EXPECT_FALSE(w.addBuffer("../evil", "x"));
    // One refused name spoils the whole save, and not even an empty out.zip appears.
    EXPECT_FALSE(w.commit());
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

// A failed save leaves the archive that was there byte for byte, and no temporary file.
class QXZipWriterFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir.file("old.zip"), "previous archive bytes");
        writeFile(dir.file("data.bin"), randomBytes(200000));
    }
    // Expects exactly the two files of SetUp, so a test that adds others must remove them before
    // calling this.
    void expectOldArchiveKept() {
        EXPECT_EQ(readFile(dir.file("old.zip")), "previous archive bytes");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"data.bin", "old.zip"}));
    }
    TempFolder dir;
};

TEST_F(QXZipWriterFailureTest, MissingSourceFile) {
    QXZipWriter w;
    ASSERT_TRUE(w.create(dir.file("old.zip")));
    ASSERT_TRUE(w.addBuffer("a.txt", "a"));
    // The failure sticks: commit refuses too, although a.txt was accepted before.
    EXPECT_FALSE(w.addFile("b.pdf", dir.file("missing.pdf")));
    EXPECT_FALSE(w.commit());
    expectOldArchiveKept();
}

TEST_F(QXZipWriterFailureTest, SourceVanishesBeforeCommit) {
    writeFile(dir.file("gone.pdf"), "x");
    QXZipWriter w;
    ASSERT_TRUE(w.create(dir.file("old.zip")));
    ASSERT_TRUE(w.addFile("b.pdf", dir.file("gone.pdf")));
    // Adding succeeded while the file existed; commit still needs it on disk.
    fs::remove(dir.file("gone.pdf"));
    EXPECT_FALSE(w.commit());
    expectOldArchiveKept();
}

TEST_F(QXZipWriterFailureTest, DiskFull) {
    // A file-size limit makes every write past 64 KiB fail, as a full disk would.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with EFBIG instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The hard limit stays as it was, since an unprivileged process could not raise it again
    // afterwards.
    small.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // No ASSERT from here until the limit is restored: its early return would leave the limit and
    // the ignored signal in force for later tests.
    QXZipWriter w;
    bool created = w.create(dir.file("old.zip"));
    bool added = created && w.addFile("data.bin", dir.file("data.bin"));
    bool committed = added && w.commit();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(added);
    EXPECT_FALSE(committed);
    // The system's reason stays known, so that the user can be told the disk is full.
    EXPECT_EQ(w.lastErrno(), EFBIG) << w.lastError();
    expectOldArchiveKept();
}

TEST_F(QXZipWriterFailureTest, TargetCannotBeReplaced) {
    fs::create_directory(dir.file("target"));
    // A file cannot be renamed over a folder, and the content keeps this one from being removed
    // like an empty one. The failure shows up in commit, not in create.
    writeFile(dir.file("target/inside"), "x");
    QXZipWriter w;
    ASSERT_TRUE(w.create(dir.file("target")));
    ASSERT_TRUE(w.addBuffer("a.txt", "a"));
    EXPECT_FALSE(w.commit());
    fs::remove_all(dir.file("target"));
    expectOldArchiveKept();
}

TEST_F(QXZipWriterFailureTest, FolderMissing) {
    QXZipWriter w;
    EXPECT_FALSE(w.create(dir.file("no/such/folder/x.zip")));
    expectOldArchiveKept();
}

// An empty result means refused. A leading "./" is dropped and a trailing slash is kept. Two dots
// matter as a whole component: "a..b/c" passes, while "a/.." is refused even though it does not
// climb out.
TEST(QXZipEntryPathTest, SafeAndUnsafeNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Corvane/main.xml", "Corvane/main.xml"},
        {"a.txt", "a.txt"},
        {"./a/b", "a/b"},
        {"dir/", "dir/"},
        {"a..b/c", "a..b/c"},
        {"../x", ""},
        {"a/../../x", ""},
        {"a/..", ""},
        {"/etc/passwd", ""},
        {"C:/x", ""},
        {"c:x", ""},
        {"a\\..\\x", ""},
        {"a//b", ""},
        {"", ""},
        {".", ""},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(safeEntryPath(name), expected) << name;
}

TEST(QXZipReaderTest, HostileNamesRefuseTheWholeArchive) {
    for (const std::string bad : {"../escape.txt", "/tmp/abs.txt", "ok/../../up.txt", "x\\..\\..\\y"}) {
        TempFolder dir;
        // The harmless entry comes first, so checking names one by one during extraction would
        // already have written fine.txt.
        rawArchive(dir.file("bad.zip"), {{"fine.txt", "ok"}, {bad, "evil"}});
        QXZipReader r;
        ASSERT_TRUE(r.open(dir.file("bad.zip")));
        EXPECT_FALSE(r.extractAll(dir.file("out"))) << bad;
        EXPECT_FALSE(fs::exists(dir.file("out/fine.txt"))) << "nothing is written before the check";
        EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape.txt"));
    }
}

TEST(QXZipReaderTest, ExtractAllBuildsFoldersAndNeverFollowsLinks) {
    TempFolder dir;
    // Folder b/c has no entry of its own, so extraction must create the missing parents.
    rawArchive(dir.file("a.zip"), {{"Corvane/", ""}, {"Corvane/main.xml", "<x/>"}, {"b/c/d.txt", "d"}});
    QXZipReader r;
    ASSERT_TRUE(r.open(dir.file("a.zip")));
    ASSERT_TRUE(r.extractAll(dir.file("out"))) << r.lastError();
    EXPECT_EQ(readFile(dir.file("out/Corvane/main.xml")), "<x/>");
    EXPECT_EQ(readFile(dir.file("out/b/c/d.txt")), "d");

    // A link planted in the destination is not written through.
    TempFolder dir2;
    fs::create_directory(dir2.file("out"));
    // The link dangles until its target is created on the next line. Followed, it would carry
    // b/c/d.txt to elsewhere/c/d.txt.
    fs::create_directory_symlink(dir2.file("elsewhere"), dir2.file("out/b"));
    fs::create_directory(dir2.file("elsewhere"));
    QXZipReader r2;
    ASSERT_TRUE(r2.open(dir.file("a.zip")));
    EXPECT_FALSE(r2.extractAll(dir2.file("out")));
    EXPECT_FALSE(fs::exists(dir2.file("elsewhere/c/d.txt")));
}

TEST(QXZipReaderTest, SizeLimitsStopExpansion) {
    TempFolder dir;
    // 8 MiB of zeros deflate to roughly 8 KiB, about a thousandfold, far above the ratio of 100
    // used below.
    rawArchive(dir.file("bomb.zip"), {{"zeros.bin", std::string(8 << 20, '\0')}});
    QXZipLimits small;
    small.maxEntrySize = 1 << 20;
    QXZipReader r;
    ASSERT_TRUE(r.open(dir.file("bomb.zip"), small));
    EXPECT_FALSE(r.extractToFile(0, dir.file("zeros.bin")));
    EXPECT_EQ(r.lastErrorCode(), QXZipError::TooLarge);
    EXPECT_FALSE(fs::exists(dir.file("zeros.bin")));

    QXZipLimits ratio;
    ratio.maxRatio = 100;
    ratio.ratioFloor = 1 << 20;
    QXZipReader r2;
    ASSERT_TRUE(r2.open(dir.file("bomb.zip"), ratio));
    EXPECT_FALSE(r2.extractAll(dir.file("out")));
    EXPECT_EQ(r2.lastErrorCode(), QXZipError::TooLarge);

    QXZipLimits entries;
    // Zero is a real limit here, not a sign for unlimited, and it already applies in open.
    entries.maxEntries = 0;
    QXZipReader r3;
    EXPECT_FALSE(r3.open(dir.file("bomb.zip"), entries));
    EXPECT_EQ(r3.lastErrorCode(), QXZipError::TooManyEntries);

    // A full disk while unpacking is told apart from a bad archive.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 65536;
    QXZipLimits lax;
    // Puts the ratio limit out of reach, so that the write error is what stops the extraction.
    lax.maxRatio = uint64_t(1) << 30;
    QXZipReader r4;
    ASSERT_TRUE(r4.open(dir.file("bomb.zip"), lax));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool extracted = r4.extractToFile(0, dir.file("zeros.bin"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(extracted);
    EXPECT_EQ(r4.lastErrorCode(), QXZipError::FileError);
    EXPECT_EQ(r4.lastErrno(), EFBIG);
    EXPECT_FALSE(fs::exists(dir.file("zeros.bin")));
}

TEST(QXZipReaderTest, AnEntryLargerThanDeclaredIsCutOff) {
    TempFolder dir;
    rawArchive(dir.file("lie.zip"), {{"big.bin", std::string(300000, 'a')}});
    // Declare a far smaller uncompressed size in the local and central headers.
    std::string bytes = readFile(dir.file("lie.zip"));
    auto patch = [&](size_t at) {
        const uint32_t fake = 1000;
        // ZIP stores its numbers in little-endian order, so copying the native integer presumes a
        // machine of that order.
        std::memcpy(&bytes[at], &fake, 4);
    };
    // The first local header starts at byte 0 and holds the uncompressed size at offset 22.
    patch(22);
    // The central record follows the compressed data, whose length is not known here, so its
    // signature is searched for; the size sits 24 bytes into it.
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    patch(central + 24);
    writeFile(dir.file("lie.zip"), bytes);

    QXZipReader r;
    ASSERT_TRUE(r.open(dir.file("lie.zip")));
    // The reader reports the declared 1000, while the data still unpacks to 300000 bytes.
    ASSERT_EQ(r.entries().at(0).size, 1000u);
    EXPECT_FALSE(r.extractToFile(0, dir.file("big.bin")));
    EXPECT_FALSE(fs::exists(dir.file("big.bin")));
}

TEST(QXZipReaderTest, NotAnArchive) {
    TempFolder dir;
    writeFile(dir.file("x.zip"), "this is not a zip file at all");
    QXZipReader r;
    EXPECT_FALSE(r.open(dir.file("x.zip")));
    EXPECT_EQ(r.lastErrorCode(), QXZipError::NotArchive);
    // A missing file yields the same code as a file that is no archive.
    EXPECT_FALSE(r.open(dir.file("missing.zip")));
    EXPECT_EQ(r.lastErrorCode(), QXZipError::NotArchive);
    EXPECT_FALSE(r.open(dir.path().string()));
}

} // namespace
