// The typed operators. QXPDFContent hands out these classes (QXPDFOperator::create picks them),
// and callers build them to write content: each writes itself with serialize().
// Getters read the operands and answer 0 / empty for missing or mistyped operands.
#pragma once

#include "qxpdf_export.h"

#include <utility>
#include <vector>

#include <unicode/unistr.h>

#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFOperator.h"

namespace QXPDFNS {

class QXPDFForm;

#define QXPDF_OPERATOR_COMMON(Class, Base, Id) \
    QX_DECLARE_TYPE(Class, Base, Id) \
public: \
    Class(QXPDFNameEnum op, std::vector<QXPDFOperand> operands) : Base(op, std::move(operands)) {} \
    QXCommonNS::QXPtr<QXPDFOperator> clone() const override { \
        return QXCommonNS::QXPtr<QXPDFOperator>(new Class(*this)); \
    }

// ---- general graphics state --------------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorLineWidth : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorLineWidth, QXPDFOperator, 0x51D01001)
    explicit QXPDFOperatorLineWidth(float width);
    float getLineWidth() const { return getFloat(0); }
};

class QXPDF_EXPORT QXPDFOperatorLineCap : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorLineCap, QXPDFOperator, 0x51D01002)
    explicit QXPDFOperatorLineCap(int cap);
    int getLineCap() const { return getInt(0); }
};

class QXPDF_EXPORT QXPDFOperatorLineJoin : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorLineJoin, QXPDFOperator, 0x51D01003)
    explicit QXPDFOperatorLineJoin(int join);
    int getLineJoin() const { return getInt(0); }
};

class QXPDF_EXPORT QXPDFOperatorMiterLimit : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMiterLimit, QXPDFOperator, 0x51D01004)
    explicit QXPDFOperatorMiterLimit(float limit);
    float getMiterLimit() const { return getFloat(0); }
};

class QXPDF_EXPORT QXPDFOperatorDashPattern : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorDashPattern, QXPDFOperator, 0x51D01005)
    explicit QXPDFOperatorDashPattern(const QXPDFDashPattern& pattern);
    QXPDFDashPattern getDashPattern() const;
};

class QXPDF_EXPORT QXPDFOperatorRenderingIntent : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorRenderingIntent, QXPDFOperator, 0x51D01006)
    explicit QXPDFOperatorRenderingIntent(const QXPDFName& intent);
    QXPDFName getIntent() const { return getNameOperand(0); }
};

class QXPDF_EXPORT QXPDFOperatorFlatness : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorFlatness, QXPDFOperator, 0x51D01007)
    explicit QXPDFOperatorFlatness(float flatness);
    float getFlatness() const { return getFloat(0); }
};

// gs: the ExtGState dictionary is resolved by the reading content (null when missing).
class QXPDF_EXPORT QXPDFOperatorGraphicState : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorGraphicState, QXPDFOperator, 0x51D01008)
    explicit QXPDFOperatorGraphicState(const QXPDFName& resourceName);
    QXPDFName getResourceName() const { return getNameOperand(0); }
    const QXCommonNS::QXPtr<QXPDFObject>& getExtGState() const { return m_extGState; }
    void setExtGState(QXCommonNS::QXPtr<QXPDFObject> dict) { m_extGState = std::move(dict); }

private:
    QXCommonNS::QXPtr<QXPDFObject> m_extGState;
};

// ---- special graphics state ----------------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorSaveState : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorSaveState, QXPDFOperator, 0x51D01010)
    QXPDFOperatorSaveState() : QXPDFOperator(QXPDFNameEnum::q) {}
};

class QXPDF_EXPORT QXPDFOperatorRestoreState : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorRestoreState, QXPDFOperator, 0x51D01011)
    QXPDFOperatorRestoreState() : QXPDFOperator(QXPDFNameEnum::Q) {}
};

class QXPDF_EXPORT QXPDFOperatorConcatenateMatrix : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorConcatenateMatrix, QXPDFOperator, 0x51D01012)
    explicit QXPDFOperatorConcatenateMatrix(const QXCommonNS::QXTransMatrix& m);
    QXCommonNS::QXTransMatrix getMatrix() const;
};

