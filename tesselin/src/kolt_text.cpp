/*
 * Cuts the text runs of a page into text objects and later splits, trims, pads and compares them.
 * Building a text from a run settles its direction, box and reference point; after that UpdateBox
 * derives the box again from origin, width and font, so those must be right before it is called.
 * Characters, bytes, glyph offsets and character counts live together in run.parts and have to be
 * cut in step, while charCount, spaceCount and totalWidth are kept separately by each operation. A
 * split copies the text, cuts pieces from the copy and leaves the remainder in the original
 * object.
 */
#include "kolt_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kolt_const.h"
#include "kolt_font.h"
#include "kolt_page_elements.h"
#include "kolt_slot_pool.h"
#include "kolt_util.h"

namespace KOLT_ANALYZER {

namespace {

// Quarter turns are accepted in signed and unsigned form, since a run's angle is used as it comes.
bool IsRightAngle(int rot) {
    return rot == 90 || rot == -90 || rot == 270 || rot == -270;
}

// The ASCII space and the ideographic space; tabs and no-break spaces are not blanks here.
bool IsBlank(char16_t c) {
    return c == 0x0020 || c == 0x3000;
}

// A font's descent lies below the baseline; some fonts give it with the wrong sign, which
// would lift their texts' boxes above the glyphs.
double BelowBaseline(double descent) {
    return descent > 0 ? -descent : descent;
}

// The extent along its line of a glyph W long whose offset from the run's origin is a, the
// way the run reads: forwards from origin + |a|, or backwards from origin − |a|.
void SpanAlong(double origin, double a, double W, bool forwards, double& low, double& high) {
    // With origin 100, a = 20 and W = 10 this gives 120 to 130 forwards and 70 to 80 backwards.
    if (forwards) {
        low = origin + std::fabs(a);
        high = low + W;
    } else {
        high = origin - std::fabs(a);
        low = high - W;
    }
}

// e * h / 1000 in single precision, as the font's bounding box is given in floats.
double FloatScaled(float e, double h) {
    return static_cast<double>(e * static_cast<float>(h) / 1000.0f);
}

// A glyph without a recorded count stands for one character, so texts with no counts at all still
// work.
int CountAt(std::span<const uint8_t> counts, int i) {
    return i >= 0 && i < static_cast<int>(counts.size()) ? counts[i] : 1;
}

// With counts 1 and 2, the sum over glyphs 0 to 4 (end excluded) is 1 + 2 + 1 + 1 = 5.
int SumCounts(std::span<const uint8_t> counts, int from, int to) {
    int s = 0;
    for (int i = from; i < to; ++i)
        s += CountAt(counts, i);
    return s;
}

// Finds the bytes of a stretch of glyphs. Encodings with codes of mixed length are walked from the
// start of the string; for others the code width follows from the number of bytes against the
// number of codes. The units returned are the glyphs asked for, even when the bytes run out
// sooner.
KOLT_GlyphBytes GlyphByteRange(std::string_view bytes, const icu::UnicodeString& e, int codes, int firstGlyph,
                               int glyphCount) {
    KOLT_GlyphBytes r;
    const int size = static_cast<int>(bytes.size());
    firstGlyph = std::max(firstGlyph, 0);
    glyphCount = std::max(glyphCount, 0);
    r.units = glyphCount;

    auto walk = [&](auto glyphLength) {
        int pos = 0;
        for (int g = 0; g < firstGlyph && pos < size; ++g)
            pos += glyphLength(pos);
        // A string that ends inside a two- or four-byte code lets the walk step past its end, so
        // both ends are clamped.
        pos = std::min(pos, size);
        int end = pos;
        for (int g = 0; g < glyphCount && end < size; ++g)
            end += glyphLength(end);
        end = std::min(end, size);
        r.byteStart = pos;
        r.byteCount = end - pos;
    };
    auto byteAt = [&](int i) { return static_cast<unsigned char>(bytes[i]); };

    if (KOLT_IsShiftJisCMap(e)) {
        walk([&](int pos) {
            // These lead bytes open a two-byte code. In the bytes 82 A0 41, glyph 1 therefore
            // starts at byte 2 and is one byte long.
            unsigned char b = byteAt(pos);
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF) ? 2 : 1;
        });
    } else if (KOLT_IsUniJisUtf16CMap(e)) {
        walk([&](int pos) {
            // A high surrogate in the first byte means a pair, four bytes for one glyph.
            unsigned char b = byteAt(pos);
            return b >= 0xD8 && b <= 0xDB ? 4 : 2;
        });
    } else {
        if (size == codes) {
            r.byteStart = firstGlyph;
            r.byteCount = glyphCount;
        } else if (size == 2 * codes) {
            r.byteStart = 2 * firstGlyph;
            r.byteCount = 2 * glyphCount;
        } else {
            // Neither one nor two bytes a code: the width is unknown, so everything from this byte
            // on is taken.
            r.byteStart = firstGlyph;
            r.byteCount = size - firstGlyph;
        }
        // The callers pass the range to substr, which throws when the start lies past the end.
        r.byteStart = std::min(r.byteStart, size);
        r.byteCount = std::clamp(r.byteCount, 0, size - r.byteStart);
    }
    return r;
}

// The pool stays for the process: texts may be freed during its exit.
KOLT_SlotPool& TextPool() {
    static KOLT_SlotPool* pool = new KOLT_SlotPool(sizeof(CKOLT_Text), size_t(1) << 20);
    return *pool;
}

// Under the address sanitizer texts come from the heap, where it sees a use after free.
#if defined(__SANITIZE_ADDRESS__)
#define KOLT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) // clang before 16 says so only here
#define KOLT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KOLT_ADDRESS_SANITIZER)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

} // namespace

