// Tables from ruled lines: the grid the rules enclose, cells joined where a rule is missing,
// rules that make no table left alone, and recognised words moved into their cells.
#include <gtest/gtest.h>

#include <algorithm>

#include "qxocr/OcrEngine.h"
#include "qxocr/OcrImage.h"
#include "qxocr/RuledTables.h"

using namespace QXOCRNS;

namespace {

OcrRuledLine hRule(int y, int left, int right, int thickness = 2) {
    OcrRuledLine l;
    l.rect = OcrRect{y, left, y + thickness, right};
    l.orientation = 1;
    l.thickness[0] = thickness;
    return l;
}

OcrRuledLine vRule(int x, int top, int bottom, int thickness = 2) {
    OcrRuledLine l;
    l.rect = OcrRect{top, x, bottom, x + thickness};
    l.orientation = 2;
    l.thickness[1] = thickness;
    return l;
}

// A full grid: rules at these xs and ys.
std::vector<OcrRuledLine> grid(const std::vector<int>& xs, const std::vector<int>& ys) {
    std::vector<OcrRuledLine> rules;
    for (int y : ys) rules.push_back(hRule(y, xs.front(), xs.back() + 2));
    for (int x : xs) rules.push_back(vRule(x, ys.front(), ys.back() + 2));
    return rules;
}

OcrWord word(int left, int top, int right, int bottom) {
    OcrWord w;
    w.rect = OcrRect{top, left, bottom, right};
    OcrChar c;
    c.text = u"x";
    c.rect = w.rect;
    w.chars.push_back(c);
    return w;
}

} // namespace

TEST(RuledTables, AGridOfRulesGivesItsCellsInRowsWithTheirBorders) {
    // Two rows and three columns, the rules of a 300 dpi scan, plus a lone underline.
    std::vector<OcrRuledLine> rules = grid({100, 400, 700, 1000}, {200, 300, 400});
    rules.push_back(hRule(800, 100, 900));
    std::vector<int> owners;
    const std::vector<OcrZone> tables = RuledTables::find(rules, 300, nullptr, &owners);
    ASSERT_EQ(tables.size(), 1u);
    const OcrZone& t = tables[0];
    EXPECT_EQ(t.type, OcrZoneTable);
    EXPECT_NEAR(t.rect.left, 101, 1);
    EXPECT_NEAR(t.rect.right, 1001, 1);
    ASSERT_EQ(t.cells.size(), 6u);
    EXPECT_NEAR(t.cells[1].rect.left, 401, 1); // second cell of the first row
    EXPECT_NEAR(t.cells[1].rect.top, 201, 1);
    EXPECT_NEAR(t.cells[3].rect.top, 301, 1); // first cell of the second row
    EXPECT_NEAR(t.cells[3].rect.left, 101, 1);
    for (const auto& c : t.cells)
        for (const auto& b : c.borders) {
            EXPECT_TRUE(b.present);
            EXPECT_EQ(b.width, 2);
        }
    // The underline belongs to no table.
    ASSERT_EQ(owners.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(owners[i], i + 1 < rules.size() ? 0 : -1) << i;
}

TEST(RuledTables, MissingRulesJoinCellsAndStraysMakeNoTable) {
    // A header cell across both columns: the middle rule starts at the second row. A rule broken
    // in two by the scan still counts as one.
    std::vector<OcrRuledLine> rules = {hRule(100, 100, 700), hRule(200, 100, 380), hRule(200, 390, 700),
                                       hRule(300, 100, 700), vRule(100, 100, 300), vRule(700, 100, 300),
                                       vRule(400, 200, 300)};
    // Letter strokes down to an underline, and a framed box of one cell, elsewhere on the page.
    rules.push_back(hRule(1000, 100, 600));
    rules.push_back(vRule(150, 930, 1001));
    rules.push_back(vRule(250, 930, 1001));
    for (auto r : grid({100, 600}, {1200, 1400})) rules.push_back(r);
    std::vector<int> owners;
    const std::vector<OcrZone> tables = RuledTables::find(rules, 300, nullptr, &owners);
    ASSERT_EQ(tables.size(), 1u);
    const auto& cells = tables[0].cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_NEAR(cells[0].rect.left, 101, 1);
    EXPECT_NEAR(cells[0].rect.right, 701, 1); // the header spans both columns
    EXPECT_NEAR(cells[1].rect.right, 401, 1);
    EXPECT_NEAR(cells[2].rect.left, 401, 1);
    // The underline, the two strokes and the frame's four rules belong to no table.
    EXPECT_EQ(std::count(owners.begin(), owners.end(), -1), 7);

    // A fine hatching of 100 by 100 rules is no table.
    std::vector<int> at;
    for (int i = 0; i < 100; ++i) at.push_back(100 + 20 * i);
    EXPECT_TRUE(RuledTables::find(grid(at, at), 300).empty());
}

TEST(RuledTables, WordsInCellsMoveThereAndTheirLinesAndZonesShrink) {
    std::vector<OcrRuledLine> rules = grid({100, 400, 700}, {200, 300});
    std::vector<OcrZone> tables = RuledTables::find(rules, 300);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].cells.size(), 2u);

    std::vector<OcrZone> text(2);
    // A title above the table, and one line read across both cells that runs on to the right.
    text[0].rect = OcrRect{100, 100, 150, 500};
    text[0].lines.resize(1);
    text[0].lines[0].rect = text[0].rect;
    text[0].lines[0].words = {word(100, 100, 500, 150)};
    text[1].rect = OcrRect{220, 120, 280, 900};
    OcrLine across;
    across.rect = text[1].rect;
    across.baseline = 270;
    across.words = {word(120, 230, 200, 270), word(220, 230, 300, 270), word(450, 230, 600, 270),
                    word(750, 230, 900, 270)};
    text[1].lines.push_back(across);

    RuledTables::fillCells(tables, text);
    ASSERT_EQ(text.size(), 2u);
    ASSERT_EQ(text[0].lines[0].words.size(), 1u);
    EXPECT_EQ(text[0].lines[0].words[0].chars.size(), 1u); // untouched
    ASSERT_EQ(text[1].lines.size(), 1u);
    ASSERT_EQ(text[1].lines[0].words.size(), 1u);
    EXPECT_EQ(text[1].rect.left, 750); // what stays outside the table
    EXPECT_EQ(text[1].lines[0].rect.left, 750);
    const auto& cells = tables[0].cells;
    ASSERT_EQ(cells[0].lines.size(), 1u);
    EXPECT_EQ(cells[0].lines[0].words.size(), 2u);
    EXPECT_EQ(cells[0].lines[0].rect.left, 120);
    EXPECT_EQ(cells[0].lines[0].rect.right, 300);
    EXPECT_EQ(cells[0].lines[0].baseline, 270);
    ASSERT_EQ(cells[1].lines.size(), 1u);
    EXPECT_EQ(cells[1].lines[0].words.size(), 1u);

    // A zone wholly inside the table goes.
    std::vector<OcrZone> inside(1);
    inside[0].lines.resize(1);
    inside[0].lines[0].words = {word(150, 240, 250, 260)};
    RuledTables::fillCells(tables, inside);
    EXPECT_TRUE(inside.empty());
    EXPECT_EQ(tables[0].cells[0].lines.size(), 2u);
}

