/*
 * Produces PNG scanlines for any range of rows, each a filter byte followed by plain or
 * Up-filtered bytes. Working buffers are local to each call, so calls share nothing they write to.
 */
#include "PngRowFilter.h"

#include <cstring>
#include <vector>

#include "qximage_loops/SurfaceToRgb.h"
#include "qximage_loops/SubtractRow.h"

namespace QXImageNS {

namespace {

size_t rowBytesOf(const ImageRows& rows) {
    int samples = 1;
    if (rows.colorType == ImageRows::Rgb || rows.colorType == ImageRows::BgraOnWhite) samples = 3;
    else if (rows.colorType == ImageRows::RgbAlpha) samples = 4;
    // Rounds up to whole bytes: 3 grey pixels of 4 bits are 12 bits, so 2 bytes.
    return (size_t(rows.width) * size_t(samples) * size_t(rows.bitDepth) + 7) / 8;
}

} // namespace

PngRowFilter::PngRowFilter(const ImageRows& rows, bool up)
    : m_rows(rows), m_up(up), m_rowBytes(rowBytesOf(rows)) {
}

void PngRowFilter::filter(int first, int end, uint8_t* out) const {
    const bool surface = m_rows.colorType == ImageRows::BgraOnWhite;
    // Drawing-surface rows are turned into RGB here, the one above kept for Up.
    std::vector<uint8_t> converted(surface ? (m_rowBytes + 4) * 2 : 0);
    uint8_t* spare = converted.data();
    uint8_t* last = spare + (surface ? m_rowBytes + 4 : 0);
    const auto row = [&](int y) -> const uint8_t* {
        if (!surface) return m_rows.row(y);
        // Swapping first leaves the previous converted row intact, as above still points to it.
        std::swap(spare, last);
        bgraOnWhiteToRgb(m_rows.row(y), m_rows.width, last);
        return last;
    };
    // Up takes the first row's bytes less zeros.
    const std::vector<uint8_t> zeros(m_up && first == 0 ? m_rowBytes : 0);
    // A range starting mid-picture fetches the row before it, so its output matches that of one
    // pass over all rows.
    const uint8_t* above = m_up ? (first > 0 ? row(first - 1) : zeros.data()) : nullptr;
    for (int y = first; y < end; ++y, out += lineBytes()) {
        const uint8_t* in = row(y);
        // PNG's filter type numbers: 2 is Up, 0 is None.
        out[0] = m_up ? 2 : 0;
        if (m_up) {
            subtractRow(in, above, m_rowBytes, out + 1);
            above = in;
        } else {
            std::memcpy(out + 1, in, m_rowBytes);
        }
    }
}

} // namespace QXImageNS