// new and delete must pick the pool by the same test. An object of another size, such as one of a
// derived class, goes to the heap both ways.
void* CKOLT_Text::operator new(size_t size) {
    static_assert(alignof(CKOLT_Text) <= 8, "the slot pool aligns to eight bytes");
    if (kPooled && size == sizeof(CKOLT_Text))
        return TextPool().Allocate();
    return ::operator new(size);
}

void CKOLT_Text::operator delete(void* text, size_t size) noexcept {
    if (kPooled && size == sizeof(CKOLT_Text))
        TextPool().Free(text);
    else
        ::operator delete(text);
}

KOLT_GlyphBytes KOLT_GetGlyphByteRange(const CQXPW_Text& run, int firstGlyph, int glyphCount) {
    return GlyphByteRange(run.bytes, run.fontInfo.encoding, static_cast<int>(run.charCounts.size()), firstGlyph,
                          glyphCount);
}

KOLT_GlyphBytes KOLT_GetGlyphByteRange(const KOLT_TextRun& run, int firstGlyph, int glyphCount) {
    return GlyphByteRange(run.Bytes(), run.Font().encoding, run.GlyphCount(), firstGlyph, glyphCount);
}

// A coordinate that grows in reading direction: for a text reading left, x = 300 comes before x =
// 200 because -300 is less than -200.
double CKOLT_Text::ReadingAlong(bool verticalLine) const {
    if (!verticalLine)
        return ReadsLeft() ? -RefX() : RefX();
    return ReadsUp() ? -RefY() : RefY();
}

// Judged by sourceRotation, as rotation is rewritten for turned texts. The second case is a
// vertical font turned a quarter, which the constructor stores as horizontal.
bool CKOLT_Text::ReadsLeft() const {
    return !vertical && (sourceRotation == 180 || sourceRotation == -180 ||
                         (run.Font().vertical && (sourceRotation == -90 || sourceRotation == 270)));
}

// Only a horizontal font turned a quarter can read up; the constructor marks such a text vertical.
bool CKOLT_Text::ReadsUp() const {
    return vertical && !run.Font().vertical && (sourceRotation == 90 || sourceRotation == -270);
}