// ---- path construction -------------------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorMove : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMove, QXPDFOperator, 0x51D01020)
    QXPDFOperatorMove(float x, float y);
    QXCommonNS::QXPointT<float> getPoint() const { return {getFloat(0), getFloat(1)}; }
};

class QXPDF_EXPORT QXPDFOperatorLine : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorLine, QXPDFOperator, 0x51D01021)
    QXPDFOperatorLine(float x, float y);
    QXCommonNS::QXPointT<float> getPoint() const { return {getFloat(0), getFloat(1)}; }
};

// c: three points (two control points and the end point).
class QXPDF_EXPORT QXPDFOperatorBezier1 : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBezier1, QXPDFOperator, 0x51D01022)
    QXPDFOperatorBezier1(float x1, float y1, float x2, float y2, float x3, float y3);
    QXCommonNS::QXPointT<float> getPoint(int i) const { return {getFloat(2 * i), getFloat(2 * i + 1)}; }
};

// v: the current point is the first control point; the operands are the second and the end.
class QXPDF_EXPORT QXPDFOperatorBezier2 : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBezier2, QXPDFOperator, 0x51D01023)
    QXPDFOperatorBezier2(float x2, float y2, float x3, float y3);
    QXCommonNS::QXPointT<float> getPoint(int i) const { return {getFloat(2 * i), getFloat(2 * i + 1)}; }
};

// y: the operands are the first control point and the end (which is also the second).
class QXPDF_EXPORT QXPDFOperatorBezier3 : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBezier3, QXPDFOperator, 0x51D01024)
    QXPDFOperatorBezier3(float x1, float y1, float x3, float y3);
    QXCommonNS::QXPointT<float> getPoint(int i) const { return {getFloat(2 * i), getFloat(2 * i + 1)}; }
};

class QXPDF_EXPORT QXPDFOperatorCloseSubpath : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorCloseSubpath, QXPDFOperator, 0x51D01025)
    QXPDFOperatorCloseSubpath() : QXPDFOperator(QXPDFNameEnum::h) {}
};

class QXPDF_EXPORT QXPDFOperatorRectangle : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorRectangle, QXPDFOperator, 0x51D01026)
    QXPDFOperatorRectangle(float x, float y, float width, float height);
    float getX() const { return getFloat(0); }
    float getY() const { return getFloat(1); }
    float getWidth() const { return getFloat(2); }
    float getHeight() const { return getFloat(3); }
};

// ---- path painting and clipping ----------------------------------------------------------

// S s f F f* B B* b b* n
class QXPDF_EXPORT QXPDFOperatorPathPainting : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorPathPainting, QXPDFOperator, 0x51D01030)
    explicit QXPDFOperatorPathPainting(QXPDFNameEnum op) : QXPDFOperator(op) {}
    bool isStroke() const;  // S s B B* b b*
    bool isFill() const;    // f F f* B B* b b*
    bool isEvenOdd() const; // f* B* b*
    bool isClosing() const; // s b b*
    bool isEndPath() const { return getOperatorEnum() == QXPDFNameEnum::n; }
};

// W W*
class QXPDF_EXPORT QXPDFOperatorClip : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorClip, QXPDFOperator, 0x51D01031)
    explicit QXPDFOperatorClip(bool evenOdd) : QXPDFOperator(evenOdd ? QXPDFNameEnum::WStar : QXPDFNameEnum::W) {}
    bool isEvenOdd() const { return getOperatorEnum() == QXPDFNameEnum::WStar; }
};

// ---- text objects, state and positioning -------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorBeginText : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBeginText, QXPDFOperator, 0x51D01040)
    QXPDFOperatorBeginText() : QXPDFOperator(QXPDFNameEnum::BT) {}
};

class QXPDF_EXPORT QXPDFOperatorEndText : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorEndText, QXPDFOperator, 0x51D01041)
    QXPDFOperatorEndText() : QXPDFOperator(QXPDFNameEnum::ET) {}
};

class QXPDF_EXPORT QXPDFOperatorCharacterSpacing : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorCharacterSpacing, QXPDFOperator, 0x51D01042)
    explicit QXPDFOperatorCharacterSpacing(float value);
    float getValue() const { return getFloat(0); }
};

