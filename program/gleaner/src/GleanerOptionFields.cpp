/*
 * Describes the options and colours as tables that tie a key to a member pointer, so that code
 * handling them can loop instead of naming each member. An entry's kind tells which pointer is
 * set: number for everything but text, where the text pointer is used. A second list gives the
 * keys kept in the profile and their order, and findOptionField links it back to the table. Three
 * keyword lists name the values of the options that are not plain numbers or flags.
 */
#include "GleanerOptionFields.h"

#include <cstring>

#include "gleaner/GleanerKeys.h"

namespace Tallowin::detail {

namespace {
using O = CGleanerOption;
// The profile argument defaults to true; entries for options that are not kept in the profile pass
// false. Using the text pointer of such an entry would dereference null.
constexpr OptionField num(const char* key, int O::*field, bool profile = true) {
    return {key, OptionKind::Number, field, nullptr, profile};
}
constexpr OptionField flag(const char* key, int O::*field, bool profile = true) {
    return {key, OptionKind::Flag, field, nullptr, profile};
}
// Text options have no such argument and are always marked as profile values.
constexpr OptionField text(const char* key, QString O::*field) { return {key, OptionKind::Text, nullptr, field, true}; }
} // namespace

// Entries written out in braces have a kind without a helper. Four of the 31 are marked false for
// the profile: the three page number options and exp_text_emphasis. The other 27 are the keys of
// optionProfileOrder, so the mark and that list must be changed together.
const std::array<OptionField, 31> optionFields = {{
    num(Key::language, &O::language),
    flag(Key::text_ocr, &O::text_ocr),
    num(Key::text_dpi, &O::text_dpi),
    {Key::opt_rotate, OptionKind::Rotate, &O::opt_rotate, nullptr, true},
    flag(Key::all_exclude_text, &O::all_exclude_text),
    num(Key::all_text_point, &O::all_text_point),
    flag(Key::break_textarea, &O::break_textarea),
    flag(Key::exclude_csv_filename, &O::exclude_csv_filename),
    flag(Key::headline_to_body, &O::headline_to_body),
    flag(Key::overlap_textarea, &O::overlap_textarea),
    flag(Key::create_imagearea, &O::create_imagearea),
    num(Key::image_dpi, &O::image_dpi),
    num(Key::jpeg_quality, &O::jpeg_quality),
    {Key::image_color_type, OptionKind::ColorType, &O::image_color_type, nullptr, true},
    text(Key::file_base, &O::file_base),
    text(Key::file_sep1, &O::file_sep1),
    text(Key::file_sep2, &O::file_sep2),
    num(Key::file_number_digits, &O::file_number_digits),
    num(Key::file_number_start, &O::file_number_start),
    {Key::exp_pageno_mode, OptionKind::PageNoMode, &O::exp_pageno_mode, nullptr, false},
    num(Key::exp_pageno_top, &O::exp_pageno_top, false),
    num(Key::exp_pageno_end, &O::exp_pageno_end, false),
    flag(Key::exp_text_emphasis, &O::exp_text_emphasis, false),
    num(Key::flow, &O::flow),
    flag(Key::clipping_textarea, &O::clipping_textarea),
    flag(Key::specify_charcode, &O::specify_charcode),
    text(Key::break_character, &O::break_character),
    num(Key::break_position, &O::break_position),
    flag(Key::template_repeat, &O::template_repeat),
    flag(Key::apply_options, &O::apply_options),
    flag(Key::apply_edited_text, &O::apply_edited_text),
}};

// The order differs from optionFields: flow is second here but 24th there, which is why the list
// is separate. The size must match the number of keys, because a std::array with too few
// initialisers ends in null pointers, which strcmp in findOptionField cannot take.
const std::array<const char*, 27> optionProfileOrder = {
    Key::language,
    Key::flow,
    Key::text_ocr,
    Key::text_dpi,
    Key::opt_rotate,
    Key::all_exclude_text,
    Key::all_text_point,
    Key::break_textarea,
    Key::exclude_csv_filename,
    Key::headline_to_body,
    Key::overlap_textarea,
    Key::create_imagearea,
    Key::image_dpi,
    Key::jpeg_quality,
    Key::image_color_type,
    Key::file_base,
    Key::file_sep1,
    Key::file_sep2,
    Key::file_number_digits,
    Key::file_number_start,
    Key::clipping_textarea,
    Key::specify_charcode,
    Key::break_character,
    Key::break_position,
    Key::template_repeat,
    Key::apply_options,
    Key::apply_edited_text,
};

const OptionField* findOptionField(const char* key) {
    // Keys are compared by content, so a caller's string need not be the same object as the
    // constant. An unknown key gives null.
    for (const auto& f : optionFields)
        if (std::strcmp(f.key, key) == 0) return &f;
    return nullptr;
}

// Positions go up in quarter turns, so "180" is at 2, the same numbering that quarterTurnDegrees
// uses for page rotations.
const std::array<const char*, 4>& rotateKeywords() {
    static const std::array<const char*, 4> k = {"0", "90", "180", "270"};
    return k;
}
// Order matters to lookups by position: "full" is 0 and "mono" is 3.
const std::array<const char*, 4>& colorTypeKeywords() {
    static const std::array<const char*, 4> k = {"full", "256", "gray", "mono"};
    return k;
}
// "range" at position 2 is the choice that goes with the page limits exp_pageno_top and
// exp_pageno_end.
const std::array<const char*, 3>& pageNoModeKeywords() {
    static const std::array<const char*, 3> k = {"all", "cur", "range"};
    return k;
}

// Each entry points to a member of CGleanerColor, so one loop can serve any colour record. A new
// colour needs an entry here and a higher array size.
const std::array<ColorField, 14> colorFields = {{
    {Key::color_image, &CGleanerColor::color_image},
    {Key::color_normal, &CGleanerColor::color_normal},
    {Key::color_header1, &CGleanerColor::color_header1},
    {Key::color_header2, &CGleanerColor::color_header2},
    {Key::color_header3, &CGleanerColor::color_header3},
    {Key::color_header4, &CGleanerColor::color_header4},
    {Key::color_header5, &CGleanerColor::color_header5},
    {Key::color_header6, &CGleanerColor::color_header6},
    {Key::color_index, &CGleanerColor::color_index},
    {Key::color_border, &CGleanerColor::color_border},
    {Key::color_exclude, &CGleanerColor::color_exclude},
    {Key::color_emphasis, &CGleanerColor::color_emphasis},
    {Key::color_table, &CGleanerColor::color_table},
    {Key::color_thumb, &CGleanerColor::color_thumb},
}};

} // namespace Tallowin::detail
