// PNG and JPEG files written from rows of every layout, read back through the decoder; large
// PNGs deflated on several threads against one; the vectored loops against the plain ones; the
// decoder's refusals.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qximage_loops/Adler32.h"
#include "qximage/ImageDecoder.h"
#include "qximage/ImageEncoder.h"
#include "qximage/JpegRows.h"
#include "testsupport/DeclaredImages.h"

using namespace QXImageNS;

namespace {

std::optional<DecodedImage> decode(const std::string& bytes, std::string& error) {
    return ImageDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

const uint8_t* pixel(const DecodedImage& img, int x, int y) { return img.rgba.data() + (size_t(y) * img.width + x) * 4; }

// A PNG file taken apart: its chunks other than IDAT (type and data, "IDAT" where the first
// stood), and its IDAT data inflated; empty when a CRC, the zlib stream or its checksum is wrong.
struct PngParts {
    std::vector<std::string> others;
    std::string rows;
    int idats = 0;
    bool whole = false;
};

uint32_t bigEndianAt(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

PngParts pngParts(const std::string& file) {
    PngParts parts;
    std::string deflated;
    if (file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return parts;
    for (size_t at = 8; at < file.size();) {
        if (at + 12 > file.size()) return parts;
        const size_t size = bigEndianAt(file, at);
        if (at + 12 + size > file.size()) return parts;
        const std::string typeAndData = file.substr(at + 4, 4 + size);
        if (crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), uInt(typeAndData.size())) !=
            bigEndianAt(file, at + 8 + size))
            return parts;
        if (typeAndData.compare(0, 4, "IDAT") == 0) {
            if (parts.idats++ == 0) parts.others.push_back("IDAT");
            deflated += typeAndData.substr(4);
        } else {
            parts.others.push_back(typeAndData);
        }
        at += 12 + size;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return parts;
    std::string out(size_t(1) << 20, '\0');
    size_t used = 0;
    z.next_in = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_in = uInt(deflated.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (used == out.size()) out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = uInt(out.size() - used);
        result = inflate(&z, Z_NO_FLUSH);
        used = out.size() - z.avail_out;
    }
    inflateEnd(&z);
    // Z_STREAM_END only once the stream's Adler-32 matched; nothing may follow it.
    if (result != Z_STREAM_END || z.avail_in != 0) return parts;
    out.resize(used);
    parts.rows = std::move(out);
    parts.whole = true;
    return parts;
}

// Accepts the first `room` bytes, then fails.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(size_t room) : m_room(room) {}
    size_t written = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        const std::streamsize taken = std::min<std::streamsize>(count, std::streamsize(m_room - written));
        written += size_t(taken);
        return taken;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()) || written == m_room) return traits_type::eof();
        ++written;
        return c;
    }

private:
    size_t m_room;
};

// Rows of a picture in every layout, with bytes left over after each row: smooth runs that
// deflate well and a noisy stripe that does not.
struct Picture {
    ImageRows rows;
    std::vector<uint8_t> data;

    Picture(ImageRows::ColorType type, int depth, int width, int height) {
        const int samples = type == ImageRows::Rgb ? 3 : type == ImageRows::RgbAlpha || type == ImageRows::BgraOnWhite ? 4
                                                                                                                       : 1;
        rows.colorType = type;
        rows.bitDepth = depth;
        rows.width = width;
        rows.height = height;
        rows.rowBytes = (size_t(width) * samples * depth + 7) / 8 + 5;
        data.resize(rows.rowBytes * size_t(height));
        uint32_t noise = 12345;
        for (int y = 0; y < height; ++y)
            for (size_t i = 0; i < rows.rowBytes; ++i) {
                noise = noise * 1103515245u + 12345u;
                data[size_t(y) * rows.rowBytes + i] = i % 97 < 10 ? uint8_t(noise >> 24) : uint8_t(i / 7 + y / 3);
            }
        if (type == ImageRows::Palette)
            for (int i = 0; i < (1 << depth) * 3; ++i) rows.palette.push_back(uint8_t(i * 5));
        rows.data = data.data();
    }
};

} // namespace