// Cuts n glyphs of R from cursor on and moves cursor past them, also when the run holds fewer.
// Negative values count as zero. A face handed in is shared; without one a new face is made from
// the run.
CKOLT_Text::CKOLT_Text(int textId, int serialNumber, const CQXPW_Text& R, int& cursor, int n,
                       std::shared_ptr<const KOLT_TextFace> face) {
    const int g = std::max(cursor, 0);
    n = std::max(n, 0);
    kind = KOLT_KIND_TEXT;
    id = textId;
    serial = serialNumber;
    pageNo = R.pageNo;
    formNo = R.formObjNo;
    opeNo = R.opeNo;
    sourceCharCount = R.text.length();

    const auto& adv = R.glyphOffsets;
    const int c = static_cast<int>(adv.size());
    // The width reaches to the next glyph's offset, or to the end of the run for the last piece.
    // With offsets 0, 10, 25 and a total of 40, glyph 1 is 15 wide and glyph 2 is 40 - 25 = 15. A
    // start past the offsets gives zero.
    double W = 0;
    if (g >= c)
        W = 0;
    else if (g + n < c)
        W = std::fabs(adv[g + n] - adv[g]);
    else
        W = R.totalWidth - std::fabs(adv[g]);
    // A lone glyph's advance includes the spacing after it, which is no part of the glyph. The
    // piece's own charSpacing is set to zero further down to match.
    if (n == 1 && W > R.textState.charSpacing)
        W -= R.textState.charSpacing;

    const double X = R.originX, Y = R.originY;
    const double h = R.textState.fontWidthSize;
    const double s = R.fontSize;
    const double asc = R.fontInfo.ascent, desc = BelowBaseline(R.fontInfo.descent);
    const bool pastAdvances = g >= c;
    const double a = pastAdvances ? 0.0 : adv[g];
    const int rot = R.angle;
    double rx = 0, ry = 0;
    vertical = R.fontInfo.vertical;
    // sourceRotation keeps the angle of the run, while rotation may be replaced below; ReadsLeft
    // and ReadsUp depend on the former.
    sourceRotation = rotation = rot;
    if (!R.fontInfo.vertical) {
        if (IsRightAngle(rot)) {
            // Tells UpdateBox to leave x0 and x1 alone, since it could not work them out again
            // from the font box.
            flags |= KOLT_TEXT_TURNED_VERTICAL;
            vertical = true;
            rotation = 0;
            // The glyphs' tops point right when the text reads down the page, left when it
            // reads up.
            const bool readsDown = rot == -90 || rot == 270;
            // A font without metrics (a Type 3 font) stands an em above its baseline, as the
            // lines it sets do: else its box would lie on the baseline, and a line built on
            // it would reach away from the glyphs when they read up.
            const double top = asc == 0 && desc == 0 ? 1000.0 : asc;
            x0 = readsDown ? X + desc * h / 1000 : X - top * h / 1000;
            x1 = readsDown ? X + top * h / 1000 : X - desc * h / 1000;
            SpanAlong(Y, a, W, readsDown, y0, y1);
            // A text cut from further into the run stands where its glyphs are: with the run's
            // origin, the glyphs of a run split one per glyph would all share one reference
            // point, and those that repeat a character would be taken as printed over it.
            rx = X;
            ry = readsDown ? y0 : y1;
        } else if (rot == 180 || rot == -180) {
            // The text runs left from its offset, so the offset gives the right edge and the width
            // is taken off it.
            x1 = pastAdvances ? X - R.totalWidth : X + a;
            x0 = x1 - W;
            y0 = Y;
            y1 = Y + s;
            rx = x0;
            ry = y1;
        } else {
            // y grows downwards: with h = 10, ascent 800, descent -200 and the baseline at 100,
            // the box runs from 92 to 102.
            x0 = X + a;
            x1 = x0 + W;
            y0 = Y - asc * h / 1000;
            y1 = Y - desc * h / 1000;
            rx = x0;
            ry = y1;
        }
    } else if (!IsRightAngle(rot)) {
        // A vertical font takes its width across the column from the font's bounding box and runs
        // down from the origin.
        x0 = X + FloatScaled(R.fontInfo.bboxX0, h);
        x1 = X + FloatScaled(R.fontInfo.bboxX1, h);
        y0 = Y + a;
        y1 = y0 + W;
        rx = X;
        ry = y0 + s;
    } else {
        // A vertical font turned a quarter writes a horizontal line, its glyphs centred on Y:
        // reading right, or left as text upside down does. Taken as vertical, with its box on
        // one side of its origin whichever way it reads, its glyphs fell outside their lines.
        const bool readsRight = rot == 90 || rot == -270;
        vertical = false;
        rotation = readsRight ? 0 : 180;
        SpanAlong(X, a, W, readsRight, x0, x1);
        y0 = Y - h / 2;
        y1 = Y + h / 2;
        rx = x0;
        ry = y1;
    }

    run.face = face ? std::move(face) : std::make_shared<const KOLT_TextFace>(KOLT_TextFace{R.state, R.fontInfo});
    run.textState = R.textState;
    if (n == 1)
        run.textState.charSpacing = 0;
    run.fontSize = R.fontSize;
    run.renderMode = R.renderMode;
    run.fontKey = R.fontKey;
    run.boldByRendering = R.boldByRendering;
    run.oblique = R.oblique;
    run.totalWidth = W;
    run.textObjectNo = R.textObjectNo;
    run.shownByTJ = R.shownByTJ;
    std::vector<double> offsets;
    // These offsets stay measured from the start of the run and go on to its end. GlyphSpans and
    // SplitOffFront therefore subtract the first one; pieces made by CopyForPart start at zero.
    for (int i = g; i < c; ++i)
        offsets.push_back(std::fabs(adv[i]));
    std::span<const uint8_t> counts;
    if (g < static_cast<int>(R.charCounts.size()))
        counts = std::span<const uint8_t>(R.charCounts).subspan(static_cast<size_t>(g));
    run.originX = rx;
    run.originY = ry;

    const KOLT_GlyphBytes range = KOLT_GetGlyphByteRange(R, g, n);
    const std::string_view bytes =
        std::string_view(R.bytes).substr(static_cast<size_t>(range.byteStart), static_cast<size_t>(range.byteCount));

    const int G = static_cast<int>(R.charCounts.size());
    const int textLength = R.text.length();
    // Glyph numbers become character positions through the counts, as one glyph may stand for
    // several characters.
    int start = std::min(SumCounts(R.charCounts, 0, g), textLength);
    int length = SumCounts(R.charCounts, g, g + range.units);
    // The piece with the last glyph also takes characters the counts do not cover: with counts 1
    // and 1 and three characters, glyph 1 gets two of them.
    if (g + n >= G && start + length < textLength)
        length = textLength - start;
    length = std::clamp(length, 0, textLength - start);
    // Control characters become spaces.
    icu::UnicodeString text(R.text, start, length);

    const icu::UnicodeString& fontName = R.fontInfo.fontName;
    // The font name can only add bold or oblique; what the run already carried is not taken away.
    if (KOLT_TextContains(fontName, "Black") || KOLT_TextContains(fontName, "black") ||
        KOLT_TextContains(fontName, "Bold") || KOLT_TextContains(fontName, "bold"))
        run.boldByRendering = true;
    if (KOLT_TextContains(fontName, "Italic") || KOLT_TextContains(fontName, "italic"))
        run.oblique = true;
    if (KOLT_TextContains(fontName, "Kenten") || KOLT_TextContains(fontName, "kenten"))
        flags |= KOLT_TEXT_KENTEN | KOLT_FLAG_TAKEN;
    if (KOLT_TextContains(fontName, "Bouten") || KOLT_TextContains(fontName, "bouten"))
        flags |= KOLT_TEXT_BOUTEN;

    charCount = n;
    spaceCount = 0;
    for (int i = 0; i < n && i < text.length(); ++i) {
        char16_t ch = text.charAt(i);
        if (ch == 0x0020)
            ++spaceCount;
        else if (ch >= 0x01 && ch <= 0x1F) {
            // The replaced character is not added to spaceCount, and the flag makes the trimming
            // methods refuse this text.
            text.setCharAt(i, 0x0020);
            flags |= KOLT_TEXT_SUBSTITUTED;
        }
    }
    run.parts = KOLT_GlyphParts(std::u16string_view(text.getBuffer(), static_cast<size_t>(text.length())), offsets,
                                bytes, counts);
    // With more characters than glyphs the loop above has not seen the whole text, so its count is
    // replaced by a look at the last character.
    if (n < text.length()) {
        spaceCount = IsBlank(text.charAt(text.length() - 1)) ? 1 : 0;
        // A text that starts the run keeps the run's origin as its reference point. For a
        // later glyph the reference point of the box above stays.
        if (g == 0) {
            run.originX = X;
            run.originY = Y;
        }
    }
    cursor = g + range.units;
    // All n glyphs count as narrow when their average width is below three quarters of the font
    // size: at size 10, four glyphs narrower than 30 together.
    if (W < n * s * 0.75)
        narrowCount = n;
}

