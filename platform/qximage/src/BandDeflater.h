// One zlib stream deflated in bands, each on whichever of a few threads is free: every band
// but the last ends with a full flush, so the bands join into one stream, and their Adler-32
// values combine into the stream's. The stream's bytes depend on the bands, not on the
// number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace QXImageNS {

struct DeflateBands {
    int count = 0;
    // Puts part number part of band number band at the start of raw, grown as needed, and
    // gives its bytes; the parts are asked for in order from 0, and 0 bytes end the band.
    // Called from several threads at once.
    std::function<size_t(int band, int part, std::vector<uint8_t>& raw)> fill;
    int level = -1;   // zlib's levels; below 0, its default
    int strategy = 0; // zlib's strategy
    int threads = 0;  // at most, the caller's included; 0: by the machine's cores, at most 4
};

// Hands the stream to put in order, in one or more parts. False when put refused a part (the
// rest is then not deflated), or zlib or the memory failed.
bool deflateInBands(const DeflateBands& bands, const std::function<bool(std::string_view)>& put);

} // namespace QXImageNS
