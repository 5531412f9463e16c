// One recognition area ("frame" in the user interface) of a page.
#pragma once

#include "gleaner_export.h"

#include <QList>
#include <QString>

#include "gleaner/CGleanerTable.h"
#include "gleaner/GleanerTypes.h"

namespace Tallowin {

class CGleanerOption;

class GLEANER_EXPORT CGleanerArea {
public:
    int id = -1;                // matches areas between the page view's lists
    int output_order = -1;      // 1-based position in the page's output order, −1 none
    int prev_output_order = -1; // run time: the order before a manual reordering
    int area_type = GleanerAreaNormal;
    int image_type = GleanerImagePng;
    int save_text = 0;        // image areas: also save the text under the image
    GleanerRect rect;         // display units
    int one_exclude_text = 0; // small text: 0 as the options say, 1 own limit, 2 none
    int one_text_point = 1;   // own small-text limit, percent
    int same_text_omit_ratio = 80;
    int text_overlap_ratio = 45;
    int text_exclude_ratio = 45;
    int tate = 0; // vertical writing
    int runs = 0; // text items recognition found in the area
    CGleanerTable table;
    int text_ocr = 0;
    int is_table = 0;
    int hit_part = -1;             // run time: 9 column divider, 10 row divider, −1 none
    int hit_divider = -1;          // run time: index of the divider hit
    QList<GleanerRect> char_boxes; // run time: boxes of the last extracted characters
    uint8_t is_break = 0;          // paragraph breaks: text lies under the marker
    int use_edited_text = 0;
    QString edited_text;

    CGleanerArea() = default;
    CGleanerArea(const CGleanerArea&) = default;
    CGleanerArea& operator=(const CGleanerArea&) = default;
    virtual ~CGleanerArea() = default;

    // The effective small-text limit in percent under the document's options; 0 means none.
    int GetTextPoint(const CGleanerOption& option) const;

    // Compares what is stored in files (the run-time fields are left out).
    bool SameStoredData(const CGleanerArea& other) const;
};

} // namespace Tallowin
