#include <csetjmp>
#include <cmath>
#include <vector>

#include <png.h>

#include "ImageWriters.h"

namespace QXRenderNS {

namespace {

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
    out->write(reinterpret_cast<const char*>(data), std::streamsize(length));
    if (!*out) png_error(png, "write failed");
}

void flushData(png_structp png) { static_cast<std::ostream*>(png_get_io_ptr(png))->flush(); }

// libpng reports errors by longjmp: nothing with a destructor lives in this frame.
bool encode(png_structp png, png_infop info, const PixelRows& rows, png_bytepp rowPointers, double dpi) {
    if (setjmp(png_jmpbuf(png))) return false;
    int colorType = PNG_COLOR_TYPE_RGB, depth = 8;
    switch (rows.kind) {
    case PixelRows::Rgba: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case PixelRows::Gray: colorType = PNG_COLOR_TYPE_GRAY; break;
    case PixelRows::Mono: colorType = PNG_COLOR_TYPE_GRAY; depth = 1; break;
    case PixelRows::Palette: colorType = PNG_COLOR_TYPE_PALETTE; break;
    default: break;
    }
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.kind == PixelRows::Palette) {
        png_color palette[256];
        const int n = int(rows.palette.size() / 3);
        for (int i = 0; i < n && i < 256; ++i)
            palette[i] = {rows.palette[size_t(i) * 3], rows.palette[size_t(i) * 3 + 1], rows.palette[size_t(i) * 3 + 2]};
        png_set_PLTE(png, info, palette, n < 256 ? n : 256);
    }
    const png_uint_32 ppm = png_uint_32(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_write_image(png, rowPointers);
    png_write_end(png, info);
    return true;
}

} // namespace

bool writePng(const PixelRows& rows, double dpi, std::ostream& out) {
    if (rows.width <= 0 || rows.height <= 0) return false;
    std::vector<png_bytep> pointers(size_t(rows.height));
    for (int y = 0; y < rows.height; ++y) pointers[size_t(y)] = const_cast<png_bytep>(rows.row(y));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, writeData, flushData);
    const bool ok = encode(png, info, rows, pointers.data(), dpi);
    png_destroy_write_struct(&png, &info);
    out.flush();
    return ok && bool(out);
}

} // namespace QXRenderNS
