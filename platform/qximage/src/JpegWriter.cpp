/*
 * Compresses 8-bit grey or RGB rows into a JPEG on a std::ostream through libjpeg. WriteJpeg
 * checks the rows and owns the buffer, error manager and compressor, while encode makes the
 * libjpeg calls that may jump out. Compressed bytes gather in the buffer, and the destination
 * callbacks pass them to the stream. Failed writes are noted in a flag that WriteJpeg reads at the
 * end.
 */
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "qximage/ImageEncoder.h"

namespace QXImageNS {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// mgr must stay the first member: the callbacks cast cinfo->dest back to Destination.
struct Destination {
    jpeg_destination_mgr mgr;
    std::ostream* out;
    JOCTET* buffer;
    bool failed;
};

struct ErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void initDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = kBufferSize;
}

// libjpeg calls this with the buffer full, so all of it is written whatever free_in_buffer says.
// Returning FALSE would suspend compression, so a failed write only sets the flag.
boolean emptyBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->out->write(reinterpret_cast<const char*>(d->buffer), std::streamsize(kBufferSize));
    if (!*d->out) d->failed = true;
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = kBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    // Only the used part goes out: with 65000 of 65536 bytes free, 536 are written.
    const size_t n = kBufferSize - d->mgr.free_in_buffer;
    d->out->write(reinterpret_cast<const char*>(d->buffer), std::streamsize(n));
    if (!*d->out) d->failed = true;
}

void errorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void silentMessage(j_common_ptr) {}

// libjpeg reports errors by longjmp: nothing with a destructor lives in this frame.
bool encode(jpeg_compress_struct* cinfo, ErrorManager* err, Destination* dest, const ImageRows& rows,
            const JpegSettings& settings) {
    // errorExit lands here with 1, since libjpeg's error_exit must not return to its caller.
    if (setjmp(err->jump)) return false;
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->mgr;
    cinfo->image_width = JDIMENSION(rows.width);
    cinfo->image_height = JDIMENSION(rows.height);
    const bool gray = rows.colorType == ImageRows::Gray;
    cinfo->input_components = gray ? 1 : 3;
    cinfo->in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space set already, and resets the density, so the dpi comes after it.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, std::clamp(settings.quality, 1, 100), TRUE);
    if (settings.dpi > 0) {
        cinfo->density_unit = 1; // dots per inch
        // The density fields hold 16 bits: 0.3 rounds to 0 and is raised to 1, 70000 is cut to
        // 65535.
        cinfo->X_density = cinfo->Y_density = UINT16(std::clamp(std::lround(settings.dpi), 1L, 65535L));
    }
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.row(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool WriteJpeg(const ImageRows& rows, const JpegSettings& settings, std::ostream& out) {
    if (rows.width <= 0 || rows.height <= 0 || !rows.data || rows.bitDepth != 8 ||
        (rows.colorType != ImageRows::Gray && rows.colorType != ImageRows::Rgb))
        return false;
    std::vector<JOCTET> buffer(kBufferSize);
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = errorExit;
    err.mgr.output_message = silentMessage;
    Destination dest{};
    dest.mgr.init_destination = initDestination;
    dest.mgr.empty_output_buffer = emptyBuffer;
    dest.mgr.term_destination = termDestination;
    dest.out = &out;
    dest.buffer = buffer.data();
    const bool ok = encode(&cinfo, &err, &dest, rows, settings);
    // Runs after success and failure alike, as encode leaves the compressor's memory to its
    // caller.
    jpeg_destroy_compress(&cinfo);
    out.flush();
    return ok && !dest.failed && bool(out);
}

} // namespace QXImageNS
