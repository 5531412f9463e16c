// The matrix and bounding box of a form XObject element.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFEditNS {

class QXPDFEditFormAttrsImpl;

class QUILLET_EXPORT QXPDFEditFormAttrs : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditFormAttrs, QXCommonNS::QXRCObject, 0xEF38B547)
public:
    // The identity matrix and an all-zero box.
    QXPDFEditFormAttrs();
    ~QXPDFEditFormAttrs() override;

    QXCommonNS::QXTransMatrix getMatrix() const;
    void setMatrix(const QXCommonNS::QXTransMatrix& matrix);
    QXPDFNS::QXPDFRect getBBox() const;
    void setBBox(const QXPDFNS::QXPDFRect& bbox);

    QXPDFEditFormAttrsImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditFormAttrs(const QXPDFEditFormAttrs&) = delete;
    QXPDFEditFormAttrs& operator=(const QXPDFEditFormAttrs&) = delete;
    QXPDFEditFormAttrsImpl* m_impl;
};

} // namespace QXPDFEditNS
