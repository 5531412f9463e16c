/*
 * Represents a single marked-content point, a tag with optional properties that encloses nothing.
 * The facade reads and changes the mark data in its implementation, and writing turns that data
 * into one MP or DP operator.
 */
#include "quillet/QXPDFEditMCPlace.h"

#include "QXPDFEditBeginContainerImpl.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditMCContainerImpl.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFObject;

QXPDFEditMCPlace::QXPDFEditMCPlace(const QXName& tag) {
    auto* impl = new QXPDFEditMCPlaceImpl();
    impl->mark.tag = tag;
    setImplObject(impl);
}

// A null object stays null here, unlike in the container's constructor, so the point is then
// written as a plain MP.
QXPDFEditMCPlace::QXPDFEditMCPlace(const QXName& tag, QXPtr<QXPDFObject> properties) : QXPDFEditMCPlace(tag) {
    getPlaceImpl()->mark.properties = std::move(properties);
}

QXPDFEditMCPlaceImpl* QXPDFEditMCPlace::getPlaceImpl() const { return static_cast<QXPDFEditMCPlaceImpl*>(m_impl); }
QXName QXPDFEditMCPlace::getTag() const { return getPlaceImpl()->mark.tag; }
void QXPDFEditMCPlace::setTag(const QXName& tag) { getPlaceImpl()->mark.tag = tag; }
bool QXPDFEditMCPlace::hasProperties() const { return getPlaceImpl()->mark.hasProperties(); }
QXName QXPDFEditMCPlace::getPropertiesName() const { return getPlaceImpl()->mark.propertiesName; }
// A non-empty name wins over a property object when the operator is made; clearing it brings the
// object back into use.
void QXPDFEditMCPlace::setProperties(const QXName& name) { getPlaceImpl()->mark.propertiesName = name; }
QXPtr<QXPDFObject> QXPDFEditMCPlace::getProperties() const { return getPlaceImpl()->mark.properties; }
void QXPDFEditMCPlace::setProperties(QXPtr<QXPDFObject> properties) {
    getPlaceImpl()->mark.properties = std::move(properties);
}

void QXPDFEditMCPlaceImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    if (ctx && ctx->getTarget()) ctx->getTarget()->append(mark.makePointOperator()->serialize(), true);
}

// A point draws nothing and has no extent, so both matrices are zero, in line with its empty
// boxes.
QXTransMatrix QXPDFEditMCPlaceImpl::getPageMatrix() const { return zeroMatrix(); }
QXTransMatrix QXPDFEditMCPlaceImpl::getContentMatrix() const { return zeroMatrix(); }

} // namespace QXPDFEditNS
