// Every PDF of the shared corpus: opened (with its password), every page walked to its end.
#include "WalkerFixture.h"

#include <fstream>

#include "testsupport/CorpusManifest.h"

namespace {

TEST(PathwenCorpus, EveryPageOfEveryFileIsWalked) {
    const auto corpus = testsupport::ReadCorpusManifest();
    // Without a corpus the test is skipped, not failed, so a checkout that lacks the files can
    // still run the suite.
    if (corpus.empty()) GTEST_SKIP() << "no corpus at " << testsupport::CorpusFolder();
    int files = 0, walked = 0;
    long long texts = 0;
    for (const testsupport::CorpusFile& f : corpus) {
        const std::string& name = f.name;
        SCOPED_TRACE(name);
        ++files;
        std::ifstream in(f.path, std::ios::binary);
        QXPDFExplorer x;
        int flags = 0;
        int r = x.OpenPdfFile(in, flags, 0);
        // Flag 2 means that the file needs its user password before it can be read. A result of
        // 2049 without that flag goes on to the walk as it is.
        if (r == 2049 && (flags & 2)) {
            ASSERT_FALSE(f.userPassword.empty()) << "no password for an encrypted file";
            r = x.SetPassword(2, icu::UnicodeString::fromUTF8(f.userPassword));
            ASSERT_EQ(r, 0);
        }
        // Only files named bad- may fail to open; one that does open is walked like the others.
        const bool damaged = name.rfind("bad-", 0) == 0;
        if (r != 0 && r != 2049) {
            EXPECT_TRUE(damaged) << "open result " << r;
            x.ClosePdfFile();
            continue;
        }
        for (int p = 1; p <= x.GetPageCount(); ++p) {
            x.SetTargetBoxType(QXPW_CropBox);
            ASSERT_EQ(x.BeginPage(p), 0) << "page " << p;
            int items = 0;
            for (int t; (t = x.LoadContents()) != QXPW_ContentEnd; ++items) {
                ASSERT_TRUE(t == QXPW_ContentText || t == QXPW_ContentGraphic || t == QXPW_ContentImage ||
                            t == QXPW_ContentForm);
                if (t == QXPW_ContentText) ++texts;
            }
            x.EndPage();
        }
        // The values are not compared; reading them for every opened file must simply come to an
        // end.
        x.GetDocumentInfo();
        for (int i = 0, n = x.GetOutlineCount(); i < n; ++i) x.GetOutline(i);
        for (int i = 0, n = x.GetThreadsCount(); i < n; ++i) x.GetThread(i);
        x.ClosePdfFile();
        ++walked;
    }
    EXPECT_GE(files, 80);
    // At most two files may be refused, and the other two bounds keep the test from passing on a
    // corpus that is nearly empty or yields hardly any text.
    EXPECT_GE(walked, files - 2);
    EXPECT_GT(texts, 10000);
}

} // namespace
