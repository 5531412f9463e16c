#include "TextRunBuilder.h"

#include <algorithm>
#include <cmath>

#include "GraphicStateRecord.h"

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;

namespace {

constexpr double Pi = 3.141592653589793;

// Puts the record back to its defaults, keeping the capacity of its vectors and strings.
void resetRun(CQXPW_Text& run) {
    std::vector<double> offsets = std::move(run.glyphOffsets);
    std::vector<uint8_t> counts = std::move(run.charCounts);
    std::string bytes = std::move(run.bytes);
    run = CQXPW_Text{};
    offsets.clear(), counts.clear(), bytes.clear();
    run.glyphOffsets = std::move(offsets);
    run.charCounts = std::move(counts);
    run.bytes = std::move(bytes);
}

bool isWideOrSpace(char16_t c) {
    return c == u' ' || c == 0x3000 || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

} // namespace

void TextRunBuilder::insertWordGaps(const std::vector<QXPDFNS::QXPDFGlyphPosition>& glyphs, double charSpacing,
                                    icu::UnicodeString& text, std::vector<uint8_t>& counts) {
    if (glyphs.size() != counts.size()) return;
    int32_t end = 0; // end of the current glyph's units in text
    icu::UnicodeString out;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const int32_t start = end;
        end = std::min(text.length(), start + counts[i]);
        out.append(text, start, end - start);
        if (i + 1 == glyphs.size() || end == start || end >= text.length()) continue;
        // What the TJ array moves the next glyph on by, in thousandths of the font size.
        const double adjustment = glyphs[i].spacing - charSpacing;
        if (!(adjustment >= kWordGap) || counts[i] == 255) continue;
        if (isWideOrSpace(text.charAt(end - 1)) || isWideOrSpace(text.charAt(end))) continue;
        out.append(u' ');
        ++counts[i];
    }
    if (end < text.length()) out.append(text, end, text.length() - end);
    text = std::move(out);
}

int TextRunBuilder::wholeDegrees(double radians) {
    // A matrix whose numbers overflow has no direction: the run is taken as unturned.
    if (!std::isfinite(radians)) return 0;
    const double degrees = radians / Pi * 180.0;
    const double nearest = std::round(degrees);
    if (std::fabs(degrees - nearest) < 1e-4) return static_cast<int>(nearest);
    return static_cast<int>(std::trunc(degrees));
}

