// Tables found in real PDFs against the ICDAR 2013 truth (the EU half of its competition set)
// and the expectations stored for the lattice files. The figures are reported, not asserted:
// only a few floors guard against a pass that stops finding tables at all.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <cmath>
#include <sstream>
#include <string_view>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
namespace fs = std::filesystem;

namespace {

// The path is relative, so the corpus is found only from a suitable working directory; elsewhere
// the tests skip themselves.
const fs::path kCorpus = "../shared/corpus";

// The box has its origin at the top left, unlike the truth boxes, which have to be turned over
// before the two are compared.
struct FoundTable {
    KOLT_Box box;
    int rows = 0, columns = 0;
};

// The height is kept with the tables because turning a truth box over needs it, and the page
// itself is gone once the conversion ends.
struct FoundPage {
    double height = 0;
    std::vector<FoundTable> tables;
};

// Converts the PDF, keeping what the table passes left on each page.
std::map<int, FoundPage> FindTables(const fs::path& pdf) {
    // A PDF that cannot be opened gives an empty map, which callers must tell apart from pages
    // without tables.
    std::map<int, FoundPage> pages;
    std::ifstream in(pdf, std::ios::binary);
    if (!in)
        return pages;
    // Locals are destroyed in reverse order, so the converter goes before the folder it writes to
    // is removed.
    KOLT_TEST::TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath());
    lib.SetBaseName(u"doc");
    KOLT_TEST::InspectBeforeWriting(lib, [&](CKOLT_Lib&, CKOLT_Page& page) {
        // The entry is made before any table is looked at, so a page without tables still appears
        // in the result.
        FoundPage& p = pages[page.pageNo];
        p.height = page.height;
        for (const auto& [key, t] : page.tables)
            p.tables.push_back({t->GetBox(), t->RowCount(), t->columnCount});
    });
    lib.Convert(&in);
    return pages;
}

struct TruthTable {
    int page = 0;
    KOLT_Box box; // PDF points, origin bottom-left as the truth gives it
};

// The value of attribute name in the line, or NaN.
double Attribute(const std::string& line, const std::string& name) {
    // The leading blank keeps the name from matching the end of a longer one. The value starts
    // three characters after the name's length, for the blank, the equals sign and the quote: in "
    // x1='72'" that is offset 5. atof stops at the closing quote.
    const size_t at = line.find(" " + name + "='");
    return at == std::string::npos ? std::nan("") : std::atof(line.c_str() + at + name.size() + 3);
}

std::vector<TruthTable> ReadRegions(const fs::path& file) {
    std::ifstream in(file);
    std::vector<TruthTable> out;
    // The page number is given by the region element and holds for the bounding boxes after it
    // until the next region. The two elements have to stand on separate lines, since a line is
    // read as one or the other.
    int page = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("<region") != std::string::npos)
            page = static_cast<int>(Attribute(line, "page"));
        else if (line.find("<bounding-box") != std::string::npos)
            out.push_back({page, {Attribute(line, "x1"), Attribute(line, "y1"), Attribute(line, "x2"), Attribute(line, "y2")}});
    }
    return out;
}

// The run of digits that ends just before end: its value, and where it starts. False when
// there is none.
bool DigitsBefore(const std::string& s, size_t end, int& value, size_t& start) {
    start = end;
    // The cast is needed because isdigit is undefined for negative char values, which bytes beyond
    // ASCII can be.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(s[start - 1])))
        --start;
    if (start == end)
        return false;
    // The digits have to fit an int, as stoi throws when they do not.
    value = std::stoi(s.substr(start, end - start));
    return true;
}