TEST(QXImagePng, EveryLayoutReadsBackAsWritten) {
    // 3 x 2 pixels; each case gives its rows and the RGBA it means at (0,0) and (2,1).
    struct Case {
        const char* what;
        ImageRows::ColorType type;
        int depth;
        std::vector<uint8_t> data;
        size_t rowBytes;
        std::vector<uint8_t> palette;
        std::array<uint8_t, 4> first, last;
    } cases[] = {
        {"gray 8", ImageRows::Gray, 8, {0, 128, 255, 10, 20, 30}, 3, {}, {0, 0, 0, 255}, {30, 30, 30, 255}},
        {"gray 1", ImageRows::Gray, 1, {0x20, 0xE0}, 1, {}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"gray 16", ImageRows::Gray, 16, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0xFF, 0xFF}, 6, {}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"rgb 8", ImageRows::Rgb, 8, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9}, 9, {}, {1, 2, 3, 255}, {7, 8, 9, 255}},
        {"rgb with alpha", ImageRows::RgbAlpha, 8, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9, 10}, 12, {}, {1, 2, 3, 4}, {7, 8, 9, 10}},
        {"drawing surface", ImageRows::BgraOnWhite, 8, {3, 2, 1, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7, 128}, 12, {}, {1, 2, 3, 255}, {134, 135, 136, 255}},
        {"palette 4", ImageRows::Palette, 4, {0x01, 0x00, 0x00, 0x10}, 2, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 255}, {40, 50, 60, 255}},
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
        for (const PngSettings& settings : {PngSettings{}, PngSettings{1, Filter::None, 0}, PngSettings{3, Filter::Up, 0},
                                            PngSettings{9, Filter::Adaptive, 300}}) {
            std::string bytes;
            ASSERT_TRUE(WritePng(rows, settings, bytes)) << c.what;
            std::ostringstream stream;
            ASSERT_TRUE(WritePng(rows, settings, stream)) << c.what;
            EXPECT_EQ(stream.str(), bytes) << c.what << ": both outputs hold the same file";
            EXPECT_EQ(bytes.find("pHYs") != std::string::npos, settings.dpi > 0) << c.what;
            std::string error;
            const auto img = decode(bytes, error);
            ASSERT_TRUE(img) << c.what << ": " << error;
            ASSERT_EQ(img->width, 3);
            ASSERT_EQ(img->height, 2);
            EXPECT_EQ(std::vector<uint8_t>(pixel(*img, 0, 0), pixel(*img, 0, 0) + 4),
                      std::vector<uint8_t>(c.first.begin(), c.first.end()))
                << c.what;
            EXPECT_EQ(std::vector<uint8_t>(pixel(*img, 2, 1), pixel(*img, 2, 1) + 4),
                      std::vector<uint8_t>(c.last.begin(), c.last.end()))
                << c.what;
            EXPECT_EQ(img->hasAlpha, c.type == ImageRows::RgbAlpha) << c.what;
        }
    }
}

TEST(QXImagePng, DrawingSurfacePixelsMakeTheFileTheirRgbMakes) {
    // Blue, green, red and alpha with the colours premultiplied (laid on white: each colour
    // plus 255 less alpha, at most 255), rows with room to spare after them
    // and starting anywhere, as a drawing surface holds them: the file is byte for byte the one
    // of the same pixels given as RGB. Widths about the step of 8 pixels run the vectored loop
    // and the plain one on what it leaves, and catch a row's last pixels; every byte value a
    // mixed-up channel; a wide picture the rows deflated in bands.
    for (const auto& [width, height] : {std::pair{1, 5}, {2, 5}, {3, 5}, {4, 5}, {7, 5}, {8, 5}, {9, 5}, {15, 5}, {16, 5}, {17, 5}, {33, 5}, {1001, 90}})
        for (const size_t offset : {0, 1, 3}) {
            const std::string what = std::to_string(width) + " from " + std::to_string(offset);
            const size_t stride = size_t(width) * 4 + 8;
            std::vector<uint8_t> surface(offset + stride * height, 0xEE), rgb(size_t(width) * 3 * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    uint8_t* in = surface.data() + offset + y * stride + size_t(x) * 4;
                    uint8_t* out = rgb.data() + (size_t(y) * width + x) * 3;
                    const uint8_t alpha = x % 5 == 0 ? 255 : x % 5 == 1 ? 0
                                                                        : uint8_t(y * 7 + x * 13);
                    in[3] = alpha;
                    const unsigned white = 255u - alpha;
                    for (int c = 0; c < 3; ++c) {
                        in[2 - c] = uint8_t(y * 97 + x * 31 + c * 85);
                        out[c] = uint8_t(std::min(255u, in[2 - c] + white));
                    }
                }
            ImageRows asSurface;
            asSurface.colorType = ImageRows::BgraOnWhite;
            asSurface.width = width;
            asSurface.height = height;
            asSurface.data = surface.data() + offset;
            asSurface.rowBytes = stride;
            ImageRows asRgb = asSurface;
            asRgb.colorType = ImageRows::Rgb;
            asRgb.data = rgb.data();
            asRgb.rowBytes = size_t(width) * 3;
            using Filter = PngSettings::Filter;
            for (const PngSettings& settings : {PngSettings{1, Filter::Up, 150}, PngSettings{6, Filter::Adaptive, 0}}) {
                std::string fromSurface, fromRgb;
                ASSERT_TRUE(WritePng(asSurface, settings, fromSurface)) << what;
                ASSERT_TRUE(WritePng(asRgb, settings, fromRgb)) << what;
                EXPECT_EQ(fromSurface, fromRgb) << what;
            }
        }
}

