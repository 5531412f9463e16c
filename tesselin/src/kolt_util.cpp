/*
 * Grows boxes edge by edge, measures the extent of drawn paths, and formats and searches short
 * strings. Path measuring starts from inverted bounds, feeds the operators through
 * KOLT_ExtendBoundsByOperator and then intersects the result with the clips. No state is kept
 * between calls; boxes and buffers changed in place belong to the caller.
 */
#include "kolt_util.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <pathwen/QXPWRecords.h>

namespace KOLT_ANALYZER {

namespace {

// An unset edge takes at least 0.1, because a stored 0 would still read as unset. A negative edge
// is left as it is.
void ExtendLow(double& v, double other) {
    if (v > 0 && v > other)
        v = other;
    else if (v == 0)
        v = std::max(other, 0.1);
}

void ExtendHigh(double& v, double other) {
    if (v > 0 && v < other)
        v = other;
    else if (v == 0)
        v = std::max(other, 0.1);
}

struct Bounds {
    // Inverted on purpose, so that the first point replaces all four values; a path that adds no
    // point keeps them inverted.
    double minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
};

// Bounds of a path; a move-to is skipped when it is the last operator, or (for painted paths)
// when a rectangle follows it.
Bounds PathBounds(const std::vector<CQXPW_Operator>& path, bool skipMoveBeforeRect) {
    Bounds b;
    for (size_t i = 0; i < path.size(); ++i) {
        const CQXPW_Operator& op = path[i];
        if (op.kind == QXPW_OpMoveTo) {
            // This test must come before the next one, which reads path[i + 1].
            if (i + 1 == path.size())
                continue;
            if (skipMoveBeforeRect && path[i + 1].kind == QXPW_OpRectangle)
                continue;
        }
        KOLT_ExtendBoundsByOperator(op, b.minX, b.maxX, b.minY, b.maxY);
    }
    return b;
}

} // namespace

void KOLT_ExtendBox(KOLT_Box& box, const KOLT_Box& other) {
    ExtendLow(box.x0, other.x0);
    ExtendHigh(box.x1, other.x1);
    ExtendLow(box.y0, other.y0);
    ExtendHigh(box.y1, other.y1);
}

void KOLT_ExtendBoxWithin(KOLT_Box& box, const KOLT_Box& other, const KOLT_Box& limit) {
    ExtendLow(box.x0, other.x0);
    ExtendHigh(box.x1, other.x1);
    // The cap follows the growth, so it also pulls in an edge that was already beyond the limit.
    if (box.x1 > limit.x1)
        box.x1 = limit.x1;
    ExtendLow(box.y0, other.y0);
    ExtendHigh(box.y1, other.y1);
    if (box.y1 > limit.y1)
        box.y1 = limit.y1;
}

void KOLT_ExtendBoundsByOperator(const CQXPW_Operator& op, double& minX, double& maxX,
                                 double& minY, double& maxY) {
    auto take = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    switch (op.kind) {
    case QXPW_OpLineTo:
    case QXPW_OpMoveTo:
        take(op.x1, op.y1);
        break;
    case QXPW_OpRectangle:
        take(op.x1, op.y1);
        // Two opposite corners are enough even for negative sizes: x 50 with width -20 gives 30 to
        // 50.
        take(op.x1 + op.x2, op.y1 + op.y2);
        break;
    case QXPW_OpCurveTo:
        // Control points are taken as they are, so the bounds enclose the curve but may be larger
        // than it.
        take(op.x1, op.y1);
        take(op.x2, op.y2);
        take(op.x3, op.y3);
        break;
    case QXPW_OpCurveV:
    case QXPW_OpCurveY:
        take(op.x1, op.y1);
        take(op.x2, op.y2);
        break;
    default:
        break;
    }
}

KOLT_Box KOLT_GetGraphicBounds(const CQXPW_Graphic& graphic, double pageWidth, double pageHeight) {
    Bounds b = PathBounds(graphic.path, true);
    // Without clips the bounds are returned before the page cap and the reordering below.
    if (graphic.clips.empty())
        return KOLT_Box{b.minX, b.minY, b.maxX, b.maxY};
    for (const CQXPW_Clipping& clip : graphic.clips) {
        Bounds c = PathBounds(clip.path, false);
        b.minX = std::max(b.minX, c.minX);
        b.minY = std::max(b.minY, c.minY);
        b.maxX = std::min(b.maxX, c.maxX);
        b.maxY = std::min(b.maxY, c.maxY);
    }
    KOLT_Box box{b.minX, b.minY, std::min(b.maxX, pageWidth), std::min(b.maxY, pageHeight)};
    if (box.x0 > box.x1)
        std::swap(box.x0, box.x1);
    if (box.y0 > box.y1)
        std::swap(box.y0, box.y1);
    return box;
}

icu::UnicodeString KOLT_IntToString(int value) {
    char buf[16];
    // The longest int has 11 characters, so the buffer always suffices. to_chars writes no
    // terminator, hence the explicit length.
    const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return icu::UnicodeString(buf, static_cast<int32_t>(end - buf), US_INV);
}

int KOLT_FormatString(char* buf, size_t size, const char* format, double value) {
    if (!buf || size == 0 || !format)
        return -1;
    int n = std::snprintf(buf, size, format, value);
    // snprintf returns the length it needed without the terminator: in a buffer of 8, 7 characters
    // fit and 8 count as an error.
    if (n < 0 || static_cast<size_t>(n) >= size)
        return -1;
    return n;
}

bool KOLT_TextContains(const icu::UnicodeString& text, const char* word) {
    if (!word)
        return false;
    const int32_t wordLength = static_cast<int32_t>(std::char_traits<char>::length(word));
    const int32_t textLength = text.length();
    if (wordLength == 0)
        return true;
    // Every text of the page asks this of its font name several times: the characters are
    // read in place.
    const char16_t* chars = text.getBuffer();
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended.
    const auto at = [word](int32_t i) { return static_cast<char16_t>(static_cast<unsigned char>(word[i])); };
    for (int32_t start = 0; start + wordLength <= textLength; ++start) {
        if (chars[start] != at(0))
            continue;
        int32_t i = 1;
        while (i < wordLength && chars[start + i] == at(i))
            ++i;
        if (i == wordLength)
            return true;
    }
    return false;
}

bool KOLT_IsNonSpaceChar(char16_t c) {
    return c != 0x0020 && c != 0x3000;
}

} // namespace KOLT_ANALYZER
