// Every corpus file that opens renders its first page, as it is and with its text left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "qxrender/PDFDocument.h"

using namespace QXRenderNS;
namespace fs = std::filesystem;

TEST(RenderCorpus, FirstPagesRenderWithAndWithoutText) {
    const fs::path corpus = "../shared/corpus";
    // The path is relative, so the test depends on the working directory.
    if (!fs::exists(corpus / "MANIFEST.tsv")) GTEST_SKIP() << "no corpus";
    std::map<std::string, std::u16string> passwords;
    {
        std::ifstream manifest(corpus / "MANIFEST.tsv");
        std::string line;
        const std::regex user("user=([A-Za-z0-9]+)");
        while (std::getline(manifest, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, user)) continue;
            const std::string password = m[1].str();
            // The file name ends at the first tab. Widening the password char by char is enough,
            // as the pattern admits just ASCII letters and digits.
            passwords[line.substr(0, line.find('\t'))] = std::u16string(password.begin(), password.end());
        }
    }
    int rendered = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "pdf")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        PDFDocument doc;
        // A file without a password in the manifest gets an empty one from operator[].
        if (!doc.openDocument(entry.path().string(), passwords[name])) {
            EXPECT_TRUE(name.rfind("bad-", 0) == 0);
            continue;
        }
        if (doc.getPageCount() < 1) continue;
        const TwipSize size = doc.getPageSize(1);
        const TwipRect whole{0, 0, size.cx, size.cy};
        for (int mode = 0; mode < 2; ++mode) {
            doc.setHideText(mode == 1);
            std::ostringstream out;
            // At 24 dpi a page of 612 by 792 points takes 204 by 264 pixels, which keeps the run
            // quick.
            EXPECT_TRUE(doc.makePngPage(1, 24, "100%", 0, ColorGray, whole, out)) << mode;
        }
        ++rendered;
    }
    // Keeps an almost empty corpus, or one with mostly empty documents, from passing unnoticed.
    EXPECT_GT(rendered, 75);
}
