/*
 * Turns PNG, JPEG and BMP bytes in memory into RGBA pixels, four bytes each and top row first, or
 * a PNG into one grey byte per pixel. The leading bytes choose the decoder. Image sizes pass
 * through tooLarge before the pixel buffer is allocated, so a small file claiming huge dimensions
 * is turned down early. PNG goes through libpng's simplified interface, JPEG through libjpeg with
 * errors caught by setjmp, and BMP is parsed by hand. A failure gives nullopt and a text in error,
 * which a success leaves untouched.
 */
#include "qximage/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace QXImageNS {

namespace {

// The sides are tested first: both fit in 31 bits by the time they are multiplied, so the product
// cannot overflow 64 bits and the callers' casts to int32_t keep the value.
bool tooLarge(uint64_t width, uint64_t height, uint64_t maxPixels = ImageDecoder::kMaxPixels) {
    return width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > maxPixels;
}

// A whole PNG read into `pixels` in libpng's simplified `format`, over `background` where the
// format has no alpha; false with `error` for a broken file or one above maxPixels.
bool readPng(const uint8_t* data, size_t size, uint32_t format, const png_color* background, uint64_t maxPixels,
             int32_t& width, int32_t& height, std::vector<uint8_t>& pixels, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&image, data, size)) {
        error = std::string("PNG: ") + (data ? image.message : "no data");
        return false;
    }
    // Only the header has been read so far, so the size is judged before pixels are allocated.
    if (tooLarge(image.width, image.height, maxPixels)) {
        error = "PNG: image too large";
        // Leaving between begin and finish means libpng's state must be freed here.
        png_image_free(&image);
        return false;
    }
    image.format = format;
    width = int32_t(image.width);
    height = int32_t(image.height);
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the layout PNG_IMAGE_SIZE counted.
    if (!png_image_finish_read(&image, background, pixels.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Looks at every fourth byte from offset 3 and stops at the first that is not 255. A fully opaque
// image leaves hasAlpha as it was.
void markAlpha(DecodedImage& img) {
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] != 255) {
            img.hasAlpha = true;
            return;
        }
}

// --- JPEG: libjpeg reports errors by longjmp, so nothing with a destructor lives in the
// frame that calls setjmp.

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to it, which jpegFail casts to the
    // whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the error's details are at hand, and runJpeg picks it up after setjmp.
