/*
 * Makes PNG files from PDF images in two ways. wrapFlateData puts PNG framing around data that is
 * still compressed, once its row layout, bit depth and decode array prove to be what PNG expects.
 * encode starts from decoded samples: it points the PNG rows at them where PNG can hold the space
 * and depth as they are, and otherwise builds a converted copy. Both sort images by colour space
 * family with the same helpers and expand an indexed space into an RGB palette.
 */
#include "PngEncoder.h"

#include "qximage/ImageEncoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;

namespace {

// Speed matters more than size here.
QXImageNS::PngSettings quickPng() {
    QXImageNS::PngSettings settings;
    settings.compressionLevel = 1;
    settings.filter = QXImageNS::PngSettings::Filter::None;
    return settings;
}

// Sample i of a row of bpc-bit samples (big-endian, as PDF and PNG store them).
inline unsigned sampleAt(const unsigned char* row, size_t i, int bpc) {
    switch (bpc) {
    case 8: return row[i];
    case 16: return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    default: {
        // Samples of 1, 2 or 4 bits never straddle a byte, so one byte is enough. For i = 5 at 2
        // bits, bit is 10, the byte is row[1], the shift is 8 - 2 - 2 = 4 and the mask is 3.
        const size_t bit = i * bpc;
        const unsigned byte = row[bit / 8];
        const unsigned shift = 8 - bpc - (bit % 8);
        return (byte >> shift) & ((1u << bpc) - 1);
    }
    }
}

// An ICC space is sorted by its component count alone; with four components it is neither gray nor
// RGB.
bool isGrayFamily(const QXPDFNS::QXPDFName& f, int n) {
    return f == QXPDFNameEnum::DeviceGray || f == QXPDFNameEnum::CalGray || (f == QXPDFNameEnum::ICCBased && n == 1);
}

bool isRGBFamily(const QXPDFNS::QXPDFName& f, int n) {
    return f == QXPDFNameEnum::DeviceRGB || f == QXPDFNameEnum::CalRGB || (f == QXPDFNameEnum::ICCBased && n == 3);
}

// The decode array given, or none when it is absent or the default one.
bool hasOwnDecode(const QXPDFNS::QXPDFImage& image, int n, unsigned maxValue, bool indexed) {
    // An array too short for n components counts as an own one, which makes wrapFlateData refuse
    // the image. The default of an indexed space runs to the highest index, 0 to 15 at 4 bits.
    auto d = image.getDecode();
    if (!d || !d->isArray()) return false;
    if (d->getArraySize() < 2 * n) return true;
    for (int i = 0; i < n; ++i) {
        const double lo = d->getArrayItem(2 * i)->getNumber(), hi = d->getArrayItem(2 * i + 1)->getNumber();
        if (lo != 0 || hi != (indexed ? double(maxValue) : 1.0)) return true;
    }
    return false;
}

long long intEntry(const QXPDFNS::QXPDFObject* dict, const char* key, long long fallback) {
    if (!dict) return fallback;
    auto v = dict->getKey(QXPDFNS::QXPDFName(key));
    return v && v->isNumber() ? v->getInteger() : fallback;
}

} // namespace

