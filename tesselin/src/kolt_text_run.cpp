/*
 * Lets texts with the same graphics state and font share one immutable face instead of each
 * holding a copy. Share hashes the pair to pick a short list, then compares the records in full,
 * so a hash collision costs time but cannot mix up two faces. Numbers are hashed and compared by
 * their bits, which keeps the two steps in agreement: records that compare equal also hash equal.
 * A run that needs a different face gets its own copy through EditFace, and the other holders keep
 * theirs.
 */
#include "kolt_text_run.h"

#include <bit>
#include <cstring>
#include <initializer_list>

namespace KOLT_ANALYZER {

namespace {

bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameColor(const QXCommonNS::QXColor& a, const QXCommonNS::QXColor& b) {
    // The counts must agree before the loop, which reads both colours by the same index.
    if (a.rgb != b.rgb || a.getKind() != b.getKind() || a.getComponentCount() != b.getComponentCount())
        return false;
    for (int i = 0; i < a.getComponentCount(); ++i)
        if (!SameBits(a.getComponent(i), b.getComponent(i)))
            return false;
    return true;
}

// The shifted copies of h make the result depend on the order of the values, and a zero still
// leaves its mark: h = 0 with v = 0 gives the constant.
void Mix(size_t& h, size_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

void MixColor(size_t& h, const QXCommonNS::QXColor& c) {
    Mix(h, c.rgb);
    Mix(h, static_cast<size_t>(c.getKind()));
    for (int i = 0; i < c.getComponentCount(); ++i)
        Mix(h, std::bit_cast<uint32_t>(c.getComponent(i)));
}

// Every member goes in, so that faces that differ in any one do not pile up under one hash.
size_t FaceHash(const CQXPW_GraphicState& state, const CQXPW_FontInfo& font) {
    size_t h = static_cast<size_t>(font.fontName.hashCode());
    for (const icu::UnicodeString* s : {&font.familyName, &font.encoding, &font.cidRegistry, &font.cidOrdering})
        Mix(h, static_cast<size_t>(s->hashCode()));
    Mix(h, font.flags);
    Mix(h, static_cast<size_t>(font.weight));
    Mix(h, font.vertical ? 1 : 0);
    for (double v : {font.italicAngle, font.ascent, font.descent})
        Mix(h, std::bit_cast<uint64_t>(v));
    for (float v : {font.bboxX0, font.bboxY0, font.bboxX1, font.bboxY1})
        Mix(h, std::bit_cast<uint32_t>(v));
    Mix(h, std::bit_cast<uint64_t>(state.lineWidth));
    for (double v : state.dashArray)
        Mix(h, std::bit_cast<uint64_t>(v));
    MixColor(h, state.strokeColor);
    MixColor(h, state.fillColor);
    Mix(h, static_cast<size_t>(state.lineCap));
    Mix(h, static_cast<size_t>(state.lineJoin));
    Mix(h, state.fillIsPattern ? 1 : 0);
    return h;
}

// Faces compared under one hash at most: past it a text takes a face of its own rather than
// the page's texts each searching a growing list.
constexpr size_t kMostAlike = 8;

} // namespace

// Unlike ==, this tells 0.0 from -0.0 and lets a NaN match its own bit pattern, so a record
// holding a NaN can still be found again.
bool KOLT_SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The sizes are compared before memcmp reads both arrays, and empty arrays skip it because their
// data() may be null.
bool KOLT_SameRecord(const CQXPW_GraphicState& a, const CQXPW_GraphicState& b) {
    return KOLT_SameBits(a.lineWidth, b.lineWidth) && a.dashArray.size() == b.dashArray.size() &&
           (a.dashArray.empty() ||
            std::memcmp(a.dashArray.data(), b.dashArray.data(), a.dashArray.size() * sizeof(double)) == 0) &&
           SameColor(a.strokeColor, b.strokeColor) && SameColor(a.fillColor, b.fillColor) &&
           a.lineCap == b.lineCap && a.lineJoin == b.lineJoin && a.fillIsPattern == b.fillIsPattern;
}

bool KOLT_SameRecord(const CQXPW_TextState& a, const CQXPW_TextState& b) {
    return KOLT_SameBits(a.charSpacing, b.charSpacing) && KOLT_SameBits(a.wordSpacing, b.wordSpacing) &&
           KOLT_SameBits(a.fontWidthSize, b.fontWidthSize) && KOLT_SameBits(a.leading, b.leading) &&
           a.fontResourceName == b.fontResourceName;
}

// A member added to the font record must be added here, or fonts that differ only in it would
// share a face.
bool KOLT_SameRecord(const CQXPW_FontInfo& a, const CQXPW_FontInfo& b) {
    return a.fontName == b.fontName && a.familyName == b.familyName && a.encoding == b.encoding &&
           a.cidRegistry == b.cidRegistry && a.cidOrdering == b.cidOrdering && a.flags == b.flags &&
           a.weight == b.weight && a.vertical == b.vertical && KOLT_SameBits(a.italicAngle, b.italicAngle) &&
           KOLT_SameBits(a.ascent, b.ascent) && KOLT_SameBits(a.descent, b.descent) &&
           SameBits(a.bboxX0, b.bboxX0) && SameBits(a.bboxY0, b.bboxY0) && SameBits(a.bboxX1, b.bboxX1) &&
           SameBits(a.bboxY1, b.bboxY1);
}

// A run without a face reads as a default one, so callers need no null check.
const KOLT_TextFace& KOLT_TextRun::Face() const {
    static const KOLT_TextFace none;
    return face ? *face : none;
}

// Copies on every call, even for a sole owner, and replaces the run's face; a reference obtained
// earlier may then dangle. The new face is not entered in KOLT_TextFaces.
KOLT_TextFace& KOLT_TextRun::EditFace() {
    auto own = std::make_shared<KOLT_TextFace>(Face());
    KOLT_TextFace& edited = *own;
    face = std::move(own);
    return edited;
}

std::shared_ptr<const KOLT_TextFace> KOLT_TextFaces::Share(const CQXPW_GraphicState& state,
                                                           const CQXPW_FontInfo& font) {
    std::vector<std::shared_ptr<const KOLT_TextFace>>& alike = m_byHash[FaceHash(state, font)];
    for (const auto& f : alike)
        if (KOLT_SameRecord(f->fontInfo, font) && KOLT_SameRecord(f->state, state))
            return f;
    // With eight faces listed, a ninth distinct one is returned unlisted, so an equal request
    // later gets yet another copy.
    if (alike.size() >= kMostAlike)
        return std::make_shared<const KOLT_TextFace>(KOLT_TextFace{state, font});
    alike.push_back(std::make_shared<const KOLT_TextFace>(KOLT_TextFace{state, font}));
    return alike.back();
}

// Counts listed faces only: ten distinct ones under a single hash count as 8.
size_t KOLT_TextFaces::Count() const {
    size_t n = 0;
    for (const auto& [hash, alike] : m_byHash)
        n += alike.size();
    return n;
}

} // namespace KOLT_ANALYZER