class QXPDF_EXPORT QXPDFOperatorWordSpacing : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorWordSpacing, QXPDFOperator, 0x51D01043)
    explicit QXPDFOperatorWordSpacing(float value);
    float getValue() const { return getFloat(0); }
};

// Tz: the operand is a percentage (100 = normal).
class QXPDF_EXPORT QXPDFOperatorHorizontalScaling : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorHorizontalScaling, QXPDFOperator, 0x51D01044)
    explicit QXPDFOperatorHorizontalScaling(float percent);
    float getValue() const { return getFloat(0, 100.0f); }
};

class QXPDF_EXPORT QXPDFOperatorTextLeading : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorTextLeading, QXPDFOperator, 0x51D01045)
    explicit QXPDFOperatorTextLeading(float value);
    float getValue() const { return getFloat(0); }
};

// Tf: the font is resolved by the reading content (null when the resource is missing).
class QXPDF_EXPORT QXPDFOperatorTextFont : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorTextFont, QXPDFOperator, 0x51D01046)
    QXPDFOperatorTextFont(const QXPDFName& resourceName, float size,
                          QXCommonNS::QXPtr<QXPDFFont> font = nullptr);
    QXPDFName getFontName() const { return getNameOperand(0); }
    float getFontSize() const { return getFloat(1); }
    const QXCommonNS::QXPtr<QXPDFFont>& getFont() const { return m_font; }
    void setFont(QXCommonNS::QXPtr<QXPDFFont> font) { m_font = std::move(font); }

private:
    QXCommonNS::QXPtr<QXPDFFont> m_font;
};

class QXPDF_EXPORT QXPDFOperatorTextRendering : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorTextRendering, QXPDFOperator, 0x51D01047)
    explicit QXPDFOperatorTextRendering(int mode);
    int getMode() const { return getInt(0); }
};

class QXPDF_EXPORT QXPDFOperatorTextRise : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorTextRise, QXPDFOperator, 0x51D01048)
    explicit QXPDFOperatorTextRise(float value);
    float getValue() const { return getFloat(0); }
};

// Td
class QXPDF_EXPORT QXPDFOperatorMoveNextLine1 : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMoveNextLine1, QXPDFOperator, 0x51D01049)
    QXPDFOperatorMoveNextLine1(float tx, float ty);
    float getTx() const { return getFloat(0); }
    float getTy() const { return getFloat(1); }
};

// TD (also sets the leading to -ty)
class QXPDF_EXPORT QXPDFOperatorMoveNextLine2 : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMoveNextLine2, QXPDFOperator, 0x51D0104A)
    QXPDFOperatorMoveNextLine2(float tx, float ty);
    float getTx() const { return getFloat(0); }
    float getTy() const { return getFloat(1); }
};

// T*
class QXPDF_EXPORT QXPDFOperatorMoveNextLine : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMoveNextLine, QXPDFOperator, 0x51D0104B)
    QXPDFOperatorMoveNextLine() : QXPDFOperator(QXPDFNameEnum::TStar) {}
};

class QXPDF_EXPORT QXPDFOperatorTextMatrix : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorTextMatrix, QXPDFOperator, 0x51D0104C)
    explicit QXPDFOperatorTextMatrix(const QXCommonNS::QXTransMatrix& m);
    QXCommonNS::QXTransMatrix getMatrix() const;
};

// ---- text showing ------------------------------------------------------------------------

