// The style file of the PDF-XML set: every registered style, in id order.
#include "kolt_const.h"
#include "kolt_lib.h"
#include "kolt_writer_attrs.h"
#include "kolt_writer_file.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

namespace {

// Writes the XML file of the document's styles. WriteStyleFile registers the file, opens it and
// lets each style write its own element; the style type then decides which attributes, borders,
// font and mesh go into it. The lookup functions turn type numbers into words or samples and
// answer an unknown number with an empty string, so the attribute is still written. Attributes
// have to go out before the first child of an element, and the methods keep to that order.
const char16_t* StyleTypeText(int type) {
    switch (type) {
    case KOLT_STYLE_PARAGRAPH: return QXPDFXML::K_p;
    case KOLT_STYLE_RUN: return QXPDFXML::K_run;
    case KOLT_STYLE_CELL: return QXPDFXML::K_cell;
    case KOLT_STYLE_SECTION: return QXPDFXML::K_section;
    case KOLT_STYLE_PAGE: return QXPDFXML::K_page;
    case KOLT_STYLE_PAGENO: return QXPDFXML::K_pageno;
    default: return u"";
    }
}

// KOLT_BORDER_NONE has no word here, as KOLT_WriteBorder returns before asking for one.
const char16_t* BorderTypeText(int type) {
    switch (type) {
    case KOLT_BORDER_SINGLE: return u"single";
    case KOLT_BORDER_DOT: return u"dot";
    case KOLT_BORDER_DASH: return u"dash";
    case KOLT_BORDER_DOUBLE: return u"double";
    case KOLT_BORDER_TRIPLE: return u"triple";
    default: return u"";
    }
}

// Sample numerals of a page number's numbering type; types 6 and 8, 7 and 9 read alike.
const char16_t* NumberTypeText(int type) {
    // Numbers between the cases, such as 10, 13 or 15, give the empty string.
    switch (type) {
    case 0: return u"123";
    case 1: return u"\uFF11\uFF12\uFF13";
    case 2: return u"abc";
    case 3: return u"ABC";
    case 4: return u"\uFF41\uFF42\uFF43";
    case 5: return u"\uFF21\uFF22\uFF23";
    case 6:
    case 8: return u"\u2170\u2171\u2172";
    case 7:
    case 9: return u"\u2160\u2161\u2162";
    case 11: return u"\u4E00\u4E8C\u4E09";
    case 12: return u"\u58F1\u5F10\u53C2";
    case 14: return u"\u2460\u2461\u2462";
    case 16: return u"\u30A2\u30A4\u30A6";
    case 17: return u"\u30A4\u30ED\u30CF";
    case 30: return u"\u03B1\u03B2\u03B3";
    case 31: return u"\u0391\u0392\u0393";
    case 50: return u".";
    default: return u"";
    }
}

// Gives a sample of what surrounds the number: 1 gives a pair of parentheses, 4 the word page. An
// unlisted format, 0 included, gives an empty string.
const char16_t* NumberFormatText(int format) {
    switch (format) {
    case 1: return u"( )";
    case 2: return u"- -";
    case 3: return u"\u30DA\u30FC\u30B8";
    case 4: return u"page";
    case 5: return u"\u9801";
    default: return u"";
    }
}

// A side without a border leaves no element, since KOLT_WriteBorder drops it. A style can
// therefore have from none to four of these children, in the fixed order top, bottom, left, right.
void WriteEdgeBorders(QXXmlSerializer& w, const icu::UnicodeString& ns, const CKOLT_Style& s) {
    KOLT_WriteBorder(w, ns, QXPDFXML::E_border_t, s.borders[KOLT_SB_TOP]);
    KOLT_WriteBorder(w, ns, QXPDFXML::E_border_b, s.borders[KOLT_SB_BOTTOM]);
    KOLT_WriteBorder(w, ns, QXPDFXML::E_border_l, s.borders[KOLT_SB_LEFT]);
    KOLT_WriteBorder(w, ns, QXPDFXML::E_border_r, s.borders[KOLT_SB_RIGHT]);
}

} // namespace

