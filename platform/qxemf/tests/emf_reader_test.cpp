/*
 * Checks the reader at two levels: read() judges record structure and the header's totals, and
 * checkDrawing(), called after it, judges how the records use handles, saved states and paths.
 * Input comes from sampleFile(), a small drawing that tests then damage, or from fileWith(), which
 * sets hand-made records in an otherwise empty metafile. Fixed byte positions follow the EMF
 * header: 40 signature, 48 total bytes, 52 record count, 56 handle count, 60 description length.
 * The last test feeds in random damage and looks for crashes, not for particular results.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "qxemf/QXEmfByteSink.h"
#include "qxemf/QXEmfReader.h"
#include "qxemf/QXEmfWriter.h"

using namespace QXEMFNS;

namespace {

std::vector<uint8_t> sampleFile() {
    QXEmfWriter w(QXEmfDevice::atResolution(960, 200, 200));
    QXEmfPen pen;
    const uint32_t ih = w.extCreatePen(pen);
    w.selectObject(ih);
    w.beginPath();
    w.moveTo({10, 10});
    w.lineTo({100, 10});
    w.endPath();
    w.strokePath();
    // The stock pen takes over first, because the writer refuses to delete an object that is still
    // selected.
    w.selectObject(BLACK_PEN);
    w.deleteObject(ih);
    return w.finish(std::nullopt, u"x");
}

// Writes v little-endian, as EMF stores it: 0x12345678 becomes 78 56 34 12. There is no range
// check, so at + 4 must not pass the end of b.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Offset of the first record of `type` in a well-formed file.
size_t offsetOf(const std::vector<uint8_t>& bytes, uint32_t type) {
    QXEmfReader r;
    r.read(bytes);
    for (const QXEmfRecord& rec : r.records())
        if (rec.type == type) return rec.offset;
    // 0 is also the header's own offset, so callers must ask for a type the file contains.
    return 0;
}

// A file holding `records` (built with a sink) between a header and an end-of-file record,
// with counts that match.
std::vector<uint8_t> fileWith(const std::function<void(QXEmfByteSink&)>& records, uint16_t handles, int count) {
    QXEmfByteSink body;
    records(body);
    std::vector<uint8_t> bytes = QXEmfWriter(QXEmfDevice{}).finish();
    // The empty metafile is a 108-byte header and a 20-byte end-of-file record, so the body lands
    // between them. The totals are patched afterwards because the byte count is taken from the
    // grown vector.
    bytes.insert(bytes.begin() + EMF_HEADER_SIZE, body.bytes.begin(), body.bytes.end());
    put32(bytes, 48, uint32_t(bytes.size()));
    // The 2 stands for the header and the end-of-file record: four body records give 6.
    put32(bytes, 52, uint32_t(2 + count));
    // The handle count includes the reserved slot 0, so a count of 2 leaves index 1 as the one
    // usable slot.
    bytes[56] = uint8_t(handles);
    bytes[57] = uint8_t(handles >> 8);
    return bytes;
}

} // namespace

TEST(EmfReader, AcceptsWhatTheWriterWrites) {
    QXEmfReader r;
    ASSERT_TRUE(r.read(sampleFile())) << r.error();
    EXPECT_TRUE(r.checkDrawing()) << r.error();
    EXPECT_EQ(r.header().description, u"x");
}

TEST(EmfReader, RejectsBrokenStructure) {
    const std::vector<uint8_t> good = sampleFile();
    const size_t line = offsetOf(good, EMR_LINETO);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> breakIt;
    };
    // The size cases overwrite line + 4, where the record's length follows its type. The
    // end-of-file record fills the last 20 bytes: its type is at size - 20 and its length is
    // repeated in the final 4.
    const Case cases[] = {
        {"truncated", [](auto& b) { b.erase(b.end() - 4, b.end()); }},
        {"shorter than a header", [](auto& b) { b.resize(40); }},
        {"size not a multiple of 4", [line](auto& b) { put32(b, line + 4, 18); }},
        {"size below 8", [line](auto& b) { put32(b, line + 4, 4); }},
        {"size past the end", [line](auto& b) { put32(b, line + 4, 0x10000); }},
        {"no header first", [](auto& b) { put32(b, 0, EMR_LINETO); }},
        {"bad signature", [](auto& b) { put32(b, 40, 0x12345678); }},
        {"byte count", [](auto& b) { put32(b, 48, uint32_t(b.size() + 4)); }},
        {"record count", [](auto& b) { put32(b, 52, 3); }},
        {"description outside header", [](auto& b) { put32(b, 60, 4000); }},
        {"no end of file", [](auto& b) { put32(b, b.size() - 20, EMR_SAVEDC); }},
        {"end-of-file size field", [](auto& b) { put32(b, b.size() - 4, 24); }},
        {"data after end of file",
         [](auto& b) {
             // A complete 8-byte record, type then size, both little-endian. The header's byte
             // count is raised below to match the longer file.
             b.insert(b.end(), {EMR_SAVEDC, 0, 0, 0, 8, 0, 0, 0});
             put32(b, 48, uint32_t(b.size()));
             put32(b, 52, 11);
         }},
        {"handle count 0", [](auto& b) { b[56] = b[57] = 0; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.breakIt(bytes);
        QXEmfReader r;
        EXPECT_FALSE(r.read(bytes)) << c.name;
        EXPECT_FALSE(r.error().empty()) << c.name;
    }
}

TEST(EmfReader, DrawingCheckFindsBookkeepingFaults) {
    auto rec = [](QXEmfByteSink& s, uint32_t type, std::initializer_list<uint32_t> fields) {
        s.u32(type);
        // The length covers type and size (8 bytes) plus 4 per field: a brush with four fields
        // takes 24.
        s.u32(uint32_t(8 + 4 * fields.size()));
        for (uint32_t f : fields) s.u32(f);
    };
    auto brush = [&](QXEmfByteSink& s, uint32_t ih) { rec(s, EMR_CREATEBRUSHINDIRECT, {ih, BS_SOLID, 0, 0}); };
    auto fill = [&](QXEmfByteSink& s) { rec(s, EMR_FILLPATH, {0, 0, 0, 0}); };
    struct Case {
        const char* name;
        std::function<void(QXEmfByteSink&)> records;
        // Must equal the number of records written by the case, or read() turns the file down on
        // its count before the drawing check is reached.
        int count;
        bool sound;
    };
    // The last four cases promise more data than their record holds. The bezier declares 100
    // points of 4 bytes with room for one, and the pen announces 40 style entries with none
    // following. The bitmap header is placed at 80 and the text at 76, in both cases exactly where
    // the record ends.
    const Case cases[] = {
        {"create, select, delete", [&](auto& s) { brush(s, 1); rec(s, EMR_SELECTOBJECT, {1}); rec(s, EMR_SELECTOBJECT, {WHITE_BRUSH}); rec(s, EMR_DELETEOBJECT, {1}); }, 4, true},
        {"index beyond the handle table", [&](auto& s) { brush(s, 2); }, 1, false},
        {"index 0", [&](auto& s) { brush(s, 0); }, 1, false},
        {"slot in use", [&](auto& s) { brush(s, 1); brush(s, 1); }, 2, false},
        {"select of nothing", [&](auto& s) { rec(s, EMR_SELECTOBJECT, {1}); }, 1, false},
        {"delete of a stock object", [&](auto& s) { rec(s, EMR_DELETEOBJECT, {BLACK_PEN}); }, 1, false},
        {"restore without save", [&](auto& s) { rec(s, EMR_RESTOREDC, {uint32_t(-1)}); }, 1, false},
        {"save then restore", [&](auto& s) { rec(s, EMR_SAVEDC, {}); rec(s, EMR_RESTOREDC, {uint32_t(-1)}); }, 2, true},
        {"fill without a path", [&](auto& s) { fill(s); }, 1, false},
        {"fill of an open path", [&](auto& s) { rec(s, EMR_BEGINPATH, {}); fill(s); }, 2, false},
        {"close figure outside a path", [&](auto& s) { rec(s, EMR_CLOSEFIGURE, {}); }, 1, false},
        {"path left open", [&](auto& s) { rec(s, EMR_BEGINPATH, {}); }, 1, false},
        {"path used twice", [&](auto& s) { rec(s, EMR_BEGINPATH, {}); rec(s, EMR_ENDPATH, {}); fill(s); fill(s); }, 4, false},
        {"bezier count that overruns", [&](auto& s) { rec(s, EMR_POLYBEZIERTO16, {0, 0, 0, 0, 100, 0}); }, 1, false},
        {"pen with too many style entries", [&](auto& s) { rec(s, EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, PS_USERSTYLE, 1, BS_SOLID, 0, 0, 40}); }, 1, false},
        {"bitmap offsets outside the record", [&](auto& s) { rec(s, EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 80, 40, 120, 4, 0, SRCCOPY, 1, 1}); }, 1, false},
        {"text longer than its record", [&](auto& s) { rec(s, EMR_EXTTEXTOUTW, {0, 0, 0, 0, GM_ADVANCED, 0, 0, 0, 0, 500, 76, 0, 0, 0, 0, 0, 0}); }, 1, false},
    };
    for (const Case& c : cases) {
        QXEmfReader r;
        ASSERT_TRUE(r.read(fileWith(c.records, 2, c.count))) << c.name << ": " << r.error();
        EXPECT_EQ(r.checkDrawing(), c.sound) << c.name << ": " << r.error();
    }
}

TEST(EmfReader, SurvivesDamagedFiles) {
    // Random damage must end in an answer, never in a fault (the sanitizers watch this).
    const std::vector<uint8_t> good = sampleFile();
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int hits = 1 + int(random() % 4);
        for (int i = 0; i < hits; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        // Every fifth round also cuts the file to between 0 and size - 1 bytes, so empty input can
        // occur.
        if (round % 5 == 0) bytes.resize(random() % bytes.size());
        QXEmfReader r;
        // Damage may leave the structure valid, for example when it hits a coordinate. Each
        // accessor then gets every record whatever its type, so it has to cope with records that
        // are not its own.
        if (r.read(bytes)) {
            r.checkDrawing();
            for (const QXEmfRecord& rec : r.records()) {
                r.pen(rec);
                r.font(rec);
                r.points(rec);
                r.stretchDIBits(rec);
                r.extTextOutW(rec);
            }
        }
    }
}