void CKOLT_Text::CopyForPart(int first, int count) {
    // The copy of the parent carries numbers, state, font, spacings, marks and borders; the
    // record's per-glyph data is cut down to the part's glyphs.
    const KOLT_GlyphParts& parent = run.parts;
    const KOLT_GlyphBytes range = KOLT_GetGlyphByteRange(run, first, count);
    const std::string_view bytes =
        parent.Bytes().substr(static_cast<size_t>(range.byteStart), static_cast<size_t>(range.byteCount));
    const std::u16string_view parentText = parent.Text();
    const int textLength = static_cast<int>(parentText.size());
    // Clamped because missing counts are taken as one and can lead past the end of the text.
    const int start = std::min(CharOffset(first), textLength);
    const int length = std::min(SumCounts(parent.Counts(), first, first + count), textLength - start);
    const std::u16string_view text = parentText.substr(static_cast<size_t>(start), static_cast<size_t>(std::max(length, 0)));
    const std::span<const double> adv = parent.Offsets();
    std::vector<double> offsets;
    // Offsets are moved so that the piece starts at zero: 0, 10, 25, 40 cut at first = 1 with two
    // glyphs gives 0, 15.
    const double base = first < static_cast<int>(adv.size()) ? adv[first] : 0.0;
    for (int i = first; i < first + count && i < static_cast<int>(adv.size()); ++i)
        offsets.push_back(adv[i] - base);
    std::vector<uint8_t> counts;
    // Missing counts are written out as ones, so the piece has a count for each of its glyphs.
    for (int i = first; i < first + count; ++i)
        counts.push_back(static_cast<uint8_t>(CountAt(parent.Counts(), i)));
    // Text, bytes and offsets are read from the old parts, so they must be cut before this
    // assignment replaces them.
    run.parts = KOLT_GlyphParts(text, offsets, bytes, counts);
}

// The width comes from the caller, who knows the offsets or an average. The box built here still
// uses the parent's origin; a caller that moves the piece must call UpdateBox again.
CKOLT_Text::CKOLT_Text(int partId, const CKOLT_Text& parent, int first, int count, double width,
                       bool allSpaces)
    : CKOLT_Text(parent) {
    id = partId;
    CopyForPart(first, count);
    charCount = count;
    spaceCount = allSpaces ? count : 0;
    narrowCount = width < count * run.fontSize * 0.75 ? count : 0;
    leadingSpacesRemoved = 0;
    run.totalWidth = width;
    pageNoStart = pageNoEnd = -1;
    UpdateBox();
}

// Cuts one glyph. The width passed in includes the character spacing, which is taken off here.
CKOLT_Text::CKOLT_Text(int partId, const CKOLT_Text& parent, int index, double width, int& consumed)
    : CKOLT_Text(parent) {
    id = partId;
    CopyForPart(index, 1);
    charCount = 1;
    spaceCount = run.parts.Text() == u" " ? 1 : 0;
    leadingSpacesRemoved = 0;
    run.totalWidth = width - parent.run.textState.charSpacing;
    run.textState.charSpacing = 0;
    narrowCount = run.totalWidth < run.fontSize * 0.75 ? 1 : 0;
    // The position just after this glyph in the parent's text: with counts 1, 2, 1 and index 1 it
    // is 1 + 2 = 3. SplitIntoCharacters uses the last value to find where the remaining text
    // begins.
    consumed = CharOffset(index) + CountAt(parent.run.CharCounts(), index);
    UpdateBox();
}

// May exceed the text's length when counts are missing, so a caller has to clamp or compare it
// before indexing.
int CKOLT_Text::CharOffset(int glyph) const {
    return SumCounts(run.CharCounts(), 0, glyph);
}

int CKOLT_Text::GlyphChars(int glyph) const {
    return CountAt(run.CharCounts(), glyph);
}

// Cuts the four parts of the record and nothing else: charCount, spaceCount, totalWidth, origin
// and box are for the caller to bring up to date.
void CKOLT_Text::DropLeadingGlyphs(int glyphs) {
    const KOLT_GlyphParts& parts = run.parts;
    const int chars = std::min(CharOffset(glyphs), run.TextLength());
    const KOLT_GlyphBytes range = KOLT_GetGlyphByteRange(run, 0, glyphs);
    const std::span<const double> adv = parts.Offsets();
    std::vector<double> offsets;
    if (glyphs < static_cast<int>(adv.size())) {
        // The first glyph left becomes the new zero, as in CopyForPart.
        const double base = adv[glyphs];
        for (size_t i = static_cast<size_t>(glyphs); i < adv.size(); ++i)
            offsets.push_back(adv[i] - base);
    }
    const std::span<const uint8_t> counts = parts.Counts();
    run.parts = KOLT_GlyphParts(parts.Text().substr(static_cast<size_t>(chars)), offsets,
                                parts.Bytes().substr(static_cast<size_t>(range.byteStart + range.byteCount)),
                                counts.subspan(std::min<size_t>(static_cast<size_t>(glyphs), counts.size())));
}