// A truth file name "BASE.pN.tM.csv": its base and page.
bool ParseTableFileName(const std::string& name, std::string& base, int& page) {
    // The name is read from its end, so the base may hold dots itself. In "a.p2.t13.csv" the
    // suffix starts at 8, the digits 13 at 6 and the page digit at 3, leaving "a" as the base.
    static constexpr std::string_view kCsv = ".csv";
    if (name.size() < kCsv.size() || name.compare(name.size() - kCsv.size(), kCsv.size(), kCsv) != 0)
        return false;
    int table = 0;
    size_t at = 0;
    if (!DigitsBefore(name, name.size() - kCsv.size(), table, at) || at < 2 || name.compare(at - 2, 2, ".t") != 0)
        return false;
    // The bound of 3 rather than 2 demands at least one character before ".p", so a name with an
    // empty base is refused.
    if (!DigitsBefore(name, at - 2, page, at) || at < 3 || name.compare(at - 2, 2, ".p") != 0)
        return false;
    base = name.substr(0, at - 2);
    return true;
}

// The first "RxC grid" in the line.
bool FindGrid(const std::string& line, int& rows, int& columns) {
    // Reading goes backwards from the word: for "12x5 grid" the columns, 5, come first, then the
    // x, then the rows, 12. A " grid" without such a size before it is passed over. The outputs
    // count only when the result is true, since a failed try may have changed them.
    for (size_t at = line.find(" grid"); at != std::string::npos; at = line.find(" grid", at + 1)) {
        size_t start = 0;
        if (DigitsBefore(line, at, columns, start) && start > 0 && line[start - 1] == 'x' &&
            DigitsBefore(line, start - 1, rows, start))
            return true;
    }
    return false;
}

// Grid sizes "R x C" of the truth tables, by file and page in table order.
std::map<std::pair<std::string, int>, std::vector<std::pair<int, int>>> ReadGrids() {
    std::map<std::pair<std::string, int>, std::vector<std::pair<int, int>>> grids;
    std::ifstream index(kCorpus / "truth/INDEX.tsv");
    for (std::string line; std::getline(index, line);) {
        std::string base;
        int page = 0, rows = 0, columns = 0;
        // Lines that are no table file or name no grid are dropped. The rest are appended in the
        // order of the index, which the detection test relies on when it compares sizes by
        // position.
        if (ParseTableFileName(line.substr(0, line.find('\t')), base, page) && FindGrid(line, rows, columns))
            grids[{base + ".pdf", page}].emplace_back(rows, columns);
    }
    return grids;
}

// Rows and columns of a CSV file (quoted fields may hold commas and line breaks).
std::pair<int, int> CsvShape(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Fields start at 1 because a record with n commas has n + 1 of them.
    int rows = 0, columns = 0, fields = 1;
    bool quoted = false, any = false;
    for (char c; in.get(c);) {
        any = true;
        // A doubled quote inside a quoted field flips the state twice and so leaves it unchanged.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            ++fields;
        else if (c == '\n' && !quoted) {
            ++rows;
            columns = std::max(columns, fields);
            fields = 1;
            any = false;
        }
    }
    // A last record without a line break is still counted, while a file that ends in one gets no
    // extra row. The text a,"b,c" followed by a second line d gives 2 rows and 2 columns.
    if (any) {
        ++rows;
        columns = std::max(columns, fields);
    }
    return {rows, columns};
}

// The result is the shared area over the joined area. Two 10 x 10 boxes shifted by 5 along one
// axis share 50 of 150, about 0.33, and so miss the 0.5 the detection test asks for. Boxes that
// merely touch give 0.
double Overlap(const KOLT_Box& a, const KOLT_Box& b) {
    const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    if (w <= 0 || h <= 0)
        return 0;
    const double inter = w * h;
    const double uni = (a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - inter;
    return uni > 0 ? inter / uni : 0;
}

} // namespace

