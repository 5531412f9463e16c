/*
 * Represents the start and end of a marked-content sequence as two separate page elements and
 * writes their operators. The constructors create the implementation, the accessors read or change
 * the mark data in it, and writeOperators later turns that data into text on the content's target.
 * Nothing here pairs a begin with an end, so their balance depends on the order of elements in the
 * content.
 */
#include "quillet/QXPDFEditBeginContainer.h"

#include "quillet/QXPDFEditEndContainer.h"
#include "QXPDFEditBeginContainerImpl.h"
#include "QXPDFEditContentImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace QXPDFEditNS {

void QXPDFEditBeginContainerImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    // Without a context or a target nothing is written, and no error is reported.
    if (QXPDFContent* out = ctx ? ctx->getTarget() : nullptr)
        out->append(mark.makeBeginOperator()->serialize(), true);
}

QXTransMatrix QXPDFEditBeginContainerImpl::getPageMatrix() const { return zeroMatrix(); }
QXTransMatrix QXPDFEditBeginContainerImpl::getContentMatrix() const { return zeroMatrix(); }

void QXPDFEditEndContainerImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    if (QXPDFContent* out = ctx ? ctx->getTarget() : nullptr)
        out->append("EMC", true);
}

QXTransMatrix QXPDFEditEndContainerImpl::getPageMatrix() const { return zeroMatrix(); }
QXTransMatrix QXPDFEditEndContainerImpl::getContentMatrix() const { return zeroMatrix(); }

QXPDFEditBeginContainer::QXPDFEditBeginContainer(const QXName& tag) {
    auto* impl = new QXPDFEditBeginContainerImpl;
    impl->mark.tag = tag;
    setImplObject(impl);
}

QXPDFEditBeginContainer::QXPDFEditBeginContainer(const QXName& tag, QXPtr<QXPDFObject> properties)
    : QXPDFEditBeginContainer(tag) {
    // The delegated constructor has already installed the implementation, so m_impl can be used
    // here.
    static_cast<QXPDFEditBeginContainerImpl*>(m_impl)->mark.properties = std::move(properties);
}

QXPDFEditBeginContainer::QXPDFEditBeginContainer(const QXPDFName& tag, QXPtr<QXPDFObject> properties)
    : QXPDFEditBeginContainer(tag.toQXName(), std::move(properties)) {
}

namespace {
// The cast is unchecked and relies on the constructors above having installed a begin-mark
// implementation.
QXPDFEditMarkData& markOf(QXPDFEditObjectImpl* impl) { return static_cast<QXPDFEditBeginContainerImpl*>(impl)->mark; }
} // namespace

QXName QXPDFEditBeginContainer::getTag() const { return markOf(m_impl).tag; }
bool QXPDFEditBeginContainer::hasProperties() const { return markOf(m_impl).hasProperties(); }
QXName QXPDFEditBeginContainer::getPropertiesName() const { return markOf(m_impl).propertiesName; }
// Sets the name only; a properties object given earlier stays in place.
void QXPDFEditBeginContainer::setProperties(const QXName& name) { markOf(m_impl).propertiesName = name; }
QXPtr<QXPDFObject> QXPDFEditBeginContainer::getProperties() const { return markOf(m_impl).properties; }
void QXPDFEditBeginContainer::setProperties(QXPtr<QXPDFObject> properties) { markOf(m_impl).properties = std::move(properties); }

QXPDFEditEndContainer::QXPDFEditEndContainer() { setImplObject(new QXPDFEditEndContainerImpl); }

} // namespace QXPDFEditNS
