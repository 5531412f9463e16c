// The hidden implementation of QXPDFEditTextItem.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "quillet/QXQuadPoint.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

class QXPDFEditTextImpl;
class QXPDFEditContentImpl;

class QXPDFEditTextItemImpl {
public:
    QXPDFEditTextItemImpl() = default;
    virtual ~QXPDFEditTextItemImpl();

    // ---- set-up ----------------------------------------------------------------------------------
    // The stream form: show operator, graphics state (may be null: a default one), text state and
    // the text matrix in force (the font size is put on a, b, c and d). A fill or stroke
    // rendering mode makes sure the state has the colour it paints with.
    void initFromOperator(const QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorShowText>& op,
                          const QXCommonNS::QXPtr<QXPDFEditGraphicState>& graphicState,
                          const QXCommonNS::QXPtr<QXPDFEditTextState>& textState,
                          const QXCommonNS::QXTransMatrix& matrix);
    // The same as a new item (the parser's way to make one).
    static QXCommonNS::QXPtr<QXPDFEditTextItem> fromOperator(const QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorShowText>& op,
                                                             const QXCommonNS::QXPtr<QXPDFEditGraphicState>& graphicState,
                                                             const QXCommonNS::QXPtr<QXPDFEditTextState>& textState,
                                                             const QXCommonNS::QXTransMatrix& matrix);
    // Encodes a new item's text with its font and gives it its Tm (synthetic bold and italic).
    void prepareNewItem();
    // Sets the item matrix; includesSizeAndScale: m carries the font size and horizontal scale.
    void applyTextMatrix(const QXCommonNS::QXTransMatrix& m, bool includesSizeAndScale);
    void setPositioningOperator(const QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>& op);
    // Stores the quadrilateral (all zero drops it) and drops the glyph quadrilaterals.
    void setQuadPointCache(const QXQuadPoint& q);
    // Positioning, text-state differences t, graphics-state differences g and the show operator.
    void writeItem(QXPDFEditContentImpl* ctx, unsigned g, unsigned t);

    // ---- text --------------------------------------------------------------------------------------
    bool getText(icu::UnicodeString& out);
    icu::UnicodeString getTextAtChar(int glyph) const;
    void setText(const icu::UnicodeString& text, const std::string& bytes);
    int getNumChars();
    bool removeChars(int first, int count);
    // Glyph records of the show operator (recomputed with the text state when it has none yet).
    const TextItemGeometry::Records& records() const;
    // Recomputes the glyph records with the text state's font, size and spacings.
    void remakeGlyphs();
    // Replaces the show operator by a Tj of bytes with fresh glyph records.
    void setTjBytes(const std::string& bytes);

    // ---- geometry ----------------------------------------------------------------------------------
    QXCommonNS::QXTransMatrix getTextMatrixAtChar(int glyph) const;
    QXQuadPoint getQuadPoint();
    QXPDFNS::QXPDFRect getBBox();
    QXQuadPoint getQuadPointAtChar(int glyph);
    QXPDFNS::QXPDFRect getBBoxAtChar(int glyph);
    QXCommonNS::QXTransMatrix formMatrix() const;
    float getFontSize() const;
    TextGeometryFont geometryFont() const;
    void dropGeometry(bool glyphBoxesToo = true);

    // ---- helpers -----------------------------------------------------------------------------------
    bool isTJ() const;
    int positionInArray() const;
    // Where the first glyph starts along the baseline: a TJ array may open with an adjustment.
    double lead() const;
    QXPDFNS::QXPDFFont* pdfFont() const;
    float fontSize() const; // the text state's font size, 0 without font
    QXCommonNS::QXPtr<QXPDFEditTextItem> clone() const;

    // ---- data --------------------------------------------------------------------------------------
    bool fromStream = true;
    QXPDFEditTextImpl* owner = nullptr; // not owned
    int index = -1;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorShowText> showOperator;
    bool positionedByParser = false;
    QXCommonNS::QXPtr<QXPDFEditGraphicState> graphicState;
    QXCommonNS::QXPtr<QXPDFEditTextState> textState;
    std::vector<QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>> positioning;
    QXCommonNS::QXTransMatrix matrix;
    QXPDFNS::QXPDFRect cachedBox;
    QXQuadPoint cachedQuad;
    std::map<int, QXPDFNS::QXPDFRect> glyphBoxes;
    std::map<int, QXQuadPoint> glyphQuads;
    icu::UnicodeString text;
    int opeNo = -1;
    QXPDFEditTextItem* facade = nullptr; // not owned
};

inline QXPDFEditTextItemImpl* implOf(const QXPDFEditTextItem* i) { return i ? i->getImplObject() : nullptr; }

} // namespace QXPDFEditNS
