// The graphics-state parameters an element is drawn with, with three flag words beside the
// values: set flags (values that are known), write flags (values whose operators must still be
// written) and saved write flags (the write flags as they stood at the last write, folded back
// by the next change). Bits: 0x1 fill colour, 0x8 stroke colour, 0x40 line width, 0x80 line cap,
// 0x100 line join, 0x200 miter limit, 0x400 dash pattern, 0x800 ExtGStates, 0x1000 rendering
// intent, 0x2000 flatness.
#pragma once

#include "quillet_export.h"

#include <string>

#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFColor.h"

namespace QXPDFEditNS {

class QXPDFEditGraphicStateImpl;
class QXPDFEditColor;
class QXPDFEditExtGState;

enum QXPDFEditGraphicStateFlag : unsigned {
    GS_FillColor = 0x0001,
    GS_StrokeColor = 0x0008,
    GS_LineWidth = 0x0040,
    GS_LineCap = 0x0080,
    GS_LineJoin = 0x0100,
    GS_MiterLimit = 0x0200,
    GS_DashPattern = 0x0400,
    GS_ExtGState = 0x0800,
    GS_RenderingIntent = 0x1000,
    GS_Flatness = 0x2000,
    GS_AllFields = 0x3FC9,
};

class QUILLET_EXPORT QXPDFEditGraphicState : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditGraphicState, QXCommonNS::QXRCObject, 0x8CB2F539)
public:
    QXPDFEditGraphicState();
    QXPDFEditGraphicState(const QXPDFEditGraphicState& other);
    QXPDFEditGraphicState& operator=(const QXPDFEditGraphicState& other);
    ~QXPDFEditGraphicState() override;

    unsigned getSetFlags() const;
    // Replaces the set flags and the write flags (missing colours of bits 0x1 / 0x8 are made
    // as gray 0).
    void setSetFlags(unsigned flags);

    QXCommonNS::QXPtr<QXPDFEditColor> getFillColor() const;
    void setFillColor(QXCommonNS::QXPtr<QXPDFEditColor> color);
    QXCommonNS::QXPtr<QXPDFEditColor> getStrokeColor() const;
    void setStrokeColor(QXCommonNS::QXPtr<QXPDFEditColor> color);
    float getLineWidth() const;
    void setLineWidth(float width);
    int getLineCap() const;
    void setLineCap(int cap);
    int getLineJoin() const;
    void setLineJoin(int join);
    float getMiterLimit() const;
    void setMiterLimit(float limit);
    const QXPDFNS::QXPDFDashPattern& getDashPattern() const;
    void setDashPattern(const QXPDFNS::QXPDFDashPattern& pattern);

    // The last ExtGState; null when none.
    QXCommonNS::QXPtr<QXPDFEditExtGState> getExtGState() const;
    int getExtGStateCount() const;
    QXCommonNS::QXPtr<QXPDFEditExtGState> getExtGState(int index) const;
    // Adds a copy (one object per resource name, kept in place).
    void setExtGState(QXCommonNS::QXPtr<QXPDFEditExtGState> extGState);
    // Empties both ExtGState lists; the flags stay.
    void removeExtGState();

    QXCommonNS::QXName getRenderingIntent() const;
    void setRenderingIntent(const QXCommonNS::QXName& intent);
    float getFlatness() const;
    void setFlatness(float flatness);

    // The operator text a write of this state gives: with changedOnly the write flags (as a
    // pending write takes them), else every set field.
    std::string serialize(bool changedOnly);

    QXPDFEditGraphicStateImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditGraphicStateImpl* m_impl;
};

} // namespace QXPDFEditNS
