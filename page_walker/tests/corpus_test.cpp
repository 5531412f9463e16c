// Every PDF of the shared corpus: opened (with its password), every page walked to its end.
#include "WalkerFixture.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Relative to the working directory of the test run; from anywhere else the folder is not found
// and the test skips.
const fs::path CorpusFolder = "../shared/corpus/pdf";

// user= passwords of MANIFEST.tsv by file name ("(empty)" means none).
std::map<std::string, std::string> userPasswords()
{
    std::map<std::string, std::string> result;
    std::ifstream in(CorpusFolder.parent_path() / "MANIFEST.tsv");
    std::string line;
    int passwordColumn = -1;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            // For the last cell tab is npos, so the count is huge and substr stops at the end of
            // the line.
            cells.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        // Lines are passed over as headers until one has a "password" cell; its index then applies
        // to the rows below.
        if (passwordColumn < 0) {
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i] == "password") passwordColumn = static_cast<int>(i);
            continue;
        }
        // A row too short to reach the password column would be indexed out of range below.
        if (passwordColumn >= static_cast<int>(cells.size())) continue;
        const std::string& p = cells[passwordColumn];
        for (size_t start = 0; start < p.size();) {
            size_t end = p.find(';', start);
            if (end == std::string::npos) end = p.size();
            const std::string part = p.substr(start, end - start);
            // "owner=a;user=b" is cut at the semicolon, and "user=b" stores "b" under the file
            // name in the first cell.
            if (part.rfind("user=", 0) == 0 && part != "user=(empty)") result[cells[0]] = part.substr(5);
            start = end + 1;
        }
    }
    return result;
}

TEST(PathwenCorpus, EveryPageOfEveryFileIsWalked)
{
    if (!fs::is_directory(CorpusFolder)) GTEST_SKIP() << "no corpus at " << CorpusFolder;
    const auto passwords = userPasswords();
    int files = 0, walked = 0;
    long long texts = 0;
    for (const auto& entry : fs::directory_iterator(CorpusFolder)) {
        if (entry.path().extension() != ".pdf") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        QXPDFExplorer x;
        int flags = 0;
        int r = x.OpenPdfFile(in, flags, 0);
        // 2049 can also mean that only copying is forbidden; bit 1 of the flags tells that a user
        // password is needed.
        if (r == 2049 && (flags & 2)) {
            auto it = passwords.find(name);
            ASSERT_NE(it, passwords.end()) << "no password for an encrypted file";
            r = x.SetPassword(2, icu::UnicodeString::fromUTF8(it->second));
            ASSERT_EQ(r, 0);
        }
        const bool damaged = name.rfind("bad-", 0) == 0;
        // A 2049 still standing here is the copying ban, which does not stop the walk.
        if (r != 0 && r != 2049) {
            EXPECT_TRUE(damaged) << "open result " << r;
            // A failed open must be closed too, since the explorers here share the thread's
            // session.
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
        x.GetDocumentInfo();
        // GetOutlineCount rebuilds the table that GetOutline reads, so it runs once, ahead of the
        // loop.
        for (int i = 0, n = x.GetOutlineCount(); i < n; ++i) x.GetOutline(i);
        for (int i = 0, n = x.GetThreadsCount(); i < n; ++i) x.GetThread(i);
        x.ClosePdfFile();
        ++walked;
    }
    EXPECT_GE(files, 80);
    // Files that failed to open are counted but not walked: of 80, at least 78 must get through.
    EXPECT_GE(walked, files - 2);
    EXPECT_GT(texts, 10000);
}

} // namespace
