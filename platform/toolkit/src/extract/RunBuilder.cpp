#include "RunBuilder.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace QXToolkitNS::extract {

namespace {

using Point = QXCommonNS::QXPointT<double>;

Point lerp(const Point& a, const Point& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

bool isSpace(char16_t c) { return u_isUWhiteSpace(c); }

// Ideographs, kana, CJK symbols and full-width forms (a surrogate counts: its plane holds
// the rarer ideographs).
bool isCjk(char16_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || U16_IS_SURROGATE(c);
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
    space.quad.pt[0] = a.quad.pt[1];
    space.quad.pt[2] = a.quad.pt[3];
    space.quad.pt[1] = b.quad.pt[0];
    space.quad.pt[3] = b.quad.pt[2];
    return space;
}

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

} // namespace

bool RunBuilder::spaceBetween(const Glyph& a, const Glyph& b, Direction d) const {
    if (!m_needSpace || isSpace(a.text.back()) || isSpace(b.text.front())) return false;
    const LineBox la = LineBox::of(a.view, d);
    const LineBox lb = LineBox::of(b.view, d);
    const double em = std::min(std::max(a.size, 1e-3), std::max(b.size, 1e-3));
    const double gap = isCjk(a.text.back()) && isCjk(b.text.front()) ? kCjkSpaceGap : kSpaceGap;
    return lb.u0 - la.u1 > gap * em;
}

std::vector<KeldTool_ExtractedText> RunBuilder::build(const std::vector<Glyph>& glyphs,
                                                       const std::vector<Line>& lines) const {
    std::vector<KeldTool_ExtractedText> runs;
    const Glyph* previous = nullptr; // the last glyph of the run before
    const Line* previousLine = nullptr;
    for (const Line& line : lines) {
        std::vector<Piece> pieces;
        // A line further along the row of the line before.
        if (previousLine && previousLine->direction == line.direction) {
            const LineBox a = LineBox::of(previousLine->view, line.direction);
            const LineBox b = LineBox::of(line.view, line.direction);
            const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
            if (common >= m_lineOverlap * std::min(a.w1 - a.w0, b.w1 - b.w0) && b.u0 >= a.u1)
                if (!line.glyphs.empty() && spaceBetween(*previous, glyphs[size_t(line.glyphs.front())], line.direction))
                    pieces.push_back(spacePiece(*previous, glyphs[size_t(line.glyphs.front())]));
        }
        const Glyph* before = nullptr;
        for (int index : line.glyphs) {
            const Glyph& g = glyphs[size_t(index)];
            if (before && spaceBetween(*before, g, line.direction)) pieces.push_back(spacePiece(*before, g));
            pieces.push_back(Piece{g.text, g.quad});
            before = &g;
        }
        if (pieces.empty()) continue;
        previous = before;
        previousLine = &line;
        if (m_perCharacter) {
            for (const Piece& p : pieces) runs.push_back(makeRun({p}));
        } else {
            runs.push_back(makeRun(pieces));
        }
    }
    return runs;
}

} // namespace QXToolkitNS::extract
