// The hidden implementations of the PostScript XObject and shading elements.
#pragma once

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditPS.h"
#include "quillet/QXPDFEditShading.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

class QXPDFEditPSImpl : public QXPDFEditElementImpl {
public:
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::PS; }

    QXCommonNS::QXName resourceName;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorXObjectPS> doOperator;
};

class QXPDFEditShadingImpl : public QXPDFEditElementImpl {
public:
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::Shading; }
    QXPDFNS::QXPDFRect getBBox() override;
    // The shading's /BBox (else the unit square) placed through the element's matrix.
    QXQuadPoint getQuadPoint() override;

    QXCommonNS::QXName resourceName;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorShadingPattern> shOperator;
};

inline QXPDFEditPSImpl* implOf(const QXPDFEditPS* p) { return p ? p->getPSImpl() : nullptr; }
inline QXPDFEditShadingImpl* implOf(const QXPDFEditShading* s) { return s ? s->getShadingImpl() : nullptr; }

} // namespace QXPDFEditNS
