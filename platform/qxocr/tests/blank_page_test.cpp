// A page image of one grey holds nothing to read: the engine answers it without Tesseract, as
// Tesseract would (no text, no pictures), whatever turn, slant or zones are asked for. The engine
// here has no language data, so any image it handed to Tesseract would fail with NoData.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qxocr/OcrEngine.h"

using namespace QXOCRNS;

namespace {

constexpr int kWidth = 300, kHeight = 400;

OcrImage filled(uint8_t grey) {
    const std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, grey);
    return OcrImage::fromGray8(pixels.data(), kWidth, kHeight, kWidth, 150);
}

OcrZoneRequest zone(int type, int direction = OcrHorizontal) {
    return OcrZoneRequest{.rect = OcrRect{20, 20, 200, 250}, .type = type, .direction = direction};
}

// fixedSlant: straightened by this angle instead of a measured one.
OcrSettings settings(int language, int rotation, double fixedSlant = 0, bool removeRules = false,
                     std::vector<OcrZoneRequest> zones = {}) {
    OcrSettings s;
    s.language = language;
    s.rotation = rotation;
    s.autoDeskew = fixedSlant == 0;
    s.deskewAngle = fixedSlant;
    s.removeRuledLines = removeRules;
    s.zones = std::move(zones);
    return s;
}

} // namespace

TEST(BlankPage, IsAnsweredWithoutTesseract) {
    OcrEngine engine("/nonexistent/corvane-no-tessdata");
    struct Case {
        const char* name;
        uint8_t grey;
        OcrSettings settings;
        int width, height, orientation;
        std::vector<int> zoneTypes; // of the answer, in order
    };
    const std::vector<OcrZoneRequest> zones = {zone(OcrZoneText), zone(OcrZoneText, OcrVertical), zone(OcrZonePicture),
                                               zone(OcrZoneTable)};
    const Case cases[] = {
        {"white, orientation looked for", 255, settings(OcrJapanese, -1), kWidth, kHeight, 0, {}},
        {"mid grey, turned a quarter", 128, settings(OcrEnglish, 90), kHeight, kWidth, 90, {}},
        {"white, straightened by a fixed angle", 255, settings(OcrJapanese, 0, 2.0), kWidth, kHeight, 0, {}},
        {"black, ruled lines removed", 0, settings(OcrJapanese, -1, 0, true), kWidth, kHeight, 0, {}},
        {"white, through zones", 255, settings(OcrJapanese, -1, 0, false, zones), kWidth, kHeight, 0, {OcrZonePicture, OcrZoneTable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OcrImage frame;
        const OcrPage page = engine.recognise(filled(c.grey), c.settings, &frame);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        EXPECT_EQ(page.orientation, c.orientation);
        EXPECT_EQ(frame.width(), c.width);
        std::vector<int> types;
        for (const OcrZone& z : page.zones) {
            types.push_back(z.type);
            EXPECT_TRUE(z.lines.empty());
            EXPECT_TRUE(z.cells.empty());
        }
        EXPECT_EQ(types, c.zoneTypes);
    }
    // One dark pixel is something to read: Tesseract is asked, and has no models.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 255);
    pixels[size_t(kWidth) * 200 + 150] = 0;
    const OcrImage dot = OcrImage::fromGray8(pixels.data(), kWidth, kHeight, kWidth, 150);
    EXPECT_FALSE(dot.isUniform());
    try {
        engine.recognise(dot, settings(OcrEnglish, 0));
        ADD_FAILURE() << "the engine read an image without its models";
    } catch (const OcrEngineError& e) {
        EXPECT_EQ(e.code(), OcrEngineError::NoData);
    }
}
