// The vocabulary of the PDF-XML file set, spelled once: its namespace and prefixes, and the
// names of its elements (E_), attributes (A_), catalog file kinds (F_), node kinds (K_), frame
// types (FT_) and mesh patterns (M_). The analyser and the program's export write them; the
// reader numbers them and compares names as integers.
#pragma once

namespace QXPDFXML {

// Supplies the strings that writers and reader of the PDF-XML file set must agree on, as char16_t
// constants that any source file including the header can share. The names stand in two macro
// lists, and expanding a list with a macro of one's own turns each entry into whatever is needed:
// here a constant, elsewhere for instance a table row. The place of an entry in the first list is
// also its number for the reader, so that list defines an order as well as spellings. XML compares
// namespace names character by character, so changing even the case of one letter makes a
// different namespace.
inline constexpr char16_t kNamespaceUri[] = u"http://www.corvane.org/names/PDF/QXPDFXML";
// Holds the bare prefix without a colon, so a qualified name is put together from three pieces:
// qxp, a colon and the local name, as in qxp:page. In XML a prefix means something only through
// the xmlns declaration that binds it, so a file using this one has to declare it on the element
// itself or on one around it.
inline constexpr char16_t kPrefix[] = u"qxp";
// Begins with the same three letters as kPrefix, so a test that looks only at the leading
// characters of a name takes qxpx:page for a qxp name as well. Compare the whole part before the
// colon, or test for this longer prefix first.
inline constexpr char16_t kExtensionPrefix[] = u"qxpx";

// X(id, text) for every name the reader numbers, in its order: the reader's number of a name
// is its place here plus 4 (0 is the empty text, 1 the namespace, 2 and 3 the prefixes).
// Keep the order; a text may stand more than once.
#define QXPDFXML_NUMBERED_NAMES(X) \
    X(E_back_color, u"back-color") \
    X(E_bead, u"bead") \
    X(E_border, u"border") \
    X(E_border_b, u"border-b") \
    X(E_border_l, u"border-l") \
    X(E_border_r, u"border-r") \
    X(E_border_t, u"border-t") \
    X(E_border_rd, u"border-rd") \
    X(E_border_ru, u"border-ru") \
    X(E_cell, u"cell") \
    X(E_color, u"color") \
    X(E_content, u"content") \
    X(E_contents, u"contents") \
    X(E_destination, u"destination") \
    X(E_document, u"document") \
    X(E_font, u"font") \
    X(E_footer, u"footer") \
    X(E_frame, u"frame") \
    X(E_header, u"header") \
    X(E_line, u"line") \
    X(E_list_text_result, u"list-text-result") \
    X(E_mesh, u"mesh") \
    X(E_mesh_back_color, u"mesh-back-color") \
    X(E_mesh_color, u"mesh-color") \
    X(E_outline, u"outline") \
    X(E_outlines, u"outlines") \
    X(E_p, u"p") \
    X(E_page, u"page") \
    X(E_row, u"row") \
    X(E_run, u"run") \
    X(E_section, u"section") \
    X(E_section_column, u"section-column") \
    X(E_sheet, u"sheet") \
    X(E_stroke, u"stroke") \
    X(E_style, u"style") \
    X(E_styles, u"styles") \
    X(E_table, u"table") \
    X(E_table_column, u"table-column") \
    X(E_thread, u"thread") \
    X(E_threads, u"threads") \
    X(A_align, u"align") \
    X(A_author, u"author") \
    X(A_add_space, u"add-space") \
    X(A_b, u"b") \
    X(A_bold, u"bold") \
    X(A_bound, u"bound") \
    X(A_bound_first, u"bound-first") \
    X(A_bound_horizontal_num, u"bound-horizontal-num") \
    X(A_bound_horizontal_percent, u"bound-horizontal-percent") \
    X(A_bound_vertical_num, u"bound-vertical-num") \
    X(A_border_type, u"border-type") \
    X(A_child_count, u"child-count") \
    X(A_child_first, u"child-first") \
    X(A_child_last, u"child-last") \
    X(A_create_date, u"create-date") \
    X(A_creator, u"creator") \
    X(A_changed_space, u"changed-space") \
    X(A_c_id, u"c-id") \
    X(A_c_name, u"c-name") \
    X(A_c_original, u"c-original") \
    X(A_data_type, u"data-type") \
    X(A_dest, u"dest") \
    X(A_destination_type, u"destination-type") \
    X(A_encoding, u"encoding") \
    X(A_end, u"end") \
    X(A_end_column, u"end-column") \
    X(A_end_page_no, u"end-page-no") \
    X(A_end_row, u"end-row") \
    X(A_file_id, u"file-id") \
    X(A_file_type, u"file-type") \
    X(A_flip_horizontal, u"flip-horizontal") \
    X(A_flip_vertical, u"flip-vertical") \
    X(A_frame_type, u"frame-type") \
    X(A_format_string, u"format-string") \
    X(A_height, u"height") \
    X(A_hlink, u"hlink") \
    X(A_horizontal_percent, u"horizontal-percent") \
    X(A_href, u"href") \
    X(A_id, u"id") \
    X(A_indent_start, u"indent-start") \
    X(A_indent_end, u"indent-end") \
    X(A_indent_first, u"indent-first") \
    X(A_invisible, u"invisible") \
    X(A_line_height, u"line-height") \
    X(A_line_distance, u"line-distance") \
    X(A_list_level, u"list-level") \
    X(A_list_override, u"list-override") \
    X(A_italic, u"italic") \
    X(A_keyword, u"keyword") \
    X(A_l, u"l") \
    X(A_margin_b, u"margin-b") \
    X(A_margin_l, u"margin-l") \
    X(A_margin_r, u"margin-r") \
    X(A_margin_t, u"margin-t") \
    X(A_modify_date, u"modify-date") \
    X(A_mesh_depth, u"mesh-depth") \
    X(A_mesh_type, u"mesh-type") \
    X(A_name, u"name") \
    X(A_next, u"next") \
    X(A_ope_no, u"ope-no") \
    X(A_outline_id, u"outline-id") \
    X(A_parent, u"parent") \
    X(A_page_count, u"page-count") \
    X(A_page_no, u"page-no") \
    X(A_pitch, u"pitch") \
    X(A_producer, u"producer") \
    X(A_previous, u"previous") \
    X(A_r, u"r") \
    X(A_rgb, u"rgb") \
    X(A_rotation, u"rotation") \
    X(A_serif, u"serif") \
    X(A_section_column_count, u"section-column-count") \
    X(A_size, u"size") \
    X(A_start, u"start") \
    X(A_start_column, u"start-column") \
    X(A_start_page_no, u"start-page-no") \
    X(A_start_row, u"start-row") \
    X(A_str_no, u"str-no") \
    X(A_style_type, u"style-type") \
    X(A_space_after, u"space-after") \
    X(A_space_before, u"space-before") \
    X(A_space_character, u"space-character") \
    X(A_subject, u"subject") \
    X(A_s_id, u"s-id") \
    X(A_t, u"t") \
    X(A_table_column_count, u"table-column-count") \
    X(A_table_row_count, u"table-row-count") \
    X(A_title, u"title") \
    X(A_thread_id, u"thread-id") \
    X(A_uri, u"uri") \
    X(A_vertical_align, u"vertical-align") \
    X(A_vertical_percent, u"vertical-percent") \
    X(A_width, u"width") \
    X(A_width_mode, u"width-mode") \
    X(A_writing_mode, u"writing-mode") \
    X(A_z_order, u"z-order") \
    X(F_DOCUMENT, u"DOCUMENT") \
    X(F_STYLE, u"STYLE") \
    X(F_ARTICLE, u"ARTICLE") \
    X(F_OUTLINE, u"OUTLINE") \
    X(F_BMP, u"BMP") \
    X(F_TIFF, u"TIFF") \
    X(F_JPEG, u"JPEG") \
    X(F_PNG, u"PNG") \
    X(F_SVG, u"SVG") \
    X(F_XMP, u"XMP") \
    X(F_ICC, u"ICC") \
    X(F_Flash, u"Flash") \
    X(F_MPEG, u"MPEG") \
    X(F_MP4, u"MP4") \
    X(F_WebM, u"WebM") \
    X(F_Ogg, u"Ogg") \
    X(F_QuickTime, u"QuickTime") \
    X(F_AVI, u"AVI") \
    X(F_MP3, u"MP3") \
    X(F_AAC, u"AAC") \
    X(F_MIDI, u"MIDI") \
    X(F_RealAudio, u"RealAudio") \
    X(F_WAVE, u"WAVE") \
    X(F_ZIP, u"ZIP") \
    X(F_PDF, u"PDF") \
    X(F_WORD, u"WORD") \
    X(F_EXCEL, u"EXCEL") \
    X(F_TEXT, u"TEXT") \
    X(F_HTML, u"HTML") \
    X(F_XHTML, u"XHTML") \
    X(F_CSS, u"CSS") \
    X(F_XML, u"XML") \
    X(F_RSS, u"RSS") \
    X(F_JavaScript, u"JavaScript") \
    X(F_VBScript, u"VBScript") \
    X(F_CGI, u"CGI") \
    X(F_PHP, u"PHP") \
    X(FT_text, u"text") \
    X(FT_textbox, u"textbox") \
    X(FT_textbox_table, u"textbox-table") \
    X(FT_table, u"table") \
    X(FT_image, u"image") \
    X(FT_inline_image, u"inline-image") \
    X(K_page, u"page") \
    X(K_section, u"section") \
    X(K_frame, u"frame") \
    X(K_p, u"p") \
    X(K_run, u"run") \
    X(K_table, u"table") \
    X(K_row, u"row") \
    X(K_cell, u"cell") \
    X(M_horizontal, u"horizontal") \
    X(M_vertical, u"vertical") \
    X(M_percent, u"percent") \
    X(M_verticalstripe, u"verticalstripe") \
    X(M_horizontalstripe, u"horizontalstripe") \
    X(M_cross, u"cross") \
    /* end */

// Names the writers use that the reader does not look for.
#define QXPDFXML_UNNUMBERED_NAMES(X) \
    X(A_no_format, u"no-format") \
    X(A_no_s_id, u"no-s-id") \
    X(A_no_type, u"no-type") \
    X(A_pageno_block, u"pageno-block") \
    X(A_start_no, u"start-no") \
    X(K_pageno, u"pageno") \
    /* end */

#define QXPDFXML_DEFINE_NAME(id, text) inline constexpr char16_t id[] = text;
// Turns each X(id, text) into one array: X(E_bead, u"bead") becomes E_bead, five char16_t long
// with the closing zero, so a length taken with sizeof must leave that one out. Several ids may
// share a text, as E_table, FT_table and K_table do, but a repeated id would define the same array
// twice and not compile. Case matters: E_style is style, F_STYLE is STYLE. By the numbering rule
// above, E_back_color is 4 and E_bead 5; a name put between them would become 5 and push every
// later one up, while one added after M_cross moves none. The second list gives constants only, so
// its order is free.
QXPDFXML_NUMBERED_NAMES(QXPDFXML_DEFINE_NAME)
QXPDFXML_UNNUMBERED_NAMES(QXPDFXML_DEFINE_NAME)
#undef QXPDFXML_DEFINE_NAME

} // namespace QXPDFXML