// At size 12 a space is 6 wide with this flag set and 4 without.
double CKOLT_Text::SpaceWidth() const {
    return (run.Font().flags & 0x1) ? run.fontSize / 2 : run.fontSize / 3;
}

// Cuts wherever spaces and other glyphs meet. Each stretch before a boundary becomes a text of its
// own on the page, and this object keeps the last one: "ab cd" registers "ab" and " " and stays as
// "cd".
void CKOLT_Text::SplitAtSpaces(KOLT_PageElements& page) {
    const int n = charCount;
    if (n <= 0)
        return;
    const std::vector<double> adv(run.GlyphOffsets().begin(), run.GlyphOffsets().end());
    const int advances = static_cast<int>(adv.size());
    const double W = run.totalWidth;
    const double ws = run.textState.wordSpacing;
    // The average width of a glyph, used where offsets are missing. Ten glyphs 50 wide with one
    // space and a word spacing of 5 give 45 / 9 = 5. A text of spaces alone uses the plain
    // average, which avoids a division by zero.
    const double p = n - spaceCount > 0 ? (W - spaceCount * ws) / (n - spaceCount) : W / n;

    // A glyph is a space when all its characters are U+0020; one without characters, or reaching
    // past the text, is not.
    auto glyphIsSpace = [&](int glyph) {
        const int from = CharOffset(glyph);
        const int len = GlyphChars(glyph);
        const std::u16string_view text = run.parts.Text();
        if (from + len > static_cast<int>(text.size()) || len <= 0)
            return false;
        for (int i = from; i < from + len; ++i)
            if (text[static_cast<size_t>(i)] != 0x0020)
                return false;
        return true;
    };

    const CKOLT_Text before = *this; // parts are cut from the text as it was
    int j = 0;
    int spacesPassed = 0;
    int spacesBeforeBoundary = 0;
    for (int i = 1; i < n; ++i) {
        if (glyphIsSpace(i - 1))
            ++spacesPassed;
        // More space glyphs than were counted: cutting stops and the rest stays in one piece.
        if (spacesPassed > spaceCount)
            break;
        const bool boundary = glyphIsSpace(i) != glyphIsSpace(i - 1);
        if (!boundary)
            continue;
        const bool spaces = glyphIsSpace(i - 1);
        const double width = (i < advances && j < advances) ? adv[i] - adv[j] : (i - j) * p;
        auto part = std::make_unique<CKOLT_Text>(page.NextTextId(), before, j, i - j, width, spaces);
        part->run.textState.wordSpacing = 0;
        // The piece starts where the remainder now stands, not where the copy began, so its box
        // has to be computed a second time.
        part->run.originX = run.originX;
        part->run.originY = run.originY;
        part->UpdateBox();
        // Read before the piece is moved away; it must not be touched after RegisterText takes it.
        const double advance = part->Width();
        const int partId = part->id;
        const KOLT_Box grow = part->GetBox();
        page.RegisterText(std::move(part), grow);
        AdvanceAlong(advance);
        // The remainder is numbered behind the piece cut from its front, so ids follow the reading
        // order.
        id = partId + 1;
        spacesBeforeBoundary = spacesPassed;
        j = i;
    }
    if (j == 0)
        return;
    DropLeadingGlyphs(j);
    charCount = std::max(charCount - j, 0);
    // Only spaces before the last boundary left with the pieces. In "ab cd", j is 3 and one space
    // was passed, so the count goes from 1 to 0.
    spaceCount = std::max(spaceCount - std::min(j, spacesBeforeBoundary), 0);
    run.totalWidth = j < advances ? W - adv[j] : 0;
    run.textState.wordSpacing = 0;
    UpdateBox();
}

// Gives each glyph the same share of the width, whatever its offset, and leaves the last glyph in
// this object. Pieces are registered with the box of the whole text.
void CKOLT_Text::SplitIntoCharacters(KOLT_PageElements& page) {
    const int n = charCount;
    if (n <= 1)
        return;
    // A width of 42 with four glyphs, one a space, and a word spacing of 2 gives 10 for each
    // glyph.
    const double p = (run.totalWidth - spaceCount * run.textState.wordSpacing) / n;
    const KOLT_Box grow = GetBox();
    const CKOLT_Text before = *this;
    int consumed = 0;
    for (int index = 0; index < n - 1; ++index) {
        auto part = std::make_unique<CKOLT_Text>(page.NextTextId(), before, index, p, consumed);
        part->run.originX = run.originX;
        part->run.originY = run.originY;
        part->UpdateBox();
        const bool space = part->Chars() == u" ";
        const int partId = part->id;
        page.RegisterText(std::move(part), grow);
        // The word spacing left out of the share is put back after a space, so in that example the
        // next glyph starts 12 further on.
        AdvanceAlong(space ? p + before.run.textState.wordSpacing : p);
        id = partId + 1;
    }
    const KOLT_GlyphParts& parts = before.run.parts;
    const KOLT_GlyphBytes range = KOLT_GetGlyphByteRange(before.run, n - 1, 1);
    // The remaining glyph starts its own text, so its single offset is zero, provided the parent
    // had an offset for it.
    const double start = 0.0;
    const std::span<const double> offsets(&start, n - 1 < static_cast<int>(parts.OffsetCount()) ? 1 : 0);
    const std::span<const uint8_t> counts = parts.Counts();
    run.parts = KOLT_GlyphParts(
        parts.Text().substr(static_cast<size_t>(std::min(consumed, static_cast<int>(parts.Text().size())))), offsets,
        parts.Bytes().substr(static_cast<size_t>(range.byteStart), static_cast<size_t>(range.byteCount)),
        counts.subspan(std::min<size_t>(static_cast<size_t>(n - 1), counts.size())));
    charCount -= n - 1;
    // The spacing must be taken off before the next line clears it.
    run.totalWidth = p - run.textState.charSpacing;
    run.textState.charSpacing = 0;
    UpdateBox();
}

