// A cell of a ruled table: its four sides and two diagonals taken from the page's rule lines,
// its shading, the texts it holds and the lines and paragraphs built from them.
#pragma once

#include <array>
#include <map>
#include <memory>

#include <qxcommon/QXColor.h>
#include <qxcommon/QXXmlSerializer.h>

#include "kolt_containers.h"
#include "kolt_obj.h"
#include "kolt_ruleline.h"
#include "kolt_textline.h"

namespace KOLT_ANALYZER {

class KOLT_BoxGrid;

class CKOLT_Page;
struct KOLT_PageElements;
class CKOLT_Para;
class CKOLT_Text;

// Cell flag bits (beside KOLT_FLAG_TAKEN, which marks a released cell).
constexpr uint32_t KOLT_CELL_IN_ROW = 0x1;
constexpr uint32_t KOLT_CELL_SKIP = 0x20; // left alone by the boxed-text pass
constexpr uint32_t KOLT_CELL_BOXED_TEXT = 0x40;
constexpr uint32_t KOLT_CELL_LEFT = 0x1000;
constexpr uint32_t KOLT_CELL_RIGHT = 0x2000;
constexpr uint32_t KOLT_CELL_TOP = 0x4000;
constexpr uint32_t KOLT_CELL_BOTTOM = 0x8000;
constexpr uint32_t KOLT_CELL_RIGHT_UP = 0x10000;   // bottom-left to top-right
constexpr uint32_t KOLT_CELL_RIGHT_DOWN = 0x20000; // top-left to bottom-right
constexpr uint32_t KOLT_CELL_SIDES = KOLT_CELL_LEFT | KOLT_CELL_RIGHT | KOLT_CELL_TOP | KOLT_CELL_BOTTOM;

// Merge states.
enum KOLT_MergeState : int {
    KOLT_MERGE_NONE = 0,
    KOLT_MERGE_FIRST = 1,
    KOLT_MERGE_COVERED = 2
};

// Indexes of CKOLT_Cell::sides and of the row's border sides.
enum KOLT_CellSideIndex : int {
    KOLT_SIDE_LEFT = 0,
    KOLT_SIDE_RIGHT,
    KOLT_SIDE_TOP,
    KOLT_SIDE_BOTTOM,
    KOLT_SIDE_COUNT
};
// Indexes of CKOLT_Cell::diagonals.
enum KOLT_CellDiagonalIndex : int {
    KOLT_DIAG_RIGHT_UP = 0,
    KOLT_DIAG_RIGHT_DOWN,
    KOLT_DIAG_COUNT
};

// A side of a cell: the operator that drew it and the rule line it came from.
struct KOLT_CellSide {
    int graphicId = -1; // -1: no drawing made this side
    int operatorIndex = -1;
    double position = 0; // x of a left or right side, y of a top or bottom one
    double start = 0;
    double end = 0;
    double width = 1.0;
    int style = 0; // the rule line's style bits

    void SetFrom(const KOLT_RuleLine& line);
};

struct KOLT_CellDiagonal {
    int graphicId = -1;
    int operatorIndex = -1;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width = 1.0;
    int style = 0;
};

class CKOLT_Cell : public CKOLT_Obj, public CKOLT_ObjText {
public:
    explicit CKOLT_Cell(int id);
    ~CKOLT_Cell() override;
    CKOLT_Cell(const CKOLT_Cell&) = delete;
    CKOLT_Cell& operator=(const CKOLT_Cell&) = delete;

    // Takes the sides from the rule lines (null for a missing side); false rejects the
    // candidate. Coordinates and extents must be plausible and the cell at least minWidth
    // wide and 3.5 pt high.
    bool SetBordersFromLines(const KOLT_RuleLine* left, const KOLT_RuleLine* right, const KOLT_RuleLine* top,
                             const KOLT_RuleLine* bottom, double minWidth);
    // Looks for a coloured fill behind the cell; the fill found is taken up (flag 8). fills:
    // the page's filled graphics by their boxes (KOLT_FillGrid), so that only those near the
    // cell are looked at; null looks at every graphic. The result is the same.
    void DetectShading(KOLT_PageElements& page, const KOLT_RuleLine* left, const KOLT_RuleLine* right,
                       const KOLT_RuleLine* top, const KOLT_RuleLine* bottom, const KOLT_BoxGrid* fills = nullptr);
    bool DetectDiagonalBorders(KOLT_PageElements& page);

    void AddText(int textId, CKOLT_Text& text);
    int GetTextLength(const KOLT_PageElements& page);
    // Hands the cell's texts back to the page flow and releases the cell for good.
    void ReleaseContents(KOLT_PageElements& page);
    void ReleaseBorderLines(KOLT_PageElements& page);
    void CopyBorders(const CKOLT_Cell& other);
    void MergeBorders(const CKOLT_Cell& above);
    // Drops the texts, lines and paragraphs.
    void Clear();

    // Lines and paragraphs of the cell's texts.
    bool GroupTextLines(CKOLT_Page& page);
    bool StartsNewLine(CKOLT_Text& text, CKOLT_Page& page);
    bool MakeLine(CKOLT_Page& page, int& lineCounter, std::vector<int>& textIds);
    bool BuildParagraphs(CKOLT_Page& page);
    void SetParagraphSpacing(const CKOLT_TextLine& firstLine, CKOLT_Para& para, const KOLT_Box& box);

    // The cell element of the page tree, with its paragraphs; registers the cell's style.
    bool WriteXml(QXCommonNS::QXXmlSerializer& writer, const icu::UnicodeString& ns, CKOLT_Page& page);
    void WriteAttributes(QXCommonNS::QXXmlSerializer& writer, const icu::UnicodeString& ns, CKOLT_Page& page);

    bool IsVertical() const { return signedCount < 0; }
    KOLT_Box OrderedBox() const;

    int ownerTableId = 0;
    int mergeState = KOLT_MERGE_NONE;
    int hSpan = 0;
    int vSpan = 0;
    KOLT_Box preMergeBox;     // the box before a merge enlarged or cut it
    uint8_t mergedBox = 0;    // 1 while the box is cut by a vertical merge
    KOLT_LineState lineState; // across: the baseline; height: the largest font size
    KOLT_ParaContext paraContext;
    CKOLT_Text* lastText = nullptr; // not owned
    int signedCount = 0;            // horizontal minus vertical characters
    std::array<KOLT_CellSide, KOLT_SIDE_COUNT> sides;
    std::array<KOLT_CellDiagonal, KOLT_DIAG_COUNT> diagonals;
    bool shaded = false;
    QXCommonNS::QXColor shadingColor;
    int paraCount = 0; // used by the boxed-text pass
    KOLT_PositionSet textPositions;
    KOLT_LineMap lines;
    std::map<int, std::unique_ptr<CKOLT_Para>> paragraphs;

private:
    void SetLineStateFrom(const CKOLT_Text& text);
};

// Sets a cell's line aside as a floating text frame of the page (a kind-3 page object).
bool KOLT_AddLineFrame(CKOLT_Page& page, CKOLT_TextLine& line);

} // namespace KOLT_ANALYZER
