// The analyser's smallest unit of text: one glyph, or one run of glyphs, of a text-showing
// operation, with its box, characters, bytes, font and the marks the text passes set.
#pragma once

#include <memory>
#include <vector>

#include <pathwen/QXPWRecords.h>

#include "kolt_border.h"
#include "kolt_obj.h"
#include "kolt_rare.h"
#include "kolt_text_run.h"

namespace QXCommonNS {
class QXXmlSerializer;
}

namespace KOLT_ANALYZER {

class CKOLT_Page;
struct KOLT_PageElements;

// Text flag bits.
constexpr uint32_t KOLT_TEXT_KEEP = 0x4;
constexpr uint32_t KOLT_TEXT_IN_CELL = 0x20;
constexpr uint32_t KOLT_TEXT_TURNED_VERTICAL = 0x100;
constexpr uint32_t KOLT_TEXT_PAGE_NUMBER = 0x400;
constexpr uint32_t KOLT_TEXT_SPACE_APPENDED = 0x800;
constexpr uint32_t KOLT_TEXT_KENTEN = 0x1000;
constexpr uint32_t KOLT_TEXT_BOUTEN = 0x2000;
constexpr uint32_t KOLT_TEXT_SUBSTITUTED = 0x4000;    // control characters became spaces, or an empty run
constexpr uint32_t KOLT_TEXT_LATIN_LINE_END = 0x8000; // lines and paragraphs: ends a Latin line
constexpr uint32_t KOLT_TEXT_INLINE_AREA = 0x100000;

// Where a glyph range lies in a run's bytes.
struct KOLT_GlyphBytes {
    int byteStart = 0;
    int units = 0; // glyphs in the range
    int byteCount = 0;
};

// The bytes that encode glyphs [firstGlyph, firstGlyph + glyphCount) of the run, kept within
// the run's bytes. A surrogate-pair glyph of the UTF-16 CMaps is one glyph.
KOLT_GlyphBytes KOLT_GetGlyphByteRange(const CQXPW_Text& run, int firstGlyph, int glyphCount);
KOLT_GlyphBytes KOLT_GetGlyphByteRange(const KOLT_TextRun& run, int firstGlyph, int glyphCount);

class CKOLT_Text : public CKOLT_Obj, public CKOLT_ObjText {
public:
    // A text of glyphCount glyphs of the run from the cursor on; the cursor moves past them.
    // The text takes the face given (the run's state and font, shared with the page's other
    // texts), or one of its own.
    CKOLT_Text(int id, int serial, const CQXPW_Text& run, int& cursor, int glyphCount,
               std::shared_ptr<const KOLT_TextFace> face = nullptr);
    // A part of parent: glyphs [first, first + count), the part's width, whether it is all
    // spaces.
    CKOLT_Text(int id, const CKOLT_Text& parent, int first, int count, double width, bool allSpaces);
    // A one-glyph part of parent; consumed receives the parent's characters up to and
    // including the part.
    CKOLT_Text(int id, const CKOLT_Text& parent, int index, double width, int& consumed);

    // Texts are kept in blocks of their own (KOLT_SlotPool), which go back to the system when
    // the page's texts go.
    static void* operator new(size_t size);
    static void operator delete(void* text, size_t size) noexcept;

    // Clean-up of a loaded text: the parts are registered in the page.
    void SplitAtSpaces(KOLT_PageElements& page);
    void SplitIntoCharacters(KOLT_PageElements& page);
    void CollapseSpaces();
    // Strips one space at either end of a widely word-spaced text, with its share of width.
    void AdjustWordSpacing(KOLT_PageElements& page);
    // Where each glyph lies along the text's line (x, or y in vertical writing) and whether it
    // is blank; one span for the whole text when it carries no glyph positions.
    struct GlyphSpan {
        double lo = 0, hi = 0;
        bool blank = false;
        // Where the glyph's ink ends: before hi when the span carries a space the walker put
        // after the glyph for a gap in the shown string.
        double inkHi = 0;
    };
    std::vector<GlyphSpan> GlyphSpans() const;
    // Cuts the first glyphs off as a text of their own with id partId (not registered); this
    // text keeps the rest and moves on by their width.
    std::unique_ptr<CKOLT_Text> SplitOffFront(int glyphs, int partId);

    void UpdateBox();
    // Whether this text repeats the earlier text p almost in place; marks p taken when so.
    bool IsOverprintOf(CKOLT_Text& p);
    bool FindPageNumber();
    void AppendSpace(const KOLT_PageElements& page);
    void TrimSpaceExtent(int count, bool fromStart, const KOLT_PageElements& page);
    bool TrimLeadingSpace();
    bool TrimTrailingSpace();
    bool TrimTrailingSpaceAfterWide();
    bool UsesStandardFont() const;

    // PDF-XML writer: the text as runs of a line (with an add-space run for a gap after the
    // previous text, pieces at wide word spaces and page numbers), or its inline image.
    // carriedEnd is where the texts written so far end along the line.
    void WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                  double& carriedEnd, double linePosition, const CKOLT_Text* previous, bool plain, bool verticalLine);
    void WriteRuns(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);
    void WriteRun(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, const KOLT_Box& box,
                  bool addSpace, std::string_view codes, const icu::UnicodeString& text);
    void WritePageNumberRun(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);
    void WriteInlineImage(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);
    // The run style (-1: the standard text), written as "s-id".
    int WriteStyleRef(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);
    // The page-number style, written as "no-s-id".
    int WritePageNumberStyleRef(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);

    // Reference point, width and size live in the run record.
    double RefX() const { return run.originX; }
    double RefY() const { return run.originY; }
    double Width() const { return run.totalWidth; }
    double FontSize() const { return run.fontSize; }
    // A read-only alias of the characters: valid until they change.
    icu::UnicodeString Chars() const { return run.Text(); }
    // Along-the-line coordinate of the reference point.
    double& Along() { return vertical ? run.originY : run.originX; }
    // Key of the text along its line in reading order (down the page on a vertical line):
    // Latin text turned a quarter anticlockwise reads up the page and upside-down text reads
    // leftwards, so their keys grow that way.
    double ReadingAlong(bool verticalLine) const;
    // Latin text turned a quarter anticlockwise: it reads up the page, against the along axis.
    bool ReadsUp() const;
    // Horizontal text that reads leftwards: upside down, or a vertical font turned a quarter
    // clockwise.
    bool ReadsLeft() const;
    // Moves the reference point on by d in the text's reading direction.
    void AdvanceAlong(double d) { Along() += ReadsUp() ? -d : d; }
    // Width of a space: half an em in a fixed-pitch font, a third otherwise.
    double SpaceWidth() const;

    int serial = 0;
    bool vertical = false;
    bool lineMark = false;
    int areaIndex = 0;
    int sourceRotation = 0;
    int rotation = 0;
    KOLT_Rare<CKOLT_Border> strikeBorder;
    KOLT_Rare<CKOLT_Border> underlineBorder;
    KOLT_Rare<CKOLT_Mesh> shading;
    KOLT_TextRun run;
    int sourceCharCount = 0;
    int pageNoStart = -1;
    int pageNoEnd = -1;
    int pageNoKind = 0;
    int pageNoWord = 0;

private:
    // Characters of glyphs [0, glyph): the offset of that glyph in the text.
    int CharOffset(int glyph) const;
    int GlyphChars(int glyph) const;
    void CopyForPart(int first, int count);
    void DropLeadingGlyphs(int glyphs);
};

} // namespace KOLT_ANALYZER