std::vector<CKOLT_Text::GlyphSpan> CKOLT_Text::GlyphSpans() const {
    const bool alongY = vertical && !IsRightAngle(rotation);
    const double lo = alongY ? std::min(y0, y1) : std::min(x0, x1);
    const double hi = alongY ? std::max(y0, y1) : std::max(x0, x1);
    const std::span<const double> adv = run.GlyphOffsets();
    const int glyphs = std::min(charCount, run.GlyphCount());
    const std::u16string_view text = run.parts.Text();
    const int textLength = static_cast<int>(text.size());
    auto blankChars = [&](int from, int length) {
        for (int i = from; i < from + length && i < textLength; ++i)
            if (!IsBlank(text[static_cast<size_t>(i)]))
                return false;
        return true;
    };
    std::vector<GlyphSpan> spans;
    // Without an offset for each glyph no inner limits are known, so the whole text is returned as
    // one span.
    if (glyphs < 2 || static_cast<int>(adv.size()) < glyphs) {
        spans.push_back(GlyphSpan{lo, hi, blankChars(0, textLength), hi});
        return spans;
    }
    const double base = adv[0];
    spans.reserve(static_cast<size_t>(glyphs));
    // The glyphs' character offsets as a running sum (CharOffset would add them up again for
    // every glyph).
    int offset = 0;
    for (int g = 0; g < glyphs; ++g) {
        const double from = lo + std::fabs(adv[g] - base);
        // The last glyph has no following offset and ends at the edge of the box.
        const double to = g + 1 < glyphs ? lo + std::fabs(adv[g + 1] - base) : hi;
        const int chars = GlyphChars(g);
        GlyphSpan span{std::min(from, to), std::max(from, to), blankChars(offset, chars), 0};
        span.inkHi = span.hi;
        const int last = offset + chars - 1;
        // A glyph whose characters end in a blank is wider than its visible part, which is
        // estimated at 0.6 of the font size: at size 10 a span from 100 to 120 has ink up to 106.
        if (!span.blank && chars > 1 && last < textLength && IsBlank(text[static_cast<size_t>(last)]))
            span.inkHi = std::min(span.hi, span.lo + 0.6 * FontSize());
        spans.push_back(span);
        offset += chars;
    }
    return spans;
}

// Cuts the first glyphs into a new text that the caller owns and, unlike in SplitAtSpaces, has to
// register itself. Returns null and changes nothing if the cut would leave either side empty or
// has no offset to go by.
std::unique_ptr<CKOLT_Text> CKOLT_Text::SplitOffFront(int glyphs, int partId) {
    const std::span<const double> adv = run.GlyphOffsets();
    if (glyphs <= 0 || glyphs >= charCount || glyphs >= static_cast<int>(adv.size()))
        return nullptr;
    // Offsets are taken as a difference because a text cut from within a run may not start at
    // zero. They must be read before DropLeadingGlyphs replaces them.
    const double width = std::fabs(adv[glyphs] - adv[0]);
    const CKOLT_Text before = *this;
    auto part = std::make_unique<CKOLT_Text>(partId, before, 0, glyphs, width, false);
    // The piece was built with allSpaces false and so has a count of zero; its spaces are counted
    // here and taken off the remainder below.
    int spaces = 0;
    for (char16_t c : part->run.parts.Text())
        if (IsBlank(c))
            ++spaces;
    part->spaceCount = spaces;
    part->run.originX = run.originX;
    part->run.originY = run.originY;
    part->UpdateBox();
    AdvanceAlong(width);
    DropLeadingGlyphs(glyphs);
    charCount -= glyphs;
    spaceCount = std::max(spaceCount - spaces, 0);
    run.totalWidth = std::max(run.totalWidth - width, 0.0);
    UpdateBox();
    return part;
}

// Shortens stretches of two to four blanks to their first one and leaves longer stretches as they
// are: "a   b" becomes "a b", but five blanks stay five. A text made of spaces alone is skipped,
// and width and box do not change.
void CKOLT_Text::CollapseSpaces() {
    if (spaceCount == charCount)
        return;
    icu::UnicodeString t(run.parts.Text().data(), run.TextLength());
    int removed = 0;
    int i = 0;
    while (i < t.length()) {
        if (!IsBlank(t.charAt(i))) {
            ++i;
            continue;
        }
        int j = i;
        while (j < t.length() && IsBlank(t.charAt(j)))
            ++j;
        const int length = j - i;
        if (length >= 2 && length <= 4) {
            t.remove(i + 1, length - 1);
            removed += length - 1;
        }
        i += (length >= 2 && length <= 4) ? 1 : length;
    }
    if (removed > 0)
        run.parts.SetText(t);
    charCount = std::max(charCount - removed, 0);
    spaceCount = std::max(spaceCount - removed, 0);
}

