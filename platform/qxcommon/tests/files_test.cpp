/*
 * Runs the file helpers against the real file system: private temporary folders, work folders,
 * path URIs and a stream that replaces its target only on commit. A typical test makes a UUID
 * folder, builds its files below it and hands the same string to removeUUIDDirectory at the end,
 * which is a check of its own. Results are confirmed on disk with stat, directory listings and
 * contents read back. Steps within a test depend on each other, as later checks count or read what
 * earlier ones left.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "qxcommon/QXSafeOFStream.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXTempFile.h"
#include "qxcommon/QXUri.h"
#include "qxcommon/QXWorkFolder.h"

using namespace QXCommonNS;
namespace fs = std::filesystem;

namespace {

// Reads from the current position to the end without formatting, so whitespace and NUL bytes are
// kept; the {} is a default-built iterator, which marks the end. The iterators work on the stream
// buffer directly and set no state flags of their own.
std::string readAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

TEST(QXTempFileTest, NewPrivateUUIDFoldersAndTheirRemoval) {
    icu::UnicodeString a = QXTempFile::getTempFileInUUIDDirectory(u"");
    icu::UnicodeString b = QXTempFile::getTempFileInUUIDDirectory(u"");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(u"/"));
    EXPECT_TRUE(a.startsWith(QXTempFile::getSystemTempFolder()));
    fs::path folder(toUTF8(a));
    folder = folder.parent_path(); // drop the trailing separator
    // 36 characters is the text form of a UUID: 32 hex digits and 4 hyphens. With the separator
    // still in place filename() would be empty.
    EXPECT_EQ(folder.filename().string().size(), 36u);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask removes the file type bits that st_mode also carries. 0700 leaves group and others
    // no access at all.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file name is appended, but only a plain one.
    icu::UnicodeString withName = QXTempFile::getTempFileInUUIDDirectory(u"temp.pdf");
    EXPECT_TRUE(withName.endsWith(u"/temp.pdf"));
    // Both names would lead out of the new folder, one through a separator and one by being the
    // parent itself. A refusal shows as an empty result, so a caller has to test for it before
    // building a path.
    EXPECT_TRUE(QXTempFile::getTempFileInUUIDDirectory(u"../x").isEmpty());
    EXPECT_TRUE(QXTempFile::getTempFileInUUIDDirectory(u"..").isEmpty());

    // Removal takes the folder with what is in it, nothing else.
    fs::create_directories(folder / "sub" / "deeper");
    // The unnamed ofstream is destroyed at the end of this statement, which closes the file before
    // the checks look for it.
    std::ofstream(folder / "sub" / "deeper" / "f.txt") << "x";
    // Paths that a recursive delete must not accept, among them the folder that holds the UUID
    // folders, a folder inside one, a path that leaves one again through .., and a relative path
    // that merely ends in the right name.
    const icu::UnicodeString refused[] = {u"", u"/", u"tmp", fromUTF8(folder.parent_path().string()),
                                          fromUTF8(folder.string() + "/sub"), fromUTF8(folder.string() + "/../x"),
                                          fromUTF8("relative/" + folder.filename().string())};
    for (const auto& path : refused) EXPECT_FALSE(QXTempFile::removeUUIDDirectory(path)) << toUTF8(path);
    // A refusal has to come before any deletion, so the deepest file must have outlived the whole
    // loop.
    EXPECT_TRUE(fs::exists(folder / "sub" / "deeper" / "f.txt"));
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(a));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(b));
    // parent_path() of .../temp.pdf has no trailing separator, while a and b were passed with one;
    // both forms are accepted for removal.
    fs::path withNameFolder = fs::path(toUTF8(withName)).parent_path();
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(fromUTF8(withNameFolder.string())));
    EXPECT_FALSE(fs::exists(withNameFolder));
}

// Files in a folder the process made are its scratch files (written without a sync) until the
// folder is removed; nothing else is.
TEST(QXTempFileTest, ScratchFilesAreThoseInTheProcessOwnFolders) {
    const icu::UnicodeString made = QXTempFile::getTempFileInUUIDDirectory(u"");
    ASSERT_FALSE(made.isEmpty());
    const fs::path folder = fs::path(toUTF8(made)).parent_path();
    // None of these files exists yet, so the answer cannot depend on finding the file itself.
    EXPECT_TRUE(QXTempFile::isInUUIDDirectory(folder / "doc.xml"));
    EXPECT_TRUE(QXTempFile::isInUUIDDirectory(folder / "figures" / "f1.svg"));
    // The path means folder/doc.xml although sub does not exist, so .. must be resolved without
    // needing sub on disk.
    EXPECT_TRUE(QXTempFile::isInUUIDDirectory(folder / "sub" / ".." / "doc.xml"));
    EXPECT_FALSE(QXTempFile::isInUUIDDirectory(folder));
    // The text starts with the folder's path but names a file beside it; a plain prefix comparison
    // would give the wrong answer.
    EXPECT_FALSE(QXTempFile::isInUUIDDirectory(folder / ".." / "doc.xml"));
    EXPECT_FALSE(QXTempFile::isInUUIDDirectory(folder.parent_path() / "other" / "doc.xml"));
    EXPECT_FALSE(QXTempFile::isInUUIDDirectory(fs::path(folder.filename()) / "doc.xml"));

    // Written and replaced as any other file.
    {
        QXSafeOFStream out(folder / "doc.xml");
        out << "<doc/>";
        ASSERT_TRUE(out.commit()) << out.getErrorMessage();
    }
    std::ifstream in(folder / "doc.xml");
    EXPECT_EQ(readAll(in), "<doc/>");

    ASSERT_TRUE(QXTempFile::removeUUIDDirectory(made));
    // The same path as in the first check gives the opposite answer now, because the removal also
    // ended the folder's status as one of the process's own.
    EXPECT_FALSE(QXTempFile::isInUUIDDirectory(folder / "doc.xml"));
}

TEST(QXTempFileTest, HonoursTMPDIR) {
    icu::UnicodeString outer = QXTempFile::getTempFileInUUIDDirectory(u"");
    std::string outerPath = toUTF8(outer);
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", outerPath.c_str(), 1);
    // The outer folder was made under the old value, so finding this one below it shows that
    // TMPDIR is read again on each call.
    icu::UnicodeString inner = QXTempFile::getTempFileInUUIDDirectory(u"");
    ::setenv("TMPDIR", "relative/path", 1); // not absolute: ignored
    EXPECT_EQ(QXTempFile::getSystemTempFolder(), icu::UnicodeString(u"/tmp"));
    // Restored before the last checks so that later tests in this process see the old environment;
    // a variable that was absent is unset again and not left with an empty text.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_TRUE(inner.startsWith(outer));
    // The inner folder lies below the outer one and goes with it.
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(outer));
}

// Work folders are private and locked while their object lives; a sweep takes only unlocked
// folders of its own prefix, and of those only the names a work folder can have.
TEST(QXWorkFolderTest, ASweepTakesOnlyUnlockedFoldersOfItsPrefix) {
    const icu::UnicodeString parentName = QXTempFile::getTempFileInUUIDDirectory(u"");
    ASSERT_FALSE(parentName.isEmpty());
    std::string parent;
    parentName.toUTF8String(parent);
    // Drops the trailing separator. The assertion above matters here, as pop_back on an empty
    // string is undefined.
    parent.pop_back();
    const auto make = [&](const std::string& name) {
        fs::create_directories(fs::path(parent) / name / "deep");
        std::ofstream(fs::path(parent) / name / "deep" / "file") << "left over";
    };
    make("run-Ab12Cd");      // a killed run's
    make("run-toolong7");    // not a work folder's name
    make("other-Ab12Cd");    // another prefix
    make("run-host-Xy34Zw"); // a longer prefix that starts the same
    // The link's name fits the pattern and its target is a folder the sweep does take, so this
    // shows that links are neither followed nor removed.
    fs::create_directory_symlink(fs::path(parent) / "run-Ab12Cd", fs::path(parent) / "run-Link01");

    std::string path;
    {
        QXWorkFolder live(parent, "run-");
        ASSERT_TRUE(live.isValid());
        path = live.path();
        const std::string name = fs::path(path).filename().string();
        // 4 is the length of "run-". The fixed length of the rest also lets a sweep tell names
        // apart: Ab12Cd has 6 characters after the prefix and is taken, toolong7 has 8 and
        // host-Xy34Zw has 11, and both stay.
        EXPECT_EQ(name.size(), 4u + QXWorkFolder::kRandomLength);
        // rfind with position 0 can match only at the very start, so a result of 0 means "starts
        // with".
        EXPECT_EQ(name.rfind("run-", 0), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // Only run-Ab12Cd is counted. The live folder fits the prefix and length too, and its lock
        // protects it even from a sweep in the same process.
        EXPECT_EQ(QXWorkFolder::removeUnlockedFolders(parent, "run-"), 1);
        EXPECT_TRUE(fs::is_directory(path));
        for (const char* kept : {"run-toolong7", "other-Ab12Cd", "run-host-Xy34Zw"})
            EXPECT_TRUE(fs::exists(fs::path(parent) / kept)) << kept;
        EXPECT_FALSE(fs::exists(fs::path(parent) / "run-Ab12Cd"));
        // The link's target is gone by now, so fs::exists, which follows links, would say false;
        // is_symlink looks at the link itself.
        EXPECT_TRUE(fs::is_symlink(fs::path(parent) / "run-Link01"));
    }
    EXPECT_FALSE(fs::exists(path));
    for (const fs::directory_entry& e : fs::directory_iterator(parent))
        EXPECT_NE(e.path().filename().string().rfind(".run-new-", 0), 0u) << e.path();
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(parentName));
}

TEST(QXUriTest, PartsAndResolution) {
    QXUri module(u"/opt/corvane/lib/libpathwen.so", QXUriTypeFilePath, nullptr);
    EXPECT_EQ(module.getBaseString(), icu::UnicodeString(u"/opt/corvane/lib/"));
    EXPECT_EQ(module.getFileName(), icu::UnicodeString(u"libpathwen.so"));
    // Resolving against a file uses its folder: sRGB2014.icc takes the place of libpathwen.so.
    QXUri profile(module, u"sRGB2014.icc", QXUriTypeFilePath, nullptr);
    EXPECT_EQ(profile.toString(), icu::UnicodeString(u"/opt/corvane/lib/sRGB2014.icc"));
    EXPECT_TRUE(profile.isInsideBase());
    QXUri folderBase(u"/data/set/", u"pdf2tmp_catalog.xml");
    EXPECT_EQ(folderBase.toString(), icu::UnicodeString(u"/data/set/pdf2tmp_catalog.xml"));
    EXPECT_EQ(QXUri(u"/a/./b/../c.xml").toString(), icu::UnicodeString(u"/a/c.xml"));
    EXPECT_EQ(QXUri(u"c.xml").getBaseString(), icu::UnicodeString());
    EXPECT_EQ(QXUri(u"file:///tmp/a%20b.xml", QXUriTypeURI).toString(), icu::UnicodeString(u"/tmp/a b.xml"));
    EXPECT_TRUE(QXUri(u"http://127.0.0.1/x.xml", QXUriTypeURI).isEmpty());
    // %00 would decode to a NUL, which ends a C path early; the whole URI is dropped and not
    // shortened to /tmp/a.
    EXPECT_TRUE(QXUri(u"file:///tmp/a%00b", QXUriTypeURI).isEmpty());
}

TEST(QXUriTest, TraversalOutOfTheBaseIsDetected) {
    struct Case {
        const char16_t* relative;
        bool inside;
    };
    // Only the final path counts. From /data/set/, a/../../x ends at /data/x and is outside, while
    // sub/../../set/x leaves the folder but comes back to /data/set/x and is inside. An absolute
    // path replaces the base.
    const Case cases[] = {
        {u"image.png", true},
        {u"sub/image.png", true},
        {u"./a/../b.png", true},
        {u"../image.png", false},
        {u"a/../../x", false},
        {u"/etc/passwd", false},
        {u"sub/../../set/x", true},
        {u"..", false},
        {u"", true},
    };
    for (const auto& c : cases) {
        QXUri u(u"/data/set/", c.relative);
        EXPECT_EQ(u.isInsideBase(), c.inside) << toUTF8(icu::UnicodeString(c.relative));
        // The folder is given without its trailing separator here and with one in the constructor;
        // both checks must agree.
        EXPECT_EQ(u.isInside(u"/data/set"), c.inside) << toUTF8(icu::UnicodeString(c.relative));
    }
    // The text /data/set is a prefix of /data/settings, so the comparison has to stop at a
    // separator.
    EXPECT_FALSE(QXUri(u"/data/settings/x").isInside(u"/data/set"));
    EXPECT_TRUE(QXUri(u"rel/x").isInside(u"rel"));
    EXPECT_FALSE(QXUri(u"/rel/x").isInside(u"rel"));
    QXUri relativeBase(u"catalog.xml", u"../x.xml");
    EXPECT_FALSE(relativeBase.isInsideBase());
}

TEST(QXUriTest, StreamsOpenOnlyWhatCanBeOpened) {
    icu::UnicodeString folder = QXTempFile::getTempFileInUUIDDirectory(u"");
    QXUri file(folder, u"data.bin");
    EXPECT_FALSE(file.isFileExists());
    // Failure is a null pointer and not a stream in a failed state, so callers test the pointer. A
    // stream that is returned belongs to the caller.
    EXPECT_EQ(file.getIStream(), nullptr);
    {
        std::unique_ptr<std::ostream> out(file.getOStream());
        ASSERT_TRUE(out);
        *out << "abc";
    } // deleted in a good state: the file is written
    EXPECT_TRUE(file.isFileExists());
    EXPECT_EQ(file.getOStream(false), nullptr); // exists: not overwritten
    {
        std::unique_ptr<std::ostream> out(file.getOStream());
        *out << "partial";
        out->setstate(std::ios::badbit); // a failed writer: the old file stays
    }
    std::unique_ptr<std::istream> in(file.getIStream());
    ASSERT_TRUE(in);
    EXPECT_EQ(readAll(*in), "abc");
    // On Linux a folder can be opened for reading and fail only at the first read, so it has to be
    // recognised beforehand.
    EXPECT_EQ(QXUri(folder).getIStream(), nullptr); // a folder
    EXPECT_EQ(QXUri().getIStream(), nullptr);
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
}

TEST(QXSafeOFStreamTest, CommitReplacesDiscardKeeps) {
    icu::UnicodeString folder = QXTempFile::getTempFileInUUIDDirectory(u"");
    fs::path target = fs::path(toUTF8(folder)) / "out.txt";
    std::ofstream(target) << "old";
    {
        QXSafeOFStream s(target);
        s << "new";
    } // neither committed nor asked to: discarded
    // readAll takes a non-const reference, which a temporary ifstream cannot bind to; the
    // dereferenced unique_ptr can, and it lives until the statement ends.
    EXPECT_EQ(readAll(*std::make_unique<std::ifstream>(target)), "old");
    {
        QXSafeOFStream s(target);
        s << "new";
        EXPECT_TRUE(s.commit());
        // The file already holds the new text at this point, so false from a repeated commit does
        // not mean that the target is unchanged.
        EXPECT_FALSE(s.commit()); // only once
    }
    EXPECT_EQ(readAll(*std::make_unique<std::ifstream>(target)), "new");
    QXSafeOFStream missing(fs::path(toUTF8(folder)) / "no" / "such" / "file");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.good());
    EXPECT_FALSE(missing.getErrorMessage().empty());
    QXSafeOFStream onFolder(fs::path(toUTF8(folder)));
    EXPECT_FALSE(onFolder.isOpen());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(toUTF8(folder)))) ++entries;
    // The one entry is out.txt: neither the discarded stream nor the two failed opens left a
    // temporary file.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
}

TEST(QXSafeOFStreamTest, WriteFileReplacesWholeOrNotAtAll) {
    icu::UnicodeString folder = QXTempFile::getTempFileInUUIDDirectory(u"");
    const fs::path dir(toUTF8(folder));
    // Both modes share the folder, so the second round meets the files of the first: out.bin is
    // set back to "old" and empty.bin is replaced by another empty file.
    for (const QXSafeOFStream::Sync sync : {QXSafeOFStream::Sync::Durable, QXSafeOFStream::Sync::Scratch}) {
        std::ofstream(dir / "out.bin") << "old";
        // The NUL in the middle shows that the size decides and not a terminator.
        const char bytes[] = {'a', '\0', 'b'};
        ASSERT_TRUE(QXSafeOFStream::writeFile(dir / "out.bin", bytes, sizeof bytes, sync));
        EXPECT_EQ(readAll(*std::make_unique<std::ifstream>(dir / "out.bin")), std::string(bytes, sizeof bytes));
        ASSERT_TRUE(QXSafeOFStream::writeFile(dir / "empty.bin", nullptr, 5, sync)); // no data: an empty file
        EXPECT_EQ(fs::file_size(dir / "empty.bin"), 0u);
        EXPECT_FALSE(QXSafeOFStream::writeFile(dir / "no" / "out.bin", bytes, sizeof bytes, sync));
        EXPECT_FALSE(QXSafeOFStream::writeFile(dir, bytes, sizeof bytes, sync)); // a folder stays one
        EXPECT_TRUE(fs::is_directory(dir));
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // A directory iterator gives no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"empty.bin", "out.bin"})); // no temporary file left
    }
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
}

// Files committed as scratch (or with their data only) are made durable later, by their folders
// or by the whole tree: every regular file and folder is synced, and nothing else is opened (a
// FIFO would block the open).
TEST(QXSafeOFStreamTest, ScratchFilesAreSyncedByTheirFoldersOrTheirWholeTree) {
    icu::UnicodeString folder = QXTempFile::getTempFileInUUIDDirectory(u"");
    const fs::path dir(toUTF8(folder));
    fs::create_directories(dir / "staged" / "images");
    ASSERT_TRUE(QXSafeOFStream::writeFile(dir / "staged" / "main.txt", "text", 4, QXSafeOFStream::Sync::Scratch));
    ASSERT_TRUE(QXSafeOFStream::writeFile(dir / "staged" / "images" / "a.png", "png", 3, QXSafeOFStream::Sync::Scratch));
    // Both links lead nowhere; a sync that followed them would fail on the missing target.
    fs::create_symlink(dir / "nowhere", dir / "staged" / "dangling");
    fs::create_directory_symlink(dir / "nowhere-either", dir / "staged" / "images" / "loop");
    ASSERT_EQ(::mkfifo((dir / "staged" / "pipe").c_str(), 0600), 0);

    ASSERT_TRUE(QXSafeOFStream::writeFile(dir / "staged" / "images" / "b.png", "png", 3, QXSafeOFStream::Sync::Data));
    EXPECT_EQ(readAll(*std::make_unique<std::ifstream>(dir / "staged" / "images" / "b.png")), "png");

    EXPECT_TRUE(QXSafeOFStream::syncTree(dir / "staged"));
    // Takes file paths but syncs the folders holding them, here staged/images and staged.
    EXPECT_TRUE(QXSafeOFStream::syncFolders({dir / "staged" / "images" / "b.png", dir / "staged" / "main.txt"}));
    EXPECT_TRUE(QXSafeOFStream::syncFolders({}));

    // Successful calls need not reset errno, so it is zeroed to make sure ENOENT comes from the
    // call under test.
    errno = 0;
    EXPECT_FALSE(QXSafeOFStream::syncTree(dir / "missing"));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // One folder exists and one does not: a single failure makes the whole call false.
    EXPECT_FALSE(QXSafeOFStream::syncFolders({dir / "staged" / "main.txt", dir / "missing" / "b.png"}));
    EXPECT_EQ(errno, ENOENT);
    fs::create_directory_symlink(dir / "staged" / "images", dir / "staged" / "linked");
    EXPECT_TRUE(QXSafeOFStream::syncTree(dir / "staged"));                            // the link to a folder is passed over
    // a.png can be reached through the link, so the failure comes from the link standing in the
    // folder's place, not from a missing file.
    EXPECT_FALSE(QXSafeOFStream::syncFolders({dir / "staged" / "linked" / "a.png"})); // nor followed
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
}

TEST(QXSafeOFStreamTest, BytesBeingWrittenHaveNoNameAKilledRunCouldLeave) {
    icu::UnicodeString folder = QXTempFile::getTempFileInUUIDDirectory(u"");
    const fs::path dir(toUTF8(folder));
    const auto names = [&] {
        std::vector<std::string> list;
        for (const auto& e : fs::directory_iterator(dir)) list.push_back(e.path().filename().string());
        return list;
    };
    // Only where the file system offers files without a name; elsewhere the named temporary
    // file beside the target is the way.
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) {
        // GTEST_SKIP returns from the test, so the folder must be removed before it.
        EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
        GTEST_SKIP() << "no O_TMPFILE here";
    }
    ::close(probe);
    std::ofstream(dir / "out.txt") << "old";
    {
        QXSafeOFStream s(dir / "out.txt");
        s << std::string(200000, 'x');
        // Brings the bytes to the file before the listing, so that an extra name would show while
        // the data is written but not yet committed.
        s.flush();
        EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
        EXPECT_TRUE(s.commit());
    }
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(fs::file_size(dir / "out.txt"), 200000u);
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
}

} // namespace
