#include "kolt_walked_text.h"

#include <bit>
#include <cstring>
#include <utility>

namespace KOLT_ANALYZER {

namespace {

// The shared parts are compared member by member: a member added to these records must be
// compared here and kept or restored below.
static_assert(sizeof(CQXPW_Text) == 824 && sizeof(CQXPW_GraphicState) == 104 && sizeof(CQXPW_TextState) == 96 &&
                  sizeof(CQXPW_FontInfo) == 376,
              "a record changed: compare, keep and restore its new members");

// Bit for bit: 0 and -0 (or two NaNs) must not stand for each other.
bool Same(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool Same(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool Same(const QXCommonNS::QXColor& a, const QXCommonNS::QXColor& b) {
    if (a.rgb != b.rgb || a.getKind() != b.getKind() || a.getComponentCount() != b.getComponentCount())
        return false;
    for (int i = 0; i < a.getComponentCount(); ++i)
        if (!Same(a.getComponent(i), b.getComponent(i)))
            return false;
    return true;
}

bool Same(const CQXPW_GraphicState& a, const CQXPW_GraphicState& b) {
    return Same(a.lineWidth, b.lineWidth) && a.dashArray.size() == b.dashArray.size() &&
           (a.dashArray.empty() ||
            std::memcmp(a.dashArray.data(), b.dashArray.data(), a.dashArray.size() * sizeof(double)) == 0) &&
           Same(a.strokeColor, b.strokeColor) && Same(a.fillColor, b.fillColor) && a.lineCap == b.lineCap &&
           a.lineJoin == b.lineJoin && a.fillIsPattern == b.fillIsPattern;
}

bool Same(const CQXPW_TextState& a, const CQXPW_TextState& b) {
    return Same(a.charSpacing, b.charSpacing) && Same(a.wordSpacing, b.wordSpacing) &&
           Same(a.fontWidthSize, b.fontWidthSize) && Same(a.leading, b.leading) &&
           a.fontResourceName == b.fontResourceName;
}

bool Same(const CQXPW_FontInfo& a, const CQXPW_FontInfo& b) {
    return a.fontName == b.fontName && a.familyName == b.familyName && a.encoding == b.encoding &&
           a.cidRegistry == b.cidRegistry && a.cidOrdering == b.cidOrdering && a.flags == b.flags &&
           a.weight == b.weight && a.vertical == b.vertical && Same(a.italicAngle, b.italicAngle) &&
           Same(a.ascent, b.ascent) && Same(a.descent, b.descent) && Same(a.bboxX0, b.bboxX0) &&
           Same(a.bboxY0, b.bboxY0) && Same(a.bboxX1, b.bboxX1) && Same(a.bboxY1, b.bboxY1);
}

// Whether the parts runs share are the same in both.
bool SameCommon(const CQXPW_Text& a, const CQXPW_Text& b) {
    return Same(a.fontSize, b.fontSize) && a.renderMode == b.renderMode && Same(a.rise, b.rise) &&
           a.fontKey == b.fontKey && a.boldByRendering == b.boldByRendering && a.oblique == b.oblique &&
           Same(a.state, b.state) && Same(a.textState, b.textState) && Same(a.fontInfo, b.fontInfo);
}

} // namespace

KOLT_WalkedText KOLT_WalkedText::Keep(const CQXPW_Text& run, std::shared_ptr<const CQXPW_Text>& last) {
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
    kept.glyphOffsets = run.glyphOffsets;
    kept.charCounts = run.charCounts;
    kept.bytes = run.bytes;
    kept.text = run.text;
    kept.originX = run.originX;
    kept.originY = run.originY;
    kept.angle = run.angle;
    kept.textObjectNo = run.textObjectNo;
    kept.shownByTJ = run.shownByTJ;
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
    run.glyphOffsets = glyphOffsets;
    run.charCounts = charCounts;
    run.bytes = bytes;
    run.text = text;
    run.originX = originX;
    run.originY = originY;
    run.angle = angle;
    run.textObjectNo = textObjectNo;
    run.shownByTJ = shownByTJ;
    run.clips = clips;
}

} // namespace KOLT_ANALYZER
