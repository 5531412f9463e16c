/*
 * Turns PDF images into PNG files held in a string, in two ways. wrapFlateData copies already
 * compressed data into PNG chunks when the stream's row layout matches PNG's, and returns false
 * for images that do not fit. encode starts from decoded samples: it passes rows straight to
 * libpng where PNG can express the colour space and bit depth, and otherwise converts each pixel
 * to 8-bit RGB. Both read the same family, component count, bit depth and decode array to choose
 * the PNG colour type.
 */
#include "PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;

namespace {

// What writePng needs to know about a picture. rows is borrowed: it points into the caller's
// samples or a conversion buffer, either of which must outlive the writePng call. palette is used
// only with the palette colour type.
struct PngImage {
    int width = 0, height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_GRAY;
    std::vector<png_color> palette;
    const unsigned char* rows = nullptr; // height rows of rowBytes each
    size_t rowBytes = 0;
};

void appendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

// Needed although it does nothing: given a null flush function, libpng falls back to its own,
// which treats the io pointer as a FILE*, while here it is a std::string.
void noFlush(png_structp) {}

// Only plain data lives in this frame: libpng reports errors by longjmp.
bool writePng(const PngImage& img, std::string* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Control comes back here with a nonzero value when a later libpng call fails, so the jump
    // target must be set before the first of them. Bytes appended to out by then stay there.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_compression_level(png, 1); // speed matters more than size here
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, img.width, img.height, img.bitDepth, img.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (img.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, img.palette.data(), static_cast<int>(img.palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(img.rows + size_t(y) * img.rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Sample i of a row of bpc-bit samples (big-endian, as PDF and PNG store them).
inline unsigned sampleAt(const unsigned char* row, size_t i, int bpc)
{
    switch (bpc) {
    case 8: return row[i];
    case 16: return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    default: {
        // Samples are packed from the high bit down. For bpc 2 and i 5, bit is 10, so the byte is
        // row[1] and shift is 8 - 2 - 2 = 4, which picks bits 5 and 4 of that byte.
        const size_t bit = i * bpc;
        const unsigned byte = row[bit / 8];
        const unsigned shift = 8 - bpc - (bit % 8);
        return (byte >> shift) & ((1u << bpc) - 1);
    }
    }
}

bool isGrayFamily(const QXPDFNS::QXPDFName& f, int n)
{
    return f == QXPDFNameEnum::DeviceGray || f == QXPDFNameEnum::CalGray || (f == QXPDFNameEnum::ICCBased && n == 1);
}

bool isRGBFamily(const QXPDFNS::QXPDFName& f, int n)
{
    return f == QXPDFNameEnum::DeviceRGB || f == QXPDFNameEnum::CalRGB || (f == QXPDFNameEnum::ICCBased && n == 3);
}

// The decode array given, or none when it is absent or the default one.
bool hasOwnDecode(const QXPDFNS::QXPDFImage& image, int n, unsigned maxValue, bool indexed)
{
    auto d = image.getDecode();
    if (!d || !d->isArray()) return false;
    // An array too short for n components counts as an own decode, which makes wrapFlateData
    // decline the image. Otherwise each pair must be 0 and 1, or 0 and maxValue for an indexed
    // space, such as 0 and 255 at 8 bits.
    if (d->getArraySize() < 2 * n) return true;
    for (int i = 0; i < n; ++i) {
        const double lo = d->getArrayItem(2 * i)->getNumber(), hi = d->getArrayItem(2 * i + 1)->getNumber();
        if (lo != 0 || hi != (indexed ? double(maxValue) : 1.0)) return true;
    }
    return false;
}

long long intEntry(const QXPDFNS::QXPDFObject* dict, const char* key, long long fallback)
{
    if (!dict) return fallback;
    auto v = dict->getKey(QXPDFNS::QXPDFName(key));
    return v && v->isNumber() ? v->getInteger() : fallback;
}

void appendU32(std::string& out, uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void appendChunk(std::string& out, const char* type, std::string_view data)
{
    appendU32(out, static_cast<uint32_t>(data.size()));
    // The CRC of a PNG chunk covers its type and data but not its length, so the start is taken
    // after the length is written.
    const size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* p = reinterpret_cast<const Bytef*>(out.data() + start);
    appendU32(out, static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(out.size() - start))));
}

} // namespace

// Works without inflating anything, so every property that shapes the rows has to agree with PNG
// beforehand. The file is built in a local string and moved out at the end, so png is untouched
// when this returns false.
bool PngEncoder::wrapFlateData(const QXPDFNS::QXPDFImage& image, std::string& png)
{
    if (image.isInline() || image.isImageMask()) return false;
    const auto& filters = image.getFilters();
    if (filters.size() != 1 || filters[0] != QXPDFNameEnum::FlateDecode) return false;
    const auto& space = image.getColorSpace();
    if (!space) return false;
    const int width = image.getWidth(), height = image.getHeight(), bpc = image.getBitsPerComponent();
    const int n = space->getColorComponentCount();
    if (width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20)) return false;
    const QXPDFNS::QXPDFName& family = space->getFamily();
    const bool indexed = family == QXPDFNameEnum::Indexed;
    int colorType;
    if (isGrayFamily(family, n) && (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16)) colorType = 0;
    else if (isRGBFamily(family, n) && (bpc == 8 || bpc == 16)) colorType = 2;
    else if (indexed && (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8)) colorType = 3;
    else return false;
    const unsigned maxValue = (1u << bpc) - 1;
    if (hasOwnDecode(image, n, maxValue, indexed)) return false;

    // PNG predictors store what PNG stores: each row led by its filter type, then deflated.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> parms = image.getDecodeParms();
    if (!parms || !parms->isDictionary()) return false;
    // Predictors from 10 up are the PNG ones. The other entries set the row length the predictor
    // worked with; if they differed from the image's own values, the filter bytes would not fall
    // where a PNG reader expects them. The fallbacks are the PDF defaults for absent entries.
    if (intEntry(parms.get(), "Predictor", 1) < 10 || intEntry(parms.get(), "Colors", 1) != n ||
        intEntry(parms.get(), "BitsPerComponent", 8) != bpc || intEntry(parms.get(), "Columns", 1) != width)
        return false;

    std::string data;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> stream = image.getQXPDFObject();
    if (!stream || !stream->getRawStreamData(data) || data.size() < 2) return false;
    const auto cmf = static_cast<unsigned char>(data[0]), flg = static_cast<unsigned char>(data[1]);
    // Checks the two-byte zlib header: method 8 is deflate, the pair must be a multiple of 31, and
    // bit 0x20 would announce a preset dictionary, which PNG does not allow. For 0x78 0x9C the sum
    // is 120 * 256 + 156 = 30876 = 31 * 996, and the bit is clear.
    if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return false; // a plain zlib stream

    std::string out;
    out.reserve(data.size() + 1024);
    out = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendU32(header, static_cast<uint32_t>(width));
    appendU32(header, static_cast<uint32_t>(height));
    // The three zero bytes are the compression method, the filter method and no interlacing, which
    // complete the 13 bytes of IHDR.
    header += char(bpc), header += char(colorType), header += '\0', header += '\0', header += '\0';
    appendChunk(out, "IHDR", header);
    if (colorType == 3) {
        std::string palette;
        // One entry for every value a sample can take, 16 at 4 bits, so no index in the data can
        // point past the palette.
        for (unsigned i = 0; i <= maxValue; ++i) {
            const float index = float(i);
            const uint32_t rgb = space->toRGB(&index, 1);
            palette += char(rgb >> 16), palette += char(rgb >> 8), palette += char(rgb);
        }
        appendChunk(out, "PLTE", palette);
    }
    appendChunk(out, "IDAT", data);
    appendChunk(out, "IEND", {});
    png = std::move(out);
    return true;
}

// Expects samples already decoded, in rows padded to whole bytes; data beyond the last row is
// ignored. The early checks return false with png unchanged, but a failure inside libpng can leave
// part of a file in it, so png is usable only after true.
bool PngEncoder::encode(const QXPDFNS::QXPDFImage& image, std::string_view samples, std::string& png)
{
    const int width = image.getWidth(), height = image.getHeight();
    const bool mask = image.isImageMask();
    const int bpc = mask ? 1 : image.getBitsPerComponent();
    const auto& space = image.getColorSpace();
    if (width <= 0 || height <= 0 || !space) return false;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return false;
    const int n = mask ? 1 : space->getColorComponentCount();
    if (n < 1 || n > 32) return false;
    // Rounds up to whole bytes: 10 pixels of 3 one-bit components are 30 bits, giving (30 + 7) / 8
    // = 4 bytes. Dividing the sample size by this, instead of multiplying by height, keeps the
    // length check free of overflow.
    const size_t rowBytes = (size_t(width) * n * bpc + 7) / 8;
    if (rowBytes == 0 || samples.size() / rowBytes < size_t(height)) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(samples.data());
    const unsigned maxValue = (1u << bpc) - 1;
    const QXPDFNS::QXPDFName& family = space->getFamily();
    const bool indexed = family == QXPDFNameEnum::Indexed;

    // The decode array, or the default one of the space.
    std::vector<float> decode;
    if (auto d = image.getDecode(); d && d->getArraySize() >= 2 * n) {
        for (int i = 0; i < 2 * n; ++i) decode.push_back(static_cast<float>(d->getArrayItem(i)->getNumber()));
    }
    std::vector<float> defaults;
    for (int i = 0; i < n; ++i) {
        float lo = 0, hi = 1;
        // An indexed sample is a palette index, not a fraction, so its default range ends at
        // maxValue. In Lab the first component runs from 0 to 100 and the other two are taken as
        // -100 to 100.
        if (indexed) hi = float(maxValue);
        else if (family == QXPDFNameEnum::Lab && i > 0) lo = -100, hi = 100;
        else if (family == QXPDFNameEnum::Lab) hi = 100;
        defaults.push_back(lo), defaults.push_back(hi);
    }
    const bool defaultDecode = decode.empty() || decode == defaults;
    if (decode.empty()) decode = defaults;

    PngImage img;
    img.width = width, img.height = height;
    std::string converted;

    if (mask) {
        // Samples of 0 are painted (black) unless the decode array swaps them.
        img.bitDepth = 1, img.colorType = PNG_COLOR_TYPE_GRAY;
        // A decode of 1 0 reverses the meaning of the bits, so they are all flipped. The flip also
        // changes the padding at row ends, which PNG readers ignore.
        if (decode[0] > decode[1]) {
            converted.assign(samples.substr(0, rowBytes * height));
            for (char& c : converted) c = static_cast<char>(~static_cast<unsigned char>(c));
            data = reinterpret_cast<const unsigned char*>(converted.data());
        }
        img.rows = data, img.rowBytes = rowBytes;
    } else if (defaultDecode && isGrayFamily(family, n)) {
        img.bitDepth = bpc, img.colorType = PNG_COLOR_TYPE_GRAY;
        img.rows = data, img.rowBytes = rowBytes;
    } else if (defaultDecode && isRGBFamily(family, n) && bpc >= 8) {
        img.bitDepth = bpc, img.colorType = PNG_COLOR_TYPE_RGB;
        img.rows = data, img.rowBytes = rowBytes;
    } else if (defaultDecode && indexed && bpc <= 8) {
        img.bitDepth = bpc, img.colorType = PNG_COLOR_TYPE_PALETTE;
        for (unsigned i = 0; i <= maxValue; ++i) {
            const float index = float(i);
            const uint32_t rgb = space->toRGB(&index, 1);
            img.palette.push_back({png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)});
        }
        img.rows = data, img.rowBytes = rowBytes;
    } else {
        // Any other space or decode array: through the space's own conversion to RGB.
        img.bitDepth = 8, img.colorType = PNG_COLOR_TYPE_RGB;
        img.rowBytes = size_t(width) * 3;
        converted.resize(img.rowBytes * height);
        std::vector<float> comp(n);
        std::vector<uint32_t> lut;
        // With one component of at most 8 bits there are no more than 256 possible samples, so
        // each is converted once and pixels become lookups. At 2 bits with a decode of 1 0, sample
        // 1 maps to 1 + 1 * (0 - 1) / 3, about 0.67.
        if (n == 1 && bpc <= 8) {
            for (unsigned s = 0; s <= maxValue; ++s) {
                comp[0] = decode[0] + s * (decode[1] - decode[0]) / maxValue;
                lut.push_back(space->toRGB(comp.data(), 1));
            }
        }
        // Remembers the previous pixel so that runs of one colour are converted once. The start
        // value ~0u is above any sample, at most 65535, so the first pixel always differs and
        // lastRGB is set before it is used.
        std::vector<unsigned> last(n, ~0u);
        uint32_t lastRGB = 0;
        auto* out = reinterpret_cast<unsigned char*>(converted.data());
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = data + size_t(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                uint32_t rgb;
                if (!lut.empty()) {
                    rgb = lut[sampleAt(row, x, bpc)];
                } else {
                    bool same = true;
                    for (int k = 0; k < n; ++k) {
                        const unsigned s = sampleAt(row, size_t(x) * n + k, bpc);
                        same = same && s == last[k];
                        // Stored even after a difference was found, because the conversion below
                        // reads the whole pixel from last.
                        last[k] = s;
                    }
                    if (!same) {
                        for (int k = 0; k < n; ++k)
                            comp[k] = decode[2 * k] + last[k] * (decode[2 * k + 1] - decode[2 * k]) / maxValue;
                        lastRGB = space->toRGB(comp.data(), n);
                    }
                    rgb = lastRGB;
                }
                *out++ = static_cast<unsigned char>(rgb >> 16);
                *out++ = static_cast<unsigned char>(rgb >> 8);
                *out++ = static_cast<unsigned char>(rgb);
            }
        }
        // Set only after the loop has filled converted, which is not resized again, so the pointer
        // stays valid through writePng.
        img.rows = reinterpret_cast<const unsigned char*>(converted.data());
    }
    png.clear();
    return writePng(img, &png);
}

} // namespace Pathwen