// Tj, and the base of TJ, ' and ". When read from a content, the operator keeps the font and
// text state in force, so getGlyphPositions/getTotalWidth/getUnicodeString need no arguments.
class QXPDF_EXPORT QXPDFOperatorShowText : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorShowText, QXPDFOperator, 0x51D01050)
    // A Tj of string bytes.
    explicit QXPDFOperatorShowText(std::string_view bytes);
    // A Tj of Unicode text still to be encoded with makeObjectString.
    explicit QXPDFOperatorShowText(const icu::UnicodeString& text);

    // The shown bytes (for TJ all strings of the array, joined).
    virtual std::string getString() const;
    virtual void setString(std::string_view bytes);
    const icu::UnicodeString& getText() const { return m_text; }

    // The font and parameters in force when the operator was read (or set by makeGlyphPosition).
    const QXCommonNS::QXPtr<QXPDFFont>& getFont() const { return m_font; }
    float getFontSize() const { return m_fontSize; }
    // Glyph records with the stored font and parameters (see QXPDFGlyphPosition); empty without font.
    const std::vector<QXPDFGlyphPosition>& getGlyphPositions() const;
    // The sum of advance + spacing over the records, in thousandths of text space.
    float getTotalWidth() const;
    // The Unicode text of the shown bytes through the stored font; false without font or bytes.
    bool getUnicodeString(icu::UnicodeString& out, std::vector<int>* countsPerCode = nullptr) const;

    // Recomputes the glyph records with the given font and parameters (and keeps them).
    const std::vector<QXPDFGlyphPosition>& makeGlyphPosition(QXCommonNS::QXPtr<QXPDFFont> font, float size,
                                                             float charSpacing, float wordSpacing);
    // Encodes getText() with the font into the string bytes; false when a character has no code.
    virtual bool makeObjectString(const QXPDFFont& font);

    // Set by the reading content.
    void setTextParameters(QXCommonNS::QXPtr<QXPDFFont> font, float size, float charSpacing, float wordSpacing);

    using QXPDFOperator::serialize;
    void serialize(std::string& out) const override;

protected:
    virtual void computeGlyphPositions(std::vector<QXPDFGlyphPosition>& out) const;
    void invalidateGlyphs() { m_glyphsValid = false; }

    QXCommonNS::QXPtr<QXPDFFont> m_font;
    float m_fontSize = 0.0f, m_charSpacing = 0.0f, m_wordSpacing = 0.0f;
    icu::UnicodeString m_text;

private:
    mutable std::vector<QXPDFGlyphPosition> m_glyphs;
    mutable bool m_glyphsValid = false;
};

// TJ: an array of strings and adjustments. The glyph records include the adjustments (added to
// the spacing of the glyph before each); an adjustment before the first string is
// getLeadingAdjustment(). A TJ can also stand for one string of a larger array (see
// createPart): its position in that array is getPositionInArray().
class QXPDF_EXPORT QXPDFOperatorShowText2 : public QXPDFOperatorShowText {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorShowText2, QXPDFOperatorShowText, 0x51D01051)
    // A TJ of (adjustment, Unicode text) pairs, still to be encoded with makeObjectString; the
    // adjustment comes before its text.
    explicit QXPDFOperatorShowText2(const std::vector<std::pair<float, icu::UnicodeString>>& items);
    // A TJ of (adjustment, bytes) pairs.
    explicit QXPDFOperatorShowText2(const std::vector<std::pair<float, std::string>>& items);

    int getElementCount() const;
    bool isElementString(int i) const;
    std::string getElementString(int i) const;
    float getElementAdjustment(int i) const; // 0 for strings
    float getLeadingAdjustment() const;
    // A new TJ holding string element i alone (with the adjustment right before it, if any).
    QXCommonNS::QXPtr<QXPDFOperatorShowText2> createPart(int i) const;
    int getPositionInArray() const { return m_positionInArray; }
    void setPositionInArray(int p) { m_positionInArray = p; }

    std::string getString() const override;
    void setString(std::string_view bytes) override; // a single string, no adjustments
    bool makeObjectString(const QXPDFFont& font) override;

protected:
    void computeGlyphPositions(std::vector<QXPDFGlyphPosition>& out) const override;

private:
    std::vector<std::pair<float, icu::UnicodeString>> m_textItems;
    int m_positionInArray = 0;
};

// ' : moves to the next line, then shows the string.
class QXPDF_EXPORT QXPDFOperatorShowTextNextLine : public QXPDFOperatorShowText {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorShowTextNextLine, QXPDFOperatorShowText, 0x51D01052)
    explicit QXPDFOperatorShowTextNextLine(std::string_view bytes);
};

