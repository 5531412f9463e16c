// The OCR characters of a page: the order of zones, lines, words and characters, whole
// characters beyond the first plane, spaces between Latin words, the text-hidden page image,
// and a cache that recognises a page once per resolution and rotation.
#include <gtest/gtest.h>

#include <sstream>

#include "DocsvcFixture.h"
#include "corvane_docsvc/DocsvcError.h"
#include "corvane_docsvc/OcrCharCache.h"
#include "corvane_docsvc/PageCopy.h"
#include "qxocr/OcrPixels.h"
#include "qxocr/OcrResult.h"

using namespace docsvctest;
using QXOCRNS::OcrRect;
using Tallowin::GleanerRect;

namespace {

// A zone of one line whose words are given as texts, each character a cell wide, the words a
// cell apart, starting at (left, top); direction 1 horizontal, 2 vertical.
QXOCRNS::OcrZone zone(int left, int top, std::vector<std::u16string> words, int direction = QXOCRNS::OcrHorizontal) {
    QXOCRNS::OcrZone z;
    z.direction = direction;
    QXOCRNS::OcrLine line;
    int x = left;
    for (const std::u16string& text : words) {
        QXOCRNS::OcrWord w;
        // A character per code point, given as the engine gives it.
        for (size_t i = 0; i < text.size(); ++i) {
            QXOCRNS::OcrChar c;
            const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                              text[i + 1] <= 0xDFFF;
            c.text = text.substr(i, pair ? 2 : 1);
            if (pair) ++i;
            c.rect = OcrRect{top + 10, x + 10, top, x}; // edges the wrong way round
            x += 10;
            w.chars.push_back(c);
        }
        line.words.push_back(w);
        x += 10;
    }
    z.rect = OcrRect{top, left, top + 10, std::max(x, left + 10)};
    z.lines = {line};
    return z;
}

QString text(const QList<OcrCharEntry>& entries) {
    QString t;
    for (const OcrCharEntry& e : entries)
        if (e.hasChar) t.append(QChar(e.ch));
    return t;
}

} // namespace

TEST(OcrCharsTest, ZonesComeInReadingOrderWithWholeCharacters) {
    struct Case {
        const char* name;
        std::vector<QXOCRNS::OcrZone> zones;
        QString expected;
    };
    QXOCRNS::OcrZone table;
    table.type = QXOCRNS::OcrZoneTable;
    table.rect = OcrRect{50, 0, 60, 10};
    table.cells.resize(2);
    table.cells[0].lines = zone(0, 0, {u"t1"}).lines;
    table.cells[1].lines = zone(0, 0, {u"t2"}).lines;
    QXOCRNS::OcrZone picture = zone(0, 0, {u"p"});
    picture.type = QXOCRNS::OcrZonePicture;
    const Case cases[] = {
        // Two columns, each read whole: sorted by their tops, the columns' zones would take turns.
        {"horizontal zones in the engine's order, a table before the first zone below it; pictures never",
         {table, zone(10, 10, {u"a"}), picture, zone(10, 100, {u"b"}), zone(300, 10, {u"c"}), zone(300, 100, {u"d"})},
         QStringLiteral("a t1 t2 b c d")},
        {"on a vertical page tables come last",
         {table, zone(0, 0, {u"1"}, 2), zone(20, 0, {u"2"}, 2)},
         QStringLiteral("2 1 t1 t2")},
        {"Latin words, lines and zones are parted by spaces, CJK ones are not",
         {zone(10, 10, {u"ab", u"cd"}), zone(10, 40, {u"ef"}), zone(10, 70, {u"日本", u"語"}), zone(10, 100, {u"本"})},
         QStringLiteral("ab cd ef日本語本")},
        {"characters beyond the first plane stay whole; a lone surrogate goes",
         {zone(10, 10, {u"\U00020BB7x", std::u16string(1, char16_t(0xD842)) + u"y"})},
         QString::fromStdU16String(u"\U00020BB7x y")},
        // Equal left edges do not order columns of different width against the others: every
        // pair is ordered by its right edge.
        {"vertical columns from the right",
         {zone(0, 0, {u"1"}, 2), zone(0, 50, {u"2"}, 2), zone(5, 0, {u"3"}, 2), zone(100, 0, {u"h"})},
         QStringLiteral("h 3 1 2")},
        // Columns set in two tiers: the upper tier is read whole before the lower one, whose
        // columns reach further right.
        {"vertical tiers from the top",
         {zone(0, 0, {u"上左"}, 2), zone(40, 0, {u"上右"}, 2), zone(10, 50, {u"下左"}, 2), zone(60, 50, {u"下右"}, 2)},
         QStringLiteral("上右上左下右下左")},
    };
    for (const Case& c : cases) {
        QXOCRNS::OcrPage page;
        page.zones = c.zones;
        const QList<OcrCharEntry> entries = COcrCharCache::PageChars(page, 3, 200, 1);
        EXPECT_EQ(text(entries), c.expected) << c.name;
        for (const OcrCharEntry& e : entries) {
            EXPECT_TRUE(e.page == 3 && e.dpi == 200 && e.rotation == 1) << c.name;
            EXPECT_TRUE(e.box.left <= e.box.right && e.box.top <= e.box.bottom) << c.name;
        }
    }
    // A surrogate pair has one box for both halves.
    QXOCRNS::OcrPage page;
    page.zones = {zone(10, 10, {u"\U00020BB7"})};
    const QList<OcrCharEntry> pair = COcrCharCache::PageChars(page, 0, 400, 0);
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[0].box, pair[1].box);
    EXPECT_EQ(pair[0].box, GleanerRect(10, 10, 20, 20));
    // A character the engine gives no width takes its word's.
    page.zones[0].lines[0].words[0].rect = OcrRect{8, 9, 22, 21};
    page.zones[0].lines[0].words[0].chars[0].rect = OcrRect{10, 15, 20, 15};
    EXPECT_EQ(COcrCharCache::PageChars(page, 0, 400, 0).value(0).box, GleanerRect(9, 10, 21, 20));
    // A space at a line's end is a sliver at the line's last character, inside its zone however
    // close to the zone's edge the line ends.
    QXOCRNS::OcrPage lines;
    lines.zones = {zone(10, 10, {u"ab"})};
    lines.zones[0].lines.push_back(zone(10, 30, {u"c"}).lines[0]);
    lines.zones[0].rect = OcrRect{10, 10, 40, 30};
    const QList<OcrCharEntry> twoLines = COcrCharCache::PageChars(lines, 0, 400, 0);
    ASSERT_EQ(text(twoLines), QStringLiteral("ab c"));
    EXPECT_EQ(twoLines[2].box, GleanerRect(29, 10, 30, 20));
    // A page the engine read turned a quarter: the boxes stand on the image it was given.
    QXOCRNS::OcrPage turned;
    turned.orientation = 90;
    turned.toSource = QXOCRNS::OcrAffine{0, 1, -1, 0, 100, 0}; // frame (x, y) -> image (100 - y, x)
    turned.zones = {zone(10, 10, {u"ab"}), zone(10, 40, {u"cd"})};
    const QList<OcrCharEntry> upright = COcrCharCache::PageChars(turned, 0, 400, 0);
    ASSERT_EQ(text(upright), QStringLiteral("ab cd"));
    EXPECT_EQ(upright[0].box, GleanerRect(80, 10, 90, 20));
    EXPECT_EQ(upright[3].box, GleanerRect(50, 10, 60, 20));
    // A page without characters has one entry that says so.
    const QList<OcrCharEntry> none = COcrCharCache::PageChars(QXOCRNS::OcrPage{}, 2, 400, 0);
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].hasChar);
    EXPECT_EQ(none[0].page, 2);
}

