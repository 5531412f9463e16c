// A paragraph: lines of one block of running text.
#pragma once

#include <array>
#include <vector>

#include "kolt_border.h"
#include "kolt_obj.h"
#include "kolt_textline.h"

namespace KOLT_ANALYZER {

constexpr uint32_t KOLT_PARA_PLACED_ELSEWHERE = 0x2; // not written inside its cell
constexpr uint32_t KOLT_PARA_LIST_ITEM = 0x200;
// Lines and paragraphs: sides taken from a box drawn around the paragraph.
constexpr uint32_t KOLT_PARA_BORDER_LEFT = 0x1000;
constexpr uint32_t KOLT_PARA_BORDER_RIGHT = 0x2000;
constexpr uint32_t KOLT_PARA_BORDER_TOP = 0x4000;
constexpr uint32_t KOLT_PARA_BORDER_BOTTOM = 0x8000;

// Indexes of CKOLT_Para::borders.
enum KOLT_ParaBorder : int {
    KOLT_PB_LEFT = 0,
    KOLT_PB_RIGHT,
    KOLT_PB_TOP,
    KOLT_PB_BOTTOM,
    KOLT_PB_COUNT
};

class CKOLT_Para : public CKOLT_Obj, public CKOLT_ObjText {
public:
    CKOLT_Para() = default;

    icu::UnicodeString name; // empty: the writer gives paragraphs no name
    uint8_t vertical = 0;
    std::vector<int> lineIds;  // in line order
    double firstLineStart = 0; // along the writing direction
    double secondLineStart = 0;
    double widestLineEnd = 0;
    double firstLineHeight = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    double linePitch = 0;
    double indentStart = 0;
    double indentEnd = 0;
    double indentFirst = 0;
    CKOLT_Mesh shading;
    std::array<CKOLT_Border, KOLT_PB_COUNT> borders;
    int listLabelKind = 0;
    int listId = 0;

    // Lines and paragraphs.
    std::array<KOLT_SegmentRef, KOLT_PB_COUNT> borderRefs; // the segment drawing each side
    // Character counts, first and second line starts, widest end and line pitch from the
    // member lines found in lines.
    void ComputeLinePitch(const KOLT_LineMap& lines);
    // Appends a line id unless excluded holds it.
    void AddMember(int lineId, const KOLT_ExcludedLineMap* excluded);

    // PDF-XML writer. A p element with the lines that exist: the body form inside the text
    // frames of section columns (indents against the body or column box), the plain form in
    // floating frames and cells (indents against the frame or cell box, lines from lines).
    // Nothing without member lines. Paragraph styles are found or registered on the way.
    bool WriteBodyXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                      int columnCount, const KOLT_Box& reference);
    bool WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                  const KOLT_LineMap& lines, const KOLT_Box& reference);
    // The paragraph's style number (-1: the standard paragraph), written as "s-id".
    int WriteStyleRef(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);
};

} // namespace KOLT_ANALYZER
