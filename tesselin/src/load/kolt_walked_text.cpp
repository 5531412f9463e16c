/*
 * Splits a text run into the part it has in common with the run kept before it and the part that
 * is its own, and later rebuilds the whole record from the two. Keep compares the run with the
 * shared record the caller carries from call to call, replaces that record only when something
 * differs, and packs the glyph data. Restore is its mirror image: it must write back each field
 * that Keep stored, since the record it fills may still hold an earlier run.
 */
#include "kolt_walked_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "kolt_text_run.h"

namespace KOLT_ANALYZER {

namespace {

// The shared parts are compared member by member: a member added to these records must be
// compared here and kept or restored below.
static_assert(sizeof(CQXPW_Text) == 824 && sizeof(CQXPW_GraphicState) == 104 && sizeof(CQXPW_TextState) == 96 &&
                  sizeof(CQXPW_FontInfo) == 376,
              "a record changed: compare, keep and restore its new members");

// Whether the parts runs share are the same in both.
bool SameCommon(const CQXPW_Text& a, const CQXPW_Text& b) {
    // One difference is enough to give the run a new shared record; a part left out here would let
    // a run come back with another run's value.
    return KOLT_SameBits(a.fontSize, b.fontSize) && a.renderMode == b.renderMode && KOLT_SameBits(a.rise, b.rise) &&
           a.fontKey == b.fontKey && a.boldByRendering == b.boldByRendering && a.oblique == b.oblique &&
           KOLT_SameRecord(a.state, b.state) && KOLT_SameRecord(a.textState, b.textState) &&
           KOLT_SameRecord(a.fontInfo, b.fontInfo);
}

} // namespace

KOLT_WalkedText KOLT_WalkedText::Keep(const CQXPW_Text& run, std::shared_ptr<const CQXPW_Text>& last) {
    // Only the latest shared record is looked at, so runs that alternate between two fonts, A B A,
    // make three records.
    if (!last || !SameCommon(*last, run)) {
        auto common = std::make_shared<CQXPW_Text>();
        common->state = run.state;
        common->textState = run.textState;
        common->fontSize = run.fontSize;
        common->renderMode = run.renderMode;
        common->rise = run.rise;
        common->fontInfo = run.fontInfo;
        common->fontKey = run.fontKey;
        common->boldByRendering = run.boldByRendering;
        common->oblique = run.oblique;
        last = std::move(common);
    }
    KOLT_WalkedText kept;
    kept.common = last;
    kept.pageNo = run.pageNo;
    kept.formObjNo = run.formObjNo;
    kept.opeNo = run.opeNo;
    kept.totalWidth = run.totalWidth;
    // A run's first offset is 0 and its glyphs mostly give one unit each: a glyph shown on its
    // own then needs no vector of its own.
    const auto& offsets = run.glyphOffsets;
    // The test is on the bits, so -0.0 does not count as zero and is stored like any other offset.
    kept.firstOffsetZero = !offsets.empty() && std::bit_cast<uint64_t>(offsets.front()) == 0;
    std::span<const uint8_t> counts(run.charCounts);
    // Counts of {1,1,1} become singleUnits 3 with nothing stored; {1,2} are stored and singleUnits
    // stays 0. An empty list also passes all_of, gives 0 and is restored as an empty list.
    if (std::all_of(counts.begin(), counts.end(), [](uint8_t c) { return c == 1; })) {
        kept.singleUnits = static_cast<uint32_t>(counts.size());
        counts = {};
    }
    kept.parts = KOLT_GlyphParts(std::u16string_view(run.text.getBuffer(), size_t(run.text.length())),
                                 std::span<const double>(offsets).subspan(kept.firstOffsetZero ? 1 : 0), run.bytes,
                                 counts);
    kept.originX = run.originX;
    kept.originY = run.originY;
    kept.angle = run.angle;
    kept.textObjectNo = run.textObjectNo;
    kept.shownByTJ = run.shownByTJ;
    kept.codesWithoutUnicode = run.codesWithoutUnicode;
    kept.clips = run.clips;
    return kept;
}

void KOLT_WalkedText::Restore(CQXPW_Text& run) const {
    run.state = common->state;
    run.textState = common->textState;
    run.fontSize = common->fontSize;
    run.renderMode = common->renderMode;
    run.rise = common->rise;
    run.fontInfo = common->fontInfo;
    run.fontKey = common->fontKey;
    run.boldByRendering = common->boldByRendering;
    run.oblique = common->oblique;
    run.pageNo = pageNo;
    run.formObjNo = formObjNo;
    run.opeNo = opeNo;
    run.totalWidth = totalWidth;
    // AppendOffsets adds to what is there, so the record's old offsets go first and the left-out
    // zero is put back ahead of the stored ones.
    run.glyphOffsets.clear();
    if (firstOffsetZero)
        run.glyphOffsets.push_back(0.0);
    parts.AppendOffsets(run.glyphOffsets);
    if (singleUnits > 0) {
        run.charCounts.assign(singleUnits, 1);
    } else {
        const std::span<const uint8_t> counts = parts.Counts();
        run.charCounts.assign(counts.begin(), counts.end());
    }
    run.bytes.assign(parts.Bytes());
    const std::u16string_view text = parts.Text();
    run.text.setTo(text.data(), static_cast<int32_t>(text.size()));
    run.originX = originX;
    run.originY = originY;
    run.angle = angle;
    run.textObjectNo = textObjectNo;
    run.shownByTJ = shownByTJ;
    run.codesWithoutUnicode = codesWithoutUnicode;
    run.clips = clips;
}

} // namespace KOLT_ANALYZER