class OcrCharCacheTest : public DocumentTest {};

TEST_F(OcrCharCacheTest, APageIsRecognisedOncePerResolutionAndRotationWithItsTextHidden) {
    // Text at the top left and a grey square below it.
    testsupport::PdfBuilder b = helvetica();
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 200, 100},
               .contents = {"BT /F1 30 Tf 10 60 Td (MMMM) Tj ET 0.5 g 120 10 60 40 re f"}});
    const std::string pdf = b.bytes();
    options().text_dpi = 144;
    open(pdf);

    std::vector<std::pair<int, int>> sizes;
    int darkOnText = 0, greyOnSquare = 0;
    COcrCharCache ocr(
        model(),
        [&](int page, int rotation) {
            std::ostringstream out;
            return CPageCopy::WritePageCopy(tool, page, rotation, out) ? std::make_shared<const std::string>(out.str())
                                                                       : nullptr;
        },
        [&](const QXOCRNS::OcrPixels& image, QXOCRNS::OcrPage& result) {
            sizes.emplace_back(image.width, image.height);
            if (sizes.size() == 1) {
                // 2 pixels a point: the text's line and the square's middle.
                for (int x = 20; x < 200; ++x) darkOnText += image.pixel(x, 2 * 30) < 128;
                greyOnSquare = image.pixel(2 * 150, 2 * 70);
            }
            result.zones = {zone(int(sizes.size()) * 10, 10, {u"A"})};
        });

    ocr.EnsureOcrChars(0);
    ocr.EnsureOcrChars(0);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], std::make_pair(400, 200));
    EXPECT_EQ(darkOnText, 0);          // the text layer is not in the image
    EXPECT_NEAR(greyOnSquare, 128, 4); // everything else is
    EXPECT_EQ(ocr.GetOcrChars(0).size(), 1);

    // Another resolution, then a quarter turn, each recognise the page again and replace its
    // characters.
    options().text_dpi = 72;
    ocr.EnsureOcrChars(0);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1], std::make_pair(200, 100));
    pageData(0).page_rotate = 1;
    ocr.EnsureOcrChars(0);
    ocr.EnsureOcrChars(0);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[2], std::make_pair(100, 200));
    const QList<OcrCharEntry> chars = ocr.GetOcrChars(0);
    ASSERT_EQ(chars.size(), 1);
    EXPECT_EQ(chars[0].box.left, 30); // from the third recognition
    EXPECT_EQ(chars[0].rotation, 1);
    EXPECT_EQ(ocr.Recognitions(), 3);

    // A page that cannot be copied fails, says so, and leaves nothing behind.
    try {
        ocr.EnsureOcrChars(5);
        ADD_FAILURE() << "a page that cannot be copied was recognised";
    } catch (const CDocsvcError& e) {
        EXPECT_EQ(e.category(), CDocsvcError::PageCopy);
        EXPECT_STREQ(e.what(), "the page copy cannot be made");
    }
    EXPECT_TRUE(ocr.GetOcrChars(5).isEmpty());

    // Without an engine the page is copied and drawn, then refused.
    COcrCharCache engineless(
        model(), [&](int, int) { return std::make_shared<const std::string>(pdf); }, nullptr);
    try {
        engineless.EnsureOcrChars(0);
        ADD_FAILURE() << "recognised without an engine";
    } catch (const CDocsvcError& e) {
        EXPECT_EQ(e.category(), CDocsvcError::NoEngine);
    }
    EXPECT_TRUE(engineless.GetOcrChars(0).isEmpty());
}
