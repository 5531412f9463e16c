#!/usr/bin/env python3
"""Writes the starting corpus of the model file fuzzers into the folder given: templates
(.tvor) and package information files (main.xml) as the program writes them, and a few
that it must refuse."""
import os
import sys

DECL = '<?xml version="1.0" encoding="UTF-8"?>\n'

OPTION = ('<ext_option language="0" text_ocr="1" text_dpi="300" opt_rotate="90" all_exclude_text="0" '
          'all_text_point="10" break_textarea="1" exclude_csv_filename="0" headline_to_body="1" '
          'overlap_textarea="0" create_imagearea="1" image_dpi="150" jpeg_quality="80" image_color_type="gray" '
          'file_base="image_&#x753B;" file_sep1="_" file_sep2="-" file_number_digits="3" file_number_start="1" '
          'exp_pageno_mode="range" exp_pageno_top="2" exp_pageno_end="5" exp_text_emphasis="1" flow="7" '
          'clipping_textarea="1" specify_charcode="0" break_character="&#xB6;" break_position="1" '
          'template_repeat="0" apply_options="1" apply_edited_text="0"/>')

COLOR = ('<ext_color color_image="255" color_normal="65280" color_header1="16711680" color_header2="1" '
         'color_header3="2" color_header4="3" color_header5="4" color_header6="5" color_index="6" '
         'color_border="7" color_exclude="8" color_emphasis="9" color_table="10" color_thumb="11"/>')


def area(i, kind, table='x="" y=""'):
    return ('<area id="%d" output_order="%d" area_type="%s" image_type="png" save_text="1" one_exclude_text="0" '
            'one_text_point="8" same_text_omit_ratio="80" text_overlap_ratio="50" text_exclude_ratio="40" '
            'text_ocr="0" tate="0" is_table="%d" runs="0" is_break="0" use_edited_text="1" '
            'edited_text="line 1&#10;&lt;2&gt; &amp; &quot;3&quot;" left="%d" right="%d" top="10" bottom="90">'
            '<table %s row_priority="1" cell_priority="0"/></area>'
            % (i, i, kind, 1 if kind == "normal" else 0, 10 * i, 10 * i + 50, table))


PAGE = ('<page page_width_mm="210" page_height_mm="297" page_width="2480" page_height="3508" '
        'page_org_rotate="0" page_rotate="90" tate="1" page_offset_x="-3" page_offset_y="4"><areas>%s</areas></page>')


def template(body, version="1.1"):
    return DECL + '<template_option file_version="%s">%s</template_option>\n' % (version, body)


TEMPLATES = {
    "rich": template(OPTION + COLOR + '<pages page_count="2">' +
                     PAGE % (area(1, "normal", 'x="100,200.5,333.25," y="50,120,"') + area(2, "header1") +
                             area(3, "image") + area(4, "break") + area(5, "border") + area(6, "exclude") +
                             area(7, "thumb")) +
                     PAGE % "" + '</pages>'),
    "empty": template(""),
    "version-1.0": template('<pages><page/></pages>', "1.0"),
    "version-unknown": template("", "9.9"),
    "numbers": template('<pages><page page_width_mm="1e3" tate="0.5"><areas><area left="-1.5e2" '
                        'right="12.9" save_text="0.5"><table x=" 1 ,+2,3e1," y="-0"/></area></areas></page></pages>'),
    "bad-divider": template('<pages><page><areas><area><table x="1,,2"/></area></areas></page></pages>'),
    "unsafe-file-base": template('<ext_option file_base="../x" text_dpi="300" file_number_digits="3"/>'),
}

MAINXML = {
    "plain": DECL + '<gleaner_option file_version="1.1" pdf_path="/home/user/doc.pdf" pdf_name="doc" '
                    'text_encoding="utf-8"/>\n',
    "japanese": DECL + '<gleaner_option file_version="1.0" pdf_path="C:\\&#x6587;\\a.pdf" pdf_name="&#x6587;&#x66F8;" '
                       'text_encoding="shift_jis"/>\n',
    "traversal": DECL + '<gleaner_option file_version="1.1" pdf_name="../../etc/passwd"/>\n',
    "control": DECL + '<gleaner_option file_version="1.1" pdf_path="a&#9;b"/>\n',
    "no-version": DECL + '<gleaner_option pdf_name="x" text_encoding="utf-16be"/>\n',
}


def write_all(folder, files, suffix):
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name + suffix), "w", encoding="utf-8") as f:
            f.write(text)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    write_all(os.path.join(out, "fuzz_model_template"), TEMPLATES, ".tvor")
    write_all(os.path.join(out, "fuzz_model_mainxml"), MAINXML, ".xml")


if __name__ == "__main__":
    main()
