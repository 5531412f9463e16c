// A style of the PDF-XML file set: what a paragraph, run, cell, section, page or page number
// is written with.
#pragma once

#include <array>

#include <unicode/unistr.h>

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_border.h"

namespace KOLT_ANALYZER {

enum KOLT_StyleType : int {
    KOLT_STYLE_PARAGRAPH = 0,
    KOLT_STYLE_RUN = 1,
    KOLT_STYLE_CELL = 2,
    KOLT_STYLE_SECTION = 3,
    KOLT_STYLE_PAGE = 4,
    KOLT_STYLE_PAGENO = 5,
};

// Indexes of CKOLT_Style::borders.
enum KOLT_StyleBorder : int {
    KOLT_SB_ALL = 0, // written as the run's stroke
    KOLT_SB_LEFT,
    KOLT_SB_RIGHT,
    KOLT_SB_TOP,
    KOLT_SB_BOTTOM,
    KOLT_SB_RIGHT_UP,
    KOLT_SB_RIGHT_DOWN,
    KOLT_SB_COUNT
};

class CKOLT_Style {
public:
    CKOLT_Style() = default;
    CKOLT_Style(int styleType, int id, icu::UnicodeString name)
        : id(id), name(std::move(name)), styleType(styleType) {
    }
    CKOLT_Style(const CKOLT_Style&) = default;
    CKOLT_Style& operator=(const CKOLT_Style&) = default;
    virtual ~CKOLT_Style() = default;

    // Tables: whether two styles are written alike (compared by the fields of their type).
    bool IsEqual(const CKOLT_Style& other) const;
    // A hash of what IsEqual compares: equal styles hash alike.
    size_t Hash() const;

    // PDF-XML writer: the style element of the style file and its parts.
    void WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) const;
    void WriteMesh(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) const;
    void WriteFont(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) const;
    void WriteParagraphAttributes(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) const;
    void WriteNumberType(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) const;
    void WriteNumberFormat(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) const;

    int id = 0;
    icu::UnicodeString name;
    int styleType = KOLT_STYLE_PARAGRAPH;
    icu::UnicodeString fontName;
    icu::UnicodeString encoding;
    double fontSize = 10.5;
    int rotation = 0;
    bool bold = false;
    bool italic = false;
    bool fixedPitch = false;
    bool invisible = false;
    double spaceWidth = 0;
    QXCommonNS::QXColor color1;
    QXCommonNS::QXColor textColor;
    double indentStart = 0;
    double indentEnd = 0;
    double indentFirst = 0;
    double lineHeight = 0;
    double lineDistance = 0;
    std::array<CKOLT_Border, KOLT_SB_COUNT> borders;
    CKOLT_Mesh mesh;
    int startNumber = 0;
    int numberingType = 0;
    int numberFormat = 0;
};

// PDF-XML writer: a border element of the given name (nothing for a border of type 0).
void KOLT_WriteBorder(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, const icu::UnicodeString& name,
                      const CKOLT_Border& border);

} // namespace KOLT_ANALYZER
