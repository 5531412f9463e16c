// Reads the input as an enhanced metafile, replays its bookkeeping and decodes every record.
// A second pass mends the header's byte and record counts (and signature) first, so that
// mutated record streams get past the structure check and into the decoders.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <qxemf/QXEmfReader.h>

using namespace QXEMFNS;

namespace {

[[noreturn]] void fault(const char* what, size_t index = 0) {
    std::fprintf(stderr, "%s (record %zu)\n", what, index);
    std::abort();
}

// Expects a reader whose read has just succeeded, and the size of the file it was given. Each
// decoder runs on each record, whatever its type, so a decoder must also cope with records that
// are not its own.
void decodeAll(QXEmfReader& reader, size_t size) {
    const auto& records = reader.records();
    if (records.empty() || records.front().type != EMR_HEADER || records.back().type != EMR_EOF)
        fault("a file read without a header first and an end-of-file record last");
    if (reader.header().records != records.size() || reader.header().bytes != size) fault("header counts differ");
    size_t next = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const QXEmfRecord& r = records[i];
        // Records must follow each other without gaps, hold at least their type and size fields (8
        // bytes) and be a multiple of 4 long. A header of 108 bytes and an end record of 20 give
        // offsets 0 and 108, and next ends at 128.
        if (r.offset != next || r.size < 8 || r.size % 4 || r.offset + r.size > size) fault("record outside the file", i);
        next = r.offset + r.size;
        // Every field read stays inside the record, whatever the offset asked for.
        (void)reader.u32(r, r.size);
        (void)reader.u32(r, r.size - 2);
        (void)reader.u16(r, SIZE_MAX);
        (void)reader.rect(r, r.size - 12);
        if (auto p = reader.pen(r); p && p->styleEntries.size() > EMF_MAX_STYLE_ENTRIES) fault("too many dash entries", i);
        (void)reader.brushColor(r);
        if (auto f = reader.font(r); f && f->faceName.size() > 32) fault("face name too long", i);
        // The smallest stored point is two 16-bit numbers, 4 bytes, so a record cannot hold more
        // than a quarter of its size in points.
        if (auto pts = reader.points(r); pts && pts->size() * 4 > r.size) fault("more points than bytes", i);
        if (auto x = reader.xform(r)) (void)(x->m11 + x->dy);
        if (auto b = reader.stretchDIBits(r)) {
            if (b->dib.width <= 0 || b->dib.height <= 0) fault("bitmap without size", i);
            if (b->dib.bits.size() > r.size) fault("bitmap bits larger than the record", i);
        }
        if (auto t = reader.extTextOutW(r)) {
            const size_t perChar = (t->options & ETO_PDY) ? 2 : 1;
            // Missing advances are accepted, but a list that is there must be complete: "ab" needs
            // 2 entries, or 4 with ETO_PDY.
            if (!t->dx.empty() && t->dx.size() != t->text.size() * perChar) fault("advances do not match the text", i);
            if (t->text.size() * 2 > r.size) fault("text larger than the record", i);
        }
    }
    // The loop only proves that the records join up; this proves that the last one ends exactly
    // where the file does.
    if (next != size) fault("records do not cover the file");
    reader.checkDrawing();
    (void)reader.recordTypes();
    (void)reader.recordsOfType(EMR_EXTTEXTOUTW);
}

// Writes the lowest byte first, as EMF stores its numbers, whatever the byte order of the machine:
// 0x01020304 becomes 04 03 02 01.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    // Each byte is widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
    // would overflow the sign bit.
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXEmfReader reader;
    if (reader.read(data, size)) decodeAll(reader, size);
    else if (reader.error().empty()) fault("a refused file without a reason");
    // 88 bytes is the basic EMF header, so the writes up to offset 57 below stay inside the
    // buffer. The upper bound is there because the header keeps the file size in 32 bits.
    if (size < 88 || size > UINT32_MAX) return 0;

    // Mend the counts when the record sizes chain through the file.
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t count = 0;
    size_t at = 0;
    while (at + 8 <= size) {
        const uint32_t recordSize = get32(bytes, at + 4);
        // A size under 8 would stall the loop at 0 or misread the chain. Comparing with what is
        // left, rather than adding to at, cannot overflow.
        if (recordSize < 8 || recordSize > size - at) break;
        at += recordSize;
        ++count;
    }
    // Only a chain that ends exactly at the end of the file has a record count worth writing into
    // the header.
    if (at != size) return 0;
    // Header fields by offset: signature at 40, file size at 48, number of records at 52 and the
    // 16-bit number of handles at 56, which is raised to 1 if it is zero.
    put32(bytes, 40, EMF_SIGNATURE);
    put32(bytes, 48, uint32_t(size));
    put32(bytes, 52, count);
    if (bytes[56] == 0 && bytes[57] == 0) bytes[56] = 1;
    QXEmfReader mended;
    // A mended file may still be refused for other reasons, and that is no fault here.
    if (mended.read(bytes)) decodeAll(mended, size);
    return 0;
}
