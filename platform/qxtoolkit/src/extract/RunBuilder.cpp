#include "RunBuilder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "LineBuilder.h"
#include "WordSets.h"
#include "qxtoolkit/QXTextJoin.h"

namespace QXToolkitNS::extract {

namespace {

using Point = QXCommonNS::QXPointT<double>;

Point lerp(const Point& a, const Point& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

bool isSpace(char16_t c) { return u_isUWhiteSpace(c); }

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

// A space of the given width (user space) just after a glyph, along its line.
Piece spaceAfter(const Glyph& a, double width) {
    Piece space{u" ", {}};
    const Point along{a.quad.pt[1].x - a.quad.pt[0].x, a.quad.pt[1].y - a.quad.pt[0].y};
    const double length = std::hypot(along.x, along.y);
    const Point step = length > 0 && std::isfinite(width) ? Point{along.x / length * width, along.y / length * width}
                                                          : Point{0, 0};
    space.quad.pt[0] = a.quad.pt[1];
    space.quad.pt[2] = a.quad.pt[3];
    space.quad.pt[1] = {a.quad.pt[1].x + step.x, a.quad.pt[1].y + step.y};
    space.quad.pt[3] = {a.quad.pt[3].x + step.x, a.quad.pt[3].y + step.y};
    return space;
}

KeldTool_ExtractedText makeRun(const std::vector<Piece>& pieces) {
    std::u16string text;
    std::vector<QXQuad> quads;
    size_t units = 0;
    for (const Piece& p : pieces) units += p.text.size();
    // One quadrilateral a unit: taken at once, a long line's quadrilaterals leave no spare room.
    text.reserve(units);
    quads.reserve(units);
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

// The pieces moved into a vector with room for two more (the spaces a line may gain at either
// end): the room left by growing one piece at a time would stay for all the page's lines.
void fitPieces(std::vector<Piece>& pieces) {
    if (pieces.capacity() <= pieces.size() + 2) return;
    std::vector<Piece> fitted;
    fitted.reserve(pieces.size() + 2);
    std::move(pieces.begin(), pieces.end(), std::back_inserter(fitted));
    pieces.swap(fitted);
}

// The pieces of one line with the glyphs at its ends.
struct LinePieces {
    const Line* line = nullptr;
    const Glyph* first = nullptr;
    const Glyph* last = nullptr;
    std::vector<Piece> pieces;
    std::u16string text;
};

bool rightToLeft(char32_t cp) {
    const UCharDirection d = u_charDirection(UChar32(cp));
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// Right-to-left text (Arabic, Hebrew) is shown with its glyphs placed from left to right:
// the line's characters put back into the order they are read, brackets of right-to-left
// runs mirrored, every character keeping its quadrilateral. The line reads right to left when
// most of its strong characters do.
void toLogicalOrder(LinePieces& line) {
    std::u16string text;
    std::vector<QXQuad> quads;
    for (const Piece& p : line.pieces) {
        text += p.text;
        splitQuad(p, quads);
    }
    int rtl = 0, ltr = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const UCharDirection d = u_charDirection(text[i]);
        if (rightToLeft(text[i])) ++rtl;
        else if (d == U_LEFT_TO_RIGHT) ++ltr;
    }
    if (rtl == 0 || text.size() > size_t(INT32_MAX)) return;
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(text.size()), 0, &error);
    if (U_FAILURE(error)) return;
    ubidi_setReorderingMode(bidi, UBIDI_REORDER_INVERSE_NUMBERS_AS_L);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), rtl > ltr ? 1 : 0, nullptr,
                  &error);
    std::vector<int32_t> map(text.size(), -1);
    if (U_SUCCESS(error)) ubidi_getVisualMap(bidi, map.data(), &error);
    std::vector<Piece> pieces;
    if (U_SUCCESS(error)) {
        for (size_t i = 0; i < map.size(); ++i) {
            const int32_t from = map[i];
            if (from < 0 || size_t(from) >= text.size()) continue;
            char16_t c = text[size_t(from)];
            if ((ubidi_getLevelAt(bidi, from) & 1) != 0 && !U16_IS_SURROGATE(c)) c = char16_t(u_charMirror(c));
            pieces.push_back(Piece{std::u16string(1, c), quads[size_t(from)]});
        }
        // A surrogate pair in a reversed run comes out trail first.
        for (size_t i = 0; i + 1 < pieces.size(); ++i)
            if (U16_IS_TRAIL(pieces[i].text[0]) && U16_IS_LEAD(pieces[i + 1].text[0])) std::swap(pieces[i], pieces[i + 1]);
    }
    ubidi_close(bidi);
    if (U_FAILURE(error) || pieces.size() != text.size()) return;
    line.pieces = std::move(pieces);
    line.text.clear();
    for (const Piece& p : line.pieces) line.text += p.text;
}

// White space at the end of a line's pieces goes (the pieces split their quadrilaterals by
// character when runs are made, so a piece may lose characters at its end).
void dropTrailingWhiteSpace(std::vector<Piece>& pieces) {
    while (!pieces.empty()) {
        std::u16string& text = pieces.back().text;
        while (!text.empty() && isSpace(text.back())) text.pop_back();
        if (!text.empty()) return;
        pieces.pop_back();
    }
}

// A line's text with the spaces put between its words.
std::u16string spacedText(const LinePieces& line) {
    std::u16string text;
    for (const Piece& p : line.pieces) text += p.text;
    return text;
}

// The words of the lines, read when a hyphen first breaks a word at a line end.
class WordsOfLines {
public:
    explicit WordsOfLines(const std::vector<LinePieces>& lines) : m_lines(lines) {}
    const WordSets& words() {
        if (!m_read) {
            m_read = true;
            for (const LinePieces& line : m_lines) m_words.add(spacedText(line));
        }
        return m_words;
    }

private:
    const std::vector<LinePieces>& m_lines;
    bool m_read = false;
    WordSets m_words;
};

// Whether the hyphen between head and tail, at a line end, goes. Between two lower-case letters
// ("acknowl-" + "edged") it goes unless the lines, or where they do not write the word at all
// the page, write it with the hyphen ("well-known"); before a capital or a digit it stays. Other
// letters (scripts without case) lose it only where the text writes the word whole and never
// with a hyphen.
bool brokenByHyphen(const std::u16string& head, const std::u16string& tail, WordsOfLines& lines,
                    const RunBuilder::PageWords& page) {
    if (head.empty() || tail.empty()) return false;
    const char32_t last = lastCodePoint(head), first = firstCodePoint(tail);
    if (!u_isalpha(last) || !u_isalpha(first)) return false;
    const bool lowerCase = u_islower(last) && u_islower(first);
    if (!lowerCase && (u_isupper(first) || u_istitle(first))) return false;
    WordSets::Evidence evidence = lines.words().evidence(head, tail);
    if (evidence == WordSets::Evidence::None && page)
        if (const WordSets* words = page()) evidence = words->evidence(head, tail);
    return lowerCase ? evidence != WordSets::Evidence::Hyphenated : evidence == WordSets::Evidence::Whole;
}

// The hyphen at the end of a line's pieces goes, with the white space after it.
void dropLineEndHyphen(std::vector<Piece>& pieces) {
    dropTrailingWhiteSpace(pieces);
    if (pieces.empty()) return;
    std::u16string& text = pieces.back().text;
    text.pop_back();
    if (text.empty()) pieces.pop_back();
}

} // namespace