// " : sets word and character spacing, moves to the next line, shows the string.
class QXPDF_EXPORT QXPDFOperatorShowTextNextLineSpacing : public QXPDFOperatorShowText {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorShowTextNextLineSpacing, QXPDFOperatorShowText, 0x51D01053)
    QXPDFOperatorShowTextNextLineSpacing(float wordSpacing, float charSpacing, std::string_view bytes);
    float getWordSpacingOperand() const { return getFloat(0); }
    float getCharSpacingOperand() const { return getFloat(1); }
};

// ---- Type 3 glyph metrics ----------------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorGlyphWidth : public QXPDFOperator { // d0
    QXPDF_OPERATOR_COMMON(QXPDFOperatorGlyphWidth, QXPDFOperator, 0x51D01060)
};

class QXPDF_EXPORT QXPDFOperatorGlyphWidthBBox : public QXPDFOperator { // d1
    QXPDF_OPERATOR_COMMON(QXPDFOperatorGlyphWidthBBox, QXPDFOperator, 0x51D01061)
};

// ---- colour ------------------------------------------------------------------------------

// CS cs: the space is resolved by the reading content.
class QXPDF_EXPORT QXPDFOperatorColorSpace : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorColorSpace, QXPDFOperator, 0x51D01070)
    QXPDFOperatorColorSpace(bool stroking, const QXPDFName& name);
    bool isStroking() const { return getOperatorEnum() == QXPDFNameEnum::CS; }
    QXPDFName getColorSpaceName() const { return getNameOperand(0); }
    // The family of the resolved space (DeviceRGB, ICCBased ...); the operand's family when unresolved.
    QXPDFName getFamily() const;
    const QXCommonNS::QXPtr<QXPDFColorSpace>& getColorSpace() const { return m_space; }
    void setColorSpace(QXCommonNS::QXPtr<QXPDFColorSpace> s) { m_space = std::move(s); }

private:
    QXCommonNS::QXPtr<QXPDFColorSpace> m_space;
};

// SC sc SCN scn: components and, for patterns, the pattern name (last operand of SCN/scn).
class QXPDF_EXPORT QXPDFOperatorColor : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorColor, QXPDFOperator, 0x51D01071)
    QXPDFOperatorColor(bool stroking, bool withName, const std::vector<float>& components,
                       const QXPDFName& patternName = QXPDFName());
    bool isStroking() const;
    std::vector<float> getComponents() const;
    float getValue(int i) const;
    QXPDFName getPatternName() const;
    // The family of the space the colour is set in (from the state when read); for an operator
    // made by a caller, the device family its component count implies (1, 3, 4).
    QXPDFName getFamily() const;
    // The colour (set by the reading content; for caller-made operators made from the components).
    QXCommonNS::QXPtr<QXPDFColor> getColor() const;
    void setColor(QXCommonNS::QXPtr<QXPDFColor> c) { m_color = std::move(c); }

private:
    QXCommonNS::QXPtr<QXPDFColor> m_color;
};

// G g RG rg K k
class QXPDF_EXPORT QXPDFOperatorDeviceColor : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorDeviceColor, QXPDFOperator, 0x51D01072)
    QXPDFOperatorDeviceColor(bool stroking, const std::vector<float>& components); // by count: 1, 3, 4
    QXPDFOperatorDeviceColor(bool stroking, const QXCommonNS::QXColor& color);
    bool isStroking() const;
    QXPDFName getFamily() const; // DeviceGray, DeviceRGB or DeviceCMYK
    std::vector<float> getComponents() const;
    float getValue(int i) const;
    QXCommonNS::QXPtr<QXPDFColor> getColor() const;
};

// ---- shading, images, XObjects -----------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorShadingPattern : public QXPDFOperator { // sh
    QXPDF_OPERATOR_COMMON(QXPDFOperatorShadingPattern, QXPDFOperator, 0x51D01080)
    explicit QXPDFOperatorShadingPattern(const QXPDFName& name);
    QXPDFName getShadingName() const { return getNameOperand(0); }
    const QXCommonNS::QXPtr<QXPDFObject>& getShading() const { return m_shading; }
    void setShading(QXCommonNS::QXPtr<QXPDFObject> s) { m_shading = std::move(s); }

private:
    QXCommonNS::QXPtr<QXPDFObject> m_shading;
};