namespace {

// A text zone of lines, each given by its words' rectangles (left, top, right, bottom); every
// word reads as its own letter, a, b, c… in the order given.
OcrZone zoneOf(const std::vector<std::vector<OcrRect>>& lines) {
    OcrZone zone;
    char16_t next = u'a';
    for (const auto& words : lines) {
        OcrLine line;
        for (const OcrRect& r : words) {
            OcrWord w = word(r.left, r.top, r.right, r.bottom);
            w.chars[0].text = std::u16string(1, next++);
            line.words.push_back(w);
            line.rect = line.words.size() == 1 ? w.rect
                                               : OcrRect{std::min(line.rect.top, r.top), std::min(line.rect.left, r.left),
                                                         std::max(line.rect.bottom, r.bottom), std::max(line.rect.right, r.right)};
        }
        zone.rect = zone.lines.empty() ? line.rect
                                       : OcrRect{std::min(zone.rect.top, line.rect.top), std::min(zone.rect.left, line.rect.left),
                                                 std::max(zone.rect.bottom, line.rect.bottom), std::max(zone.rect.right, line.rect.right)};
        zone.lines.push_back(line);
    }
    return zone;
}

// Each zone's letters, zones parted by "|".
std::string letters(const std::vector<OcrZone>& zones) {
    std::string out;
    for (const auto& z : zones) {
        if (!out.empty()) out += '|';
        for (const auto& l : z.lines)
            for (const auto& w : l.words)
                for (const auto& c : w.chars) out += static_cast<char>(c.text[0]);
    }
    return out;
}

} // namespace

