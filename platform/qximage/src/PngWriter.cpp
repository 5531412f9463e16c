#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <initializer_list>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "BandDeflater.h"
#include "PngRowFilter.h"
#include "qximage_loops/SurfaceToRgb.h"
#include "qximage/ImageEncoder.h"

namespace QXImageNS {

namespace {

// Bands of filtered rows deflated apart: large enough that a band's fresh start costs well
// under one per cent of the file, small enough that a page-size picture keeps four threads busy.
constexpr size_t kBandBytes = size_t(256) << 10;
// Filtered rows handed to deflate at a time.
constexpr size_t kPartBytes = size_t(128) << 10;

// Where a file goes: a stream or a string.
class Output {
public:
    explicit Output(std::ostream& stream) : m_stream(&stream) {}
    explicit Output(std::string& text) : m_text(&text) {}

    bool put(const void* data, size_t size) {
        if (m_text) {
            m_text->append(static_cast<const char*>(data), size);
            return true;
        }
        m_stream->write(static_cast<const char*>(data), std::streamsize(size));
        return bool(*m_stream);
    }
    bool put(std::string_view data) { return put(data.data(), data.size()); }
    void flush() {
        if (m_stream) m_stream->flush();
    }

private:
    std::ostream* m_stream = nullptr;
    std::string* m_text = nullptr;
};

void toOutput(png_structp png, png_bytep data, png_size_t length) {
    if (!static_cast<Output*>(png_get_io_ptr(png))->put(data, length)) png_error(png, "write failed");
}

void flushOutput(png_structp png) { static_cast<Output*>(png_get_io_ptr(png))->flush(); }

std::string bigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A chunk of the file: its length, type, the parts of its data and their CRC.
bool putChunk(Output& out, const char* type, std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    for (std::string_view part : parts) {
        size += part.size();
        crc = crc32(crc, reinterpret_cast<const Bytef*>(part.data()), uInt(part.size()));
    }
    bool ok = out.put(bigEndian(uint32_t(size))) && out.put(type, 4);
    for (std::string_view part : parts) ok = ok && out.put(part);
    return ok && out.put(bigEndian(uint32_t(crc)));
}

int pngColorType(ImageRows::ColorType type) {
    switch (type) {
    case ImageRows::Gray: return PNG_COLOR_TYPE_GRAY;
    case ImageRows::RgbAlpha: return PNG_COLOR_TYPE_RGB_ALPHA;
    case ImageRows::Palette: return PNG_COLOR_TYPE_PALETTE;
    default: return PNG_COLOR_TYPE_RGB;
    }
}

bool packed(const ImageRows& rows) { return rows.bitDepth < 8 || rows.colorType == ImageRows::Palette; }

// Up applies to rows of whole samples that are not palette indices.
bool filteredUp(const ImageRows& rows, const PngSettings& settings) {
    return settings.filter == PngSettings::Filter::Up && !packed(rows);
}

// Rows a band of kBandBytes holds; bands stop at whole rows.
int rowsPerBand(const PngRowFilter& filter) {
    return int(std::max<size_t>(1, kBandBytes / filter.lineBytes()));
}

// Large pictures with one fixed filter are deflated in bands on several threads; the
// adaptive filter is libpng's own, and a single thread asked for is libpng's deflate.
bool inBands(const ImageRows& rows, const PngSettings& settings) {
    if (settings.filter == PngSettings::Filter::Adaptive || settings.threads == 1) return false;
    return rows.height > rowsPerBand(PngRowFilter(rows, false));
}

// libpng reports errors by longjmp: nothing with a destructor lives in these frames. Up to the
// pixel data.
bool encodeHeader(png_structp png, png_infop info, const ImageRows& rows, const PngSettings& settings,
                  const png_color* palette, int paletteSize) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (settings.compressionLevel >= 0) png_set_compression_level(png, settings.compressionLevel);
    if (settings.filter == PngSettings::Filter::None || (settings.filter == PngSettings::Filter::Up && packed(rows)))
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    else if (settings.filter == PngSettings::Filter::Up)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), rows.bitDepth,
                 pngColorType(rows.colorType), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (rows.colorType == ImageRows::Palette) png_set_PLTE(png, info, palette, paletteSize);
    if (settings.dpi > 0) {
        const png_uint_32 ppm = png_uint_32(std::lround(settings.dpi / 0.0254));
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    return true;
}

// The rows and the end of the file by libpng. rgbRow: room for a row of drawing-surface rows
// as Rgb, and four bytes more.
bool encodeRows(png_structp png, png_infop info, const ImageRows& rows, uint8_t* rgbRow) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (rows.colorType == ImageRows::BgraOnWhite) {
        for (int y = 0; y < rows.height; ++y) {
            bgraOnWhiteToRgb(rows.row(y), rows.width, rgbRow);
            png_write_row(png, rgbRow);
        }
    } else {
        for (int y = 0; y < rows.height; ++y) png_write_row(png, const_cast<png_bytep>(rows.row(y)));
    }
    png_write_end(png, info);
    return true;
}

