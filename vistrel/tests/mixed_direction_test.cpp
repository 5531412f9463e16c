// Pages of vertical Japanese body text with horizontal lines among it (a header across the top,
// headings over the tiers): each line is read in its own direction, in its place in the reading
// order, and once. Checked on both paths: the engine's zones, which the program reads, and the
// text layer the plug-in writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "qxocr/OcrEngine.h"
#include "qxocr/OcrReadingOrder.h"
#include "testsupport/MixedDirectionPage.h"
#include "testsupport/SystemFonts.h"
#include "vistrel/QXOCRIRIS.h"
#include "OcrFixtures.h"

using namespace ocrtest;
using testsupport::MixedDirectionPage;

namespace {

constexpr int kDpi = 300;

struct Case {
    const char* name;
    MixedDirectionPage page;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c = [] {
        MixedDirectionPage gazette;
        gazette.header = "平成20年4月25日 金曜日 官報 第4817号";
        gazette.tiers = {{"tracking 文字ツメ (mojitsume) kerning",
                          {"文字の間隔を詰めて組む方法です", "縦書きの本文は右から左へ進む", "見出しは横書きで段の上にある",
                           "読む順番は見出しから本文へと"}},
                         {"字間の調整", {"次の段も同じように右から読む", "行の長さは段の高さで決まる"}}};
        // Headings that start at the tier's left, far from the columns they head.
        MixedDirectionPage manual;
        manual.headingAtRight = false;
        manual.header = "第3章 組版の基本 (typesetting)";
        manual.tiers = {{"Kerning 文字詰め",
                         {"組版の用語を順に見ていきます", "最初は字間を詰める方法です", "次に行間の取り方を学びます",
                          "最後に字送りを確かめます"}},
                        {"Tracking and leading", {"字送りは文字の幅で決まります", "行送りは行の高さで決まります"}}};
        return std::vector<Case>{{"gazette", gazette}, {"manual", manual}};
    }();
    return c;
}

bool canRead() { return !QXOCRNS::OcrEngine::defaultDataPath().empty() && !testsupport::japaneseFontPath().empty(); }

std::string utf8(const std::u16string& s) {
    std::string out;
    icu::UnicodeString(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size())).toUTF8String(out);
    return out;
}

// NFKC code points without white space, as the OCR set's scorer compares texts.
std::u32string squeezed(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    const icu::UnicodeString n = nfkc->normalize(icu::UnicodeString::fromUTF8(text), status);
    std::u32string out;
    for (int32_t i = 0; i < n.length(); i = n.moveIndex32(i, 1))
        if (!u_isUWhiteSpace(n.char32At(i))) out += static_cast<char32_t>(n.char32At(i));
    return out;
}

// Edit distance over the expected text's length, order-sensitive.
double characterErrorRate(const std::string& expected, const std::string& got) {
    const std::u32string e = squeezed(expected), g = squeezed(got);
    std::vector<size_t> row(g.size() + 1);
    for (size_t j = 0; j <= g.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= e.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= g.size(); ++j) {
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (e[i - 1] != g[j - 1])});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return static_cast<double>(row[g.size()]) / static_cast<double>(std::max<size_t>(e.size(), 1));
}

// The block of the page whose band holds y (points from the top), or the nearest.
size_t blockAt(const std::vector<MixedDirectionPage::Block>& blocks, double y) {
    size_t best = 0;
    double distance = 1e9;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double d = y < blocks[i].top ? blocks[i].top - y : y > blocks[i].bottom ? y - blocks[i].bottom
                                                                                      : 0;
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

// What was read, as (block, text) pieces in the order read: the blocks must come in the page's
// order, each read once and close to its text.
void expectBlocksInOrder(const std::string& name, const std::vector<MixedDirectionPage::Block>& blocks,
                         const std::vector<std::pair<size_t, std::string>>& pieces) {
    std::vector<std::string> got(blocks.size());
    size_t last = 0;
    for (const auto& [block, text] : pieces) {
        EXPECT_GE(block, last) << name << ": \"" << text << "\" comes after \"" << blocks[last].text << "\"";
        last = std::max(last, block);
        got[block] += text;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Tesseract's own errors stay under a character in ten; a line read across its writing
        // or twice is far beyond that.
        EXPECT_LE(characterErrorRate(blocks[i].text, got[i]), 0.12) << name << ": " << blocks[i].text << " read as " << got[i];
    }
}

std::string zoneText(const QXOCRNS::OcrZone& zone) {
    std::string text;
    for (const auto& l : zone.lines)
        for (const auto& w : l.words)
            for (const auto& c : w.chars) text += utf8(c.text);
    return text;
}

} // namespace

