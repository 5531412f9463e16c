// The hidden implementation of QXPDFEditGraphicState with the operations the parser, the element
// writers and the serialiser use.
#pragma once

#include <vector>

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFColor.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "QXPDFEditStateFlags.h"

namespace QXPDFEditNS {

class QXPDFEditContentImpl;
class QXPDFEditColor;
class QXPDFEditExtGState;

class QXPDFEditGraphicStateImpl : public QXPDFEditStateFlags {
public:
    QXPDFEditGraphicStateImpl();
    // Copy construction: flags copied, saved write flags 0, colours and ExtGStates deep-copied.
    QXPDFEditGraphicStateImpl(const QXPDFEditGraphicStateImpl& other);
    // Assignment: keeps the target's saved write flags; a colour the source lacks stays as it was.
    QXPDFEditGraphicStateImpl& operator=(const QXPDFEditGraphicStateImpl& other);
    virtual ~QXPDFEditGraphicStateImpl();

    void setFillColor(const QXCommonNS::QXPtr<QXPDFEditColor>& color);
    void setStrokeColor(const QXCommonNS::QXPtr<QXPDFEditColor>& color);
    // Set flags become v (missing colours of bits 0x1 / 0x8 made as gray 0).
    void setSetFlags(unsigned v);
    // Write flags become v (missing colours made; named colour spaces flagged to write cs/CS).
    void setWriteFlags(unsigned v);
    // moveToEnd: the parser's gs (the name moves to the end); else in place.
    void addExtGState(const QXCommonNS::QXPtr<QXPDFEditExtGState>& e, bool moveToEnd);

    // Write-flag bits of this state that the other's write flags lack.
    unsigned getMissingFlags(const QXPDFEditGraphicStateImpl& other);
    // Called on the earlier state: the bits whose operators go from this state to next.
    unsigned getChangedFlags(QXPDFEditGraphicStateImpl& next, bool useWriteFlags);
    // Writes the fields in flags & mask in full.
    void writeState(QXPDFEditContentImpl* ctx, unsigned flags, unsigned mask);
    // Writes the fields in mask that differ from the previous state.
    void writeStateDifferences(QXPDFEditContentImpl* ctx, unsigned mask, const QXPDFEditGraphicStateImpl& previous,
                               bool onlyNewNames);
    // Writes the write flags in full (taking the saved flags first); clear drops the written bits.
    bool writePending(QXPDFEditContentImpl* ctx, bool clear);
    // Names the last ExtGState when the state has no name yet.
    bool nameExtGState(QXPDFEditContentImpl* ctx);

    // The value comparison of getChangedFlags for one field bit (true: differ).
    bool fieldDiffers(unsigned bit, const QXPDFEditGraphicStateImpl& other) const;

    QXCommonNS::QXPtr<QXPDFEditColor> fillColor;
    QXCommonNS::QXPtr<QXPDFEditColor> strokeColor;
    double lineWidth = 1.0;
    int lineCap = 0;
    int lineJoin = 0;
    double miterLimit = 10.0;
    QXPDFNS::QXPDFDashPattern dashPattern;
    std::vector<QXCommonNS::QXName> extGStateNames;
    std::vector<QXCommonNS::QXPtr<QXPDFEditExtGState>> extGStates;
    QXCommonNS::QXName renderingIntent;
    double flatness = 0.0;
};

inline QXPDFEditGraphicStateImpl* implOf(const QXPDFEditGraphicState* s) { return s ? s->getImplObject() : nullptr; }

} // namespace QXPDFEditNS
