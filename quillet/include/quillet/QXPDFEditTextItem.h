// One shown string of a text object (a Tj string or one string of a TJ array) with the graphics
// and text state in force for it, the matrix that places it (item units: one unit per em of its
// font) and the positioning operators before it. Items made from Unicode text are encoded with
// their font when a text element takes them in.
//
// Glyph indexes past the glyph records throw std::out_of_range from the per-glyph operations.
#pragma once

#include "quillet_export.h"

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFTypes.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditTextState.h"
#include "quillet/QXQuadPoint.h"

namespace QXPDFEditNS {

class QXPDFEditTextItemImpl;

class QUILLET_EXPORT QXPDFEditTextItem : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditTextItem, QXCommonNS::QXRCObject, 0x2E054C17)
public:
    // An empty item of the stream form (the parser sets it up).
    QXPDFEditTextItem();
    // A new item of Unicode text with copies of the states (defaults when null) and the matrix in
    // item units, font size included.
    QXPDFEditTextItem(const icu::UnicodeString& text, QXCommonNS::QXPtr<QXPDFEditGraphicState> graphicState,
                      QXCommonNS::QXPtr<QXPDFEditTextState> textState, const QXCommonNS::QXTransMatrix& matrix);
    ~QXPDFEditTextItem() override;

    // The item's own states (shared: changes through them skip the carrying forward of the setters).
    QXCommonNS::QXPtr<QXPDFEditGraphicState> getGraphicState() const;
    void setGraphicState(QXCommonNS::QXPtr<QXPDFEditGraphicState> state);
    QXCommonNS::QXPtr<QXPDFEditTextState> getTextState() const;
    void setTextState(QXCommonNS::QXPtr<QXPDFEditTextState> state);
    QXCommonNS::QXPtr<QXPDFEditFont> getFont() const;
    // The font size the item matrix shows.
    float getFontSize() const;

    // inForm: through the matrix of the form XObject whose content holds the item's text.
    QXCommonNS::QXTransMatrix getTextMatrix(bool inForm) const;
    // The given matrix includes the font size and horizontal scale.
    void setTextMatrix(const QXCommonNS::QXTransMatrix& matrix, bool inForm);
    QXCommonNS::QXTransMatrix getTextMatrixAtChar(int glyph, bool inForm) const;
    QXPDFNS::QXPDFRect getBBox(bool inForm) const;
    QXQuadPoint getQuadPoint(bool inForm) const;
    QXPDFNS::QXPDFRect getBBoxAtChar(int glyph, bool inForm) const;
    QXQuadPoint getQuadPointAtChar(int glyph, bool inForm) const;

    // The Unicode text (empty when it cannot be decoded).
    icu::UnicodeString getText() const;
    bool getText(icu::UnicodeString& text) const;
    icu::UnicodeString getTextAtChar(int glyph) const;
    // Replaces the text and the shown bytes together.
    void setText(const icu::UnicodeString& text, const std::string& bytes);
    std::string getString() const;
    int getNumChars() const;
    bool removeChars(int first, int count);
    // Cuts the item before glyph n: this item keeps the glyphs before n, a new item follows it.
    bool split(int n);
    bool split(int a, int b);
    QXCommonNS::QXPtr<QXPDFEditTextItem> split2(int n);
    // A deep copy (same owner and index, not in the owner's list).
    QXCommonNS::QXPtr<QXPDFEditTextItem> clone() const;

    bool isTJ() const;
    int getIndexAtTJ() const;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorShowText> getOpeShowText() const;
    const std::vector<QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>>& getOpeTextPos() const;
    int getOpeNo() const;
    void decrementIndexAtIndex();

    QXPDFEditTextItemImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditTextItem(const QXPDFEditTextItem&) = delete;
    QXPDFEditTextItem& operator=(const QXPDFEditTextItem&) = delete;
    QXPDFEditTextItemImpl* m_impl;
};

} // namespace QXPDFEditNS