// A text zone round a table, as the layout analysis gives a block that takes in a table and the
// text beside it, is cut clear of the table: otherwise its place holds the table's words too,
// and an area made from it reads them a second time.
TEST(RuledTables, AZoneRoundATableIsCutClearOfIt) {
    // One table of two cells, (100, 200) to (700, 300).
    struct Case {
        const char* name;
        std::vector<std::vector<OcrRect>> lines;
        std::string expected; // the zones' letters after the cells took theirs
    };
    const OcrRect above{100, 100, 150, 900}, below{350, 100, 400, 900};
    const OcrRect cell{230, 150, 270, 250}, left{230, 20, 270, 90}, right{230, 750, 270, 900};
    const Case cases[] = {
        {"lines above and below", {{above}, {below}}, "a|b"},
        {"a word in a cell between them", {{above}, {cell}, {below}}, "a|c"},
        {"one line on both sides of the table", {{left, cell, right}}, "a|c"},
        {"a line beside the table, then one below it", {{left}, {below}}, "a|b"},
        {"lines beside the table, on one side", {{left}, {OcrRect{280, 20, 295, 90}}}, "ab"},
        {"clear of the table", {{below}, {OcrRect{420, 100, 460, 900}}}, "ab"},
    };
    for (const Case& c : cases) {
        std::vector<OcrZone> tables = RuledTables::find(grid({100, 400, 700}, {200, 300}), 300);
        ASSERT_EQ(tables.size(), 1u);
        std::vector<OcrZone> text{zoneOf(c.lines)};
        RuledTables::fillCells(tables, text);
        EXPECT_EQ(letters(text), c.expected) << c.name;
        for (const OcrZone& z : text) {
            const OcrRect& t = tables[0].rect;
            EXPECT_FALSE(z.rect.left < t.right && t.left < z.rect.right && z.rect.top < t.bottom && t.top < z.rect.bottom)
                << c.name << ": a zone keeps the table's place";
        }
    }
}

// A grid of rules that a drawing holds, an engraving's hatching or a photograph's tones round
// the lines of a building, is a picture, not a table; one whose cells are white, or hold text,
// stays a table.
TEST(RuledTables, AGridOverInkWithoutTextIsAPicture) {
    const std::vector<int> xs = {100, 400, 700, 1000}, ys = {200, 300, 400};
    enum Inside {
        White,
        Paper,
        Hatched,
        Toned
    };
    struct Case {
        const char* name;
        Inside inside;
        int words;        // of four letters, one in each of the first cells, read with confidence
        float confidence; // of each word
        bool picture;
    };
    const Case cases[] = {
        {"white cells with text", White, 6, 95, false},
        {"white cells, empty: a blank form", White, 0, 95, false},
        {"a blank form on grey paper", Paper, 0, 95, false},
        {"hatched", Hatched, 0, 95, true},
        {"continuous tone", Toned, 0, 95, true},
        {"hatched, with a word of noise", Hatched, 1, 20, true},
        {"shaded cells with text", Toned, 6, 95, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(1100 * 500, 255);
        for (int y = ys.front(); y < ys.back(); ++y)
            for (int x = xs.front(); x < xs.back(); ++x)
                pixels[size_t(y) * 1100 + size_t(x)] = c.inside == Hatched ? (y % 4 < 2 ? 0 : 255)
                                                       : c.inside == Toned ? 170
                                                       : c.inside == Paper ? 215
                                                                           : 255;
        const std::vector<OcrRuledLine> rules = grid(xs, ys);
        for (const OcrRuledLine& r : rules)
            for (int y = r.rect.top; y < r.rect.bottom; ++y)
                for (int x = r.rect.left; x < r.rect.right; ++x) pixels[size_t(y) * 1100 + size_t(x)] = 0;
        const OcrImage image = OcrImage::fromGray8(pixels.data(), 1100, 500, 1100, 300);
        const std::vector<OcrZone> tables = RuledTables::find(rules, 300, &image);
        ASSERT_EQ(tables.size(), 1u) << c.name;
        std::vector<OcrZone> text(1);
        text[0].lines.resize(1);
        for (int i = 0; i < c.words; ++i) {
            const OcrRect& cell = tables[0].cells[size_t(i)].rect;
            OcrWord w = word(cell.left + 20, cell.top + 20, cell.left + 120, cell.top + 60);
            w.chars.resize(4, w.chars[0]);
            w.confidence = c.confidence;
            text[0].lines[0].words.push_back(w);
        }
        EXPECT_EQ(RuledTables::pictures(tables, text, image), std::vector<bool>{c.picture}) << c.name;
        if (c.words > 0 || OcrEngine::defaultDataPath().empty()) continue;
        // The engine finds the rules on the image itself and keeps the grid a table only when it
        // is one.
        OcrSettings settings;
        settings.language = OcrEnglish;
        settings.rotation = 0;
        settings.deskew = false;
        OcrEngine engine;
        const OcrPage page = engine.recognise(image, settings);
        EXPECT_EQ(std::count_if(page.zones.begin(), page.zones.end(), [](const OcrZone& z) { return z.type == OcrZoneTable; }),
                  c.picture ? 0 : 1)
            << c.name;
    }
}
