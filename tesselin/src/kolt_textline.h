// A text line of a page or of a table cell: the ids of its texts in line order, where it lies
// across and along the writing direction, its characters, and the list-label and line-end
// marks that the line passes give it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "kolt_border.h"
#include "kolt_obj.h"

namespace QXCommonNS {
class QXXmlSerializer;
}

namespace KOLT_ANALYZER {

class CKOLT_Page;
struct KOLT_PageElements;
class CKOLT_Text;
class CKOLT_Para;

// PDF-XML writer: what the line writers carry from one line to the next.
struct KOLT_LineWriteState {
    double current = 0;    // position of the line being written
    double previous = 0;   // position of the line written before
    double carriedEnd = 0; // end of the last text written, carried to a line at the same position
};

// CKOLT_TextLine::lineFlags.
constexpr int KOLT_LINE_LIST_ITEM = 0x1;
constexpr int KOLT_LINE_END = 0x2; // ends a sentence or a table-of-contents entry, or holds a wide gap

// The line being built; the page keeps one, every cell one of its own.
struct KOLT_LineState {
    double across = 0; // across-flow position (a cell calls it the baseline)
    double height = 0; // a cell keeps its largest font size here
    double start = 0;
    double end = 0;
    uint8_t vertical = 0;
    int firstTextId = 0;
    int rotation = 0;
    uint8_t wideGap = 0; // a gap wider than 300 pt lies inside the line

    void Clear() { *this = KOLT_LineState{}; }
};

// What a paragraph pass remembers of the paragraph in hand; the continuation test reads it
// and moves the reference line and the first-line end on.
struct KOLT_ParaContext {
    double reference = 0; // across-flow position of the reference line
    double firstLineStart = 0;
    double firstLineEnd = 0;
    double secondLineStart = 0;

    void Clear() { *this = KOLT_ParaContext{}; }
};

class CKOLT_TextLine : public CKOLT_Obj, public CKOLT_ObjText {
public:
    // The line takes lineNumber as its id; the caller advances the number once the line is in
    // its map.
    CKOLT_TextLine(int& lineNumber, const KOLT_LineState& state, const std::vector<int>& textIds);

    // Rotated by a right angle (90 or 270 degrees, either sign).
    bool IsRotated() const;
    // Fewer than one character, or characters narrower on average than half the line height.
    bool IsNarrow() const;

    // The line box (axes swapped for rotated lines). The CKOLT_Obj box (x0..y1) is the object
    // box that UpdateBox sets.
    KOLT_Box GetBox() const;
    void UpdateBox();

    // Whether this line continues the paragraph whose last line so far is previous; next is the
    // line after this one (this line itself at the end). code1 speaks of previous (3 exclude,
    // 4 header band, 5 footer band), code2 of this line (1 ends the paragraph and belongs to
    // it, 2 starts the next one, 3 is excluded); the caller resets both to 0.
    bool ContinuesParagraph(bool pageVertical, const CKOLT_TextLine& previous, const CKOLT_TextLine& next,
                            KOLT_ParaContext& context, int& code1, int& code2, bool notSecondLine,
                            const KOLT_Box* bodyBox, bool oneSectionPerPage, bool relayout) const;

    // Marks the page numbers of a short line's texts.
    void MarkPageNumberTexts(KOLT_PageElements& page);

    // List labels and line ends, decided once the line is made. Texts are looked up in the
    // page's text map; admitInCell lets texts taken into a cell (0x20) count.
    void DetectListLabel(CKOLT_Page& page, const CKOLT_TextLine* previous, bool admitInCell);
    void CheckLineEnd(CKOLT_Page& page);
    bool DetectBulletFont(CKOLT_Page& page, CKOLT_Text& text);
    void ContinueList(CKOLT_Page& page, const CKOLT_TextLine* previous, CKOLT_Text* text);
    // Stores the label length (0 measures it) and the list id, or clears the list-item flag.
    void SetListLabel(CKOLT_Page& page, CKOLT_Text* text, int length);

    // PDF-XML writer: the line element with its runs; the body form inside a body paragraph
    // (texts by position, cell texts left out), the plain form elsewhere (texts in member
    // order, near duplicates hidden); and a p element holding the line alone.
    void WriteBodyXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                      const CKOLT_Para& para, int columnCount, const KOLT_Box& reference, KOLT_LineWriteState& state);
    void WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                  KOLT_LineWriteState& state);
    void WriteParagraphXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                           KOLT_LineWriteState& state);
    int WriteStyleRef(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);

    double across = 0;    // position across the flow that most characters share
    double minAcross = 0; // smallest across-flow position of its texts
    double maxAcross = 0; // largest
    double height = 0;    // thickness across the flow
    double start = 0;     // along the writing direction
    double end = 0;
    uint8_t vertical = 0;
    int rotation = 0;
    int lineFlags = 0; // KOLT_LINE_*
    int fontKey = -1;  // font of the first text
    CKOLT_Mesh shading;
    icu::UnicodeString text;
    std::vector<int> textIds; // in line order
    int listLabelLength = 0;
    int listId = 0;
    int textObjectNo = 0; // text object of the first text

private:
    bool ContinuesFromReferenceLine(const CKOLT_TextLine& previous, const CKOLT_TextLine& next,
                                    KOLT_ParaContext& context, int& code2, bool narrow) const;
};

// Lines by id; the page's line map and each cell's.
using KOLT_LineMap = std::map<int, std::unique_ptr<CKOLT_TextLine>>;
// Lines that stand apart from the text flow: line id -> line box.
using KOLT_ExcludedLineMap = std::map<int, KOLT_Box>;

} // namespace KOLT_ANALYZER