TEST(QXImagePng, LargePicturesOnSeveralThreadsHoldTheRowsOfOne) {
    // Bands hold 256 KB of filtered rows, filter bytes included: pictures within one band are
    // libpng's files byte for byte; larger ones cut in bands at whole rows, the last band
    // whole or not, one row longer than a band, rows of one byte and packed bits; a band's
    // rows go to deflate 128 KB at a time, its last part shorter or not.
    struct Case {
        const char* what;
        ImageRows::ColorType type;
        int depth, width, height;
        bool crosses;
    } cases[] = {
        {"rgb within a band", ImageRows::Rgb, 8, 300, 200, false},
        {"grey of exactly one band", ImageRows::Gray, 8, 1023, 256, false},
        {"grey one row past a band", ImageRows::Gray, 8, 1023, 257, true},
        {"rgb across bands", ImageRows::Rgb, 8, 700, 400, true},
        {"rgb bands ending in a short part", ImageRows::Rgb, 8, 1000, 200, true},
        {"drawing surface laid on white across bands", ImageRows::BgraOnWhite, 8, 513, 600, true},
        {"grey one pixel wide", ImageRows::Gray, 8, 1, 300000, true},
        {"rows longer than a band", ImageRows::Gray, 8, 300000, 3, true},
        {"packed grey", ImageRows::Gray, 1, 8003, 800, true},
        {"palette of 4 bits", ImageRows::Palette, 4, 2001, 600, true},
        {"rgb with alpha of 16 bits", ImageRows::RgbAlpha, 16, 300, 300, true},
    };
    using Filter = PngSettings::Filter;
    for (const Case& c : cases) {
        const Picture picture(c.type, c.depth, c.width, c.height);
        for (PngSettings settings : {PngSettings{1, Filter::Up, 150}, PngSettings{6, Filter::None, 0}}) {
            settings.threads = 1;
            std::string single;
            ASSERT_TRUE(WritePng(picture.rows, settings, single)) << c.what;
            const PngParts expected = pngParts(single);
            ASSERT_TRUE(expected.whole) << c.what;
            std::string first;
            for (const int threads : {0, 2, 4}) {
                settings.threads = threads;
                std::string bytes;
                ASSERT_TRUE(WritePng(picture.rows, settings, bytes)) << c.what << ", " << threads;
                const PngParts parts = pngParts(bytes);
                ASSERT_TRUE(parts.whole) << c.what << ", " << threads;
                EXPECT_EQ(parts.others, expected.others) << c.what << ", " << threads;
                EXPECT_TRUE(parts.rows == expected.rows) << c.what << ", " << threads;
                EXPECT_EQ(bytes == single, !c.crosses) << c.what << ", " << threads;
                if (first.empty()) first = bytes;
                EXPECT_TRUE(bytes == first) << c.what << ": the same file whatever the number of threads";
            }
            std::string error;
            const auto fromBands = decode(first, error);
            ASSERT_TRUE(fromBands) << c.what << ": " << error;
            const auto fromOne = decode(single, error);
            ASSERT_TRUE(fromOne) << c.what << ": " << error;
            EXPECT_TRUE(fromBands->rgba == fromOne->rgba) << c.what;
        }
    }
}

