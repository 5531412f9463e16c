// Every page of the corpus (the first pages of long documents) parsed and written back: the
// written document is as sound for QPDF as the original and every page draws what it drew.
#include "CoreFixture.h"

#include <filesystem>
#include <fstream>

using namespace core_test;

namespace {

constexpr int kPagesPerFile = 4;

struct CorpusFile {
    std::string name;
    std::string password; // the user password, when the file needs one
};

std::vector<CorpusFile> corpusFiles()
{
    std::vector<CorpusFile> files;
    std::ifstream manifest("../shared/corpus/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line); // header
    while (std::getline(manifest, line)) {
        std::vector<std::string> cols;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cols.push_back(line.substr(start, tab - start));
        cols.push_back(line.substr(start));
        if (cols.size() < 6)
            continue;
        CorpusFile f{cols[0], {}};
        const std::string& pw = cols[5];
        if (auto at = pw.find("user="); at != std::string::npos)
            f.password = pw.substr(at + 5, pw.find(';', at) == std::string::npos ? std::string::npos : pw.find(';', at) - at - 5);
        files.push_back(f);
    }
    return files;
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> pageTrace(QXPDFNS::QXPDF& doc, int n)
{
    std::vector<std::string> out;
    auto page = doc.getPage(n);
    if (!page)
        return out;
    if (auto c = page->beginContent())
        traceContent(*c, *page, out, 0);
    return out;
}

TEST(QuilletCorpus, PagesWrittenBackDrawWhatTheyDrew)
{
    const auto files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no corpus at ../shared/corpus";
    int pagesChecked = 0;
    for (const auto& f : files) {
        const std::string bytes = readFile(std::filesystem::path("../shared/corpus/pdf") / f.name);
        QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF);
        const icu::UnicodeString password = icu::UnicodeString::fromUTF8(f.password);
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
        if (f.password.empty() && checkWithQpdf(bytes).empty())
            EXPECT_EQ(checkWithQpdf(out.str()), "") << f.name;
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