bool PngEncoder::wrapFlateData(const QXPDFNS::QXPDFImage& image, std::string& png) {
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
    QXImageNS::ImageRows layout;
    // The depths tested are ones PNG allows for the colour type: RGB has none below 8 bits, a
    // palette none above.
    if (isGrayFamily(family, n) && (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16))
        layout.colorType = QXImageNS::ImageRows::Gray;
    else if (isRGBFamily(family, n) && (bpc == 8 || bpc == 16))
        layout.colorType = QXImageNS::ImageRows::Rgb;
    else if (indexed && (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8))
        layout.colorType = QXImageNS::ImageRows::Palette;
    else return false;
    const unsigned maxValue = (1u << bpc) - 1;
    if (hasOwnDecode(image, n, maxValue, indexed)) return false;

    // PNG predictors store what PNG stores: each row led by its filter type, then deflated.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> parms = image.getDecodeParms();
    if (!parms || !parms->isDictionary()) return false;
    // The fallbacks are the PDF defaults for missing entries. Predictors from 10 up mean PNG row
    // filters, and the other three entries must match the image, since they fix the row length and
    // so where each row's filter byte lies.
    if (intEntry(parms.get(), "Predictor", 1) < 10 || intEntry(parms.get(), "Colors", 1) != n ||
        intEntry(parms.get(), "BitsPerComponent", 8) != bpc || intEntry(parms.get(), "Columns", 1) != width)
        return false;

    std::string data;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> stream = image.getQXPDFObject();
    if (!stream || !stream->getRawStreamData(data) || data.size() < 2) return false;
    const auto cmf = static_cast<unsigned char>(data[0]), flg = static_cast<unsigned char>(data[1]);
    // The low four bits of the first byte must name deflate, both bytes read as one number must
    // divide by 31, and no preset dictionary may be asked for. 0x78 0x9C passes: 120 * 256 + 156 =
    // 30876 = 31 * 996.
    if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return false; // a plain zlib stream

    layout.width = width, layout.height = height, layout.bitDepth = bpc;
    if (indexed) {
        // One entry for each value a sample can hold, 16 at 4 bits, so that no sample points past
        // the palette.
        for (unsigned i = 0; i <= maxValue; ++i) {
            const float index = float(i);
            const uint32_t rgb = space->toRGB(&index, 1);
            layout.palette.insert(layout.palette.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
    }
    return QXImageNS::WrapPngData(layout, data, png);
}

bool PngEncoder::encode(const QXPDFNS::QXPDFImage& image, std::string_view samples, std::string& png) {
    const int width = image.getWidth(), height = image.getHeight();
    const bool mask = image.isImageMask();
    const int bpc = mask ? 1 : image.getBitsPerComponent();
    const auto& space = image.getColorSpace();
    if (width <= 0 || height <= 0 || !space) return false;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return false;
    const int n = mask ? 1 : space->getColorComponentCount();
    if (n < 1 || n > 32) return false;
    // Rows are padded to whole bytes: 10 pixels of 3 components at 1 bit make 30 bits, so 4 bytes.
    const size_t rowBytes = (size_t(width) * n * bpc + 7) / 8;
    // Dividing avoids the overflow that rowBytes * height could have. Samples beyond the last row
    // are accepted and ignored.
    if (rowBytes == 0 || samples.size() / rowBytes < size_t(height)) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(samples.data());
    const unsigned maxValue = (1u << bpc) - 1;
    const QXPDFNS::QXPDFName& family = space->getFamily();
    const bool indexed = family == QXPDFNameEnum::Indexed;

    // The decode array, or the default one of the space.
    std::vector<float> decode;
    // Unlike in hasOwnDecode, an array that is too short is passed over here and the defaults take
    // its place.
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
    // An array that spells out the defaults counts as none, so the image can still take a branch
    // that uses the samples directly.
    const bool defaultDecode = decode.empty() || decode == defaults;
    if (decode.empty()) decode = defaults;

    QXImageNS::ImageRows img;
    img.width = width, img.height = height;
    // Owns the pixels whenever they differ from samples; img.data then points into it, so it has
    // to live until WritePng returns and must not be resized once that pointer is taken.
    std::string converted;

    if (mask) {
        // Samples of 0 are painted (black) unless the decode array swaps them.
        img.bitDepth = 1, img.colorType = QXImageNS::ImageRows::Gray;
        if (decode[0] > decode[1]) {
            converted.assign(samples.substr(0, rowBytes * height));
            for (char& c : converted) c = static_cast<char>(~static_cast<unsigned char>(c));
            data = reinterpret_cast<const unsigned char*>(converted.data());
        }
        img.data = data, img.rowBytes = rowBytes;
    } else if (defaultDecode && isGrayFamily(family, n)) {
        img.bitDepth = bpc, img.colorType = QXImageNS::ImageRows::Gray;
        img.data = data, img.rowBytes = rowBytes;
    } else if (defaultDecode && isRGBFamily(family, n) && bpc >= 8) {
        img.bitDepth = bpc, img.colorType = QXImageNS::ImageRows::Rgb;
        img.data = data, img.rowBytes = rowBytes;
    } else if (defaultDecode && indexed && bpc <= 8) {
        img.bitDepth = bpc, img.colorType = QXImageNS::ImageRows::Palette;
        for (unsigned i = 0; i <= maxValue; ++i) {
            const float index = float(i);
            const uint32_t rgb = space->toRGB(&index, 1);
            img.palette.insert(img.palette.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
        img.data = data, img.rowBytes = rowBytes;
    } else {
        // Any other space or decode array: through the space's own conversion to RGB.
        img.bitDepth = 8, img.colorType = QXImageNS::ImageRows::Rgb;
        img.rowBytes = size_t(width) * 3;
        converted.resize(img.rowBytes * height);
        std::vector<float> comp(n);
        std::vector<uint32_t> lut;
        // One component of at most 8 bits has at most 256 values, so each is converted just once.
        // At 4 bits with decode 1 0, sample 3 becomes 1 + 3 * (0 - 1) / 15 = 0.8.
        if (n == 1 && bpc <= 8) {
            for (unsigned s = 0; s <= maxValue; ++s) {
                comp[0] = decode[0] + s * (decode[1] - decode[0]) / maxValue;
                lut.push_back(space->toRGB(comp.data(), 1));
            }
        }
        // No sample reaches ~0u, as 16 bits end at 65535, so the first pixel is bound to be
        // converted.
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
                        // The loop goes on after a difference, because last must hold the whole
                        // pixel for the conversion and for the next comparison.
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
        img.data = reinterpret_cast<const unsigned char*>(converted.data());
    }
    return QXImageNS::WritePng(img, quickPng(), png);
}

} // namespace Pathwen
