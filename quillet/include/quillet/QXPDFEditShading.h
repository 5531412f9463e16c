// The sh operator: a shading painted over the current clipping region.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditShadingImpl;

class QUILLET_EXPORT QXPDFEditShading : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditShading, QXPDFEditElement, 0x5DD5470A)
public:
    QXPDFEditShading();
    ~QXPDFEditShading() override = default;

    PDFEditObjectType getType() const override { return Shading; }

    QXCommonNS::QXName getResourceName() const;
    // Stores the name and makes a new sh operator of it.
    void setResourceName(const QXCommonNS::QXName& name);

    QXPDFEditShadingImpl* getShadingImpl() const;
};

} // namespace QXPDFEditNS
