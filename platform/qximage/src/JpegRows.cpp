/*
 * Decodes a JPEG row by row into a callback, without holding the whole picture, optionally at a
 * half, quarter or eighth of its size. Once the header is read and the decompressor started, start
 * learns the output's size and may decline; then row gets the rows from the top. libjpeg errors
 * jump back to setjmp, where the error code and begun decide the outcome.
 */
#include "qximage/JpegRows.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace QXImageNS {

namespace {

// libjpeg reports errors by longjmp, so nothing with a destructor lives in the frame that
// calls setjmp.
struct RowsError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void rowsFail(j_common_ptr info) { std::longjmp(reinterpret_cast<RowsError*>(info->err)->jump, 1); }

void rowsQuiet(j_common_ptr, int) {}

// The reduction (1, 2, 4 or 8) that keeps the frame at least the request's minimum.
unsigned reductionFor(const jpeg_decompress_struct& info, const JpegRowsRequest& r) {
    // A frame that differs from what the request expected is decoded at full size.
    if (int(info.image_width) != r.expectedWidth || int(info.image_height) != r.expectedHeight ||
        info.num_components != r.expectedComponents)
        return 1;
    unsigned best = 1;
    // Sizes round up as libjpeg's do. For 1000x800 with a minimum of 300x200, 2 gives 500x400 and
    // fits, 4 gives 250x200 and is too narrow, so the result is 2.
    for (unsigned d : {2u, 4u, 8u}) {
        const unsigned w = (info.image_width + d - 1) / d, h = (info.image_height + d - 1) / d;
        if (int(w) >= r.minWidth && int(h) >= r.minHeight) best = d;
    }
    return best;
}

J_COLOR_SPACE outputSpace(int components) {
    switch (components) {
    case 1: return JCS_GRAYSCALE;
    case 3: return JCS_RGB;
    case 4: return JCS_CMYK;
    default: return JCS_UNKNOWN;
    }
}

} // namespace

JpegRowsOutcome ReadJpegRows(const uint8_t* data, size_t size, const JpegRowsRequest& request,
                             const std::function<bool(int width, int height, int components, int reduction)>& start,
                             const std::function<bool(const uint8_t* row)>& row) {
    if (!data || size < 4) return JpegRowsOutcome::Unreadable;
    jpeg_decompress_struct info;
    RowsError err;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = rowsFail;
    err.base.emit_message = rowsQuiet;
    volatile bool begun = false; // read after a longjmp
    if (setjmp(err.jump)) {
        const bool costly = err.base.msg_code == JERR_NO_BACKING_STORE || err.base.msg_code == JERR_OUT_OF_MEMORY;
        jpeg_destroy_decompress(&info);
        if (costly) return JpegRowsOutcome::TooCostly;
        // An error after the start still counts as Read: the rows already handed over stand, and
        // the remaining ones never come.
        return begun ? JpegRowsOutcome::Read : JpegRowsOutcome::Unreadable;
    }
    jpeg_create_decompress(&info);
    // Set after the create call, which makes info.mem, and before the start, which allocates the
    // large buffers.
    info.mem->max_memory_to_use = long(request.maxMemory);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    // Overrides libjpeg's guess from the header, so it must stand between reading it and starting;
    // a negative colorTransform keeps the guess.
    if (info.num_components == 3 && request.colorTransform >= 0)
        info.jpeg_color_space = request.colorTransform ? JCS_YCbCr : JCS_RGB;
    else if (info.num_components == 4 && request.colorTransform >= 0)
        info.jpeg_color_space = request.colorTransform ? JCS_YCCK : JCS_CMYK;
    const J_COLOR_SPACE out = outputSpace(info.num_components);
    if (out != JCS_UNKNOWN) info.out_color_space = out;
    info.scale_num = 1;
    const unsigned reduction = reductionFor(info, request);
    info.scale_denom = reduction;
    jpeg_start_decompress(&info);
    begun = true;
    if (!start(int(info.output_width), int(info.output_height), info.output_components, int(reduction))) {
        jpeg_destroy_decompress(&info);
        return JpegRowsOutcome::Stopped;
    }
    // The row lives in libjpeg's own pool, which goes with the decompressor.
    JSAMPARRAY buffer = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                  info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, buffer, 1) != 1) break;
        // The buffer is reused for the next row, so the callback must copy what it wants to keep.
        if (!row(buffer[0])) {
            jpeg_destroy_decompress(&info);
            return JpegRowsOutcome::Stopped;
        }
    }
    // Destroyed without jpeg_finish_decompress, so data after the last row is not read and cannot
    // raise an error.
    jpeg_destroy_decompress(&info);
    return JpegRowsOutcome::Read;
}

} // namespace QXImageNS