// The pixel data as IDAT chunks, one a band, and the end of the file.
bool encodeInBands(const ImageRows& rows, const PngSettings& settings, Output& out) {
    const bool up = filteredUp(rows, settings);
    const PngRowFilter filter(rows, up);
    const int bandRows = rowsPerBand(filter);
    DeflateBands bands;
    bands.count = (rows.height + bandRows - 1) / bandRows;
    // A band's rows are filtered a few at a time, as its deflate takes them.
    const int partRows = int(std::max<size_t>(1, kPartBytes / filter.lineBytes()));
    bands.fill = [&](int band, int part, std::vector<uint8_t>& raw) -> size_t {
        const int bandEnd = std::min(rows.height, (band + 1) * bandRows);
        const int first = band * bandRows + part * partRows;
        if (first >= bandEnd) return 0;
        const int end = std::min(bandEnd, first + partRows);
        const size_t bytes = filter.lineBytes() * size_t(end - first);
        if (raw.size() < bytes) raw.resize(bytes);
        filter.filter(first, end, raw.data());
        return bytes;
    };
    bands.level = settings.compressionLevel >= 0 ? settings.compressionLevel : Z_DEFAULT_COMPRESSION;
    // libpng's choice for filtered and unfiltered rows.
    bands.strategy = up ? Z_FILTERED : Z_DEFAULT_STRATEGY;
    bands.threads = settings.threads;
    const bool ok = deflateInBands(bands, [&out](std::string_view part) { return putChunk(out, "IDAT", {part}); });
    return ok && putChunk(out, "IEND", {});
}

bool write(const ImageRows& rows, const PngSettings& settings, Output& out) {
    if (rows.width <= 0 || rows.height <= 0 || !rows.data) return false;
    if (rows.colorType == ImageRows::BgraOnWhite && rows.bitDepth != 8) return false;
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < rows.palette.size() && palette.size() < 256; i += 3)
        palette.push_back({rows.palette[i], rows.palette[i + 1], rows.palette[i + 2]});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, toOutput, flushOutput);
    bool ok = encodeHeader(png, info, rows, settings, palette.data(), int(palette.size()));
    if (ok && inBands(rows, settings)) {
        png_destroy_write_struct(&png, &info);
        return encodeInBands(rows, settings, out);
    }
    std::vector<uint8_t> rgbRow(rows.colorType == ImageRows::BgraOnWhite ? size_t(rows.width) * 3 + 4 : 0);
    ok = ok && encodeRows(png, info, rows, rgbRow.data());
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace

bool WritePng(const ImageRows& rows, const PngSettings& settings, std::ostream& out) {
    Output output(out);
    const bool ok = write(rows, settings, output);
    out.flush();
    return ok && bool(out);
}

bool WritePng(const ImageRows& rows, const PngSettings& settings, std::string& out) {
    out.clear();
    Output output(out);
    return write(rows, settings, output);
}

bool WrapPngData(const ImageRows& rows, std::string_view zlibData, std::string& out) {
    if (rows.width <= 0 || rows.height <= 0) return false;
    std::string file;
    file.reserve(zlibData.size() + 1024);
    file = "\x89PNG\r\n\x1a\n";
    Output output(file);
    std::string header = bigEndian(uint32_t(rows.width)) + bigEndian(uint32_t(rows.height));
    header += char(rows.bitDepth), header += char(pngColorType(rows.colorType));
    header += '\0', header += '\0', header += '\0';
    putChunk(output, "IHDR", {header});
    if (rows.colorType == ImageRows::Palette) {
        const size_t size = std::min<size_t>(rows.palette.size() / 3, 256) * 3;
        putChunk(output, "PLTE", {std::string_view(reinterpret_cast<const char*>(rows.palette.data()), size)});
    }
    putChunk(output, "IDAT", {zlibData});
    putChunk(output, "IEND", {});
    out = std::move(file);
    return true;
}

} // namespace QXImageNS