bool TextRunBuilder::build(const QXPDFNS::QXPDFOperatorShowText& op, const QXPDFNS::QXPDFGraphicState& state,
                           const QXPDFNS::QXPDFTextState& ts, const PageSpace& space, const ItemHead& head,
                           int textObjectNo, MarkedContentStack& marked, const CQXPW_ClipList* clips,
                           const std::function<bool()>& lastInSpan, CQXPW_Text& run) {
    const QXPDFNS::QXPDFFont* font = op.getFont() ? op.getFont().get() : state.getFont().get();
    if (!font) return false; // no current font: nothing can be measured or mapped

    resetRun(run);
    run.pageNo = head.pageNo;
    run.formObjNo = head.formObjNo;
    run.opeNo = head.opeNo;
    run.textObjectNo = textObjectNo;
    fillGraphicState(state, run.state);

    // Text space to user space, then to the page.
    const double tfs = ts.getFontSize();
    const double th = ts.getHorizontalScaling();
    const double ts_rise = ts.getRise();
    const Affine tmCtm = Affine::from(ts.getTextMatrix()) * Affine::from(state.getCTM());
    const Affine m = Affine{tfs * th, 0, 0, tfs, 0, ts_rise} * tmCtm;
    // A TJ that starts with an adjustment shows its first glyph that much further on.
    double lead = 0;
    if (op.isA(QXPDFNS::QXPDFOperatorShowText2::TYPE_ID))
        lead = -static_cast<const QXPDFNS::QXPDFOperatorShowText2&>(op).getLeadingAdjustment() / 1000.0;
    const PagePoint origin = font->isVertical() ? space.mapPoint(m, 0, lead) : space.mapPoint(m, lead, 0);
    run.originX = origin.x;
    run.originY = origin.y;

    const Affine mr = m * space.rotationMatrix();
    run.angle = wholeDegrees(std::atan2(mr.b, mr.a));

    const CQXPW_FontInfo& info = m_fonts.get(*font);
    // Glyph advances run along the x axis of horizontal fonts and the y axis of vertical ones;
    // the scale is that axis's length, whatever the run's direction.
    const double scale = font->isVertical() ? std::hypot(mr.c, mr.d) : std::hypot(mr.a, mr.b);

    run.boldByRendering = ts.getRenderMode() != 0 && ts.getRenderMode() != 3;
    {
        // Sheared: the run's axes are not at right angles (a turn alone is not oblique).
        const double lx = std::hypot(m.a, m.b), ly = std::hypot(m.c, m.d);
        if (lx > 1e-9 && ly > 1e-9) run.oblique = std::fabs(m.a * m.c + m.b * m.d) / (lx * ly) > 0.02;
    }
    // The width ends at the last glyph: an adjustment after the last string of a TJ moves the
    // text position on but is no part of the text (a box short by it loses the last glyph).
    double trailing = 0;
    if (op.isA(QXPDFNS::QXPDFOperatorShowText2::TYPE_ID)) {
        const auto& tj = static_cast<const QXPDFNS::QXPDFOperatorShowText2&>(op);
        for (int i = tj.getElementCount() - 1; i >= 0 && !tj.isElementString(i); --i) trailing += tj.getElementAdjustment(i);
        if (!font->isVertical()) trailing = -trailing;
    }
    const double width = op.getGlyphPositions().empty() ? 0.0 : op.getTotalWidth() - trailing;
    run.totalWidth = std::fabs(width * scale / 1000.0);
    run.fontInfo = info;

    const double sx = std::hypot(tmCtm.a, tmCtm.b);
    const double sy = std::hypot(tmCtm.c, tmCtm.d);
    run.textState.charSpacing = ts.getCharSpacing() * sx * (info.vertical ? -1.0 : 1.0);
    run.textState.wordSpacing = ts.getWordSpacing() * sx;
    run.textState.fontWidthSize = th * tfs * sx;
    run.textState.leading = ts.getLeading() * sy;
    run.textState.fontResourceName = ts.getFontName().toString();
    run.fontSize = th * tfs * sy;
    run.renderMode = ts.getRenderMode();
    run.rise = ts_rise * sy;
    run.fontKey = -1;

    const std::vector<QXPDFNS::QXPDFGlyphPosition>& glyphs = op.getGlyphPositions();
    run.glyphOffsets.reserve(glyphs.size());
    double offset = 0;
    for (const QXPDFNS::QXPDFGlyphPosition& g : glyphs) {
        run.glyphOffsets.push_back(offset);
        offset += g.spacing * scale / 1000.0;
        offset += g.advance * scale / 1000.0;
    }
    run.shownByTJ = op.getOperatorEnum() == QXPDFNameEnum::TJ;

    run.bytes = op.getString();
    icu::UnicodeString mapped;
    m_counts.clear();
    if (!op.getUnicodeString(mapped, &m_counts)) return false;
    run.charCounts.reserve(m_counts.size());
    for (int n : m_counts) run.charCounts.push_back(static_cast<uint8_t>(std::clamp(n, 0, 255)));

    // Nothing of the text state is read from here on: lastInSpan may read the content ahead.
    const icu::UnicodeString& actual = marked.actualText();
    if (actual.isEmpty()) {
        const int32_t n = mapped.length();
        char16_t* p = mapped.getBuffer(-1);
        for (int32_t i = 0; i < n; ++i)
            if (p[i] == 0xFFFF || p[i] == 0) {
                p[i] = u'?';
                ++run.codesWithoutUnicode;
            }
        mapped.releaseBuffer(n);
        if (run.shownByTJ && !font->isVertical() && tfs != 0)
            insertWordGaps(glyphs, ts.getCharSpacing() * 1000.0 / tfs, mapped, run.charCounts);
        run.text = std::move(mapped);
    } else if (run.shownByTJ) {
        int32_t& used = marked.actualTextUsed();
        if (used < actual.length()) {
            const int32_t left = actual.length() - used;
            int32_t n = std::min(left, mapped.length());
            if (n < left && lastInSpan && lastInSpan()) n = left;
            run.text.setTo(actual, used, n);
            used += n;
        } else {
            run.text = u" ";
        }
    } else {
        run.text = actual;
    }

    if (!run.text.isEmpty() && run.text.charAt(0) == 0xFF08) run.originX += run.fontSize / 40.0;
    if (clips && !clips->empty()) run.clips = *clips;
    return true;
}

} // namespace Pathwen