bool RunBuilder::spaceBetween(const Glyph& a, const Glyph& b, Direction d) const {
    return !a.text.empty() && !b.text.empty() && spaceBetween(a, b, d, a.text, b.text);
}

bool RunBuilder::spaceBetween(const Glyph& a, const Glyph& b, Direction d, const std::u16string& before,
                              const std::u16string& after) const {
    if (!m_needSpace || isSpace(before.back()) || isSpace(after.front())) return false;
    const LineBox la = LineBox::of(a.view, d);
    const LineBox lb = LineBox::of(b.view, d);
    const double em = std::min(std::max(a.size, 1e-3), std::max(b.size, 1e-3));
    const bool spacelessA = isSpacelessScript(lastCodePoint(before));
    const bool spacelessB = isSpacelessScript(firstCodePoint(after));
    const double gap = spacelessA && spacelessB ? kCjkSpaceGap : spacelessA || spacelessB ? kMixedSpaceGap
                                                                                          : kSpaceGap;
    const bool apart = !spacelessA && !spacelessB && a.tracking >= kApartSpacing * em;
    return lb.u0 - (la.u1 + (apart ? 0.0 : a.tracking)) > gap * em;
}

namespace {

// Whether b is raised above a: in smaller type, its middle a sixth of a's em or more above a's.
bool raisedAbove(const Glyph& b, const Glyph& a, Direction d) {
    if (b.size > LineBuilder::kScriptSize * a.size) return false;
    const LineBox la = LineBox::of(a.view, d), lb = LineBox::of(b.view, d);
    return (lb.w0 + lb.w1) / 2 - (la.w0 + la.w1) / 2 > a.size / 6;
}

// Digits and the signs that mark notes (with commas and dashes between numbers).
bool noteMarkText(const std::u16string& text) {
    bool mark = false;
    for (char16_t c : text) {
        if (u_isdigit(c) || c == u'*' || c == u'\u2020' || c == u'\u2021' || c == u'\u00A7' || c == u'\u00B6' || c == u'#')
            mark = true;
        else if (c != u',' && c != u'-' && c != u'\u2013')
            return false;
    }
    return mark;
}

// Text that ends a word of three letters or more, or with punctuation closing a word or sentence.
bool endsWordOrSentence(const std::u16string& text) {
    if (text.empty()) return false;
    const char32_t last = lastCodePoint(text);
    if (u_hasBinaryProperty(UChar32(last), UCHAR_TERMINAL_PUNCTUATION) || last == u')' || last == u']' ||
        last == u'"' || last == 0x2019 || last == 0x201D)
        return true;
    size_t letters = 0;
    for (size_t i = text.size(); i > 0 && u_isalpha(text[i - 1]) && !isSpacelessScript(text[i - 1]); --i) ++letters;
    return letters >= 3;
}

} // namespace