class QXPDF_EXPORT QXPDFOperatorBeginInlineImage : public QXPDFOperator { // BI
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBeginInlineImage, QXPDFOperator, 0x51D01081)
    QXPDFOperatorBeginInlineImage() : QXPDFOperator(QXPDFNameEnum::BI) {}
};

// ID: the inline image's dictionary and data. serialize() writes "<dict entries> ID <data> EI",
// so BI followed by this operator rewrites the whole inline image.
class QXPDF_EXPORT QXPDFOperatorInlineImageData : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorInlineImageData, QXPDFOperator, 0x51D01082)
    // dictionary: a Dictionary operand (abbreviated keys allowed); data: the bytes after ID.
    QXPDFOperatorInlineImageData(QXPDFOperand dictionary, std::string data);

    const QXPDFOperand& getDictionaryOperand() const;
    QXCommonNS::QXPtr<QXPDFObject> getDictionary() const;
    const std::string& getData() const { return m_data; }
    void setData(std::string data) {
        m_data = std::move(data);
        m_image.reset();
    }
    // The image (colour spaces resolved through the content's resources when read).
    QXCommonNS::QXPtr<QXPDFImage> getImage() const;
    void setColorSpaces(QXCommonNS::QXPtr<QXPDFObject> colorSpaces) {
        m_colorSpaces = std::move(colorSpaces);
        m_image.reset();
    }
    QXPDFName getColorSpace() const;
    QXPDFName getColorSpaceResourceName() const;
    QXPDFName getFilter() const;
    QXPDFName getIntent() const;
    void setIntent(const QXPDFName& intent);
    bool getInterpolate() const;
    void setInterpolate(bool on);
    QXPDFImageDataKind getResultStream(QXPDFBuffer& out) const;
    // Sets or removes one entry of the image dictionary, under the key exactly as given (an
    // abbreviation and its full name are two keys).
    void setEntry(std::string_view key, QXPDFOperand value);
    bool eraseEntry(std::string_view key);

    using QXPDFOperator::serialize;
    void serialize(std::string& out) const override;

private:
    std::string m_data;
    QXCommonNS::QXPtr<QXPDFObject> m_colorSpaces;
    mutable QXCommonNS::QXPtr<QXPDFImage> m_image;
};

class QXPDF_EXPORT QXPDFOperatorEndInlineImage : public QXPDFOperator { // EI
    QXPDF_OPERATOR_COMMON(QXPDFOperatorEndInlineImage, QXPDFOperator, 0x51D01083)
    QXPDFOperatorEndInlineImage() : QXPDFOperator(QXPDFNameEnum::EI) {}
};

// Do: the XObject is resolved by the reading content; the category tells its subtype.
class QXPDF_EXPORT QXPDFOperatorXObject : public QXPDFOperator {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorXObject, QXPDFOperator, 0x51D01090)
    explicit QXPDFOperatorXObject(const QXPDFName& name);
    QXPDFName getXObjectName() const { return getNameOperand(0); }
    const QXCommonNS::QXPtr<QXPDFObject>& getXObject() const { return m_xobject; }
    QXPDFObjectIdPair getObjectId() const;
    void setXObject(QXCommonNS::QXPtr<QXPDFObject> x) { m_xobject = std::move(x); }

private:
    QXCommonNS::QXPtr<QXPDFObject> m_xobject;
};

class QXPDF_EXPORT QXPDFOperatorXObjectImage : public QXPDFOperatorXObject {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorXObjectImage, QXPDFOperatorXObject, 0x51D01091)
    explicit QXPDFOperatorXObjectImage(const QXPDFName& name) : QXPDFOperatorXObject(name) { setCategory(OC_XObjectImage); }
    QXCommonNS::QXPtr<QXPDFImage> getImage() const;
    int getWidth() const;
    int getHeight() const;
    QXPDFName getColorSpace() const; // the family
    QXPDFImageDataKind getResultStream(QXPDFBuffer& out) const;
    void setColorSpaces(QXCommonNS::QXPtr<QXPDFObject> colorSpaces) { m_colorSpaces = std::move(colorSpaces); }

private:
    QXCommonNS::QXPtr<QXPDFObject> m_colorSpaces;
    mutable QXCommonNS::QXPtr<QXPDFImage> m_image;
};

