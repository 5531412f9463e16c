// The corpus: every file loads (or is refused cleanly), gives a one-page copy that loads again,
// and yields its first page's text; the text inside the ICDAR 2013 table cells matches the
// human truth.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "qxpdf/QXPDFLib.h"
#include "qxtoolkit/KeldTool_ExtractText.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/CorpusManifest.h"

using namespace QXToolkitNS;
namespace fs = std::filesystem;
using QXCommonNS::QXPtr;

namespace {

// Relative to the working directory of the test run.
const fs::path kCorpus = "../shared/corpus";

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lets the comparison judge the characters alone, not where spaces and line breaks fall.
std::u16string withoutSpaces(const std::u16string& s) {
    std::u16string out;
    for (char16_t c : s)
        if (c != u' ' && c != u'\n' && c != u'\t' && c != 0xA0) out += c;
    return out;
}

std::u16string fromUtf8(const std::string& s) {
    return PtlParamString::fromUTF8(s).text();
}

} // namespace

TEST(ToolkitCorpus, EveryFileLoadsCopiesAndGivesText) {
    const auto files = testsupport::ReadCorpusManifest(kCorpus);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    int loaded = 0, withText = 0;
    for (const testsupport::CorpusFile& f : files) {
        const std::string& name = f.name;
        SCOPED_TRACE(name);
        const std::string bytes = readFile(f.path);
        PtlPDFDocument doc;
        // The password that gives owner rights (or the user password when that is all there is).
        if (!f.fullRightsPassword().empty()) doc.setPassword(PtlParamString::fromUTF8(f.fullRightsPassword()));
        try {
            PtlMemoryInput in(bytes);
            doc.load(in);
        } catch (const PtlException& e) {
            // Only files whose name starts with "bad-" may be refused. One that loads all the same
            // is no failure and goes through the steps below.
            EXPECT_TRUE(name.rfind("bad-", 0) == 0) << e.what();
            continue;
        }
        ++loaded;
        if (doc.getPageCount() == 0) continue;
        std::string copy;
        try {
            PtlPDFDocument one;
            // Pages count from 0 here, but from 1 in getPage below.
            one.getPages().append(doc.getPages().get(0));
            PtlMemoryOutput out(copy);
            one.save(out);
        } catch (const PtlException& e) {
            ADD_FAILURE() << "copy: " << e.what();
            continue;
        }
        // The copy is opened through the lower library and without a password. copy is declared
        // outside the try block because beginMemory gets a pointer to its bytes, which have to
        // outlive pdf.
        QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
        ASSERT_EQ(pdf->beginMemory(copy.data(), copy.size()), 0);
        ASSERT_EQ(pdf->getPageCount(), 1);
        QXPtr<QXPDFNS::QXPDFPage> page = pdf->getPage(1);
        KeldTool_ExtractText x(*pdf, *page);
        x.needSpace(true);
        std::u16string text;
        EXPECT_TRUE(x.extract(text));
        // Empty text is no failure for a single file, as a page may have none; the total at the
        // end sets the floor.
        if (!text.empty()) ++withText;
    }
    // Guards against a run that passes because files drop out: at least 76 must load and 61 give
    // text.
    EXPECT_GT(loaded, 75);
    EXPECT_GT(withText, 60);
}

