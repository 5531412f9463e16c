// Where the program's PDF-XML finds the content operators of its areas: the operator that shows
// each character of a text area and the operators that draw an image area's picture. The
// tagged-PDF writer marks exactly these operators, so they are named by the one operator
// numbering that the PDF layer, the page walker and the content-editing library share.
#pragma once

#include "corvane_export_export.h"

#include <QList>

#include "gleaner/GleanerTypes.h"

struct CORVANE_EXPORT_EXPORT CContentSource {
    int strNo = -1; // object number of the form XObject whose content holds the operator; -1 the page's own
    int opeNo = -1; // the operator's number in that content; -1 none

    bool IsValid() const { return opeNo > 0; }
    bool operator==(const CContentSource&) const = default;
};

class CORVANE_EXPORT_EXPORT CPdfxmlSources {
public:
    virtual ~CPdfxmlSources() = default;

    // Reads page (zero-based) for the calls that follow; false when it cannot be read (the
    // calls then find nothing).
    virtual bool BeginPage(int page) = 0;
    // The operator that shows ch with its box at box (display units of the page, as the area
    // text gives it); invalid when no shown character is there.
    virtual CContentSource FindCharacter(char16_t ch, const Tallowin::GleanerRect& box) = 0;
    // The operators that draw inside rect (display units of the page) in content order: paths,
    // images, shadings, forms as a whole where none of their text is taken, and text whose
    // operator is not in taken.
    virtual QList<CContentSource> FindDrawing(const Tallowin::GleanerRect& rect, const QList<CContentSource>& taken) = 0;
    // Releases what BeginPage read.
    virtual void EndPage() = 0;
};