void CKOLT_Text::AdjustWordSpacing(KOLT_PageElements&) {
    double w = 0;
    // The width of one space, capped at half the font size before spacing is added. At size 10,
    // width 82, word spacing 2 and ten characters the average 8 is cut to 5, and w is 7. It is
    // computed first because trimming changes charCount.
    if (charCount > 0)
        w = std::min(0.5 * run.fontSize, (run.totalWidth - run.textState.wordSpacing) / charCount) +
            run.textState.wordSpacing + run.textState.charSpacing;
    // The trim methods change the characters; charCount, spaceCount and the space's width w are
    // taken off here. A leading space also moves the origin.
    if (TrimLeadingSpace()) {
        charCount = std::max(charCount - 1, 0);
        if (spaceCount > 0)
            --spaceCount;
        run.totalWidth -= w;
        AdvanceAlong(w);
        if (spaceCount <= 0)
            run.textState.wordSpacing = 0;
    }
    if (TrimTrailingSpaceAfterWide()) {
        charCount = std::max(charCount - 1, 0);
        if (spaceCount > 0)
            --spaceCount;
        run.totalWidth -= w;
        if (spaceCount <= 0)
            run.textState.wordSpacing = 0;
    }
    UpdateBox();
}

// Needs origin, totalWidth and font metrics to be up to date, and overwrites adjustments made
// straight to the box, such as the cut at the page edge in AppendSpace.
void CKOLT_Text::UpdateBox() {
    const double rx = run.originX, ry = run.originY, W = run.totalWidth;
    const double h = run.textState.fontWidthSize;
    if (vertical) {
        // Text turned a right angle keeps its extent across the line from its ascent and
        // descent: the font box of a horizontal font says nothing of which way it lies.
        if (!HasFlag(KOLT_TEXT_TURNED_VERTICAL)) {
            x0 = rx + FloatScaled(run.Font().bboxX0, h);
            x1 = rx + FloatScaled(run.Font().bboxX1, h);
        }
        // A text reading up has its origin at the bottom: origin 200 and width 50 give 150 to 200.
        y0 = ReadsUp() ? ry - W : ry;
        y1 = y0 + W;
    } else {
        x0 = rx;
        x1 = rx + W;
        y0 = ry - run.Font().ascent * h / 1000;
        y1 = ry - BelowBaseline(run.Font().descent) * h / 1000;
    }
}

// A true result also marks p as taken, so this text is the one that stays. p can be changed on a
// false result too, when its second character is cut off.
bool CKOLT_Text::IsOverprintOf(CKOLT_Text& p) {
    const double dx = std::fabs(RefX() - p.RefX());
    const double dy = std::fabs(RefY() - p.RefY());
    const double s = FontSize();
    // Large type may be printed further apart: 6 points for two texts of size 90, against 4 for
    // ordinary sizes.
    const double tol = FontSize() > 60 && p.FontSize() > 60 ? p.FontSize() / 15 : 4;

    if (charCount > 0 && charCount == p.charCount && Chars() == p.Chars()) {
        static const icu::UnicodeString thin = u"./Iiflrst";
        const double along = vertical ? dy : dx;
        const double across = vertical ? dx : dy;
        // Thin letters stand so close that a real pair, as in "ll", would look like one letter
        // printed twice. At size 10 a shift of more than 1.3 along the line with almost none
        // across it keeps both.
        if (p.Chars().length() > 0 && thin.indexOf(p.Chars().charAt(0)) >= 0 && along > 0.13 * s &&
            across < 0.05)
            return false;
        if (dx < 0.25 * s && dy < 0.25 * s && dx < tol && dy < tol &&
            std::fabs(Width() - p.Width()) < 0.25 * s) {
            p.flags |= KOLT_FLAG_TAKEN;
            return true;
        }
    }
    // Further apart than a tenth of the size, the texts can match only through a character they
    // share.
    if (dx > 0.1 * s || dy > 0.1 * s) {
        if (vertical == p.vertical && p.charCount >= 2 && charCount >= 1 && p.Chars().length() >= 2 &&
            Chars().length() >= 1 && p.Chars().charAt(1) == Chars().charAt(0) && p.charCount <= 2 &&
            charCount <= 2) {
            const double across = vertical ? dx : dy;
            const double r = vertical ? RefY() - p.RefY() : RefX() - p.RefX();
            const double w = p.Width() / p.charCount;
            if (across < 0.1 * s && std::fabs(r + w) < w / 2) {
                p.run.parts.SetText(p.run.parts.Text().substr(0, 1));
                p.run.totalWidth = w;
                p.charCount = 1;
                p.sourceCharCount = 1;
            }
            return false;
        }
        // p repeats the second character of this text and starts inside it: "AB" at 100 with width
        // 20 covers a "B" at 110.
        if (!vertical && !p.vertical && charCount == 2 && p.charCount <= 1 && Chars().length() >= 2 &&
            p.Chars().length() >= 1 && Chars().charAt(1) == p.Chars().charAt(0) && dy < 0.1 * s &&
            p.RefX() > RefX() && p.RefX() < RefX() + Width()) {
            p.flags |= KOLT_FLAG_TAKEN;
            return true;
        }
        return false;
    }
    // Almost the same spot: equal characters, font and size are enough here, even when the widths
    // differ too much for the test above.
    if (std::fabs(FontSize() - p.FontSize()) <= 0.1 && run.fontKey == p.run.fontKey &&
        Chars() == p.Chars()) {
        p.flags |= KOLT_FLAG_TAKEN;
        return true;
    }
    return false;
}

