#include "PngEncoder.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;

namespace {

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

} // namespace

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
        if (n == 1 && bpc <= 8) {
            for (unsigned s = 0; s <= maxValue; ++s) {
                comp[0] = decode[0] + s * (decode[1] - decode[0]) / maxValue;
                lut.push_back(space->toRGB(comp.data(), 1));
            }
        }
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
        img.rows = reinterpret_cast<const unsigned char*>(converted.data());
    }
    png.clear();
    return writePng(img, &png);
}

} // namespace Pathwen
