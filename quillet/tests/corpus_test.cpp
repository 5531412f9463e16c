// Every page of the corpus (the first pages of long documents) parsed and written back: the
// written document is as sound for QPDF as the original and every page draws what it drew.
#include "CoreFixture.h"

#include <filesystem>
#include <fstream>

#include "testsupport/CorpusManifest.h"

using namespace core_test;

namespace {

constexpr int kPagesPerFile = 4;

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> pageTrace(QXPDFNS::QXPDF& doc, int n) {
    std::vector<std::string> out;
    auto page = doc.getPage(n);
    if (!page)
        return out;
    if (auto c = page->beginContent())
        traceContent(*c, *page, out, 0);
    return out;
}

TEST(QuilletCorpus, PagesWrittenBackDrawWhatTheyDrew) {
    const auto files = testsupport::ReadCorpusManifest();
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << testsupport::CorpusFolder();
    int pagesChecked = 0;
    for (const auto& f : files) {
        const std::string bytes = readFile(f.path);
        QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF);
        const icu::UnicodeString password = icu::UnicodeString::fromUTF8(f.userPassword);
        if (doc->beginMemory(bytes.data(), bytes.size(), password) != 0)
            continue; // damaged beyond opening: nothing to write back
        const int pages = std::min(doc->getPageCount(), kPagesPerFile);
        std::vector<std::vector<std::string>> before;
        for (int n = 1; n <= pages; ++n) {
            before.push_back(pageTrace(*doc, n));
            QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(doc, doc->getPage(n)));
            auto content = edit->getContent(0xFFFFFFFFu);
            if (!content)
                continue;
            edit->setContent(content.get());
        }
        std::ostringstream out;
        ASSERT_EQ(doc->output(out), 0) << f.name;
        // Unless the original already was, the written document is sound (the check reads files
        // without passwords only).
        if (!f.encrypted && checkWithQpdf(bytes).empty()) {
            EXPECT_EQ(checkWithQpdf(out.str()), "") << f.name;
        }
        QXPtr<QXPDFNS::QXPDF> written(new QXPDFNS::QXPDF);
        ASSERT_EQ(written->beginMemory(out.str().data(), out.str().size(), password), 0) << f.name;
        for (int n = 1; n <= pages; ++n) {
            EXPECT_EQ(firstDifference(pageTrace(*written, n), before[size_t(n - 1)]), "") << f.name << " page " << n;
            ++pagesChecked;
        }
    }
    EXPECT_GT(pagesChecked, 50);
}

} // namespace
