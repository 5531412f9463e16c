// A text run kept by a walk (KOLT_WalkedPdf) with what it shares with other runs held once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pathwen/QXPWRecords.h>

namespace KOLT_ANALYZER {

// A run's characters, glyph offsets, bytes and character counts in one block: within the
// object itself when they are as small as a glyph or two, else on the heap. Four strings and
// vectors of their own cost a glyph shown on its own more than the rest of its record.
class KOLT_WalkedParts {
public:
    KOLT_WalkedParts() = default;
    KOLT_WalkedParts(std::u16string_view text, std::span<const double> offsets, std::string_view bytes,
                     std::span<const uint8_t> counts);
    KOLT_WalkedParts(KOLT_WalkedParts&& o) noexcept;
    KOLT_WalkedParts& operator=(KOLT_WalkedParts&& o) noexcept;
    KOLT_WalkedParts(const KOLT_WalkedParts&) = delete;
    KOLT_WalkedParts& operator=(const KOLT_WalkedParts&) = delete;
    ~KOLT_WalkedParts();

    std::u16string_view Text() const;
    std::string_view Bytes() const;
    std::span<const uint8_t> Counts() const;
    size_t OffsetCount() const { return m_offsets; }
    // Appends the glyph offsets to out.
    void AppendOffsets(std::vector<double>& out) const;

private:
    static constexpr size_t kInline = 16;
    size_t Size() const;
    const std::byte* Data() const { return Size() > kInline ? m_heap : m_inline; }
    // The characters come first (two-byte aligned), then the offsets, the bytes, the counts.
    size_t OffsetsAt() const { return size_t(m_text) * sizeof(char16_t); }
    size_t BytesAt() const { return OffsetsAt() + size_t(m_offsets) * sizeof(double); }
    size_t CountsAt() const { return BytesAt() + m_bytes; }

    uint32_t m_text = 0;
    uint32_t m_offsets = 0;
    uint32_t m_bytes = 0;
    uint32_t m_counts = 0;
    union {
        std::byte* m_heap;
        alignas(8) std::byte m_inline[kInline] = {};
    };
};

// A kept text run: what runs of one font and state share (graphic and text state, font, size,
// render mode, rise, font key, bold and oblique) is held once for them all, the rest is the
// run's own. A page of separately placed glyphs keeps tens of thousands of runs.
struct KOLT_WalkedText {
    // A record holding the shared parts, its own parts left empty.
    std::shared_ptr<const CQXPW_Text> common;
    CQXPW_ClipList clips;
    double totalWidth = 0;
    double originX = 0;
    double originY = 0;
    int32_t pageNo = 0;
    int32_t formObjNo = 0;
    int32_t opeNo = 0;
    int32_t angle = 0;
    int32_t textObjectNo = 0;
    uint32_t singleUnits = 0; // glyphs of one UTF-16 unit each, when every glyph is one
    bool firstOffsetZero = false;
    bool shownByTJ = false;
    // The characters, the glyph offsets (after the first when firstOffsetZero), the bytes and
    // the character counts (none when singleUnits counts them).
    KOLT_WalkedParts parts;

    // The run kept, sharing last's common parts when they are the same (and making last the
    // run's when they are not).
    static KOLT_WalkedText Keep(const CQXPW_Text& run, std::shared_ptr<const CQXPW_Text>& last);
    // The whole run again.
    void Restore(CQXPW_Text& run) const;
};

} // namespace KOLT_ANALYZER