TEST(TesselinTableCorpus, IcdarTableDetection) {
    if (!fs::exists(kCorpus / "truth/icdar2013"))
        GTEST_SKIP() << "corpus not found";
    const auto grids = ReadGrids();
    int truthCount = 0, foundCount = 0, matched = 0, gridsMatched = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus / "pdf")) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("icdar-eu-", 0) != 0)
            continue;
        const fs::path reg = kCorpus / "truth/icdar2013" / (entry.path().stem().string() + "-reg.xml");
        const std::vector<TruthTable> truth = ReadRegions(reg);
        const std::map<int, FoundPage> pages = FindTables(entry.path());
        // Truth tables are counted by file, before any page is looked at, so those on pages the
        // conversion did not deliver still lower the recall.
        truthCount += static_cast<int>(truth.size());
        int fileFound = 0, fileMatched = 0;
        for (const auto& [pageNo, page] : pages) {
            fileFound += static_cast<int>(page.tables.size());
            // A found table can serve one truth table only, and the break below stops each truth
            // table at its first fit. The matches therefore exceed neither count, and recall and
            // precision stay within 1.
            std::vector<bool> used(page.tables.size(), false);
            for (const TruthTable& t : truth) {
                if (t.page != pageNo)
                    continue;
                // The truth has its origin at the bottom left, so y is turned over and the two
                // edges change places: on a page 842 high, y from 642 to 742 becomes 100 to 200.
                const KOLT_Box topDown{t.box.x0, page.height - t.box.y1, t.box.x1, page.height - t.box.y0};
                for (size_t i = 0; i < page.tables.size(); ++i) {
                    if (!used[i] && Overlap(page.tables[i].box, topDown) >= 0.5) {
                        used[i] = true;
                        ++fileMatched;
                        break;
                    }
                }
            }
            auto g = grids.find({name, pageNo});
            // Sizes are compared by position in the list, not by overlap, so a page takes part
            // only when both sides have the same number of tables.
            if (g != grids.end() && g->second.size() == page.tables.size())
                for (size_t i = 0; i < page.tables.size(); ++i)
                    gridsMatched += g->second[i] == std::pair{page.tables[i].rows, page.tables[i].columns};
        }
        foundCount += fileFound;
        matched += fileMatched;
        std::cout << "  " << name << ": truth " << truth.size() << ", found " << fileFound << ", matched "
                  << fileMatched << "\n";
    }
    const double recall = truthCount ? double(matched) / truthCount : 0;
    const double precision = foundCount ? double(matched) / foundCount : 0;
    std::cout << "ICDAR 2013 EU table detection (IoU >= 0.5): truth " << truthCount << ", found " << foundCount
              << ", matched " << matched << ", recall " << recall << ", precision " << precision
              << ", tables with the truth's rows and columns " << gridsMatched << "\n";
    RecordProperty("icdar_truth", truthCount);
    RecordProperty("icdar_found", foundCount);
    RecordProperty("icdar_matched", matched);
    // This floor catches truth files that are missing or can no longer be read, which would
    // otherwise pass as a run with nothing to find.
    EXPECT_GT(truthCount, 50);
    EXPECT_GT(matched, 0);
}

TEST(TesselinTableCorpus, LatticeFilesAgainstStoredExpectations) {
    if (!fs::exists(kCorpus / "pdf"))
        GTEST_SKIP() << "corpus not found";
    for (const char* name : {"tbl-spanning-cells.pdf", "tbl-ja-kessan-twotables.pdf", "tbl-arabic-lattice.pdf"}) {
        const std::map<int, FoundPage> pages = FindTables(kCorpus / "pdf" / name);
        // The first page is dereferenced next, so an empty result has to end the test here.
        ASSERT_FALSE(pages.empty()) << name;
        const FoundPage& first = pages.begin()->second;
        std::cout << "  " << name << ": tables found";
        for (const FoundTable& t : first.tables)
            std::cout << " " << t.rows << "x" << t.columns;
        std::cout << "; expected";
        const std::string stem = fs::path(name).stem().string();
        // Tables are numbered from 1 and the loop ends at the first number without a file. The
        // shapes are only printed beside the found ones; the test itself asks for no more than one
        // table on the first page.
        for (int n = 1; fs::exists(kCorpus / "truth" / (stem + ".p1.t" + std::to_string(n) + ".csv")); ++n) {
            const auto [r, c] = CsvShape(kCorpus / "truth" / (stem + ".p1.t" + std::to_string(n) + ".csv"));
            std::cout << " " << r << "x" << c;
        }
        std::cout << "\n";
        EXPECT_FALSE(first.tables.empty()) << name;
    }
}
