// The elements of the page under analysis and their indexes: what the element classes' own
// members read and change. The page's passes and their working state are in kolt_page.h.
#pragma once

#include <map>
#include <memory>

#include "kolt_cell.h"
#include "kolt_containers.h"
#include "kolt_graphic.h"
#include "kolt_image.h"
#include "kolt_obj.h"
#include "kolt_para.h"
#include "kolt_ruleline.h"
#include "kolt_section.h"
#include "kolt_table.h"
#include "kolt_text.h"

namespace KOLT_ANALYZER {

template <class T>
using KOLT_OwnedMap = std::map<int, std::unique_ptr<T>>;
using KOLT_PageObjectMap = std::map<KOLT_ObjectKey, CKOLT_PageObject>;

struct KOLT_PageElements {
    // The text with that id unless it is missing, taken or deleted.
    CKOLT_Text* GetLiveText(int id) const;
    // Enters a text into the text map, the serial index and the position set, growing the
    // content box by grow within the page box.
    void RegisterText(std::unique_ptr<CKOLT_Text> text, const KOLT_Box& grow);
    int NextTextId() const;

    // Operators that serve the layout (ruled lines, borders, underlines).
    bool MarkSegmentUsed(int graphicId, int operatorIndex);
    bool MarkSegmentDecoration(int graphicId, int operatorIndex);
    bool ReleaseSegment(int graphicId, int operatorIndex);
    bool ReleaseSegment(const KOLT_SegmentRef& segment) { return ReleaseSegment(segment.graphicId, segment.operatorIndex); }

    CKOLT_Cell* FindCell(int cellId) const;
    int CellCount() const { return static_cast<int>(cells.size()); }

    // Geometry.
    double width = 0;
    double height = 0;
    KOLT_Box pageBox;
    KOLT_Box contentBox;

    // Elements.
    KOLT_OwnedMap<CKOLT_Text> texts;
    KOLT_OwnedMap<CKOLT_Graphic> graphics;
    KOLT_OwnedMap<CKOLT_Image> images;
    KOLT_OwnedMap<CKOLT_Para> paragraphs;
    KOLT_OwnedMap<CKOLT_Section> sections;

    // Positioned objects and indexes.
    KOLT_PageObjectMap pageObjects;
    std::multimap<int, CKOLT_Obj*> serialIndex;
    KOLT_PositionSet textPositions;
    KOLT_PageRules rules;

    // Tables.
    KOLT_PointMap<std::unique_ptr<CKOLT_Cell>> cells; // keyed by (top, left)
    std::map<int, KOLT_Point> cellKeys;               // cell id -> key in the cell map
    KOLT_OwnedMap<CKOLT_Row> rows;
    KOLT_OwnedMap<CKOLT_Table> tables;
};

} // namespace KOLT_ANALYZER
