// Rows as a PNG's pixel data holds them before deflating: each a filter byte and the row's
// bytes, filtered with Up (each byte less the one above) or not at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qximage/ImageEncoder.h"

namespace QXImageNS {

class PngRowFilter {
public:
    // rows must outlive the filter; up asks for Up, else the rows go as they are.
    PngRowFilter(const ImageRows& rows, bool up);

    // A row's bytes in the file, its filter byte included.
    size_t lineBytes() const { return m_rowBytes + 1; }
    // Rows first to end - 1 into out, lineBytes() each. Safe from several threads at once.
    void filter(int first, int end, uint8_t* out) const;

private:
    const ImageRows& m_rows;
    const bool m_up;
    const size_t m_rowBytes;
};

} // namespace QXImageNS
