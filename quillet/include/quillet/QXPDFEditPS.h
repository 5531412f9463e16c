// The Do of a PostScript XObject, carried through unchanged.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditPSImpl;

class QUILLET_EXPORT QXPDFEditPS : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditPS, QXPDFEditElement, 0xE0E2DF3F)
public:
    QXPDFEditPS();
    ~QXPDFEditPS() override = default;

    PDFEditObjectType getType() const override { return PS; }

    QXCommonNS::QXName getResourceName() const;
    // A different name replaces the operator (when there is one) by a Do of that name.
    void setResourceName(const QXCommonNS::QXName& name);

    QXPDFEditPSImpl* getPSImpl() const;
};

} // namespace QXPDFEditNS
