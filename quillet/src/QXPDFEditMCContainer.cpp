/*
 * Holds a nested content between a begin mark and EMC, and writes the two as one element. The
 * container points to its content and the content points back, so setContent and the destructor
 * keep that back pointer in step. Writing also emits the q and Q operators that the flags ask for,
 * and tallies them on the nested content before it is serialized. The bounding box is gathered
 * from the nested elements on demand.
 */
#include "quillet/QXPDFEditMCContainer.h"

#include <algorithm>

#include "QXPDFEditContentImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFObject;
using QXPDFNS::QXPDFRect;

QXPDFEditMCContainer::QXPDFEditMCContainer(const QXName& tag) {
    auto* impl = new QXPDFEditMCContainerImpl();
    impl->mark.tag = tag;
    setImplObject(impl);
}

// A null object is turned into an empty dictionary, so the container still has properties and
// opens with BDC rather than BMC.
QXPDFEditMCContainer::QXPDFEditMCContainer(const QXName& tag, QXPtr<QXPDFObject> properties)
    : QXPDFEditMCContainer(tag) {
    getContainerImpl()->mark.properties = properties ? std::move(properties) : QXPDFObject::newDictionary();
}

QXPDFEditMCContainerImpl* QXPDFEditMCContainer::getContainerImpl() const {
    return static_cast<QXPDFEditMCContainerImpl*>(m_impl);
}
QXName QXPDFEditMCContainer::getTag() const { return getContainerImpl()->mark.tag; }
void QXPDFEditMCContainer::setTag(const QXName& tag) { getContainerImpl()->mark.tag = tag; }
bool QXPDFEditMCContainer::hasProperties() const { return getContainerImpl()->mark.hasProperties(); }
QXName QXPDFEditMCContainer::getPropertiesName() const { return getContainerImpl()->mark.propertiesName; }
// The property object is left in place, but a non-empty name takes precedence over it when the
// mark is written.
void QXPDFEditMCContainer::setProperties(const QXName& name) { getContainerImpl()->mark.propertiesName = name; }
QXPtr<QXPDFObject> QXPDFEditMCContainer::getProperties() const { return getContainerImpl()->mark.properties; }
void QXPDFEditMCContainer::setProperties(QXPtr<QXPDFObject> properties) {
    getContainerImpl()->mark.properties = std::move(properties);
}
QXPtr<QXPDFEditContent> QXPDFEditMCContainer::getContent() const { return getContainerImpl()->content; }
void QXPDFEditMCContainer::setContent(QXPtr<QXPDFEditContent> content) { getContainerImpl()->setContent(content); }
void QXPDFEditMCContainer::outputMark(bool on) { getContainerImpl()->outputMark = on; }

// ---- implementation --------------------------------------------------------------------------

QXPDFEditMCContainerImpl::~QXPDFEditMCContainerImpl() {
    // The nested content may outlive the container in a caller's hands.
    if (content && content->getImpl()->container == getFacade()) content->getImpl()->container = nullptr;
}

// Passing null detaches the present content. A content that already holds this container is
// refused silently, and the old one stays.
void QXPDFEditMCContainerImpl::setContent(const QXPtr<QXPDFEditContent>& nested) {
    // A content that holds this container would make it hold itself.
    if (nested && nested->getImpl()->holdsAnywhere(nullptr, this)) return;
    // The old content may have been given to another container since, so its back pointer is
    // cleared only if it still names this one.
    if (content && content != nested && content->getImpl()->container == getFacade())
        content->getImpl()->container = nullptr;
    content = nested;
    if (content) content->getImpl()->setContainer(static_cast<QXPDFEditMCContainer*>(getFacade()));
}

// The order of the steps is the operator order in the stream: the optional BT and ET enclose
// everything, and the q and Q operators come after the begin mark and before the nested content.
void QXPDFEditMCContainerImpl::writeElement(QXPDFEditContentImpl* ctx, QXPDFEditElementImpl* previous) {
    QXPDFNS::QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out) return;
    QXPDFEditContentImpl* nested = content ? content->getImpl() : nullptr;
    if (btBefore) out->append("BT", true);
    if (outputMark) out->append(mark.makeBeginOperator()->serialize(), true);
    if (writeSave) {
        for (int i = 0; i < saveCount; ++i) {
            out->append("q", true);
            // The tally is kept on the nested content, not on ctx, whose counters this method
            // itself only reads.
            if (nested) ++nested->writtenSaveCount;
        }
    }
    if (writeRestore) {
        // Never more Q than there are q open in what has been written.
        const int open = ctx->writtenSaveCount - ctx->writtenRestoreCount;
        if (open > 0) {
            // The limit is stored back in the element. With 3 q and 1 Q written so far, open is 2,
            // and a restoreCount of 5 becomes 2.
            restoreCount = std::min(restoreCount, open);
            for (int i = 0; i < restoreCount; ++i) {
                out->append("Q", true);
                if (nested) ++nested->writtenRestoreCount;
            }
        } else {
            restoreCount = 0;
        }
    }
    if (nested) nested->serialize(ctx, previous);
    // EMC depends on the same flag as the begin mark, so the two are written or left out together.
    if (outputMark) out->append("EMC", true);
    if (etAfter) out->append("ET", true);
}

// Four zeros mean that no box has been worked out yet. Any other stored box is returned without
// looking at the nested elements again.
QXPDFRect QXPDFEditMCContainerImpl::getBBox() {
    if (!(bbox.x0 == 0 && bbox.y0 == 0 && bbox.x1 == 0 && bbox.y1 == 0)) return bbox;
    if (!content) return bbox;
    QXPDFEditContentImpl* nested = content->getImpl();
    QXPDFRect box;
    for (int i = 0; i < nested->getElementCount(); ++i) {
        QXPDFEditElementImpl* e = nested->elementImpl(i);
        if (!e) continue;
        QXPDFRect r = e->getBBox();
        // Corners may come in either order; they are sorted before the union compares them.
        r.normalize();
        // A box that is still empty is replaced, not united, so it adds no corner of its own.
        // Boxes (10, 10, 20, 20) and (30, 5, 40, 15) give (10, 5, 40, 20).
        box = (i == 0 || box.isEmpty()) ? r : TextItemGeometry::unite(box, r);
    }
    bbox = box;
    return bbox;
}

// The nested content lies in the same space as the container; inside a form XObject that space
// still goes through the form's matrix to reach the page.
QXTransMatrix QXPDFEditMCContainerImpl::getContentMatrix() const {
    return ownerContent ? ownerContent->getContentToPageMatrix() : QXTransMatrix();
}

} // namespace QXPDFEditNS
