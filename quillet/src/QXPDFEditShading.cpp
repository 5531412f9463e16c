/*
 * Represents a shading painted by name: it writes the shading operator and derives its quad from
 * the shading's BBox, mapped by the element's matrix.
 */
#include "quillet/QXPDFEditShading.h"

#include "QXPDFEditContentImpl.h"
#include "QXPDFEditPSImpl.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFRect;

QXPDFEditShading::QXPDFEditShading() { setImplObject(new QXPDFEditShadingImpl()); }

QXPDFEditShadingImpl* QXPDFEditShading::getShadingImpl() const { return static_cast<QXPDFEditShadingImpl*>(m_impl); }
QXName QXPDFEditShading::getResourceName() const { return getShadingImpl()->resourceName; }

// Name and operator are replaced together, so the text written later uses the same name that
// getResourceName answers.
void QXPDFEditShading::setResourceName(const QXName& name) {
    QXPDFEditShadingImpl* impl = getShadingImpl();
    impl->resourceName = name;
    impl->shOperator = QXPtr<QXPDFNS::QXPDFOperatorShadingPattern>(
        new QXPDFNS::QXPDFOperatorShadingPattern(QXPDFNS::QXPDFName::fromQXName(name)));
}

void QXPDFEditShadingImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    if (shOperator && ctx && ctx->getTarget()) ctx->getTarget()->append(shOperator->serialize(), true);
}

QXPDFRect QXPDFEditShadingImpl::getBBox() { return bboxFromQuad(); }

QXQuadPoint QXPDFEditShadingImpl::getQuadPoint() {
    if (!quad.isEmpty()) return quad;
    // Only a shading read from a stream carries its dictionary.
    const auto* shading = shOperator ? shOperator->getShading().get() : nullptr;
    // Without a shading the quad stays empty, and the next call tries again.
    if (!shading) return quad;
    // The unit square stands in when BBox is missing or unreadable; a matrix scaling by 200 and
    // 100 makes it 200 by 100.
    QXPDFRect r(0, 0, 1, 1);
    // A shading is either a stream with a dictionary or a plain dictionary, so both forms are
    // handled.
    auto dict = shading->isStream() ? shading->getStreamDictionary() : QXPtr<QXPDFNS::QXPDFObject>(const_cast<QXPDFNS::QXPDFObject*>(shading));
    QXPDFRect bbox;
    if (dict) {
        if (auto b = dict->getKey(QXPDFNS::QXPDFName(QXPDFNS::QXPDFNameEnum::BBox)); b && b->getRect(bbox)) {
            // BBox may list its corners in either order.
            bbox.normalize();
            r = bbox;
        }
    }
    quad = TextItemGeometry::mapRect(r, getMatrix(true));
    return quad;
}

} // namespace QXPDFEditNS
