// Every XML element, XML attribute and settings value name of the extraction model.
// Readers and writers use these constants, never their own spellings.
#pragma once

namespace Tallowin::Key {

// Elements.
inline constexpr char template_option[] = "template_option";
// Options absent from this element keep the record's values, so a renamed key makes older files
// lose that setting without an error.
inline constexpr char ext_option[] = "ext_option";
inline constexpr char ext_color[] = "ext_color";
inline constexpr char pages[] = "pages";
// ReadPageXml answers false for a node with another name, and a file may hold at most 100000 of
// these.
inline constexpr char page[] = "page";
inline constexpr char areas[] = "areas";
inline constexpr char area[] = "area";
// Carries its data in four attributes, x, y, row_priority and cell_priority; WriteTableXml writes
// only those, so the caller must start and end the element.
inline constexpr char table[] = "table";
inline constexpr char gleaner_option[] = "gleaner_option";

// Document attributes.
inline constexpr char file_version[] = "file_version";
inline constexpr char pdf_path[] = "pdf_path";
inline constexpr char pdf_name[] = "pdf_name";
inline constexpr char text_encoding[] = "text_encoding";
inline constexpr char page_count[] = "page_count";

// Page attributes.
inline constexpr char page_width_mm[] = "page_width_mm";
inline constexpr char page_height_mm[] = "page_height_mm";
inline constexpr char page_width[] = "page_width";
inline constexpr char page_height[] = "page_height";
inline constexpr char page_org_rotate[] = "page_org_rotate";
inline constexpr char page_rotate[] = "page_rotate";
// One constant serves both elements, so changing its text changes the format of pages and areas
// together.
inline constexpr char tate[] = "tate"; // pages and areas
inline constexpr char page_offset_x[] = "page_offset_x";
inline constexpr char page_offset_y[] = "page_offset_y";

// Area attributes.
inline constexpr char id[] = "id";
inline constexpr char output_order[] = "output_order";
// Values 0 to 6 are body text and headings, the only ones IsTextAreaType accepts.
inline constexpr char area_type[] = "area_type";
inline constexpr char image_type[] = "image_type";
inline constexpr char save_text[] = "save_text";
// Selects where GetTextPoint looks: 0 follows the options, 1 takes the area's own one_text_point,
// and anything else gives 0.
inline constexpr char one_exclude_text[] = "one_exclude_text";
// Has an effect in GetTextPoint only while one_exclude_text is 1, but is compared as stored data
// regardless.
inline constexpr char one_text_point[] = "one_text_point";
inline constexpr char same_text_omit_ratio[] = "same_text_omit_ratio";
inline constexpr char text_overlap_ratio[] = "text_overlap_ratio";
inline constexpr char text_exclude_ratio[] = "text_exclude_ratio";
inline constexpr char text_ocr[] = "text_ocr"; // areas and options
// A flag separate from the table element; SameStoredData compares both, so neither stands in for
// the other.
inline constexpr char is_table[] = "is_table";
inline constexpr char runs[] = "runs";
inline constexpr char is_break[] = "is_break";
inline constexpr char use_edited_text[] = "use_edited_text";
inline constexpr char edited_text[] = "edited_text";
// The four sides are edges, not pixel positions inside: left 10 and right 30 make an area 20 wide.
inline constexpr char left[] = "left";
inline constexpr char right[] = "right";
inline constexpr char top[] = "top";
inline constexpr char bottom[] = "bottom";

// Table attributes.
inline constexpr char x[] = "x";
inline constexpr char y[] = "y";
inline constexpr char row_priority[] = "row_priority";
// Concerns columns despite its name: 0 adds and removes them at the left edge, 1 at the right.
inline constexpr char cell_priority[] = "cell_priority";

// Options.
inline constexpr char language[] = "language";
// Display units per inch, so it sets the scale of stored coordinates: at 144, a width of 288 units
// is two inches.
inline constexpr char text_dpi[] = "text_dpi";
inline constexpr char opt_rotate[] = "opt_rotate";
// Applies just to areas whose one_exclude_text is 0; when it is off, GetTextPoint gives those
// areas 0.
inline constexpr char all_exclude_text[] = "all_exclude_text";
// Used by GetTextPoint only together with all_exclude_text; reading an ext_option element limits
// it to 1–100.
inline constexpr char all_text_point[] = "all_text_point";
inline constexpr char break_textarea[] = "break_textarea";
inline constexpr char exclude_csv_filename[] = "exclude_csv_filename";
inline constexpr char headline_to_body[] = "headline_to_body";
inline constexpr char overlap_textarea[] = "overlap_textarea";
inline constexpr char create_imagearea[] = "create_imagearea";
inline constexpr char image_dpi[] = "image_dpi";
inline constexpr char jpeg_quality[] = "jpeg_quality";
inline constexpr char image_color_type[] = "image_color_type";
inline constexpr char file_base[] = "file_base";
inline constexpr char file_sep1[] = "file_sep1";
inline constexpr char file_sep2[] = "file_sep2";
inline constexpr char file_number_digits[] = "file_number_digits";
inline constexpr char file_number_start[] = "file_number_start";
inline constexpr char exp_pageno_mode[] = "exp_pageno_mode";
inline constexpr char exp_pageno_top[] = "exp_pageno_top";
inline constexpr char exp_pageno_end[] = "exp_pageno_end";
inline constexpr char exp_text_emphasis[] = "exp_text_emphasis";
inline constexpr char flow[] = "flow";
inline constexpr char clipping_textarea[] = "clipping_textarea";
inline constexpr char specify_charcode[] = "specify_charcode";
inline constexpr char break_character[] = "break_character";
inline constexpr char break_position[] = "break_position";
inline constexpr char template_repeat[] = "template_repeat";
inline constexpr char apply_options[] = "apply_options";
inline constexpr char apply_edited_text[] = "apply_edited_text";

// Colours.
inline constexpr char color_image[] = "color_image";
// The colour of body text, and also what GetColor answers for an area type it does not know.
inline constexpr char color_normal[] = "color_normal";
inline constexpr char color_header1[] = "color_header1";
inline constexpr char color_header2[] = "color_header2";
inline constexpr char color_header3[] = "color_header3";
inline constexpr char color_header4[] = "color_header4";
inline constexpr char color_header5[] = "color_header5";
inline constexpr char color_header6[] = "color_header6";
inline constexpr char color_index[] = "color_index";
// Colours the extraction range, area type 9, not the outline of areas in general.
inline constexpr char color_border[] = "color_border";
inline constexpr char color_exclude[] = "color_exclude";
inline constexpr char color_emphasis[] = "color_emphasis";
inline constexpr char color_thumb[] = "color_thumb";
inline constexpr char color_table[] = "color_table";

// The settings section of options and colours.
inline constexpr char general[] = "general";

// Texts the XML writers hand to the serializer.
inline constexpr char empty[] = "";
inline constexpr char newline[] = "\n";

} // namespace Tallowin::Key