// The engine's zones, as the program gets them: every line in its own direction, the engine's
// order and the reading order both header, heading, then the tier it heads.
TEST(MixedDirectionPage, EngineZonesKeepEachLinesDirectionAndPlace) {
    if (!canRead()) GTEST_SKIP() << "no OCR language data or no Japanese font";
    QXOCRNS::OcrEngine engine;
    QXOCRNS::OcrEngine::useCallingThreadOnly(); // as the program's engine reads
    for (const auto& c : cases()) {
        const std::vector<MixedDirectionPage::Block> blocks = c.page.blocks();
        const QXOCRNS::OcrPage result = engine.recognise(scan(c.page.pdf(), kDpi), QXOCRNS::OcrSettings{});
        ASSERT_EQ(result.orientation, 0) << c.name;
        std::vector<const QXOCRNS::OcrZone*> engineOrder;
        for (const auto& z : result.zones)
            if (z.type == QXOCRNS::OcrZoneText) engineOrder.push_back(&z);
        for (const auto& order : {engineOrder, QXOCRNS::textZonesInReadingOrder(result)}) {
            std::vector<std::pair<size_t, std::string>> pieces;
            for (const QXOCRNS::OcrZone* z : order) {
                const size_t block = blockAt(blocks, (z->rect.top + z->rect.bottom) / 2.0 * 72 / kDpi);
                EXPECT_EQ(z->direction == QXOCRNS::OcrVertical, blocks[block].vertical)
                    << c.name << ": " << zoneText(*z) << " read in the wrong direction";
                pieces.emplace_back(block, zoneText(*z));
            }
            expectBlocksInOrder(c.name, blocks, pieces);
        }
    }
}

// The plug-in's text layer, read back item by item in content order (the order readers take).
TEST(MixedDirectionPage, PluginLayerReadsHeaderHeadingThenTier) {
    if (!canRead()) GTEST_SKIP() << "no OCR language data or no Japanese font";
    std::vector<QXOCRNS::OcrImage> scans;
    for (const auto& c : cases()) scans.push_back(scan(c.page.pdf(), kDpi));
    const std::string pdf = imageOnlyPdf(scans, kDpi);
    QXOCRIRISNS::QXOCRIRIS ocr;
    ocr.setWorkerCount(2);
    QXOCRIRISNS::QXOIRError error;
    std::istringstream in(pdf);
    ocr.OIR_OpenPdf(in, error);
    ocr.OIR_SetOCROption(QXOCRIRISNS::OCROPT{}, error);
    ocr.OIR_SetPdfOutOption(QXOCRIRISNS::PDFOUTOPT{}, error);
    ocr.OIR_ImagePageAnalyze(nullptr, error);
    ASSERT_EQ(error.getErrorCode(), QXOCRIRISNS::OIR_NOERROR) << error.what();
    std::ostringstream out;
    ocr.OIR_OutputPdf(out, error);
    ASSERT_EQ(error.getErrorCode(), QXOCRIRISNS::OIR_NOERROR) << error.what();
    for (size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        const std::vector<MixedDirectionPage::Block> blocks = c.page.blocks();
        std::vector<std::pair<size_t, std::string>> pieces;
        for (const auto& item : textLayer(out.str(), static_cast<int>(i) + 1)) {
            std::string text;
            item.text.toUTF8String(text);
            pieces.emplace_back(blockAt(blocks, c.page.height() - (item.box.y0 + item.box.y1) / 2), text);
        }
        expectBlocksInOrder(c.name, blocks, pieces);
    }
}
