#include "EMFTextPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace QXEMFNS;

namespace Sorrindel {

namespace {

constexpr char16_t kFullwidthLeftParen = 0xFF08;
constexpr char16_t kFullwidthRightParen = 0xFF09;

std::u16string unitsOf(const icu::UnicodeString& s) {
    return std::u16string(s.getBuffer(), s.getBuffer() + s.length());
}

// "ABCDEF+Name" names a font subset; the face is "Name".
std::u16string withoutSubsetPrefix(const std::u16string& name) {
    if (name.size() > 7 && name[6] == u'+') return name.substr(7);
    return name;
}

// A vertical run of bracketed text is drawn as a horizontal line turned a quarter clockwise.
bool turnedVertical(const CQXPW_Text& t) {
    const icu::UnicodeString& s = t.text;
    return t.fontInfo.vertical && s.length() > 1 && (s[0] == kFullwidthLeftParen || s[0] == kFullwidthRightParen);
}

} // namespace

QXEmfLogFont EMFTextPainter::fontFor(const CQXPW_Text& t, double scale) {
    QXEmfLogFont f;
    f.height = -std::max(1, saturatedInt32(t.fontSize * scale));
    f.weight = t.fontInfo.weight > 300 ? 700 : 400;
    // Italic faces lean right, which PDF gives as a negative angle.
    f.italic = std::fabs(t.fontInfo.italicAngle) > 10.0 ? 1 : 0;
    if (turnedVertical(t)) f.escapement = f.orientation = -900;
    f.faceName = withoutSubsetPrefix(unitsOf(t.fontInfo.familyName));
    if (f.faceName.empty()) f.faceName = withoutSubsetPrefix(unitsOf(t.fontInfo.fontName));
    return f;
}

std::vector<double> EMFTextPainter::unitOffsets(const CQXPW_Text& t) {
    const size_t units = size_t(t.text.length());
    std::vector<double> out;
    out.reserve(units + 1);
    // Per-code offsets hold when they match the text unit for unit (ActualText may not).
    size_t counted = 0;
    bool usable = t.glyphOffsets.size() == t.charCounts.size() && std::isfinite(t.totalWidth);
    for (size_t i = 0; usable && i < t.charCounts.size(); ++i) {
        counted += t.charCounts[i];
        usable = std::isfinite(t.glyphOffsets[i]);
    }
    if (usable && counted == units) {
        for (size_t i = 0; i < t.charCounts.size(); ++i)
            for (unsigned k = 0; k < t.charCounts[i]; ++k) out.push_back(t.glyphOffsets[i]); // later units of a code do not advance
        out.push_back(t.totalWidth);
        return out;
    }
    // Otherwise share the run's width evenly (a square em per unit when it has none).
    const double total = (std::isfinite(t.totalWidth) && t.totalWidth > 0) ? t.totalWidth : t.fontSize * double(units);
    for (size_t i = 0; i <= units; ++i) out.push_back(total * double(i) / double(units));
    return out;
}

bool EMFTextPainter::draw(const CQXPW_Text& t) {
    if (t.text.isEmpty()) return false;
    QXEmfWriter& w = m_canvas.writer();
    const std::u16string units = unitsOf(t.text);
    const bool stacked = t.fontInfo.vertical && !turnedVertical(t);

    // Advances in device units, rounded by position so that errors do not add up.
    const std::vector<double> offsets = unitOffsets(t);
    std::vector<int32_t> dx;
    for (size_t i = 0; i < units.size(); ++i) {
        const int32_t advance = m_canvas.toDevice(offsets[i + 1]) - m_canvas.toDevice(offsets[i]);
        if (stacked) dx.insert(dx.end(), {0, advance});
        else dx.push_back(advance);
    }

    // Where the first glyph's baseline starts, relative to the run's origin, in points. A
    // stacked column hangs below its origin, centred on it.
    double localX = 0, localY = 0;
    if (stacked || turnedVertical(t)) localX = -t.fontSize / 2;
    if (stacked) localY = t.fontSize * std::clamp(t.fontInfo.ascent / 1000.0, 0.5, 1.0);

    w.setTextColor(QXCommonNS::QXColor::reverseRGB(t.state.fillColor.rgb));
    w.setTextAlign(TA_BASELINE | TA_LEFT);
    const uint32_t font = w.extCreateFontIndirectW(fontFor(t, m_canvas.scale()));
    if (font) w.selectObject(font);
    w.setBkMode(TRANSPARENT);
    const uint32_t options = stacked ? ETO_PDY : 0;
    if (t.angle % 360 == 0) {
        w.extTextOutW(m_canvas.point(t.originX + localX, t.originY + localY), units, dx, options);
    } else {
        // Turn about the origin: counter-clockwise on the page for a positive angle.
        const double a = t.angle * std::numbers::pi / 180.0;
        QXEmfXForm xf{float(std::cos(a)), float(-std::sin(a)), float(std::sin(a)), float(std::cos(a)),
                      float(t.originX * m_canvas.scale()), float(t.originY * m_canvas.scale())};
        w.saveDC();
        w.modifyWorldTransform(xf, MWT_LEFTMULTIPLY);
        w.extTextOutW(m_canvas.point(localX, localY), units, dx, options);
        w.restoreDC(-1);
    }
    w.setBkMode(OPAQUE);
    if (font) {
        w.selectObject(DEVICE_DEFAULT_FONT);
        w.deleteObject(font);
    }
    return true;
}

} // namespace Sorrindel