bool RunBuilder::markApart(const std::vector<Glyph>& glyphs, const Line& line, size_t k, const std::u16string& before) const {
    if (k == 0 || k >= line.glyphs.size()) return false;
    const Glyph& a = glyphs[size_t(line.glyphs[k - 1])];
    const Glyph& b = glyphs[size_t(line.glyphs[k])];
    if (a.text.empty() || b.text.empty()) return false;
    if (raisedAbove(b, a, line.direction)) {
        // A word, then a raised number or sign: a note mark, not an exponent ("x2", "km2").
        std::u16string mark;
        for (size_t j = k; j < line.glyphs.size(); ++j) {
            const Glyph& g = glyphs[size_t(line.glyphs[j])];
            if (!raisedAbove(g, a, line.direction)) break;
            mark += g.text;
        }
        return noteMarkText(mark) && endsWordOrSentence(before);
    }
    if (raisedAbove(a, b, line.direction) && u_isalnum(firstCodePoint(b.text))) {
        // A raised mark that starts the line or stands after a space labels what follows.
        size_t start = k - 1;
        while (start > 0 && raisedAbove(glyphs[size_t(line.glyphs[start - 1])], b, line.direction)) --start;
        if (start == 0) return true;
        const std::u16string& previous = glyphs[size_t(line.glyphs[start - 1])].text;
        return !previous.empty() && isSpace(previous.back());
    }
    return false;
}

bool RunBuilder::furtherAlongRow(const Line& before, const Line& line) const {
    if (before.direction != line.direction) return false;
    const LineBox a = LineBox::of(before.view, line.direction);
    const LineBox b = LineBox::of(line.view, line.direction);
    const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
    return common >= m_lineOverlap * std::min(a.w1 - a.w0, b.w1 - b.w0) && b.u0 >= a.u1;
}

std::vector<KeldTool_ExtractedText> RunBuilder::build(const std::vector<Glyph>& glyphs, const std::vector<Line>& lines,
                                                      const PageWords& pageWords) const {
    std::vector<LinePieces> texts;
    texts.reserve(lines.size());
    for (const Line& line : lines) {
        if (line.glyphs.empty()) continue;
        LinePieces t;
        t.line = &line;
        for (size_t k = 0; k < line.glyphs.size(); ++k) {
            const Glyph& g = glyphs[size_t(line.glyphs[k])];
            if (t.last && (spaceBetween(*t.last, g, line.direction) ||
                           (m_needSpace && !isSpace(t.last->text.back()) && !isSpace(g.text.front()) &&
                            markApart(glyphs, line, k, t.text))))
                t.pieces.push_back(spacePiece(*t.last, g));
            t.pieces.push_back(Piece{g.text, g.quad});
            t.text += g.text;
            if (!t.first) t.first = &g;
            t.last = &g;
        }
        if (line.direction == LeftToRight) toLogicalOrder(t);
        fitPieces(t.pieces);
        texts.push_back(std::move(t));
    }

    // Where one line goes on from the one before: a space in the gap when it follows further
    // along the same row; at a line end, a space unless the text there needs none.
    if (m_needSpace) {
        WordsOfLines words(texts);
        std::u16string head, tail;
        for (size_t i = 1; i < texts.size(); ++i) {
            LinePieces& before = texts[i - 1];
            LinePieces& line = texts[i];
            if (furtherAlongRow(*before.line, *line.line)) {
                // The glyphs that meet are placed side by side; the text that meets is read in
                // order (they differ for right-to-left lines).
                if (spaceBetween(*before.last, *line.first, line.line->direction, before.text, line.text))
                    line.pieces.insert(line.pieces.begin(), spacePiece(*before.last, *line.first));
            } else if (spaceAtJoin(before.text, line.text)) {
                before.pieces.push_back(spaceAfter(*before.last, kLineEndSpace * before.last->size));
            } else if (hyphenBrokenWord(before.text, line.text, head, tail) &&
                       hyphenBrokenWord(spacedText(before), spacedText(line), head, tail) &&
                       brokenByHyphen(head, tail, words, pageWords)) {
                // The glyphs' texts tell cheaply whether a hyphen breaks a word there; the
                // word's parts are read with the spaces between the words.
                dropLineEndHyphen(before.pieces);
            } else if (spaceBreaksHyphenatedWord(before.text, line.text)) {
                dropTrailingWhiteSpace(before.pieces);
            }
        }
    }

    // Each line's pieces go once its runs are made: a page of many glyphs would otherwise hold
    // both at once.
    std::vector<KeldTool_ExtractedText> runs;
    if (!m_perCharacter) runs.reserve(texts.size());
    for (LinePieces& t : texts) {
        if (m_perCharacter) {
            for (const Piece& p : t.pieces) runs.push_back(makeRun({p}));
        } else {
            runs.push_back(makeRun(t.pieces));
        }
        std::vector<Piece>().swap(t.pieces);
    }
    return runs;
}

} // namespace QXToolkitNS::extract
