// The hidden implementations of the begin and end marks.
#pragma once

#include "quillet/QXPDFEditBeginContainer.h"
#include "quillet/QXPDFEditEndContainer.h"
#include "QXPDFEditElementImpl.h"
#include "QXPDFEditMarkData.h"

namespace QXPDFEditNS {

class QXPDFEditBeginContainerImpl : public QXPDFEditElementImpl {
public:
    // Appends BDC or BMC to the target.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::BeginContainer; }
    // A mark has no geometry and owns no content: six zeros.
    QXCommonNS::QXTransMatrix getPageMatrix() const override;
    QXCommonNS::QXTransMatrix getContentMatrix() const override;

    QXPDFEditMarkData mark;
};

class QXPDFEditEndContainerImpl : public QXPDFEditElementImpl {
public:
    // Appends EMC to the target.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::EndContainer; }
    QXCommonNS::QXTransMatrix getPageMatrix() const override;
    QXCommonNS::QXTransMatrix getContentMatrix() const override;
};

// The all-zero matrix that marks answer.
inline QXCommonNS::QXTransMatrix zeroMatrix() { return QXCommonNS::QXTransMatrix(0, 0, 0, 0, 0, 0); }

} // namespace QXPDFEditNS
