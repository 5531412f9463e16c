/*
 * Builds sample model data for the tests. makeArea derives an area's fields from a type and a
 * seed, so equal arguments give equal areas and a test can tell areas apart by their values.
 * fillRichTemplate sets options and colours first, then adds three pages filled through makeArea
 * and a last one without areas.
 */
#include "ModelFixture.h"

namespace Tallowin::test {

CGleanerArea makeArea(int type, int seed) {
    CGleanerArea a;
    a.id = seed;
    a.output_order = seed % 7 + 1;
    a.area_type = type;
    a.image_type = seed % 4;
    a.save_text = seed % 2;
    // Always 400 wide and 247 high; seed 1 gives (10, 23, 410, 270).
    a.rect = GleanerRect(10 * seed, 20 * seed + 3, 10 * seed + 400, 20 * seed + 250);
    a.one_exclude_text = seed % 3;
    a.one_text_point = 5 + seed;
    a.same_text_omit_ratio = 70 + seed % 20;
    a.text_overlap_ratio = 30 + seed % 50;
    a.text_exclude_ratio = 40 + seed % 30;
    a.tate = (seed + 1) % 2;
    a.runs = seed * 3;
    a.text_ocr = seed % 2;
    a.is_table = type == GleanerAreaNormal ? 1 : 0;
    a.is_break = type == GleanerAreaBreak ? 1 : 0;
    a.use_edited_text = (seed + 1) % 2;
    // Holds the characters XML must escape, a line break and Japanese text.
    a.edited_text = QString::fromUtf8("編集 <&\"'> テキスト %1\nline 2").arg(seed);
    if (a.is_table) {
        // Fractions that float holds exactly, in ascending order, so the sorting done on copying
        // leaves them as they are.
        a.table.x = {100, 200.5f, 333.25f};
        a.table.y = {50, 120};
        a.table.row_priority = 1;
        a.table.cell_priority = 1;
    }
    return a;
}

void fillRichTemplate(CGleanerTemplate& t) {
    CGleanerOption& o = t.option;
    o.language = 0;
    o.text_ocr = 1;
    o.text_dpi = 300;
    o.opt_rotate = 2;
    o.all_exclude_text = 1;
    o.all_text_point = 33;
    o.break_textarea = 1;
    o.exclude_csv_filename = 1;
    o.headline_to_body = 1;
    o.overlap_textarea = 0;
    o.create_imagearea = 0;
    o.image_dpi = 150;
    o.jpeg_quality = 55;
    o.image_color_type = 3;
    o.file_base = QString::fromUtf8("画像_base");
    o.file_sep1 = "_";
    o.file_sep2 = "~";
    o.file_number_digits = 5;
    o.file_number_start = 17;
    o.exp_pageno_mode = 2;
    o.exp_pageno_top = 2;
    o.exp_pageno_end = 3;
    o.exp_text_emphasis = 1;
    o.flow = 7;
    o.clipping_textarea = 1;
    o.specify_charcode = 1;
    o.break_character = QString::fromUtf8("¶");
    o.break_position = 1;
    o.template_repeat = 1;
    o.apply_options = 1;
    o.apply_edited_text = 1;

    CGleanerColor& c = t.color;
    const int roles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14};
    // Each role gets its own colour: 0 gives 0x010203 and 14 gives 0x0F1E2D. Role 12 is left out.
    for (int role : roles) c.SetColor(role, COLORREF(0x010203 * (role + 1)));

    for (int p = 0; p < 3; ++p) {
        CGleanerPage page;
        page.page_width_mm = 210 + p;
        page.page_height_mm = 297 - p;
        page.page_org_rotate = p;
        page.page_rotate = (p + 1) % 4;
        page.tate = p % 2;
        page.page_offset_x = -5 + p;
        page.page_offset_y = 7 * p;
        // Comes after the millimetre sizes and rotations, from which the display size is worked
        // out, and before the areas are added, so their coordinates stay as makeArea set them.
        page.SetDisplayDpi(t.option.text_dpi, false);
        // Pages start at 1, 21 and 41 and use 14 seeds each, so no area id occurs twice.
        int seed = 1 + p * 20;
        // Types 9, 8, 11 and 13 share the range list and enter it in this order, not sorted by
        // type.
        for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 12, 9, 10, 8, 11, 13})
            page.ListForType(type).append(makeArea(type, seed++));
        t.pages.append(page);
    }
    t.pages.append(CGleanerPage()); // a page without areas
}

} // namespace Tallowin::test
