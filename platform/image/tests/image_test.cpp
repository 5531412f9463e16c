// PNG and JPEG files written from rows of every layout, read back through the decoder; the
// decoder's refusals.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qximage/ImageDecoder.h"
#include "qximage/ImageEncoder.h"

using namespace QXImageNS;

namespace {

// On a refusal the result is empty and error is expected to say why.
std::optional<DecodedImage> decode(const std::string& bytes, std::string& error)
{
    return ImageDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// Points at the four bytes of one pixel, rows lying close together: (2,1) of an image 3 wide
// starts at (1 * 3 + 2) * 4 = 20. x and y are not checked.
const uint8_t* pixel(const DecodedImage& img, int x, int y) { return img.rgba.data() + (size_t(y) * img.width + x) * 4; }

} // namespace

TEST(QXImagePng, EveryLayoutReadsBackAsWritten)
{
    // 3 x 2 pixels; each case gives its rows and the RGBA it means at (0,0) and (2,1).
    struct Case {
        const char* what;
        ImageRows::ColorType type;
        int depth;
        // Packed samples start at the high bits. In "gray 1", 0x20 is 0, 0, 1 and 0xE0 is 1, 1, 1,
        // so the first pixel is black and the last white. In "palette 4", the second row 0x00,
        // 0x10 is the indexes 0, 0, 1, so the last pixel is the second colour; the low half of the
        // second byte is padding.
        std::vector<uint8_t> data;
        // The distance from one row to the next, padding bits included: three 1-bit pixels take
        // one byte, three 4-bit ones two.
        size_t rowBytes;
        std::vector<uint8_t> palette;
        // Layouts without alpha must come back with 255. For "bgrx 8" that shows the fourth bytes,
        // 99 and 0, are dropped and not taken for alpha.
        std::array<uint8_t, 4> first, last;
    } cases[] = {
        {"gray 8", ImageRows::Gray, 8, {0, 128, 255, 10, 20, 30}, 3, {}, {0, 0, 0, 255}, {30, 30, 30, 255}},
        {"gray 1", ImageRows::Gray, 1, {0x20, 0xE0}, 1, {}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"gray 16", ImageRows::Gray, 16, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0xFF, 0xFF}, 6, {}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"rgb 8", ImageRows::Rgb, 8, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9}, 9, {}, {1, 2, 3, 255}, {7, 8, 9, 255}},
        {"rgb with alpha", ImageRows::RgbAlpha, 8, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9, 10},
         12, {}, {1, 2, 3, 4}, {7, 8, 9, 10}},
        {"bgrx 8", ImageRows::Bgrx, 8, {3, 2, 1, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 0}, 12, {},
         {1, 2, 3, 255}, {7, 8, 9, 255}},
        {"palette 4", ImageRows::Palette, 4, {0x01, 0x00, 0x00, 0x10}, 2, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 255},
         {40, 50, 60, 255}},
    };
    for (const Case& c : cases) {
        ImageRows rows;
        rows.colorType = c.type;
        rows.bitDepth = c.depth;
        rows.width = 3;
        rows.height = 2;
        rows.data = c.data.data();
        rows.rowBytes = c.rowBytes;
        rows.palette = c.palette;
        using Filter = PngSettings::Filter;
        // Level and filter change the size of a file but not its pixels, so the same expectations
        // hold for all four. Up with "gray 1" and "palette 4" goes through the writer's fallback
        // to no filter.
        for (const PngSettings& settings : {PngSettings{}, PngSettings{1, Filter::None, 0}, PngSettings{3, Filter::Up, 0},
                                            PngSettings{9, Filter::Adaptive, 300}}) {
            std::string bytes;
            ASSERT_TRUE(WritePng(rows, settings, bytes)) << c.what;
            std::ostringstream stream;
            ASSERT_TRUE(WritePng(rows, settings, stream)) << c.what;
            // The two overloads share the encoder and differ in where the bytes go, so any
            // difference comes from the callbacks.
            EXPECT_EQ(stream.str(), bytes) << c.what << ": both outputs hold the same file";
            // The resolution chunk is there just when a resolution was asked for.
            EXPECT_EQ(bytes.find("pHYs") != std::string::npos, settings.dpi > 0) << c.what;
            std::string error;
            const auto img = decode(bytes, error);
            ASSERT_TRUE(img) << c.what << ": " << error;
            ASSERT_EQ(img->width, 3);
            ASSERT_EQ(img->height, 2);
            // Copied into vectors so that a failure prints all four bytes.
            EXPECT_EQ(std::vector<uint8_t>(pixel(*img, 0, 0), pixel(*img, 0, 0) + 4),
                      std::vector<uint8_t>(c.first.begin(), c.first.end())) << c.what;
            EXPECT_EQ(std::vector<uint8_t>(pixel(*img, 2, 1), pixel(*img, 2, 1) + 4),
                      std::vector<uint8_t>(c.last.begin(), c.last.end())) << c.what;
            EXPECT_EQ(img->hasAlpha, c.type == ImageRows::RgbAlpha) << c.what;
        }
    }
}