class QXPDF_EXPORT QXPDFOperatorXObjectForm : public QXPDFOperatorXObject {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorXObjectForm, QXPDFOperatorXObject, 0x51D01092)
    explicit QXPDFOperatorXObjectForm(const QXPDFName& name) : QXPDFOperatorXObject(name) { setCategory(OC_XObjectForm); }
    QXCommonNS::QXPtr<QXPDFForm> getForm() const;
};

class QXPDF_EXPORT QXPDFOperatorXObjectPS : public QXPDFOperatorXObject {
    QXPDF_OPERATOR_COMMON(QXPDFOperatorXObjectPS, QXPDFOperatorXObject, 0x51D01093)
    explicit QXPDFOperatorXObjectPS(const QXPDFName& name) : QXPDFOperatorXObject(name) { setCategory(OC_XObjectPS); }
};

// ---- marked content ----------------------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorMarkedContent : public QXPDFOperator { // MP
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMarkedContent, QXPDFOperator, 0x51D010A0)
    explicit QXPDFOperatorMarkedContent(const QXPDFName& tag);
    QXPDFName getTag() const { return getNameOperand(0); }
};

// DP and BDC share the properties: a name of the /Properties resources or an inline dictionary.
class QXPDF_EXPORT QXPDFOperatorMarkedContentProperty : public QXPDFOperator { // DP
    QXPDF_OPERATOR_COMMON(QXPDFOperatorMarkedContentProperty, QXPDFOperator, 0x51D010A1)
    QXPDFOperatorMarkedContentProperty(const QXPDFName& tag, const QXPDFName& propertiesName);
    QXPDFOperatorMarkedContentProperty(const QXPDFName& tag, const QXPDFObject& properties);
    QXPDFName getTag() const { return getNameOperand(0); }
    // The resource name of the properties; empty when they are inline.
    QXPDFName getPropertiesName() const { return getNameOperand(1); }
    // The properties dictionary (resolved by the reading content for a name); null when none.
    QXCommonNS::QXPtr<QXPDFObject> getProperty() const;
    void setProperty(QXCommonNS::QXPtr<QXPDFObject> p) { m_properties = std::move(p); }

protected:
    QXCommonNS::QXPtr<QXPDFObject> m_properties;
};

class QXPDF_EXPORT QXPDFOperatorBeginMarkedContent : public QXPDFOperator { // BMC
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBeginMarkedContent, QXPDFOperator, 0x51D010A2)
    explicit QXPDFOperatorBeginMarkedContent(const QXPDFName& tag);
    QXPDFName getTag() const { return getNameOperand(0); }
};

class QXPDF_EXPORT QXPDFOperatorBeginMarkedContentProperty : public QXPDFOperatorMarkedContentProperty { // BDC
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBeginMarkedContentProperty, QXPDFOperatorMarkedContentProperty, 0x51D010A3)
    QXPDFOperatorBeginMarkedContentProperty(const QXPDFName& tag, const QXPDFName& propertiesName);
    QXPDFOperatorBeginMarkedContentProperty(const QXPDFName& tag, const QXPDFObject& properties);
};

class QXPDF_EXPORT QXPDFOperatorEndMarkedContent : public QXPDFOperator { // EMC
    QXPDF_OPERATOR_COMMON(QXPDFOperatorEndMarkedContent, QXPDFOperator, 0x51D010A4)
    QXPDFOperatorEndMarkedContent() : QXPDFOperator(QXPDFNameEnum::EMC) {}
};

// ---- compatibility -----------------------------------------------------------------------

class QXPDF_EXPORT QXPDFOperatorBeginCompatibility : public QXPDFOperator { // BX
    QXPDF_OPERATOR_COMMON(QXPDFOperatorBeginCompatibility, QXPDFOperator, 0x51D010B0)
};

class QXPDF_EXPORT QXPDFOperatorEndCompatibility : public QXPDFOperator { // EX
    QXPDF_OPERATOR_COMMON(QXPDFOperatorEndCompatibility, QXPDFOperator, 0x51D010B1)
};

#undef QXPDF_OPERATOR_COMMON

} // namespace QXPDFNS
