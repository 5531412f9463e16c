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
        {"mid grey, straightened by a fixed angle", 128, settings(OcrJapanese, 0, 2.0), kWidth, kHeight, 0, {}},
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
    // One letter o (a ring 21 pixels across) is something to read: Tesseract is asked, and has
    // no models.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 255);
    for (int y = 189; y <= 211; ++y)
        for (int x = 139; x <= 161; ++x) {
            const int d = (x - 150) * (x - 150) + (y - 200) * (y - 200);
            if (d <= 10 * 10 && d >= 8 * 8) pixels[size_t(kWidth) * size_t(y) + size_t(x)] = 0;
        }
    const OcrImage dot = OcrImage::fromGray8(pixels.data(), kWidth, kHeight, kWidth, 150);
    EXPECT_FALSE(dot.isUniform());
    EXPECT_FALSE(dot.isFlatBlocks());
    try {
        engine.recognise(dot, settings(OcrEnglish, 0));
        ADD_FAILURE() << "the engine read an image without its models";
    } catch (const OcrEngineError& e) {
        EXPECT_EQ(e.code(), OcrEngineError::NoData);
    }
}

namespace {

// A white image with the painter's shapes on it; edge: a softer grey along each block's sides,
// as a drawing's smoothing leaves it.
template <typename Paint>
OcrImage drawn(Paint paint) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 255);
    const auto at = [&](int x, int y) -> uint8_t& { return pixels[size_t(kWidth) * size_t(y) + size_t(x)]; };
    paint(at);
    return OcrImage::fromGray8(pixels.data(), kWidth, kHeight, kWidth, 150);
}

void block(const auto& at, int left, int top, int right, int bottom, uint8_t grey, uint8_t edge) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            at(x, y) = x == left || x == right || y == top || y == bottom ? edge : grey;
}

} // namespace

// Flat blocks along the axes (a picture whose data holds next to nothing drawn as a grey block,
// empty ruled boxes) hold nothing to read either; shapes that a line of text could be are read.
TEST(BlankPage, FlatBlocksAreAnsweredWithoutTesseract) {
    OcrEngine engine("/nonexistent/corvane-no-tessdata");
    const struct {
        const char* name;
        OcrImage image;
        bool read;
    } cases[] = {
        {"a grey block with smoothed edges", drawn([](const auto& at) { block(at, 30, 25, 270, 370, 128, 190); }),
         false},
        {"ruled boxes", drawn([](const auto& at) {
             for (int row = 0; row < 3; ++row) {
                 block(at, 20, 40 + 100 * row, 280, 41 + 100 * row, 0, 60);
                 for (int x : {20, 150, 280}) block(at, x, 40 + 100 * row, x + 1, 140 + 100 * row, 0, 60);
             }
             block(at, 20, 340, 280, 341, 0, 60);
         }),
         false},
        {"a disc", drawn([](const auto& at) {
             for (int y = 100; y < 300; ++y)
                 for (int x = 50; x < 250; ++x)
                     if ((x - 150) * (x - 150) + (y - 200) * (y - 200) < 90 * 90) at(x, y) = 0;
         }),
         true},
        {"a coarse scan drawn at twice its size, each of its pixels a square of four", drawn([](const auto& at) {
             unsigned seed = 12345;
             for (int y = 0; y + 1 < kHeight; y += 2)
                 for (int x = 0; x + 1 < kWidth; x += 2) {
                     seed = seed * 1103515245u + 12345u;
                     block(at, x, y, x + 1, y + 1, uint8_t(seed >> 24), uint8_t(seed >> 24));
                 }
         }),
         true},
        {"a staircase of blocks, each ending a line lower than the one before", drawn([](const auto& at) {
             for (int i = 0; i < 17; ++i) block(at, 10 + 16 * i, 180, 10 + 16 * i + i % 9, 200 + i, 0, 0);
         }),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.image.isFlatBlocks(), !c.read);
        try {
            const OcrPage page = engine.recognise(c.image, settings(OcrJapanese, -1, 0, true));
            EXPECT_FALSE(c.read) << "the engine read an image without its models";
            for (const OcrZone& z : page.zones) EXPECT_TRUE(z.lines.empty());
        } catch (const OcrEngineError& e) {
            EXPECT_TRUE(c.read);
            EXPECT_EQ(e.code(), OcrEngineError::NoData);
        }
    }
}