TEST(QXImagePng, DrawingSurfacePixelsMakeTheFileTheirRgbMakes)
{
    // Blue, green, red and a byte left out, rows with room to spare after them, as a drawing
    // surface holds them: the file is byte for byte the one of the same pixels given as RGB.
    // Odd widths catch a row's last pixel, every byte value a mixed-up channel.
    for (const int width : {1, 2, 7, 33}) {
        // Where the four-pixel shuffle is used, widths 1 and 2 never enter it, 7 takes one step
        // with three pixels left over, and 33 takes eight steps with one left over.
        const int height = 5;
        const size_t stride = size_t(width) * 4 + 8;
        // The 0xEE filling stays in the 8 bytes after each row, so a writer that ignored rowBytes
        // would bring it into the picture.
        std::vector<uint8_t> bgrx(stride * height, 0xEE), rgb(size_t(width) * 3 * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* in = bgrx.data() + y * stride + size_t(x) * 4;
                uint8_t* out = rgb.data() + (size_t(y) * width + x) * 3;
                // One value goes to both layouts, at mirrored places: for y = 1, x = 2, c = 0 it
                // is 97 + 62 = 159, put in out[0] and in[2]. The channels of a pixel lie 85 apart,
                // so they differ even after wrapping at 256 and a swap shows.
                for (int c = 0; c < 3; ++c) out[c] = in[2 - c] = uint8_t(y * 97 + x * 31 + c * 85);
                // Changes from pixel to pixel, so that a fourth byte leaking into the output makes
                // the files differ.
                in[3] = uint8_t(x * 13);
            }
        ImageRows asBgrx;
        asBgrx.colorType = ImageRows::Bgrx;
        asBgrx.width = width;
        asBgrx.height = height;
        asBgrx.data = bgrx.data();
        asBgrx.rowBytes = stride;
        // Size and depth are copied; the layout, the pixels and the row distance are replaced
        // below.
        ImageRows asRgb = asBgrx;
        asRgb.colorType = ImageRows::Rgb;
        asRgb.data = rgb.data();
        asRgb.rowBytes = size_t(width) * 3;
        using Filter = PngSettings::Filter;
        for (const PngSettings& settings : {PngSettings{1, Filter::Up, 150}, PngSettings{6, Filter::Adaptive, 0}}) {
            std::string fromBgrx, fromRgb;
            ASSERT_TRUE(WritePng(asBgrx, settings, fromBgrx)) << width;
            ASSERT_TRUE(WritePng(asRgb, settings, fromRgb)) << width;
            // Equal RGB rows under equal settings compress to equal bytes, so whole files can be
            // compared without decoding.
            EXPECT_EQ(fromBgrx, fromRgb) << width;
        }
    }
}

TEST(QXImageJpeg, GrayAndColourReadBackClose)
{
    std::vector<uint8_t> rgb(16 * 16 * 3, 200), gray(16 * 16, 60);
    // Lowers each pixel's red, which leaves the flat colour 20, 200, 200.
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 20;
    for (auto [type, data] : {std::pair{ImageRows::Rgb, &rgb}, std::pair{ImageRows::Gray, &gray}}) {
        ImageRows rows;
        rows.colorType = type;
        rows.width = rows.height = 16;
        rows.data = data->data();
        rows.rowBytes = type == ImageRows::Rgb ? 48 : 16;
        std::ostringstream out;
        ASSERT_TRUE(WriteJpeg(rows, JpegSettings{90, 150}, out));
        std::string error;
        const auto img = decode(out.str(), error);
        ASSERT_TRUE(img) << error;
        // A pixel in the middle; the picture is one flat colour, so any place would do.
        const uint8_t* p = pixel(*img, 8, 8);
        const int r = type == ImageRows::Rgb ? 20 : 60, g = type == ImageRows::Rgb ? 200 : 60;
        // JPEG is lossy, so the values may be off by a little, here up to 3.
        EXPECT_NEAR(p[0], r, 3);
        EXPECT_NEAR(p[1], g, 3);
        EXPECT_EQ(p[3], 255);
    }
}

