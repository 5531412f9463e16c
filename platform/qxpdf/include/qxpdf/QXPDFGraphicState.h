// The graphics state and the text state as they stand at an operator of a content stream.
//
// QXPDFContent shares its current state copy-on-write: the QXPtr that getGraphicState() hands
// out is a stable snapshot (the content copies before it changes a state someone else holds),
// so callers may keep it as it is; clone() is only needed to get a state to modify.
#pragma once

#include "qxpdf_export.h"

#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFNS {

class QXPDFFont;

// Text state parameters (ISO 32000 9.3) with, when read from a content, the text matrix and the
// text line matrix in force. horizontalScaling is a factor (Tz 100 gives 1.0).
class QXPDF_EXPORT QXPDFTextState {
public:
    float charSpacing = 0.0f;             // Tc
    float wordSpacing = 0.0f;             // Tw
    float horizontalScaling = 1.0f;       // Tz / 100
    float leading = 0.0f;                 // TL
    QXPDFName fontName;                   // the Tf resource name
    float fontSize = 0.0f;                // Tf size
    int renderMode = 0;                   // Tr
    float rise = 0.0f;                    // Ts
    bool knockout = true;                 // TK of an ExtGState
    QXCommonNS::QXTransMatrix textMatrix; // Tm (identity outside text objects)
    QXCommonNS::QXTransMatrix lineMatrix; // Tlm

    float getCharSpacing() const { return charSpacing; }
    float getWordSpacing() const { return wordSpacing; }
    float getHorizontalScaling() const { return horizontalScaling; }
    float getLeading() const { return leading; }
    const QXPDFName& getFontName() const { return fontName; }
    float getFontSize() const { return fontSize; }
    int getRenderMode() const { return renderMode; }
    float getRise() const { return rise; }
    const QXCommonNS::QXTransMatrix& getTextMatrix() const { return textMatrix; }
    const QXCommonNS::QXTransMatrix& getLineMatrix() const { return lineMatrix; }
};

class QXPDF_EXPORT QXPDFGraphicState : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFGraphicState, QXCommonNS::QXRCObject, 0x51D00030)
public:
    template <class T>
    struct StrokeType {
        T stroke{};
        T fill{};
    };

    // The initial state of a page (ISO 32000 table 52): identity CTM, DeviceGray black, width 1.
    QXPDFGraphicState();
    QXPDFGraphicState(const QXPDFGraphicState& other);
    ~QXPDFGraphicState() override;

    QXCommonNS::QXPtr<QXPDFGraphicState> clone() const;

    const QXCommonNS::QXTransMatrix& getCTM() const { return m_ctm; }
    float getLineWidth() const { return m_lineWidth; }
    int getLineCap() const { return m_lineCap; }
    int getLineJoin() const { return m_lineJoin; }
    float getMiterLimit() const { return m_miterLimit; }
    const QXPDFDashPattern& getDashPattern() const { return m_dash; }
    const QXPDFName& getRenderingIntent() const { return m_renderingIntent; }
    float getFlatness() const { return m_flatness; }

    // Colours and colour spaces; stroking true for the stroking ones. Never null.
    const QXCommonNS::QXPtr<QXPDFColor>& getColor(bool stroking) const { return stroking ? m_strokeColor : m_fillColor; }
    const QXCommonNS::QXPtr<QXPDFColor>& getStrokeColor() const { return m_strokeColor; }
    const QXCommonNS::QXPtr<QXPDFColor>& getFillColor() const { return m_fillColor; }
    const QXCommonNS::QXPtr<QXPDFColorSpace>& getColorSpace(bool stroking) const {
        return stroking ? m_strokeSpace : m_fillSpace;
    }

    // ExtGState values.
    float getAlphaConstant(bool stroking) const { return stroking ? m_alpha.stroke : m_alpha.fill; }
    StrokeType<float> getAlphaConstants() const { return m_alpha; }
    // The first blend mode this layer knows of the /BM entry (Normal by default), and the whole list.
    QXPDFName getBlendMode() const;
    const std::vector<QXPDFName>& getBlendModes() const { return m_blendModes; }
    bool getOverPrint(bool stroking) const { return stroking ? m_overprint.stroke : m_overprint.fill; }
    int getOverPrintMode() const { return m_overprintMode; }
    bool hasSoftMask() const { return m_softMask != nullptr; }
    const QXCommonNS::QXPtr<QXPDFObject>& getSoftMask() const { return m_softMask; }
    bool getAlphaIsShape() const { return m_alphaIsShape; }

    // Font and text state parameters (the matrices live in the content, see QXPDFContent).
    const QXCommonNS::QXPtr<QXPDFFont>& getFont() const { return m_font; }
    const QXPDFTextState& getTextState() const { return m_text; }

    // Setters, used by the content while it reads and by callers that build a state.
    void setCTM(const QXCommonNS::QXTransMatrix& m) { m_ctm = m; }
    void setLineWidth(float w) { m_lineWidth = w; }
    void setLineCap(int c) { m_lineCap = c; }
    void setLineJoin(int j) { m_lineJoin = j; }
    void setMiterLimit(float m) { m_miterLimit = m; }
    void setDashPattern(QXPDFDashPattern d) { m_dash = std::move(d); }
    void setRenderingIntent(const QXPDFName& n) { m_renderingIntent = n; }
    void setFlatness(float f) { m_flatness = f; }
    void setColor(bool stroking, QXCommonNS::QXPtr<QXPDFColor> color);
    void setColorSpace(bool stroking, QXCommonNS::QXPtr<QXPDFColorSpace> space);
    void setAlphaConstant(bool stroking, float a) { (stroking ? m_alpha.stroke : m_alpha.fill) = a; }
    void setBlendModes(std::vector<QXPDFName> modes) { m_blendModes = std::move(modes); }
    void setOverPrint(bool stroking, bool on) { (stroking ? m_overprint.stroke : m_overprint.fill) = on; }
    void setOverPrintMode(int mode) { m_overprintMode = mode; }
    void setSoftMask(QXCommonNS::QXPtr<QXPDFObject> mask) { m_softMask = std::move(mask); }
    void setAlphaIsShape(bool on) { m_alphaIsShape = on; }
    void setFont(QXCommonNS::QXPtr<QXPDFFont> font);
    QXPDFTextState& textState() { return m_text; }

private:
    QXCommonNS::QXTransMatrix m_ctm;
    float m_lineWidth = 1.0f;
    int m_lineCap = 0;
    int m_lineJoin = 0;
    float m_miterLimit = 10.0f;
    QXPDFDashPattern m_dash;
    QXPDFName m_renderingIntent;
    float m_flatness = 1.0f;
    QXCommonNS::QXPtr<QXPDFColorSpace> m_strokeSpace, m_fillSpace;
    QXCommonNS::QXPtr<QXPDFColor> m_strokeColor, m_fillColor;
    StrokeType<float> m_alpha{1.0f, 1.0f};
    std::vector<QXPDFName> m_blendModes;
    StrokeType<bool> m_overprint{false, false};
    int m_overprintMode = 0;
    QXCommonNS::QXPtr<QXPDFObject> m_softMask;
    bool m_alphaIsShape = false;
    QXCommonNS::QXPtr<QXPDFFont> m_font;
    QXPDFTextState m_text;
};

} // namespace QXPDFNS
