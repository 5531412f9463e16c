// The hidden implementation of QXPDFEditTextState with the comparison and writer that text
// elements and items use.
#pragma once

#include "qxpdfedit/QXPDFEditTextState.h"

namespace QXPDFEditNS {

class QXPDFEditContentImpl;
class QXPDFEditFont;

class QXPDFEditTextStateImpl {
public:
    QXPDFEditTextStateImpl() = default;
    QXPDFEditTextStateImpl(const QXPDFEditTextStateImpl& other); // saved write flags 0
    QXPDFEditTextStateImpl& operator=(const QXPDFEditTextStateImpl& other); // keeps saved flags
    virtual ~QXPDFEditTextStateImpl();

    void fold();
    // fold, then bit into write and set flags.
    void touch(unsigned bit);

    // Called on the earlier state (ctx may be null): the bits to write to go to next.
    unsigned getChangedFlags(QXPDFEditContentImpl* ctx, QXPDFEditTextStateImpl& next);
    // Appends the operators of the bits in mask & write flags to ctx's target.
    void writeState(QXPDFEditContentImpl* ctx, unsigned mask);

    unsigned setFlags = 0;
    unsigned writeFlags = 0;
    unsigned savedWriteFlags = 0;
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