// One set of rows is changed step by step, and a value stays until it is set again, so the order
// of the checks matters.
TEST(QXImageWriters, RowsTheyCannotWriteAreRefused)
{
    const std::vector<uint8_t> data(64, 0);
    ImageRows rows;
    rows.width = 2;
    rows.height = 2;
    rows.data = data.data();
    // Two pixels of four bytes fill a row, so the alpha layout is the reason for the first refusal
    // and not a short row.
    rows.rowBytes = 8;
    std::ostringstream out;
    rows.colorType = ImageRows::RgbAlpha;
    EXPECT_FALSE(WriteJpeg(rows, {}, out)) << "JPEG has no alpha";
    rows.colorType = ImageRows::Rgb;
    rows.bitDepth = 16;
    EXPECT_FALSE(WriteJpeg(rows, {}, out));
    // write does not check the depth of RGB rows: libpng rejects 3 when the header is set, and the
    // jump in encode turns that into false.
    rows.bitDepth = 3;
    std::string png;
    EXPECT_FALSE(WritePng(rows, {}, png)) << "no such depth";
    rows.bitDepth = 8;
    // Refused by write itself before libpng is started.
    rows.width = 0;
    EXPECT_FALSE(WritePng(rows, {}, png));
    // Never opened, so the first write to it fails and toStream raises the libpng error.
    std::ofstream closed;
    // Made valid again, so that the stream alone can cause the refusal.
    rows.width = 2;
    EXPECT_FALSE(WritePng(rows, {}, closed)) << "a stream that cannot be written";
}

TEST(QXImageDecoder, BrokenAndForeignBytesAreRefused)
{
    const std::vector<uint8_t> data(12, 90);
    ImageRows rows;
    rows.width = rows.height = 2;
    rows.data = data.data();
    rows.rowBytes = 6;
    std::string png;
    // Asserted, because the cut pieces below prove something only when the whole files could be
    // written.
    ASSERT_TRUE(WritePng(rows, {}, png));
    std::ostringstream jpeg;
    ASSERT_TRUE(WriteJpeg(rows, {}, jpeg));
    // Nothing at all, two signatures of other formats with filler behind them, and a PNG and a
    // JPEG that start well but break off.
    for (const std::string& bytes : {std::string(), std::string("GIF89a......"), png.substr(0, png.size() / 2),
                                     jpeg.str().substr(0, 40), std::string("BM") + std::string(60, '\0')}) {
        std::string error;
        // The length printed on failure tells which input it was.
        EXPECT_FALSE(decode(bytes, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(QXImageDecoder, PngReadsAsGrey)
{
    // Grey reads as it is; colour and transparency over white come out grey; what is no PNG
    // is refused.
    const uint8_t grey[] = {0, 128, 255, 10, 20, 30};
    // A transparent black pixel first (white once over white), an opaque black one last.
    const uint8_t colour[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    struct Case {
        const char* what;
        ImageRows::ColorType type;
        const uint8_t* data;
        size_t rowBytes;
        // The grey expected at (0,0) and (2,1), bytes 0 and 5 of the result. Black with alpha 0
        // over white gives 255, black with alpha 255 gives 0.
        uint8_t first, last;
    } cases[] = {
        {"grey", ImageRows::Gray, grey, 3, 0, 30},
        {"colour with alpha", ImageRows::RgbAlpha, colour, 12, 255, 0},
    };
    for (const Case& c : cases) {
        ImageRows rows;
        rows.colorType = c.type;
        rows.width = 3;
        rows.height = 2;
        rows.data = c.data;
        rows.rowBytes = c.rowBytes;
        std::string bytes;
        ASSERT_TRUE(WritePng(rows, PngSettings{}, bytes)) << c.what;
        std::string error;
        const auto img = ImageDecoder::decodeGrayPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        ASSERT_TRUE(img) << c.what << ": " << error;
        ASSERT_EQ(img->width, 3);
        ASSERT_EQ(img->height, 2);
        // One byte a pixel with no padding between rows: 3 * 2 = 6.
        ASSERT_EQ(img->gray.size(), 6u);
        EXPECT_EQ(img->gray[0], c.first) << c.what;
        EXPECT_EQ(img->gray[5], c.last) << c.what;
        // Grey input needs no conversion, so all six values must come back exactly, not just the
        // two ends.
        if (c.type == ImageRows::Gray) {
            EXPECT_EQ(img->gray, std::vector<uint8_t>(grey, grey + 6));
        }
    }
    std::string error;
    // Starts with the two bytes of a JPEG and is longer than the 8-byte PNG signature, so it is
    // refused for what it holds and not for its length.
    const std::string jpegLike = "\xFF\xD8 not a PNG";
    EXPECT_FALSE(ImageDecoder::decodeGrayPng(reinterpret_cast<const uint8_t*>(jpegLike.data()), jpegLike.size(), error));
    EXPECT_FALSE(error.empty());
}
