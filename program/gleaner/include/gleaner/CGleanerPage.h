// One page of the document: its sizes, rotations, offsets and five area lists.
#pragma once

#include "gleaner_export.h"

#include <QList>

#include "gleaner/CGleanerArea.h"

namespace Tallowin {

class GLEANER_EXPORT CGleanerPage {
public:
    int page_width_mm = 0; // whole millimetres, unrotated crop box
    int page_height_mm = 0;
    int page_width = 0; // display units, as displayed (after both rotations)
    int page_height = 0;
    int page_org_rotate = 0;           // the page's own rotation, quarter turns 0–3
    int page_rotate = 0;               // the user's added rotation, quarter turns 0–3
    int tate = 0;                      // vertical writing
    QList<CGleanerArea> text_areas;    // types 0–6
    QList<CGleanerArea> image_areas;   // type 7
    QList<CGleanerArea> break_areas;   // type 12
    QList<CGleanerArea> range_areas;   // type 9 (and colour-role types read from files)
    QList<CGleanerArea> exclude_areas; // type 10
    int page_offset_x = 0;             // display units, applied when areas are drawn and used
    int page_offset_y = 0;

    CGleanerPage() = default;
    CGleanerPage(const CGleanerPage&) = default;
    CGleanerPage& operator=(const CGleanerPage&) = default;
    virtual ~CGleanerPage() = default;

    // The five lists in their stored order: text, images, breaks, ranges, exclusions.
    QList<CGleanerArea>* AreaLists(int index);
    const QList<CGleanerArea>* AreaLists(int index) const;
    static constexpr int areaListCount = 5;
    // The list an area of this type belongs in.
    QList<CGleanerArea>& ListForType(int areaType);
    int AreaCount() const;

    // Total rotation in quarter turns 0–3.
    int GetRotation() const;
    // Sets the display size for dpi from the millimetre size and rotations. With
    // scaleAreas, areas (and their table dividers) are scaled by the change of the
    // display size; a page already at this resolution keeps its areas exactly.
    void SetDisplayDpi(int dpi, bool scaleAreas);

    // Compares what is stored in files.
    bool SameStoredData(const CGleanerPage& other) const;
};

} // namespace Tallowin
