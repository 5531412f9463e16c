// Border and shading records of texts, paragraphs, cells and styles.
#pragma once

#include <qxcommon/QXColor.h>

namespace KOLT_ANALYZER {

class CKOLT_Graphic;

// Border types.
enum KOLT_BorderType : int {
    KOLT_BORDER_NONE = 0,
    KOLT_BORDER_SINGLE = 1,
    KOLT_BORDER_DOT = 2,
    KOLT_BORDER_DASH = 4,
    KOLT_BORDER_DOUBLE = 8,
    KOLT_BORDER_TRIPLE = 16,
};

// Whether all three channels exceed 252: such a colour counts as no colour in fill and
// border tests.
bool KOLT_IsNearWhite(const QXCommonNS::QXColor& color);

class CKOLT_Border {
public:
    CKOLT_Border() = default;
    // The border of a side drawn by a graphic (or by none: white), with the side's line style
    // bits (0x2 dot, 0x8 double, 0x10 triple).
    CKOLT_Border(const CKOLT_Graphic* graphic, int lineStyle);
    CKOLT_Border(const CKOLT_Border&) = default;
    CKOLT_Border& operator=(const CKOLT_Border&) = default;
    ~CKOLT_Border() = default;

    bool operator==(const CKOLT_Border& o) const {
        return type == o.type && width == o.width && color.rgb == o.color.rgb;
    }

    int type = KOLT_BORDER_NONE;
    double width = 0;
    QXCommonNS::QXColor color;
};

// Lines and paragraphs: the drawn segment that serves as a border, as (graphic id, operator
// index) in the page's graphic map; -1 when none.
struct KOLT_SegmentRef {
    int graphicId = -1;
    int operatorIndex = -1;
    int extra = 0;

    bool IsSet() const { return graphicId >= 0 && operatorIndex >= 0; }
};

class CKOLT_Mesh {
public:
    CKOLT_Mesh() = default;
    CKOLT_Mesh(const CKOLT_Mesh&) = default;
    CKOLT_Mesh& operator=(const CKOLT_Mesh&) = default;
    ~CKOLT_Mesh() = default;

    bool operator==(const CKOLT_Mesh& o) const {
        return type == o.type && depth == o.depth && color.rgb == o.color.rgb &&
               backColor.rgb == o.backColor.rgb;
    }

    int type = 0;  // 1 percent
    int depth = 0; // percent
    QXCommonNS::QXColor color;
    QXCommonNS::QXColor backColor;
};

} // namespace KOLT_ANALYZER
