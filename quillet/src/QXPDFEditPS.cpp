/*
 * Keeps the resource name and Do operator of a PostScript XObject element in step and writes that
 * operator out. An element created by a caller has no operator, so it can hold a name but adds
 * nothing to the content.
 */
#include "quillet/QXPDFEditPS.h"

#include "QXPDFEditContentImpl.h"
#include "QXPDFEditPSImpl.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;

QXPDFEditPS::QXPDFEditPS() { setImplObject(new QXPDFEditPSImpl()); }

QXPDFEditPSImpl* QXPDFEditPS::getPSImpl() const { return static_cast<QXPDFEditPSImpl*>(m_impl); }
QXName QXPDFEditPS::getResourceName() const { return getPSImpl()->resourceName; }

void QXPDFEditPS::setResourceName(const QXName& name) {
    QXPDFEditPSImpl* impl = getPSImpl();
    // Only a parsed element has an operator to rename; a caller's element writes nothing.
    if (name != impl->resourceName && impl->doOperator)
        impl->doOperator = QXPtr<QXPDFNS::QXPDFOperatorXObjectPS>(
            new QXPDFNS::QXPDFOperatorXObjectPS(QXPDFNS::QXPDFName::fromQXName(name)));
    // The name is stored last because the test above compares against the old one, and an
    // unchanged name keeps the existing operator.
    impl->resourceName = name;
}

void QXPDFEditPSImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    if (doOperator && ctx && ctx->getTarget()) ctx->getTarget()->append(doOperator->serialize(), true);
}

} // namespace QXPDFEditNS
