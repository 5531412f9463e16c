/*
 * Turns rows of pixels into a PNG file, either by running them through libpng or by putting chunks
 * around data that is compressed already. Both WritePng overloads go through write, which checks
 * the rows and owns the libpng structs and the buffers, and then encode, which makes the libpng
 * calls; the two differ in the callbacks that take the finished bytes. WrapPngData makes no libpng
 * call and builds its chunks with appendU32 and appendChunk. libpng errors come back as a jump
 * into encode, so what needs freeing is held by write, one frame further out.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "qximage/ImageEncoder.h"

namespace QXImageNS {

namespace {

void toStream(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
    out->write(reinterpret_cast<const char*>(data), std::streamsize(length));
    // png_error does not return: it jumps to the setjmp in encode, so a stream that fails ends the
    // encoding at once and write returns false.
    if (!*out) png_error(png, "write failed");
}

void flushStream(png_structp png) { static_cast<std::ostream*>(png_get_io_ptr(png))->flush(); }

void toString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// An empty function and not a null pointer: given null, libpng falls back to its own flush, which
// takes the io pointer for a FILE.
void noFlush(png_structp) {}

int pngColorType(ImageRows::ColorType type)
{
    switch (type) {
    case ImageRows::Gray: return PNG_COLOR_TYPE_GRAY;
    case ImageRows::RgbAlpha: return PNG_COLOR_TYPE_RGB_ALPHA;
    case ImageRows::Palette: return PNG_COLOR_TYPE_PALETTE;
    // Bgrx lands here as well as Rgb, since encode repacks such rows to RGB before libpng sees
    // them.
    default: return PNG_COLOR_TYPE_RGB;
    }
}

// Blue, green, red and a byte left out as red, green, blue: a word at a time on a
// little-endian machine (out has a byte to spare at its end).
void bgrxToRgbWords(const uint8_t* in, int width, uint8_t* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            uint32_t p;
            std::memcpy(&p, in, 4);
            // Bytes 3, 2, 1, 99 load as 0x63010203; the swap gives 0x03020163 and the shift
            // 0x00030201, which is stored as 1, 2, 3, 0.
            p = __builtin_bswap32(p) >> 8;
            // Four bytes are stored but out moves on by three: the next pixel overwrites the extra
            // zero, and the last pixel's zero falls in the spare byte.
            std::memcpy(out, &p, 4);
        }
    } else {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

#if defined(__x86_64__)
// Four pixels a step with one byte shuffle (out has four bytes to spare at its end).
__attribute__((target("ssse3"))) void bgrxToRgbShuffled(const uint8_t* in, int width, uint8_t* out)
{
    // Each entry names the input byte that goes to that place; -1 puts a zero there, so a step
    // gives 12 bytes of colour and four zeros that the next step overwrites.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // A step loads 16 bytes, just its four pixels, so nothing past the row is read. A width of 7
    // takes one step here and leaves three pixels to the word loop.
    for (; x + 4 <= width; x += 4, in += 16, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order));
    bgrxToRgbWords(in, width - x, out);
}
#endif

// One row of a drawing surface's pixels as libpng takes RGB, cheaper than its own transforms.
void bgrxToRgb(const uint8_t* in, int width, uint8_t* out)
{
#if defined(__x86_64__)
    // Static, so the processor is asked once and not for each row.
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) return bgrxToRgbShuffled(in, width, out);
#endif
    bgrxToRgbWords(in, width, out);
}

// libpng reports errors by longjmp: nothing with a destructor lives in this frame. rgbRow:
// room for a row of Bgrx rows as Rgb, and four bytes more.
bool encode(png_structp png, png_infop info, const ImageRows& rows, const PngSettings& settings,
            const png_color* palette, int paletteSize, uint8_t* rgbRow)
{
    // A libpng error in any call below comes back here with a nonzero value; the structs are left
    // for write to destroy.
    if (setjmp(png_jmpbuf(png))) return false;
    if (settings.compressionLevel >= 0) png_set_compression_level(png, settings.compressionLevel);
    // Filters guess a byte from its neighbours, which helps little when a byte holds several
    // pixels or a palette index, so Up becomes None for these rows. Adaptive sets nothing and
    // leaves the choice to libpng.
    const bool packed = rows.bitDepth < 8 || rows.colorType == ImageRows::Palette;
    if (settings.filter == PngSettings::Filter::None || (settings.filter == PngSettings::Filter::Up && packed))
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    else if (settings.filter == PngSettings::Filter::Up)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), rows.bitDepth,
                 pngColorType(rows.colorType), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (rows.colorType == ImageRows::Palette) png_set_PLTE(png, info, palette, paletteSize);
    if (settings.dpi > 0) {
        // PNG counts pixels per metre and an inch is 0.0254 m: 300 dpi gives 11811.02, stored as
        // 11811.
        const png_uint_32 ppm = png_uint_32(std::lround(settings.dpi / 0.0254));
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    // This writes the chunks that precede the pixels, so header, palette and resolution must be
    // set by now.
    png_write_info(png, info);
    if (rows.colorType == ImageRows::Bgrx) {
        for (int y = 0; y < rows.height; ++y) {
            bgrxToRgb(rows.row(y), rows.width, rgbRow);
            png_write_row(png, rgbRow);
        }
    } else {
        for (int y = 0; y < rows.height; ++y) png_write_row(png, const_cast<png_bytep>(rows.row(y)));
    }
    png_write_end(png, info);
    return true;
}

bool write(const ImageRows& rows, const PngSettings& settings, void* io, png_rw_ptr writeFn, png_flush_ptr flushFn)
{
    if (rows.width <= 0 || rows.height <= 0 || !rows.data) return false;
    if (rows.colorType == ImageRows::Bgrx && rows.bitDepth != 8) return false;
    std::vector<png_color> palette;
    // Whole triples are taken, 256 at most: 7 bytes give two colours and the odd byte is dropped.
    for (size_t i = 0; i + 2 < rows.palette.size() && palette.size() < 256; i += 3)
        palette.push_back({rows.palette[i], rows.palette[i + 1], rows.palette[i + 2]});
    // With no error handlers given, libpng uses its own, which jump to the buffer that encode
    // sets.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, io, writeFn, flushFn);
    // Allocated here because a jump out of encode would skip its destructor. The four extra bytes
    // take the overrun of the wide stores in bgrxToRgb.
    std::vector<uint8_t> rgbRow(rows.colorType == ImageRows::Bgrx ? size_t(rows.width) * 3 + 4 : 0);
    const bool ok = encode(png, info, rows, settings, palette.data(), int(palette.size()), rgbRow.data());
    png_destroy_write_struct(&png, &info);
    return ok;
}

// Most significant byte first, as PNG stores its numbers, whatever the machine's own order.
void appendU32(std::string& out, uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

// The length counts the data alone, while the checksum covers type and data but not the length;
// hence start is taken after the length is written.
void appendChunk(std::string& out, const char* type, std::string_view data)
{
    appendU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    // Taken after the last append of data, since an append may move the string's buffer.
    const auto* p = reinterpret_cast<const Bytef*>(out.data() + start);
    appendU32(out, static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(out.size() - start))));
}

} // namespace

bool WritePng(const ImageRows& rows, const PngSettings& settings, std::ostream& out)
{
    const bool ok = write(rows, settings, &out, toStream, flushStream);
    out.flush();
    // The stream is tested again because an error may first show at the flush. On failure, the
    // bytes already written stay in the stream.
    return ok && bool(out);
}

// Replaces what out held; after a failure it may hold the beginning of a file.
bool WritePng(const ImageRows& rows, const PngSettings& settings, std::string& out)
{
    out.clear();
    return write(rows, settings, &out, toString, noFlush);
}

// Reads the size, depth, colour type and palette of rows but not its pixels. zlibData goes in
// unchecked as one IDAT chunk, so it must already be the zlib stream of the filtered rows that the
// header describes. out is changed just on success.
bool WrapPngData(const ImageRows& rows, std::string_view zlibData, std::string& out)
{
    if (rows.width <= 0 || rows.height <= 0) return false;
    std::string file;
    file.reserve(zlibData.size() + 1024);
    file = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendU32(header, static_cast<uint32_t>(rows.width));
    appendU32(header, static_cast<uint32_t>(rows.height));
    header += char(rows.bitDepth), header += char(pngColorType(rows.colorType));
    // Compression, filter method and interlacing, all zero: deflate, the standard row filters and
    // no interlacing. They bring the header to its 13 bytes.
    header += '\0', header += '\0', header += '\0';
    appendChunk(file, "IHDR", header);
    if (rows.colorType == ImageRows::Palette) {
        // Cut to whole colours, 256 at most, as write does: 7 bytes become 6.
        const size_t size = std::min<size_t>(rows.palette.size() / 3, 256) * 3;
        appendChunk(file, "PLTE", std::string_view(reinterpret_cast<const char*>(rows.palette.data()), size));
    }
    appendChunk(file, "IDAT", zlibData);
    appendChunk(file, "IEND", {});
    out = std::move(file);
    return true;
}

} // namespace QXImageNS
