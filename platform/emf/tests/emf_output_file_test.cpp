/*
 * Checks QXEmfOutputFile on real files in a temporary folder: a commit that succeeds, failures in
 * opening and renaming, and a file dropped without a commit. Each test also looks at the folder's
 * entries, because a leftover temporary file would show up there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"
#include "qxemf/QXEmfOutputFile.h"

using namespace QXEMFNS;

TEST(EmfOutputFile, CommitReplacesTheTargetWholeAndLeavesNothingElse) {
    TempFolder folder;
    const std::string target = folder.file("figure.emf");
    TempFolder::writeAll(target, "old");
    QXEmfOutputFile out;
    ASSERT_TRUE(out.open(target)) << out.error();
    // Until the commit the target keeps its old content.
    EXPECT_EQ(TempFolder::readAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // The old target and the temporary file beside it.
    EXPECT_EQ(folder.entries().size(), 2u);
    ASSERT_TRUE(out.commit({1, 2, 3, 4}));
    EXPECT_EQ(TempFolder::readAll(target), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"figure.emf"}));
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0044 is the read bit for group and others. Creating with 0666 under a umask of 022 gives
    // 0644, which keeps both; a umask of 077 would clear them.
    EXPECT_NE(st.st_mode & 0044, 0u) << "the file takes the usual permissions, not a private temporary mode";
}

TEST(EmfOutputFile, FailuresLeaveNoFileAndSaySo) {
    TempFolder folder;
    QXEmfOutputFile out;
    EXPECT_FALSE(out.open(folder.file("missing/figure.emf")));
    EXPECT_NE(out.error().find("figure.emf"), std::string::npos);
    EXPECT_FALSE(out.open(folder.file("")));
    // After the failed opens there is no descriptor, so the commit must refuse.
    EXPECT_FALSE(out.commit({1}));

    // The rename fails when the target is a folder with content: the folder stays as it was.
    const std::string blocked = folder.file("blocked");
    std::filesystem::create_directory(blocked);
    TempFolder::writeAll(blocked + "/keep", "k");
    // Opening succeeds because it only creates a file beside the folder; the conflict appears at
    // the rename.
    ASSERT_TRUE(out.open(blocked));
    EXPECT_FALSE(out.commit({1, 2, 3}));
    EXPECT_FALSE(out.error().empty());
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"blocked"}));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

TEST(EmfOutputFile, AnUncommittedFileIsDiscarded) {
    TempFolder folder;
    {
        // The inner scope runs the destructor before the folder is examined.
        QXEmfOutputFile out;
        ASSERT_TRUE(out.open(folder.file("figure.emf")));
    }
    EXPECT_TRUE(folder.entries().empty());
}
