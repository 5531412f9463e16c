// The common base of every element of the analyser's page model, and the positioned objects
// that the page keeps for the writer.
#pragma once

#include <cstdint>
#include <vector>

#include <unicode/unistr.h>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

class CKOLT_Page;

// Flag bits that mean the same in every class.
constexpr uint32_t KOLT_FLAG_DELETED = 0x2;
constexpr uint32_t KOLT_FLAG_TAKEN = 0x8; // taken up by another element, or to be ignored

// Class codes of CKOLT_Obj::kind.
constexpr int KOLT_KIND_TEXT = 1;
constexpr int KOLT_KIND_IMAGE = 11;
constexpr int KOLT_KIND_GRAPHIC = 21;

class CKOLT_Obj {
public:
    CKOLT_Obj() = default;
    CKOLT_Obj(const CKOLT_Obj&) = default;
    CKOLT_Obj& operator=(const CKOLT_Obj&) = default;
    virtual ~CKOLT_Obj() = default;

    uint32_t flags = 0;
    int id = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // left, top, right, bottom
    int pageNo = 0;
    int formNo = -1; // form XObject that drew the element; -1 for the page's own content
    int opeNo = -1;  // operator that drew it; -1 when not tied to one operator
    int kind = 0;
    int extraId = -1;

    KOLT_Box GetBox() const { return KOLT_Box{x0, y0, x1, y1}; }
    void SetBox(const KOLT_Box& b) {
        x0 = b.x0;
        y0 = b.y0;
        x1 = b.x1;
        y1 = b.y1;
    }
    bool HasFlag(uint32_t bits) const { return (flags & bits) != 0; }

    // Tables: under 10 pt wide and taller than three quarters of the page.
    bool IsTallNarrowBox(double pageHeight) const;
    // Tables: whether the box (normalised) lies inside this one, each side within 3.6 pt.
    bool ContainsBox(const KOLT_Box& box) const;
};

// Second base of the elements that hold running text.
class CKOLT_ObjText {
public:
    CKOLT_ObjText() = default;
    CKOLT_ObjText(const CKOLT_ObjText&) = default;
    CKOLT_ObjText& operator=(const CKOLT_ObjText&) = default;
    virtual ~CKOLT_ObjText() = default;

    int charCount = 0;
    int spaceCount = 0;  // U+0020 among the characters
    int narrowCount = 0; // the character count when the characters are narrow
    int leadingSpacesRemoved = 0;
};

// Kinds of positioned page objects.
enum KOLT_PageObjectKind : int {
    KOLT_PO_TEXTBOX_PARAS = 1,
    KOLT_PO_TEXTBOX_AREA = 2,
    KOLT_PO_TEXTBOX_LINE = 3,
    KOLT_PO_TABLE = 4,
    KOLT_PO_IMAGE = 5,
    KOLT_PO_RULE = 7,
    KOLT_PO_SVG_FIGURE = 10,
    KOLT_PO_EMF_FIGURE = 11,
};

// One positioned object of the page's page-object or rule-object map.
struct CKOLT_PageObject {
    int kind = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0; // placement matrix (images), else identity
    int index = -1;                                  // output-file index of an image
    int pageNo = 0;
    int formNo = -1;
    int opeNo = -1;
    std::vector<int> memberIds;
    CKOLT_Obj* element = nullptr; // not owned (the line of a kind-3 object)
    uint8_t flag = 0;

    void SetBox(const KOLT_Box& box) {
        x0 = box.x0;
        y0 = box.y0;
        x1 = box.x1;
        y1 = box.y1;
    }
    KOLT_Box GetBox() const { return KOLT_Box{x0, y0, x1, y1}; }
};

// PDF-XML writer: marks the output file of an image or figure object as referenced, so that
// the catalog lists it and keeps the file.
void KOLT_SetFileListed(const CKOLT_PageObject& object, CKOLT_Page& page);

// Key of the page-object and rule-object maps. Whole-page figures sort first, then large
// images and figures, then everything keyed by a serial number. The band keeps the three
// counters apart however far they run, so keys never collide.
struct KOLT_ObjectKey {
    enum Band : int {
        WholePageFigure = 0,
        LargeObject = 1,
        Serial = 2
    };
    int band = Serial;
    int number = 0;

    static KOLT_ObjectKey FromSerial(int n) { return {Serial, n}; }
    static KOLT_ObjectKey FromLargeObject(int n) { return {LargeObject, n}; }
    static KOLT_ObjectKey FromWholePageFigure(int n) { return {WholePageFigure, n}; }

    auto operator<=>(const KOLT_ObjectKey&) const = default;
};

} // namespace KOLT_ANALYZER
