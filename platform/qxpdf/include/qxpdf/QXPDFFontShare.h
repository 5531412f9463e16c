// Fonts shared by the one-page copies of a document. Each copy, opened as a document of its
// own, would otherwise read every font again (encodings, CMaps, widths, the embedded program)
// for every page. The document that writes the copies keeps a share and names, in each copied
// font dictionary, the source font it came from (entryKey() = entryValue(...)); a document
// opened from such a copy in this process takes the font the share already holds for that
// source font, or makes it once for all copies.
//
// A value is good only in this process and only while its share lives: it carries a secret
// drawn once per process, so a file that brings such an entry from elsewhere is read as usual.
// The source document's font objects must not change while the share lives. Type 3 fonts are
// not shared (their glyph procedures are read from the copy that holds them).
// Thread-safe: copies may be opened and read on several threads.
#pragma once

#include "qxpdf_export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "qxcommon/QXRCObject.h"

namespace QXPDFNS {

class QXPDFFont;

class QXPDF_EXPORT QXPDFFontShare {
public:
    // What the kept fonts may take (their tables and programs, roughly); past it the share
    // starts again empty, so a document whose every page has fonts of its own stays flat.
    static constexpr size_t kMaxBytes = size_t(24) << 20;

    static std::shared_ptr<QXPDFFontShare> create();
    ~QXPDFFontShare();
    QXPDFFontShare(const QXPDFFontShare&) = delete;
    QXPDFFontShare& operator=(const QXPDFFontShare&) = delete;

    // The dictionary entry naming the source font, without the slash.
    static const char* entryKey() { return "QXSharedFont"; }
    // Its value for the source font object (number, generation).
    std::string entryValue(int objectNumber, int generation) const;

    // The living share an entry value names, and the source font in it; null when the value
    // is not one of this process or its share is gone.
    static std::shared_ptr<QXPDFFontShare> find(std::string_view value, uint64_t& sourceFont);
    // The font kept for the source font; else make() is called and what it returns kept,
    // unless it is null or a Type 3 font.
    QXCommonNS::QXPtr<QXPDFFont> font(uint64_t sourceFont, const std::function<QXCommonNS::QXPtr<QXPDFFont>()>& make);
    size_t size() const; // fonts kept

private:
    explicit QXPDFFontShare(uint64_t serial);

    const uint64_t m_serial;
    mutable std::mutex m_mutex;
    std::unordered_map<uint64_t, QXCommonNS::QXPtr<QXPDFFont>> m_fonts;
    size_t m_bytes = 0;
};

} // namespace QXPDFNS