// The caller picks the element name, so one routine serves the stroke of a run as well as the
// edges of paragraphs and cells. Type and width are attributes and go out before the colour
// element.
void KOLT_WriteBorder(QXXmlSerializer& w, const icu::UnicodeString& ns, const icu::UnicodeString& name,
                      const CKOLT_Border& border) {
    if (border.type == KOLT_BORDER_NONE)
        return;
    w.startElement(ns, name);
    w.attribute(ns, QXPDFXML::A_border_type, BorderTypeText(border.type));
    w.attribute(ns, QXPDFXML::A_width, KOLT_FormatPoints(border.width));
    KOLT_WriteColorElement(w, ns, QXPDFXML::E_color, border.color);
    w.endElement(ns, name);
}

// Type 0 means no mesh and writes nothing. Type 1 is written as a percentage; another type still
// gets its depth and both colours, under an empty type.
void CKOLT_Style::WriteMesh(QXXmlSerializer& w, const icu::UnicodeString& ns) const {
    if (mesh.type == 0)
        return;
    w.startElement(ns, QXPDFXML::E_mesh);
    w.attribute(ns, QXPDFXML::A_mesh_type, mesh.type == 1 ? QXPDFXML::M_percent : u"");
    w.attribute(ns, QXPDFXML::A_mesh_depth, KOLT_FormatInt(mesh.depth));
    KOLT_WriteColorElement(w, ns, QXPDFXML::E_mesh_color, mesh.color);
    KOLT_WriteColorElement(w, ns, QXPDFXML::E_mesh_back_color, mesh.backColor);
    w.endElement(ns, QXPDFXML::E_mesh);
}

// Bold, italic and invisible appear only when set, so a reader has to take a missing attribute as
// false. Pitch is written either way.
void CKOLT_Style::WriteFont(QXXmlSerializer& w, const icu::UnicodeString& ns) const {
    w.startElement(ns, QXPDFXML::E_font);
    w.attribute(ns, QXPDFXML::A_name, fontName);
    w.attribute(ns, QXPDFXML::A_encoding, encoding);
    w.attribute(ns, QXPDFXML::A_size, KOLT_FormatPoints(fontSize));
    w.attribute(ns, QXPDFXML::A_rotation, KOLT_FormatInt(rotation));
    if (bold)
        w.attribute(ns, QXPDFXML::A_bold, u"true");
    if (italic)
        w.attribute(ns, QXPDFXML::A_italic, u"true");
    w.attribute(ns, QXPDFXML::A_pitch, fixedPitch ? u"fixed" : u"variable");
    if (invisible)
        w.attribute(ns, QXPDFXML::A_invisible, u"true");
    w.attribute(ns, QXPDFXML::A_space_character, KOLT_FormatPoints(spaceWidth));
    // The colour comes last, because no attribute can be added once a child element has begun.
    KOLT_WriteColorElement(w, ns, QXPDFXML::E_color, textColor);
    w.endElement(ns, QXPDFXML::E_font);
}

// Adds to the element the caller has open, so it has to run before a border or mesh is written
// into it.
void CKOLT_Style::WriteParagraphAttributes(QXXmlSerializer& w, const icu::UnicodeString& ns) const {
    w.attribute(ns, QXPDFXML::A_indent_start, KOLT_FormatPoints(indentStart));
    w.attribute(ns, QXPDFXML::A_indent_end, KOLT_FormatPoints(indentEnd));
    w.attribute(ns, QXPDFXML::A_indent_first, KOLT_FormatPoints(indentFirst));
    w.attribute(ns, QXPDFXML::A_line_height, KOLT_FormatPoints(lineHeight));
    w.attribute(ns, QXPDFXML::A_line_distance, KOLT_FormatPoints(lineDistance));
}