TEST(QXImagePng, PicturesWrittenAtOnceShareTheThreads) {
    // More pictures at once than the threads there are: each the file it is alone.
    const Picture picture(ImageRows::BgraOnWhite, 8, 1001, 700);
    const PngSettings settings{1, PngSettings::Filter::Up, 0};
    std::string alone;
    ASSERT_TRUE(WritePng(picture.rows, settings, alone));
    std::vector<std::string> files(6);
    std::vector<std::thread> writers;
    for (std::string& file : files)
        writers.emplace_back([&] {
            for (int i = 0; i < 3; ++i) WritePng(picture.rows, settings, file);
        });
    for (std::thread& t : writers) t.join();
    for (const std::string& file : files) EXPECT_TRUE(file == alone);
}

TEST(QXImagePng, AStreamThatFailsIsReported) {
    // Past the header, within the pixel data and in the file's last bytes, written on one
    // thread or several.
    const Picture picture(ImageRows::Rgb, 8, 700, 400);
    for (const int threads : {1, 0}) {
        PngSettings settings{1, PngSettings::Filter::Up, 0};
        settings.threads = threads;
        std::string file;
        ASSERT_TRUE(WritePng(picture.rows, settings, file));
        for (const size_t room : {size_t(0), size_t(40), file.size() / 2, file.size() - 3, file.size()}) {
            LimitedBuffer buffer(room);
            std::ostream out(&buffer);
            EXPECT_EQ(WritePng(picture.rows, settings, out), room == file.size()) << threads << ", " << room;
            EXPECT_LE(buffer.written, room);
        }
    }
}

TEST(QXImageAdler32, VectorsSumAsZlibAtEveryLengthAndAlignment) {
    // Lengths about a step of 32 bytes and the 5552 bytes between reductions, none, and
    // several reductions; starts off any alignment; noise and bytes all 255 (the largest
    // sums); continued from the first sum, from one part way and from sums just below the
    // modulus.
    uint32_t probe = 1;
    if (!adler32Vectored(probe, nullptr, 0)) GTEST_SKIP() << "no AVX2";
    std::vector<uint8_t> noise(70000 + 64), full(noise.size(), 0xFF);
    uint32_t seed = 7;
    for (uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 23);
    }
    const size_t lengths[] = {0, 1, 5, 31, 32, 33, 63, 64, 95, 1000, 5535, 5536, 5537, 5551, 5552, 5553, 11104, 11107, 70000};
    const uint32_t starts[] = {1, 0x1234ABCD % 65521 | (0x77u << 16), 65520u << 16 | 65520u};
    for (const std::vector<uint8_t>* bytes : {&noise, &full})
        for (const size_t length : lengths)
            for (const size_t offset : {0, 1, 7, 16, 31})
                for (const uint32_t start : starts) {
                    const uint8_t* data = bytes->data() + offset;
                    uint32_t ours = start;
                    ASSERT_TRUE(adler32Vectored(ours, data, length));
                    EXPECT_EQ(ours, uint32_t(adler32_z(start, data, length)))
                        << (bytes == &full ? "255s" : "noise") << ", " << length << " from " << offset << ", start " << start;
                    EXPECT_EQ(adler32Of(start, data, length), ours);
                }
}

TEST(QXImageJpeg, GrayAndColourReadBackClose) {
    std::vector<uint8_t> rgb(16 * 16 * 3, 200), gray(16 * 16, 60);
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
        const uint8_t* p = pixel(*img, 8, 8);
        const int r = type == ImageRows::Rgb ? 20 : 60, g = type == ImageRows::Rgb ? 200 : 60;
        EXPECT_NEAR(p[0], r, 3);
        EXPECT_NEAR(p[1], g, 3);
        EXPECT_EQ(p[3], 255);
    }
}