void CKOLT_Text::AppendSpace(const KOLT_PageElements& page) {
    // Latin text turned a right angle (a rotated page) stands in vertical lines, but its words
    // still need their spaces; its box is left as it is.
    const bool turned = HasFlag(KOLT_TEXT_TURNED_VERTICAL);
    if ((vertical && !turned) || rotation != 0)
        return;
    const std::u16string_view t = run.parts.Text();
    if (!t.empty()) {
        char16_t last = t.back();
        // No space is added after a space, a fullwidth full stop or a bullet.
        if (last == 0x0020 || last == 0xFF0E || last == 0x2022)
            return;
    }
    flags |= KOLT_TEXT_SPACE_APPENDED;
    // A new string is built first because t is a view of the text that SetText replaces.
    const std::u16string spaced = std::u16string(t) + u' ';
    run.parts.SetText(spaced);
    if (turned) {
        ++charCount;
        ++spaceCount;
        return;
    }
    const int oldSpaces = spaceCount;
    const int oldChars = charCount;
    ++charCount;
    ++spaceCount;
    const double b = SpaceWidth();
    double& ws = run.textState.wordSpacing;
    double& cs = run.textState.charSpacing;
    // The new space is paid for from the word spacing, shared out over one space more: spacing 3
    // on three spaces with b = 4 becomes (9 - 4) / 4 = 1.25. It does not go below zero.
    if (ws > 0.1)
        ws = std::max((ws * oldSpaces - b) / (oldSpaces + 1), 0.0);
    // Character spacing takes the new space's width in: spacing 1 on nine characters with b = 4
    // becomes 13 / 10 = 1.3.
    if (cs > 0.1)
        cs = std::max((cs * oldChars + b) / (oldChars + 1), 0.0);
    run.totalWidth += cs + b + ws;
    x1 = x0 + run.totalWidth;
    // Only the box is cut at the page edge; totalWidth keeps the full length.
    x1 = std::min(x1, page.pageBox.x1);
    y1 = std::min(y1, page.pageBox.y1);
}

// Takes count spaces off the counts and the extent at one end; the characters themselves are not
// touched. If no characters are left, width and box stay as they were.
void CKOLT_Text::TrimSpaceExtent(int count, bool fromStart, const KOLT_PageElements& page) {
    charCount = std::max(charCount - count, 0);
    spaceCount = std::max(spaceCount - count, 0);
    if (charCount == 0 || count <= 0)
        return;
    const double b = SpaceWidth();
    const int m = charCount;
    const std::span<const double> adv = run.GlyphOffsets();
    const int advances = static_cast<int>(adv.size());
    if (fromStart) {
        // The offset of the first glyph that stays is exactly what the dropped ones took up;
        // without it the width is estimated from SpaceWidth.
        const double extent = advances > count ? adv[count] : count * b;
        run.totalWidth -= extent;
        AdvanceAlong(extent);
        // A text reading up begins at its lower edge, so its start is y1 rather than y0.
        if (ReadsUp())
            y1 -= extent;
        else
            (vertical ? y0 : x0) += extent;
    } else if (advances > m) {
        // The first dropped glyph's offset is the new width: with offsets 0, 10, 20, 30 and one of
        // four glyphs dropped, m is 3 and the width 30.
        run.totalWidth = adv[m];
        if (ReadsUp())
            y0 = y1 - adv[m];
        else
            (vertical ? y1 : x1) = (vertical ? y0 : x0) + adv[m];
    } else {
        run.totalWidth -= count * b;
        if (ReadsUp())
            y0 += count * b;
        else
            (vertical ? y1 : x1) -= count * b;
    }
    x1 = std::min(x1, page.pageBox.x1);
    y1 = std::min(y1, page.pageBox.y1);
}

bool CKOLT_Text::TrimLeadingSpace() {
    const std::u16string_view t = run.parts.Text();
    // A single blank is kept so that the text does not become empty. Texts with replaced control
    // characters are refused, as their blank may be one of those.
    if (t.size() < 2 || (flags & KOLT_TEXT_SUBSTITUTED) || !IsBlank(t[0]))
        return false;
    run.parts.SetText(t.substr(1));
    ++leadingSpacesRemoved;
    --sourceCharCount;
    return true;
}

// Unlike TrimLeadingSpace this accepts a lone blank, so the text can end up empty. charCount and
// spaceCount are left to the caller.
bool CKOLT_Text::TrimTrailingSpace() {
    const std::u16string_view t = run.parts.Text();
    if (t.empty() || (flags & KOLT_TEXT_SUBSTITUTED) || !IsBlank(t.back()))
        return false;
    run.parts.SetText(t.substr(0, t.size() - 1));
    --sourceCharCount;
    return true;
}

bool CKOLT_Text::TrimTrailingSpaceAfterWide() {
    const std::u16string_view t = run.parts.Text();
    if (t.size() < 2 || (flags & KOLT_TEXT_SUBSTITUTED))
        return false;
    const char16_t last = t[t.size() - 1];
    const char16_t before = t[t.size() - 2];
    // A blank after a character from U+0020 to U+007F may separate words and is kept; after a kana
    // or kanji it is removed.
    if (!IsBlank(last) || (before >= 0x0020 && before <= 0x007F))
        return false;
    run.parts.SetText(t.substr(0, t.size() - 1));
    --sourceCharCount;
    if (last == 0x3000)
        run.totalWidth -= run.fontSize;
    return true;
}

bool CKOLT_Text::UsesStandardFont() const {
    // The test is made on a scratch font with the same name, because MarkStandardFont works on the
    // font it is called on and the text's own face is shared and constant.
    CKOLT_Font scratch;
    scratch.fontName = run.Font().fontName;
    return scratch.MarkStandardFont();
}

} // namespace KOLT_ANALYZER
