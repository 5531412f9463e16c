// A run's characters, glyph offsets, bytes and character counts in one block: within the
// object itself when they are as small as a glyph or two, else on the heap. Four strings and
// vectors of their own cost a glyph shown on its own more than the rest of its record; a page
// of separately placed glyphs keeps tens of thousands of them, in the walk and in the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {

class KOLT_GlyphParts {
public:
    KOLT_GlyphParts() = default;
    KOLT_GlyphParts(std::u16string_view text, std::span<const double> offsets, std::string_view bytes,
                    std::span<const uint8_t> counts);
    KOLT_GlyphParts(const KOLT_GlyphParts& o);
    KOLT_GlyphParts& operator=(const KOLT_GlyphParts& o);
    KOLT_GlyphParts(KOLT_GlyphParts&& o) noexcept;
    KOLT_GlyphParts& operator=(KOLT_GlyphParts&& o) noexcept;
    ~KOLT_GlyphParts();

    std::u16string_view Text() const;
    // The characters as a read-only alias: valid while these parts stay as they are.
    icu::UnicodeString TextAlias() const;
    std::span<const double> Offsets() const;
    std::string_view Bytes() const;
    std::span<const uint8_t> Counts() const;
    size_t OffsetCount() const { return m_offsets; }
    // Appends the glyph offsets to out.
    void AppendOffsets(std::vector<double>& out) const;

    // One part replaced, the others kept. The new value may be a view of these parts.
    void SetText(std::u16string_view text);
    void SetText(const icu::UnicodeString& text);
    void SetOffsets(std::span<const double> offsets);
    void SetBytes(std::string_view bytes);
    void SetCounts(std::span<const uint8_t> counts);

    // Whether the parts lie within the object (for the tests).
    bool IsInline() const { return Size() <= kInline; }

private:
    static constexpr size_t kInline = 16;
    size_t Size() const;
    const std::byte* Data() const { return Size() > kInline ? m_heap : m_inline; }
    // The offsets come first (eight-byte aligned), then the characters, the bytes, the counts.
    size_t TextAt() const { return size_t(m_offsets) * sizeof(double); }
    size_t BytesAt() const { return TextAt() + size_t(m_text) * sizeof(char16_t); }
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

} // namespace KOLT_ANALYZER
