// The corpus: every file loads (or is refused cleanly), gives a one-page copy that loads again,
// and yields its first page's text; the text inside the ICDAR 2013 table cells matches the
// human truth.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "qxpdf/QXPDFLib.h"
#include "qxtoolkit/KeldTool_ExtractText.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/CorpusManifest.h"

using namespace QXToolkitNS;
namespace fs = std::filesystem;
using QXCommonNS::QXPtr;

namespace {

const fs::path kCorpus = "../shared/corpus";

// Binary mode keeps the bytes as stored. A file that does not open gives an empty string, not an
// error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Applied to both sides of a comparison, so word gaps and line breaks do not count as differences.
std::u16string withoutSpaces(const std::u16string& s) {
    std::u16string out;
    for (char16_t c : s)
        if (c != u' ' && c != u'\n' && c != u'\t' && c != 0xA0) out += c;
    return out;
}

std::u16string fromUtf8(const std::string& s) {
    return PtlParamString::fromUTF8(s).text();
}

// Reads the text at pos when it is literally what: pos moves past it.
bool take(const std::string& s, size_t& pos, std::string_view what) {
    // On a mismatch pos stays put. It may equal the size of s, but compare throws when it lies
    // beyond.
    if (s.compare(pos, what.size(), what) != 0) return false;
    pos += what.size();
    return true;
}

// Reads characters of the set up to the next stop character: at least one, and the stop.
bool takeUntil(const std::string& s, size_t& pos, std::string_view set, char stop, std::string& out) {
    // The stop must not be in the set, or the scan would run over it. Text that ends before a stop
    // fails, leaving pos and out untouched.
    const size_t end = s.find_first_not_of(set, pos);
    if (end == std::string::npos || end == pos || s[end] != stop) return false;
    out = s.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

// The truth's table regions, in document order: where each starts and its page (the tag's
// page attribute, quoted either way).
std::vector<std::pair<size_t, int>> truthRegions(const std::string& xml) {
    std::vector<std::pair<size_t, int>> regions;
    for (size_t at = xml.find("<region"); at != std::string::npos; at = xml.find("<region", at + 1)) {
        // Without a closing '>' the length is huge and substr cuts it to the rest of the text.
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        size_t pos = tag.rfind("page=");
        if (pos == std::string::npos || pos + 5 >= tag.size()) continue;
        pos += 5;
        // The quote that opens the value must also close it. takeUntil demands at least one digit,
        // so stoi gets a number to read.
        const char quote = tag[pos];
        std::string page;
        if ((quote == '"' || quote == '\'') && takeUntil(tag, ++pos, "0123456789", quote, page))
            regions.push_back({at, std::stoi(page)});
    }
    return regions;
}

// One cell of the truth: its bounding box and its text as the XML writes it.
struct TruthCell {
    // Offset of the bounding-box tag in the XML, compared with the region offsets to find the
    // cell's page.
    size_t position = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::string content;
};

// Accepts a single spelling of a cell: the attributes x1, x2, y1, y2 in that order, in double
// quotes, then a content element. Anything else is passed over without an error.
std::vector<TruthCell> truthCells(const std::string& xml) {
    static constexpr std::string_view kNumber = "-0123456789.";
    std::vector<TruthCell> cells;
    for (size_t at = xml.find("<bounding-box "); at != std::string::npos; at = xml.find("<bounding-box ", at + 1)) {
        TruthCell c;
        c.position = at;
        std::string x1, x2, y1, y2;
        size_t pos = at;
        const auto number = [&](std::string_view name, std::string& out) {
            return take(xml, pos, name) && takeUntil(xml, pos, kNumber, '"', out);
        };
        // Each call moves pos past what it read, so the order of the tests is the order in the
        // tag, and the first failure ends the chain.
        if (!number("<bounding-box x1=\"", x1) || !number(" x2=\"", x2) || !number(" y1=\"", y1) ||
            !number(" y2=\"", y2) || !take(xml, pos, "/>"))
            continue;
        // With nothing but white space left the search gives npos; min brings it back to the size,
        // where take fails instead of throwing.
        pos = std::min(xml.find_first_not_of(" \t\n\r\f\v", pos), xml.size());
        if (!take(xml, pos, "<content>")) continue;
        // The first '<' has to begin the closing tag, so a cell with nested elements is skipped
        // while an empty one is kept.
        const size_t end = xml.find('<', pos);
        if (end == std::string::npos || xml.compare(end, 10, "</content>") != 0) continue;
        c.content = xml.substr(pos, end - pos);
        c.x1 = std::stod(x1), c.x2 = std::stod(x2), c.y1 = std::stod(y1), c.y2 = std::stod(y2);
        cells.push_back(std::move(c));
    }
    return cells;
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
        // Only a file whose name starts with "bad-" may be refused; rfind from position 0 looks at
        // the start alone. Such a file may also load, and then goes through the remaining checks.
        try {
            PtlMemoryInput in(bytes);
            doc.load(in);
        } catch (const PtlException& e) {
            EXPECT_TRUE(name.rfind("bad-", 0) == 0) << e.what();
            continue;
        }
        ++loaded;
        if (doc.getPageCount() == 0) continue;
        // Declared outside the try block and ahead of pdf, so the saved bytes outlive both the
        // output that writes them and the document opened on them.
        std::string copy;
        try {
            PtlPDFDocument one;
            one.getPages().append(doc.getPages().get(0));
            PtlMemoryOutput out(copy);
            one.save(out);
        } catch (const PtlException& e) {
            // Fails the test but goes on with the next file, whereas the ASSERT lines below end
            // the whole test.
            ADD_FAILURE() << "copy: " << e.what();
            continue;
        }
        QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
        ASSERT_EQ(pdf->beginMemory(copy.data(), copy.size()), 0);
        ASSERT_EQ(pdf->getPageCount(), 1);
        QXPtr<QXPDFNS::QXPDFPage> page = pdf->getPage(1);
        KeldTool_ExtractText x(*pdf, *page);
        x.needSpace(true);
        std::u16string text;
        // Empty text is no failure for one file; the count of files with text is checked after the
        // loop.
        EXPECT_TRUE(x.extract(text));
        if (!text.empty()) ++withText;
    }
    // Floors for the whole corpus: at least 76 files loaded and 61 with text, so a shrunken corpus
    // or extraction that yields nothing is noticed.
    EXPECT_GT(loaded, 75);
    EXPECT_GT(withText, 60);
}

TEST(ToolkitCorpus, TableCellsGiveTheirTruthText) {
    const fs::path truth = kCorpus / "truth" / "icdar2013";
    if (!fs::exists(truth)) GTEST_SKIP() << "no corpus";
    int cells = 0, matched = 0;
    std::vector<std::string> misses;
    for (const auto& entry : fs::directory_iterator(truth)) {
        const std::string file = entry.path().filename().string();
        if (file.find("-str.xml") == std::string::npos) continue;
        // Cuts the eight characters of "-str.xml": "a-1-str.xml" leads to "a-1.pdf".
        const std::string pdfName = file.substr(0, file.size() - 8) + ".pdf";
        const std::string bytes = readFile(kCorpus / "pdf" / pdfName);
        QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
        if (pdf->beginMemory(bytes.data(), bytes.size()) != 0) continue;
        const std::string xml = readFile(entry.path());
        std::map<int, std::shared_ptr<KeldTool_TextCache>> caches; // the page read once for its cells
        // Regions in document order; each region's cells follow it.
        const std::vector<std::pair<size_t, int>> regions = truthRegions(xml);
        for (const TruthCell& c : truthCells(xml)) {
            // The last region that starts before the cell gives its page. With regions at 100
            // (page 1) and 900 (page 2), a cell at 500 is on page 1 and one at 1200 on page 2;
            // with no region before it, page 1 stands.
            int page = 1;
            for (const auto& [pos, p] : regions)
                if (pos < c.position) page = p;
            QXPtr<QXPDFNS::QXPDFPage> pg = pdf->getPage(page);
            // Cells skipped here are left out of both counts, so they do not lower the percentage.
            if (!pg || pg->getRotate() != 0) continue;
            QXPDFNS::QXPDFRect crop;
            pg->getCropBox(crop);
            crop.normalize();
            // The truth's coordinates are made relative to the crop box's corner: with crop.x0 at
            // 20, an x1 of 100 becomes 80.
            const double x1 = c.x1 - crop.x0, x2 = c.x2 - crop.x0;
            const double y1 = c.y1 - crop.y0, y2 = c.y2 - crop.y0;
            std::string content = c.content;
            // Turns XML's five predefined entities back into characters. Every replacement
            // shortens the text, so searching again from the start comes to an end.
            for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}})
                for (size_t p; (p = content.find(from)) != std::string::npos;) content.replace(p, from.size(), to);
            KeldTool_ExtractText x(*pdf, *pg);
            // A reference into the map: the first cell of a page finds a null pointer and fills
            // it, and later cells of that page share the cache. The map belongs to one PDF, so
            // equal page numbers of different files do not mix.
            auto& cache = caches[page];
            if (!cache) cache = std::make_shared<KeldTool_TextCache>();
            x.setTextCache(cache);
            // The cell's box grown by one unit on each side: 80 to 120 becomes 79 to 121.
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
    // Must come before the division below, which needs cells above zero. It also keeps the test
    // from passing when most files were skipped.
    ASSERT_GT(cells, 1000);
    std::string list;
    for (const auto& m : misses) list += m + "\n";
    RecordProperty("matched_percent", matched * 100 / cells);
    // Integer division rounds down: 1939 of 2000 gives 96 and fails, 1940 gives 97 and passes. The
    // message lists at most 15 misses.
    EXPECT_GE(matched * 100 / cells, 97) << matched << " of " << cells << "\n"
                                         << list;
}