TEST(ToolkitCorpus, TableCellsGiveTheirTruthText) {
    const fs::path truth = kCorpus / "truth" / "icdar2013";
    if (!fs::exists(truth)) GTEST_SKIP() << "no corpus";
    // The attributes come as x1, x2, y1, y2, so groups 1 and 2 are the horizontal range and 3 and
    // 4 the vertical one. Group 5 is the content with its entities still escaped.
    const std::regex cellRe(R"re(<bounding-box x1="(-?[0-9.]+)" x2="(-?[0-9.]+)" y1="(-?[0-9.]+)" y2="(-?[0-9.]+)"/>\s*<content>([^<]*)</content>)re");
    const std::regex regionRe(R"re(<region[^>]*page=["']([0-9]+)["'])re");
    int cells = 0, matched = 0;
    std::vector<std::string> misses;
    for (const auto& entry : fs::directory_iterator(truth)) {
        const std::string file = entry.path().filename().string();
        if (file.find("-str.xml") == std::string::npos) continue;
        // The suffix "-str.xml" has 8 characters: "a-str.xml" belongs to "a.pdf".
        const std::string pdfName = file.substr(0, file.size() - 8) + ".pdf";
        const std::string bytes = readFile(kCorpus / "pdf" / pdfName);
        QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
        // Skipped files lower the number of cells, which the check after the loop would notice.
        if (pdf->beginMemory(bytes.data(), bytes.size()) != 0) continue;
        const std::string xml = readFile(entry.path());
        // Keyed by page number alone, so it has to be new for each PDF.
        std::map<int, std::shared_ptr<KeldTool_TextCache>> caches; // the page read once for its cells
        // Regions in document order; each region's cells follow it.
        std::vector<std::pair<size_t, int>> regions;
        for (std::sregex_iterator r(xml.begin(), xml.end(), regionRe), e; r != e; ++r)
            regions.push_back({size_t(r->position()), std::stoi((*r)[1])});
        for (std::sregex_iterator c(xml.begin(), xml.end(), cellRe), e; c != e; ++c) {
            int page = 1;
            // The last region that begins before the cell wins, which relies on document order:
            // with regions at 100 on page 1 and 900 on page 2, a cell at 1200 is on page 2.
            for (const auto& [pos, p] : regions)
                if (pos < size_t(c->position())) page = p;
            QXPtr<QXPDFNS::QXPDFPage> pg = pdf->getPage(page);
            // The cell coordinates are only shifted below, not turned, so rotated pages are left
            // out.
            if (!pg || pg->getRotate() != 0) continue;
            QXPDFNS::QXPDFRect crop;
            pg->getCropBox(crop);
            crop.normalize();
            // Moves the origin to the corner of the crop box: with crop.x0 at 20, an x of 120
            // becomes 100. normalize comes first so that x0 and y0 are the lower values.
            const double x1 = std::stod((*c)[1]) - crop.x0, x2 = std::stod((*c)[2]) - crop.x0;
            const double y1 = std::stod((*c)[3]) - crop.y0, y2 = std::stod((*c)[4]) - crop.y0;
            std::string content = (*c)[5];
            for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
                                    {"&quot;", "\""}, {"&apos;", "'"}})
                for (size_t p; (p = content.find(from)) != std::string::npos;) content.replace(p, from.size(), to);
            KeldTool_ExtractText x(*pdf, *pg);
            auto& cache = caches[page];
            if (!cache) cache = std::make_shared<KeldTool_TextCache>();
            x.setTextCache(cache);
            // One unit of margin on each side allows for cell boxes drawn tightly around their
            // text.
            x.setViewRectExtract({{x1 - 1, y1 - 1, x2 + 1, y2 + 1}});
            x.setTextOverlapRatio(0.45);
            std::u16string text;
            ASSERT_TRUE(x.extract(text));
            ++cells;
            if (withoutSpaces(text) == withoutSpaces(fromUtf8(content))) ++matched;
            else if (misses.size() < 15) {
                std::string got = PtlParamString(text).toUTF8();
                misses.push_back(pdfName + " p" + std::to_string(page) + ": " + content + " | got: " + got);
            }
        }
    }
    // Fatal on purpose: it also rules out a division by zero in the percentage.
    ASSERT_GT(cells, 1000);
    std::string list;
    for (const auto& m : misses) list += m + "\n";
    RecordProperty("matched_percent", matched * 100 / cells);
    // Integer division rounds down, so 1939 of 2000 counts as 96 and fails, while 1940 gives 97
    // and passes.
    EXPECT_GE(matched * 100 / cells, 97) << matched << " of " << cells << "\n" << list;
}
