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

#include <unicode/unistr.h>

#include "qxocr/OcrEngine.h"
#include "qxocr/OcrReadingOrder.h"
#include "testsupport/MixedDirectionPage.h"
#include "testsupport/MixedDirectionSamples.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextScore.h"
#include "vistrel/QXOCRIRIS.h"
#include "OcrFixtures.h"

using namespace ocrtest;
using testsupport::characterErrorRate;
using testsupport::MixedDirectionPage;

namespace {

constexpr int kDpi = 300;

using Case = testsupport::MixedDirectionSample;

const std::vector<Case>& cases() {
    static const std::vector<Case> c = testsupport::mixedDirectionSamples();
    return c;
}

bool canRead() { return !QXOCRNS::OcrEngine::defaultDataPath().empty() && !testsupport::japaneseFontPath().empty(); }

std::string utf8(const std::u16string& s) {
    std::string out;
    icu::UnicodeString(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size())).toUTF8String(out);
    return out;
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
