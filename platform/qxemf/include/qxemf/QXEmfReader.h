// Reads an enhanced metafile back: checks its structure, lists its records and decodes the
// records that the writer produces. Every read is bounds-checked, so broken or hostile files
// give an error, never a crash.
#pragma once

#include "qxemf_export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qxemf/QXEmfTypes.h"

namespace QXEMFNS {

struct QXEMF_EXPORT QXEmfRecord {
    uint32_t type = 0;
    uint32_t size = 0;
    size_t offset = 0; // from the start of the file
};

struct QXEMF_EXPORT QXEmfHeader {
    QXEmfRect bounds;
    QXEmfRect frame; // .01 mm
    uint32_t signature = 0;
    uint32_t version = 0;
    uint32_t bytes = 0;
    uint32_t records = 0;
    uint16_t handles = 0;
    uint32_t descriptionUnits = 0;
    uint32_t descriptionOffset = 0;
    uint32_t paletteEntries = 0;
    int32_t deviceWidthPx = 0, deviceHeightPx = 0;
    int32_t deviceWidthMm = 0, deviceHeightMm = 0;
    bool hasMicrometres = false;
    int32_t deviceWidthUm = 0, deviceHeightUm = 0;
    std::u16string description;
};

struct QXEMF_EXPORT QXEmfStretchDIBits {
    QXEmfRect bounds;
    int32_t xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
    int32_t xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
    uint32_t usage = 0;
    uint32_t rasterOperation = 0;
    uint32_t compression = 0;
    bool topDown = false; // the bitmap header's height was negative
    QXEmfDib dib;         // height as a positive number; bits exactly as stored
};

struct QXEMF_EXPORT QXEmfTextOut {
    uint32_t graphicsMode = 0;
    QXEmfPoint reference;
    uint32_t options = 0;
    std::u16string text;
    std::vector<int32_t> dx; // one per character, two with ETO_PDY
};

class QXEMF_EXPORT QXEmfReader {
public:
    // Takes a copy of `data` and checks the file's structure: a header first, every record a
    // multiple of 4 bytes and inside the file, one end-of-file record last, and the header's
    // byte and record counts matching. False, with error(), on the first fault.
    bool read(const uint8_t* data, size_t size);
    bool read(const std::vector<uint8_t>& data) { return read(data.data(), data.size()); }
    const std::string& error() const { return m_error; }

    const QXEmfHeader& header() const { return m_header; }
    const std::vector<QXEmfRecord>& records() const { return m_records; }
    std::vector<QXEmfRecord> recordsOfType(uint32_t type) const;
    std::vector<uint32_t> recordTypes() const;

    // Replays the records' bookkeeping the way a player would: objects are created in free
    // slots below the header's handle count and only live objects are selected or deleted;
    // saved states are restored no deeper than they were saved; paths are opened, closed and
    // used in order; every record that the decoders know decodes. False, with error(), on the
    // first fault.
    bool checkDrawing();

    // Fields of a record by byte offset from the record's start; 0 beyond the record.
    uint32_t u32(const QXEmfRecord& r, size_t offset) const;
    int32_t i32(const QXEmfRecord& r, size_t offset) const { return int32_t(u32(r, offset)); }
    uint16_t u16(const QXEmfRecord& r, size_t offset) const;
    float f32(const QXEmfRecord& r, size_t offset) const;
    QXEmfRect rect(const QXEmfRecord& r, size_t offset) const;

    // Decoders; nothing when the record is of another type or malformed.
    std::optional<QXEmfPen> pen(const QXEmfRecord& r) const;        // EXTCREATEPEN
    std::optional<uint32_t> brushColor(const QXEmfRecord& r) const; // CREATEBRUSHINDIRECT (solid)
    std::optional<QXEmfLogFont> font(const QXEmfRecord& r) const;   // EXTCREATEFONTINDIRECTW
    // MOVETOEX, LINETO: one point; POLYBEZIERTO16, POLYBEZIERTO: all points.
    std::optional<std::vector<QXEmfPoint>> points(const QXEmfRecord& r) const;
    std::optional<QXEmfXForm> xform(const QXEmfRecord& r) const; // SET/MODIFYWORLDTRANSFORM
    std::optional<QXEmfStretchDIBits> stretchDIBits(const QXEmfRecord& r) const;
    std::optional<QXEmfTextOut> extTextOutW(const QXEmfRecord& r) const;

private:
    bool fail(std::string message);
    bool fits(const QXEmfRecord& r, size_t offset, size_t length) const;

    std::vector<uint8_t> m_data;
    std::vector<QXEmfRecord> m_records;
    QXEmfHeader m_header;
    std::string m_error;
};

} // namespace QXEMFNS