// JPEGs read a row at a time: reduced by the largest of 2, 4 and 8 that keeps the size asked
// for when the frame is the one expected, else whole; a frame declaring far more than its scan
// holds reads as the decoder fills it (mid grey); no frame is unreadable, and coefficients
// beyond the memory allowed are too costly, found before any row.
TEST(QXImageJpeg, RowsAreReadReducedWithinTheMemoryAllowed) {
    std::vector<uint8_t> rgb(64 * 48 * 3, 200);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 20;
    ImageRows rows;
    rows.colorType = ImageRows::Rgb;
    rows.width = 64;
    rows.height = 48;
    rows.data = rgb.data();
    rows.rowBytes = 64 * 3;
    std::ostringstream written;
    ASSERT_TRUE(WriteJpeg(rows, JpegSettings{90, 150}, written));
    struct Case {
        const char* name;
        std::string jpeg;
        JpegRowsRequest request;
        JpegRowsOutcome outcome;
        int width, height, reduction; // as told to start (0: never told)
        int first, second;            // the first two samples of the middle row
    };
    const Case cases[] = {
        {"reduced", written.str(), {64, 48, 3, 16, 12}, JpegRowsOutcome::Read, 16, 12, 4, 20, 200},
        {"another frame", written.str(), {65, 48, 3, 16, 12}, JpegRowsOutcome::Read, 64, 48, 1, 20, 200},
        {"declared", testsupport::declaredJpeg(8000, 8000), {8000, 8000, 3, 900, 900}, JpegRowsOutcome::Read, 1000, 1000, 8, 128, 128},
        {"progressive", testsupport::declaredJpeg(800, 800, 3, true), {800, 800, 3, 800, 800}, JpegRowsOutcome::Read, 800, 800, 1, 128, 128},
        {"no frame", std::string("\xFF\xD8\xFF\xD9", 4), {}, JpegRowsOutcome::Unreadable, 0, 0, 0, 0, 0},
        {"costly", testsupport::declaredJpeg(20000, 20000, 3, true), {20000, 20000, 3, 2500, 2500, -1, size_t(64) << 20}, JpegRowsOutcome::TooCostly, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0, reduction = 0, count = 0;
        std::vector<uint8_t> middle;
        const auto outcome = ReadJpegRows(
            reinterpret_cast<const uint8_t*>(c.jpeg.data()), c.jpeg.size(), c.request,
            [&](int w, int h, int components, int r) {
                width = w, height = h, reduction = r;
                return components == 3;
            },
            [&](const uint8_t* row) {
                if (count++ == height / 2) middle.assign(row, row + size_t(width) * 3);
                return true;
            });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(reduction, c.reduction);
        EXPECT_EQ(count, c.height);
        if (!c.width) continue;
        ASSERT_EQ(middle.size(), size_t(c.width) * 3);
        EXPECT_NEAR(middle[0], c.first, 4);
        EXPECT_NEAR(middle[1], c.second, 4);
    }
}

TEST(QXImageWriters, RowsTheyCannotWriteAreRefused) {
    const std::vector<uint8_t> data(64, 0);
    ImageRows rows;
    rows.width = 2;
    rows.height = 2;
    rows.data = data.data();
    rows.rowBytes = 8;
    std::ostringstream out;
    rows.colorType = ImageRows::RgbAlpha;
    EXPECT_FALSE(WriteJpeg(rows, {}, out)) << "JPEG has no alpha";
    rows.colorType = ImageRows::Rgb;
    rows.bitDepth = 16;
    EXPECT_FALSE(WriteJpeg(rows, {}, out));
    rows.bitDepth = 3;
    std::string png;
    EXPECT_FALSE(WritePng(rows, {}, png)) << "no such depth";
    rows.bitDepth = 8;
    rows.width = 0;
    EXPECT_FALSE(WritePng(rows, {}, png));
    std::ofstream closed;
    rows.width = 2;
    EXPECT_FALSE(WritePng(rows, {}, closed)) << "a stream that cannot be written";
}

TEST(QXImageDecoder, BrokenAndForeignBytesAreRefused) {
    const std::vector<uint8_t> data(12, 90);
    ImageRows rows;
    rows.width = rows.height = 2;
    rows.data = data.data();
    rows.rowBytes = 6;
    std::string png;
    ASSERT_TRUE(WritePng(rows, {}, png));
    std::ostringstream jpeg;
    ASSERT_TRUE(WriteJpeg(rows, {}, jpeg));
    for (const std::string& bytes : {std::string(), std::string("GIF89a......"), png.substr(0, png.size() / 2),
                                     jpeg.str().substr(0, 40), std::string("BM") + std::string(60, '\0')}) {
        std::string error;
        EXPECT_FALSE(decode(bytes, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(QXImageDecoder, PngReadsAsGrey) {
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
        ASSERT_EQ(img->gray.size(), 6u);
        EXPECT_EQ(img->gray[0], c.first) << c.what;
        EXPECT_EQ(img->gray[5], c.last) << c.what;
        if (c.type == ImageRows::Gray) {
            EXPECT_EQ(img->gray, std::vector<uint8_t>(grey, grey + 6));
        }
    }
    std::string error;
    const std::string jpegLike = "\xFF\xD8 not a PNG";
    EXPECT_FALSE(ImageDecoder::decodeGrayPng(reinterpret_cast<const uint8_t*>(jpegLike.data()), jpegLike.size(), error));
    EXPECT_FALSE(error.empty());
}
