// The hidden implementation of QXPDFEditTextState with the comparison and writer that text
// elements and items use.
#pragma once

#include "quillet/QXPDFEditTextState.h"
#include "QXPDFEditStateFlags.h"

namespace QXPDFEditNS {

class QXPDFEditContentImpl;
class QXPDFEditFont;

class QXPDFEditTextStateImpl : public QXPDFEditStateFlags {
public:
    QXPDFEditTextStateImpl() = default;
    QXPDFEditTextStateImpl(const QXPDFEditTextStateImpl& other);            // saved write flags 0
    QXPDFEditTextStateImpl& operator=(const QXPDFEditTextStateImpl& other); // keeps saved flags
    virtual ~QXPDFEditTextStateImpl();

    // Called on the earlier state (ctx may be null): the bits to write to go to next.
    unsigned getChangedFlags(QXPDFEditContentImpl* ctx, QXPDFEditTextStateImpl& next);
    // Appends the operators of the bits in mask & write flags to ctx's target.
    void writeState(QXPDFEditContentImpl* ctx, unsigned mask);

    double charSpacing = 0;
    double wordSpacing = 0;
    double hScale = 1.0;
    double leading = 0;
    QXCommonNS::QXPtr<QXPDFEditFont> font;
    int renderMode = 0;
    double rise = 0;
};

inline QXPDFEditTextStateImpl* implOf(const QXPDFEditTextState* s) { return s ? s->getImplObject() : nullptr; }

} // namespace QXPDFEditNS