void jpegFail(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

// libjpeg's warnings about damaged data also arrive here and are dropped, so such a file still
// decodes as far as libjpeg can carry on.
void jpegQuiet(j_common_ptr, int) {}

// Decodes into `out` (already empty); returns false with `message` filled.
bool runJpeg(const uint8_t* data, size_t size, DecodedImage* out, char* message, size_t messageSize) {
    jpeg_decompress_struct info;
    JpegError err;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegFail;
    err.base.emit_message = jpegQuiet;
    err.message[0] = 0;
    // Null until the malloc below, so the error branch can free it whether or not the failure came
    // before the allocation.
    JSAMPLE* volatile row = nullptr; // read after a longjmp
    // Has to come before jpeg_create_decompress, which can itself fail. The zeroed info lets
    // jpeg_destroy_decompress cope with an object that was never fully created.
    if (setjmp(err.jump)) {
        std::snprintf(message, messageSize, "JPEG: %s", err.message);
        jpeg_destroy_decompress(&info);
        std::free(row);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    // libjpeg turns YCCK into CMYK but neither into RGB, so both are asked for as CMYK and
    // converted in the loop below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (tooLarge(info.image_width, info.image_height)) {
        std::snprintf(message, messageSize, "JPEG: %ux%u pixels is too large", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const unsigned components = info.output_components;
    if ((cmyk && components != 4) || (!cmyk && components != 3)) {
        std::snprintf(message, messageSize, "JPEG: unexpected %u components", components);
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t width = info.output_width, height = info.output_height;
    out->width = int32_t(width);
    out->height = int32_t(height);
    out->rgba.resize(width * height * 4);
    row = static_cast<JSAMPLE*>(std::malloc(width * components));
    if (!row) {
        std::snprintf(message, messageSize, "JPEG: out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Adobe writes CMYK inverted.
    const bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* dst = out->rgba.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x, dst += 4) {
            const JSAMPLE* s = row + x * components;
            if (cmyk) {
                int c = s[0], m = s[1], yy = s[2], k = s[3];
                // Brings both conventions to 255 minus the ink, so that multiplying by k darkens:
                // c = 255 (no cyan) with k = 128 gives red 255 * 128 / 255 = 128.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // Inverted form: each value is 255 minus the ink.
                dst[0] = uint8_t(c * k / 255);
                dst[1] = uint8_t(m * k / 255);
                dst[2] = uint8_t(yy * k / 255);
            } else {
                dst[0] = s[0];
                dst[1] = s[1];
                dst[2] = s[2];
            }
            dst[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    return true;
}

// --- BMP: uncompressed 1, 4, 8, 24 and 32 bits, bottom-up or top-down.

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
// Built byte by byte, so neither the alignment of p nor the machine's byte order matters.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

} // namespace

std::optional<DecodedImage> ImageDecoder::decode(const uint8_t* data, size_t size, std::string& error) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Four bytes cover the two-byte JPEG and BMP tests; the PNG test checks for its longer
    // signature itself.
    if (!data || size < 4) {
        error = "no image data";
        return std::nullopt;
    }
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0) return decodePNG(data, size, error);
    if (data[0] == 0xFF && data[1] == 0xD8) return decodeJPEG(data, size, error);
    if (data[0] == 'B' && data[1] == 'M') return decodeBMP(data, size, error);
    error = "image data is no JPEG, PNG or BMP image";
    return std::nullopt;
}

std::optional<DecodedImage> ImageDecoder::decodePNG(const uint8_t* data, size_t size, std::string& error) {
    DecodedImage out;
    if (!readPng(data, size, PNG_FORMAT_RGBA, nullptr, kMaxPixels, out.width, out.height, out.rgba, error))
        return std::nullopt;
    markAlpha(out);
    return out;
}

// Transparent parts are blended over white. The limit is four times kMaxPixels because a pixel
// takes one byte here instead of four, so the largest buffer is the same as for RGBA.
std::optional<GrayImage> ImageDecoder::decodeGrayPng(const uint8_t* data, size_t size, std::string& error) {
    GrayImage out;
    const png_color white{255, 255, 255};
    if (!readPng(data, size, PNG_FORMAT_GRAY, &white, 4 * kMaxPixels, out.width, out.height, out.gray, error))
        return std::nullopt;
    return out;
}

std::optional<DecodedImage> ImageDecoder::decodeJPEG(const uint8_t* data, size_t size, std::string& error) {
    DecodedImage out;
    // A plain array, since runJpeg's frame may hold no destructors; the 16 extra bytes leave room
    // for the "JPEG: " prefix.
    char message[JMSG_LENGTH_MAX + 16];
    if (!runJpeg(data, size, &out, message, sizeof message)) {
        error = message;
        return std::nullopt;
    }
    return out;
}

std::optional<DecodedImage> ImageDecoder::decodeBMP(const uint8_t* data, size_t size, std::string& error) {
    auto bad = [&](const char* why) {
        error = std::string("BMP: ") + why;
        return std::nullopt;
    };
    // 14 bytes of file header and 40 of info header. The fixed offsets read below end at byte 50,
    // and size - 14 cannot wrap.
    if (size < 14 + 40) return bad("too short");
    const uint32_t bitsOffset = le32(data + 10);
    const uint32_t headerSize = le32(data + 14);
    if (headerSize < 40 || headerSize > size - 14) return bad("unknown header");
    const int32_t width = int32_t(le32(data + 18));
    const int32_t rawHeight = int32_t(le32(data + 22));
    const uint16_t bitCount = le16(data + 28);
    const uint32_t compression = le32(data + 30);
    uint32_t colorsUsed = le32(data + 46);
    // INT32_MIN has no positive counterpart, so negating it for the height would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return bad("bad size");
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (tooLarge(uint64_t(width), uint64_t(height))) return bad("image too large");
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    if (!(paletted || bitCount == 24 || bitCount == 32)) return bad("unsupported bit depth");
    // BI_RGB; 32-bit BI_BITFIELDS only in the usual B, G, R, A byte order.
    if (compression == 3 && bitCount == 32) {
        // The masks follow a 40-byte header, or sit at the same place inside a larger one.
        const uint8_t* masks = data + 14 + 40;
        if (size < 14 + 40 + 12 || le32(masks) != 0x00FF0000 || le32(masks + 4) != 0x0000FF00 || le32(masks + 8) != 0x000000FF)
            return bad("unsupported bit fields");
    } else if (compression != 0) {
        return bad("compressed bitmaps are not supported");
    }

    std::vector<uint8_t> palette; // R, G, B, 255 per entry
    if (paletted) {
        const uint32_t maxColors = 1u << bitCount;
        // A count of 0 means the full table, such as 256 entries at 8 bits; a larger count than
        // the depth can index is cut to that.
        if (colorsUsed == 0 || colorsUsed > maxColors) colorsUsed = maxColors;
        const size_t at = 14 + headerSize;
        if (at > size || size - at < size_t(colorsUsed) * 4) return bad("palette runs past the end");
        for (uint32_t i = 0; i < colorsUsed; ++i) {
            const uint8_t* e = data + at + 4 * i;
            // The file stores blue, green, red and a reserved byte, which is replaced by an opaque
            // alpha.
            palette.insert(palette.end(), {e[2], e[1], e[0], 255});
        }
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes, one of them padding.
    const size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
    // Dividing what is left by the stride avoids a product that could overflow. The stride is at
    // least 4, as width is positive.
    if (bitsOffset > size || (size - bitsOffset) / stride < size_t(height)) return bad("pixels run past the end");

    DecodedImage out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up files begin with the lowest row: with height 3, output row 0 comes from file
        // row 2.
        const uint8_t* src = data + bitsOffset + size_t(topDown ? y : height - 1 - y) * stride;
        uint8_t* dst = out.rgba.data() + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, dst += 4) {
            if (paletted) {
                const size_t bit = size_t(x) * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12: byte
                // 1, shift 8 - 4 - 4 = 0, the low half.
                const uint32_t index = (src[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                // An index past the palette skips the copy, and the colour bytes keep the zeros
                // from resize.
                if (index * 4 < palette.size()) std::memcpy(dst, palette.data() + index * 4, 4);
                else dst[3] = 255; // an index past the palette: black
            } else {
                const uint8_t* s = src + size_t(x) * (bitCount / 8);
                dst[0] = s[2];
                dst[1] = s[1];
                dst[2] = s[0];
                dst[3] = 255; // the fourth byte of BI_RGB pixels carries no alpha
            }
        }
    }
    return out;
}

} // namespace QXImageNS
