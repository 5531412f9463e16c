// The text-state parameters of shown text, with set, write and saved write flags as the
// graphics state keeps them. Bits: 0x01 Tc, 0x02 Tw, 0x04 Tz, 0x08 TL, 0x10 Tf, 0x20 Tr, 0x40 Ts.
#pragma once

#include "quillet_export.h"

#include <string>

#include "qxcommon/QXRCObject.h"

namespace QXPDFEditNS {

class QXPDFEditTextStateImpl;
class QXPDFEditFont;

enum QXPDFEditTextStateFlag : unsigned {
    TS_CharSpacing = 0x01,
    TS_WordSpacing = 0x02,
    TS_HScale = 0x04,
    TS_Leading = 0x08,
    TS_Font = 0x10,
    TS_RenderMode = 0x20,
    TS_Rise = 0x40,
    TS_AllFields = 0x7F,
};

class QUILLET_EXPORT QXPDFEditTextState : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditTextState, QXCommonNS::QXRCObject, 0x52C473AB)
public:
    QXPDFEditTextState();
    // Same values and flags, the same font object; saved write flags 0.
    QXPDFEditTextState(const QXPDFEditTextState& other);
    // Keeps this state's saved write flags.
    QXPDFEditTextState& operator=(const QXPDFEditTextState& other);
    ~QXPDFEditTextState() override;

    float getCharSpacing() const;
    void setCharSpacing(float value);
    float getWordSpacing() const;
    void setWordSpacing(float value);
    // Horizontal scaling as a factor (1.0 unscaled).
    float getHScale() const;
    void setHScale(float value);
    float getLeading() const;
    void setLeading(float value);
    QXCommonNS::QXPtr<QXPDFEditFont> getFont() const;
    void setFont(QXCommonNS::QXPtr<QXPDFEditFont> font);
    int getRenderMode() const;
    void setRenderMode(int mode);
    float getTextRize() const;
    void setTextRize(float value);

    unsigned getSetFlags() const;
    // Sets both the set flags and the write flags.
    void setSetFlags(unsigned flags);

    // The operators a full write of the state gives (no Tf for a font without resource name).
    std::string serialize();

    QXPDFEditTextStateImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditTextStateImpl* m_impl;
};

} // namespace QXPDFEditNS
