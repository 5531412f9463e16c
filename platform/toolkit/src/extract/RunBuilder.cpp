/*
 * Turns lines of glyphs into text runs, adding spaces where the layout implies them. build first
 * makes a list of pieces for each line, one per glyph plus a space wherever spaceBetween finds a
 * wide enough gap. Then it looks at neighbouring lines and may put a space at the start of the
 * later or the end of the earlier one. Only after that does makeRun join the pieces, since it
 * takes the outline of a run from its first and last piece. Everything relies on the corner order
 * of the quadrilaterals: 0 and 2 at the start of the text, 1 and 3 at its end.
 */
#include "RunBuilder.h"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "qxtoolkit/QXTextJoin.h"

namespace QXToolkitNS::extract {

namespace {

using Point = QXCommonNS::QXPointT<double>;

Point lerp(const Point& a, const Point& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

bool isSpace(char16_t c) { return u_isUWhiteSpace(c); }

// The string must not be empty; spaceBetween checks that before calling this or lastCodePoint.
char32_t firstCodePoint(const std::u16string& s) {
    if (s.size() > 1 && U16_IS_LEAD(s[0]) && U16_IS_TRAIL(s[1])) return U16_GET_SUPPLEMENTARY(s[0], s[1]);
    return s[0];
}

char32_t lastCodePoint(const std::u16string& s) {
    const size_t n = s.size();
    if (n > 1 && U16_IS_TRAIL(s[n - 1]) && U16_IS_LEAD(s[n - 2])) return U16_GET_SUPPLEMENTARY(s[n - 2], s[n - 1]);
    return s[n - 1];
}

// One piece of a run: a glyph's text and quadrilateral, or an inserted space.
struct Piece {
    std::u16string text;
    QXQuad quad;
};

// The glyph's quadrilateral cut in equal parts along the text, one per character; the units of
// a surrogate pair share their part.
void splitQuad(const Piece& p, std::vector<QXQuad>& out) {
    size_t characters = 0;
    for (size_t i = 0; i < p.text.size(); ++i)
        if (!(U16_IS_TRAIL(p.text[i]) && i > 0 && U16_IS_LEAD(p.text[i - 1]))) ++characters;
    size_t k = 0;
    for (size_t i = 0; i < p.text.size(); ++i) {
        const bool second = U16_IS_TRAIL(p.text[i]) && i > 0 && U16_IS_LEAD(p.text[i - 1]);
        if (second) {
            // The lead unit has just added its part, so back() is that part.
            out.push_back(out.back());
            continue;
        }
        const double t0 = double(k) / double(characters), t1 = double(k + 1) / double(characters);
        QXQuad q;
        q.pt[0] = lerp(p.quad.pt[0], p.quad.pt[1], t0);
        q.pt[1] = lerp(p.quad.pt[0], p.quad.pt[1], t1);
        q.pt[2] = lerp(p.quad.pt[2], p.quad.pt[3], t0);
        q.pt[3] = lerp(p.quad.pt[2], p.quad.pt[3], t1);
        out.push_back(q);
        ++k;
    }
}

// A space filling the gap between two glyphs.
Piece spacePiece(const Glyph& a, const Glyph& b) {
    Piece space{u" ", {}};
    // The end side of a becomes the start side of the space, and the start side of b its end side,
    // so the outline has no hole.
    space.quad.pt[0] = a.quad.pt[1];
    space.quad.pt[2] = a.quad.pt[3];
    space.quad.pt[1] = b.quad.pt[0];
    space.quad.pt[3] = b.quad.pt[2];
    return space;
}

// A space of the given width (user space) just after a glyph, along its line.
Piece spaceAfter(const Glyph& a, double width) {
    Piece space{u" ", {}};
    const Point along{a.quad.pt[1].x - a.quad.pt[0].x, a.quad.pt[1].y - a.quad.pt[0].y};
    const double length = std::hypot(along.x, along.y);
    // Scales the reading direction to the wanted width: along (3, 4) has length 5, so width 10
    // gives the step (6, 8). A glyph without extent or a width that is not finite gives a space of
    // zero width.
    const Point step = length > 0 && std::isfinite(width) ? Point{along.x / length * width, along.y / length * width}
                                                          : Point{0, 0};
    space.quad.pt[0] = a.quad.pt[1];
    space.quad.pt[2] = a.quad.pt[3];
    space.quad.pt[1] = {a.quad.pt[1].x + step.x, a.quad.pt[1].y + step.y};
    space.quad.pt[3] = {a.quad.pt[3].x + step.x, a.quad.pt[3].y + step.y};
    return space;
}

// Needs at least one piece, because front() and back() supply the outline.
KeldTool_ExtractedText makeRun(const std::vector<Piece>& pieces) {
    std::u16string text;
    std::vector<QXQuad> quads;
    for (const Piece& p : pieces) {
        text += p.text;
        splitQuad(p, quads);
    }
    QXQuad quad;
    quad.pt[0] = pieces.front().quad.pt[0];
    quad.pt[2] = pieces.front().quad.pt[2];
    quad.pt[1] = pieces.back().quad.pt[1];
    quad.pt[3] = pieces.back().quad.pt[3];
    return KeldTool_ExtractedText(std::move(text), quad, std::move(quads));
}

// The pieces of one line with the glyphs at its ends.
struct LinePieces {
    const Line* line = nullptr;
    const Glyph* first = nullptr;
    const Glyph* last = nullptr;
    std::vector<Piece> pieces;
    std::u16string text;
};

} // namespace

bool RunBuilder::spaceBetween(const Glyph& a, const Glyph& b, Direction d) const {
    // A space already in the text on either side must not be doubled.
    if (!m_needSpace || a.text.empty() || b.text.empty() || isSpace(a.text.back()) || isSpace(b.text.front()))
        return false;
    const LineBox la = LineBox::of(a.view, d);
    const LineBox lb = LineBox::of(b.view, d);
    // The smaller size sets the scale, so a large initial does not hide the gap before small text.
    const double em = std::min(std::max(a.size, 1e-3), std::max(b.size, 1e-3));
    const bool spacelessA = isSpacelessScript(lastCodePoint(a.text));
    const bool spacelessB = isSpacelessScript(firstCodePoint(b.text));
    const double gap = spacelessA && spacelessB ? kCjkSpaceGap : spacelessA || spacelessB ? kMixedSpaceGap : kSpaceGap;
    // Tracking is taken off the gap first. With size 10, tracking 2 and threshold 0.3, a glyph
    // ending at 100 needs the next to start beyond 105.
    return lb.u0 - (la.u1 + a.tracking) > gap * em;
}

// Unlike LineBuilder this sets no upper limit on the gap, so cells far apart in a table row still
// count as one row. A line that overlaps the end of the one before does not.
bool RunBuilder::furtherAlongRow(const Line& before, const Line& line) const {
    if (before.direction != line.direction) return false;
    const LineBox a = LineBox::of(before.view, line.direction);
    const LineBox b = LineBox::of(line.view, line.direction);
    const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
    return common >= m_lineOverlap * std::min(a.w1 - a.w0, b.w1 - b.w0) && b.u0 >= a.u1;
}

std::vector<KeldTool_ExtractedText> RunBuilder::build(const std::vector<Glyph>& glyphs,
                                                       const std::vector<Line>& lines) const {
    std::vector<LinePieces> texts;
    texts.reserve(lines.size());
    for (const Line& line : lines) {
        // Skipping empty lines means that first, last and pieces are set for each entry used
        // below.
        if (line.glyphs.empty()) continue;
        LinePieces t;
        t.line = &line;
        for (int index : line.glyphs) {
            const Glyph& g = glyphs[size_t(index)];
            if (t.last && spaceBetween(*t.last, g, line.direction)) t.pieces.push_back(spacePiece(*t.last, g));
            t.pieces.push_back(Piece{g.text, g.quad});
            t.text += g.text;
            if (!t.first) t.first = &g;
            t.last = &g;
        }
        texts.push_back(std::move(t));
    }

    // Where one line goes on from the one before: a space in the gap when it follows further
    // along the same row; at a line end, a space unless the text there needs none.
    if (m_needSpace) {
        for (size_t i = 1; i < texts.size(); ++i) {
            LinePieces& before = texts[i - 1];
            LinePieces& line = texts[i];
            // On a shared row the measured gap alone decides; if it is too small, no space is
            // added and the line end rule is not tried.
            if (furtherAlongRow(*before.line, *line.line)) {
                if (spaceBetween(*before.last, *line.first, line.line->direction))
                    line.pieces.insert(line.pieces.begin(), spacePiece(*before.last, *line.first));
            } else if (spaceAtJoin(before.text, line.text)) {
                before.pieces.push_back(spaceAfter(*before.last, kLineEndSpace * before.last->size));
            }
        }
    }

    std::vector<KeldTool_ExtractedText> runs;
    for (const LinePieces& t : texts) {
        if (m_perCharacter) {
            // One run per piece, not per letter: a ligature glyph stays one run with several
            // quadrilaterals, and an added space is a run of its own.
            for (const Piece& p : t.pieces) runs.push_back(makeRun({p}));
        } else {
            runs.push_back(makeRun(t.pieces));
        }
    }
    return runs;
}

} // namespace QXToolkitNS::extract
