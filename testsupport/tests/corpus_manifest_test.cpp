// The corpus manifest reader, on a manifest of its own and on the shared corpus when present.
#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/CorpusManifest.h"
#include "testsupport/TempDir.h"

namespace ts = testsupport;

TEST(CorpusManifest, RowsGivePathsPasswordsFeaturesAndTruths) {
    ts::TempDir dir;
    // The rows differ on purpose: one ends in CRLF, one is blank and one has nothing but a name.
    // The blank line must not count, which leaves four files.
    dir.write("MANIFEST.tsv",
              "file\tsource\tpages\tfeatures\tpassword\ttruth\n"
              "plain.pdf\tx\t3\tstream,rotated\t-\t-\n"
              "both.pdf\tx\t?\t-\tuser=u1;owner=o1\ta.csv,sub/b.xml\n"
              "owner-only.pdf\tx\t1\t-\tuser=(empty);owner=o2\t-\r\n"
              "\n"
              "short.pdf\n");
    const std::vector<ts::CorpusFile> files = ts::ReadCorpusManifest(dir.path());
    ASSERT_EQ(files.size(), 4u);

    EXPECT_EQ(files[0].name, "plain.pdf");
    EXPECT_EQ(files[0].path, dir.path() / "pdf" / "plain.pdf");
    EXPECT_EQ(files[0].pages, 3);
    EXPECT_FALSE(files[0].encrypted);
    EXPECT_TRUE(files[0].hasFeature("rotated"));
    // The cell is split at its commas, so the whole cell is not a feature itself.
    EXPECT_FALSE(files[0].hasFeature("stream,rotated"));
    EXPECT_TRUE(files[0].truthFiles.empty());

    // A page count of "?" is read as -1.
    EXPECT_EQ(files[1].pages, -1);
    EXPECT_TRUE(files[1].encrypted);
    EXPECT_EQ(files[1].userPassword, "u1");
    EXPECT_EQ(files[1].ownerPassword, "o1");
    // With both passwords given, the owner password is the one that gives full rights.
    EXPECT_EQ(files[1].fullRightsPassword(), "o1");
    ASSERT_EQ(files[1].truthFiles.size(), 2u);
    EXPECT_EQ(files[1].truthFiles[1], dir.path() / "truth" / "sub" / "b.xml");

    // An empty user password still counts as encryption, and "(empty)" must not be taken as the
    // password text.
    EXPECT_TRUE(files[2].encrypted);
    EXPECT_EQ(files[2].userPassword, "");
    EXPECT_EQ(files[2].ownerPassword, "o2");

    EXPECT_EQ(files[3].name, "short.pdf");
    EXPECT_FALSE(files[3].encrypted);

    // A missing folder gives an empty list instead of an error, and the next test relies on that
    // to skip itself.
    EXPECT_TRUE(ts::ReadCorpusManifest(dir.path() / "missing").empty());
}

TEST(CorpusManifest, TheSharedCorpusListsFilesThatExist) {
    const std::vector<ts::CorpusFile> files = ts::ReadCorpusManifest();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << ts::CorpusFolder();
    int encrypted = 0;
    for (const ts::CorpusFile& f : files) {
        EXPECT_TRUE(std::filesystem::exists(f.path)) << f.name;
        for (const auto& truth : f.truthFiles) EXPECT_TRUE(std::filesystem::exists(truth)) << truth;
        encrypted += f.encrypted;
    }
    // Makes sure the corpus has at least one file that needs the password columns.
    EXPECT_GT(encrypted, 0);
}
