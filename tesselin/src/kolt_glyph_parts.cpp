/*
 * Packs four arrays of a glyph run into one block, whose layout follows from the four counts
 * alone. The total size also decides where the block lies: up to 16 bytes in the object, above
 * that on the heap. One glyph with one offset, character, byte and count takes 8 + 2 + 1 + 1 = 12
 * bytes and stays inside; two such glyphs take 24 and go to the heap. A change of content builds a
 * new object and moves it in, so the counts and the block change together.
 */
#include "kolt_glyph_parts.h"

#include <cstring>
#include <new>
#include <utility>

namespace KOLT_ANALYZER {

KOLT_GlyphParts::KOLT_GlyphParts(std::u16string_view text, std::span<const double> offsets, std::string_view bytes,
                                 std::span<const uint8_t> counts)
    : m_text(static_cast<uint32_t>(text.size())), m_offsets(static_cast<uint32_t>(offsets.size())),
      m_bytes(static_cast<uint32_t>(bytes.size())), m_counts(static_cast<uint32_t>(counts.size())) {
    // Size() reads the four counts, which the initialiser list has already set.
    const size_t size = Size();
    std::byte* data = m_inline;
    if (size > kInline)
        data = m_heap = new std::byte[size];
    if (!offsets.empty())
        std::memcpy(data, offsets.data(), offsets.size() * sizeof(double));
    if (!text.empty())
        std::memcpy(data + TextAt(), text.data(), text.size() * sizeof(char16_t));
    if (!bytes.empty())
        std::memcpy(data + BytesAt(), bytes.data(), bytes.size());
    if (!counts.empty())
        std::memcpy(data + CountsAt(), counts.data(), counts.size());
}

KOLT_GlyphParts::KOLT_GlyphParts(const KOLT_GlyphParts& o) : KOLT_GlyphParts(o.Text(), o.Offsets(), o.Bytes(), o.Counts()) {
}

KOLT_GlyphParts& KOLT_GlyphParts::operator=(const KOLT_GlyphParts& o) {
    // The copy is complete before the move assignment starts, so a failed allocation leaves this
    // object as it was.
    if (this != &o)
        *this = KOLT_GlyphParts(o);
    return *this;
}

KOLT_GlyphParts::KOLT_GlyphParts(KOLT_GlyphParts&& o) noexcept
    : m_text(o.m_text), m_offsets(o.m_offsets), m_bytes(o.m_bytes), m_counts(o.m_counts) {
    std::memcpy(m_inline, o.m_inline, kInline); // the heap pointer among them
    // With zero counts the source's Size() is 0, so its destructor does not delete the block that
    // now belongs here.
    o.m_text = o.m_offsets = o.m_bytes = o.m_counts = 0;
}

KOLT_GlyphParts& KOLT_GlyphParts::operator=(KOLT_GlyphParts&& o) noexcept {
    if (this != &o) {
        // Frees the old block first; the move constructor that follows cannot throw, so no
        // destroyed object is left behind.
        this->~KOLT_GlyphParts();
        new (this) KOLT_GlyphParts(std::move(o));
    }
    return *this;
}

KOLT_GlyphParts::~KOLT_GlyphParts() {
    if (Size() > kInline)
        delete[] m_heap;
}

size_t KOLT_GlyphParts::Size() const {
    return CountsAt() + m_counts;
}

std::u16string_view KOLT_GlyphParts::Text() const {
    return {reinterpret_cast<const char16_t*>(Data() + TextAt()), m_text};
}

icu::UnicodeString KOLT_GlyphParts::TextAlias() const {
    if (m_text == 0)
        return {};
    // The false says that no terminator follows the characters, since the bytes part comes right
    // after them.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(Data() + TextAt()),
                              static_cast<int32_t>(m_text));
}

std::span<const double> KOLT_GlyphParts::Offsets() const {
    return {reinterpret_cast<const double*>(Data()), m_offsets};
}

std::string_view KOLT_GlyphParts::Bytes() const {
    return {reinterpret_cast<const char*>(Data() + BytesAt()), m_bytes};
}

std::span<const uint8_t> KOLT_GlyphParts::Counts() const {
    return {reinterpret_cast<const uint8_t*>(Data() + CountsAt()), m_counts};
}

void KOLT_GlyphParts::AppendOffsets(std::vector<double>& out) const {
    const std::span<const double> offsets = Offsets();
    out.insert(out.end(), offsets.begin(), offsets.end());
}

// Each setter builds the new parts before the old ones go, as the value may lie in them.
void KOLT_GlyphParts::SetText(std::u16string_view text) {
    *this = KOLT_GlyphParts(text, Offsets(), Bytes(), Counts());
}

void KOLT_GlyphParts::SetText(const icu::UnicodeString& text) {
    SetText(std::u16string_view(text.getBuffer(), static_cast<size_t>(text.length())));
}

void KOLT_GlyphParts::SetOffsets(std::span<const double> offsets) {
    *this = KOLT_GlyphParts(Text(), offsets, Bytes(), Counts());
}

void KOLT_GlyphParts::SetBytes(std::string_view bytes) {
    *this = KOLT_GlyphParts(Text(), Offsets(), bytes, Counts());
}

void KOLT_GlyphParts::SetCounts(std::span<const uint8_t> counts) {
    *this = KOLT_GlyphParts(Text(), Offsets(), Bytes(), counts);
}

} // namespace KOLT_ANALYZER