// A numbering type without a sample writes the attribute with an empty value instead of leaving it
// out.
void CKOLT_Style::WriteNumberType(QXXmlSerializer& w, const icu::UnicodeString& ns) const {
    w.attribute(ns, QXPDFXML::A_no_type, NumberTypeText(numberingType));
}

void CKOLT_Style::WriteNumberFormat(QXXmlSerializer& w, const icu::UnicodeString& ns) const {
    w.attribute(ns, QXPDFXML::A_no_format, NumberFormatText(numberFormat));
}

// Type and name are written for any style, and the switch adds what the type calls for. Section
// and page styles have no case of their own, so their elements end with those two attributes.
void CKOLT_Style::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns) const {
    w.startElement(ns, QXPDFXML::E_style);
    w.attribute(ns, QXPDFXML::A_style_type, StyleTypeText(styleType));
    w.attribute(ns, QXPDFXML::A_name, name);
    switch (styleType) {
    // Indents and line measures are attributes of the style element, borders and mesh its
    // children, so the order of these calls is fixed.
    case KOLT_STYLE_PARAGRAPH:
        WriteParagraphAttributes(w, ns);
        WriteEdgeBorders(w, ns, *this);
        WriteMesh(w, ns);
        break;
    case KOLT_STYLE_RUN:
        WriteFont(w, ns);
        // For a run, the KOLT_SB_ALL border becomes the stroke, and of the four edges only the
        // bottom one is written.
        KOLT_WriteBorder(w, ns, QXPDFXML::E_stroke, borders[KOLT_SB_ALL]);
        KOLT_WriteBorder(w, ns, QXPDFXML::E_border_b, borders[KOLT_SB_BOTTOM]);
        WriteMesh(w, ns);
        break;
    case KOLT_STYLE_CELL:
        WriteEdgeBorders(w, ns, *this);
        KOLT_WriteBorder(w, ns, QXPDFXML::E_border_ru, borders[KOLT_SB_RIGHT_UP]);
        KOLT_WriteBorder(w, ns, QXPDFXML::E_border_rd, borders[KOLT_SB_RIGHT_DOWN]);
        WriteMesh(w, ns);
        break;
    // These values are all attributes, so a page number style has no children.
    case KOLT_STYLE_PAGENO:
        w.attribute(ns, QXPDFXML::A_start_no, KOLT_FormatInt(startNumber));
        WriteNumberType(w, ns);
        WriteNumberFormat(w, ns);
        break;
    default:
        break;
    }
    w.endElement(ns, QXPDFXML::E_style);
}

// The index is the size of the list before the entry is added, so it equals the entry's position:
// with four files listed, the next gets 4. This holds only while entries are appended and none is
// removed.
int CKOLT_Lib::RegisterListedFile(int fileType, const icu::UnicodeString& name, const icu::UnicodeString& typeText) {
    const int index = static_cast<int>(m_files.size());
    m_files.emplace_back(index, 1, fileType, name, typeText);
    return index;
}

void CKOLT_Lib::WriteStyleFile() {
    const icu::UnicodeString name = m_baseName + u"_style" + KOLT_EXT_XML;
    // The list holds the bare name; the output folder is put in front only for opening the file.
    RegisterListedFile(KOLT_FILE_STYLE, name);
    const icu::UnicodeString& ns = NamespaceUri();
    auto w = KOLT_OpenXmlFile(*this, m_outFolder + name, ns, QXPDFXML::E_styles);
    // A document of pictures only holds no text that would refer to a style.
    if (!m_picturesOnly)
        for (const auto& [id, style] : m_styles)
            if (style)
                style->WriteXml(*w, ns);
    // Closed whether or not a style was written, so a document of pictures only still gets a
    // complete file with an empty root element.
    w->endElement(ns, QXPDFXML::E_styles);
    KOLT_CloseXmlFile(w.get());
}

} // namespace KOLT_ANALYZER
