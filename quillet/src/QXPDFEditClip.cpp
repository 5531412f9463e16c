/*
 * Keeps the ordered elements that together form a clip, and adjusts them as they join or leave it.
 * The public class forwards to the implementation, whose copies share the same element objects, so
 * a change made to an element is seen through each copy. Appending settles the q count, the path
 * kind and the BT and ET of neighbouring text containers. Removing also corrects the owner, the
 * element that holds this copy, so that it keeps its place.
 */
#include "quillet/QXPDFEditClip.h"

#include "quillet/QXPDFEditTextItem.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditElementImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditPathImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace QXPDFEditNS {

// ---- QXPDFEditClipImpl ------------------------------------------------------------------------

QXPDFEditClipImpl::QXPDFEditClipImpl(const QXPDFEditClipImpl& other)
    : QXPDFEditObjectImpl(other), startsNewClip(other.startsNewClip), elements(other.elements),
      innerCmFlags(other.innerCmFlags), owner(nullptr) {
    // The copy gets its own public object, so it must not keep the pointer to the source's.
    facade = nullptr;
}

QXPDFEditElementImpl* QXPDFEditClipImpl::elementImpl(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return elements[size_t(index)]->getImpl();
}

void QXPDFEditClipImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    for (const auto& e : elements)
        e->getImpl()->writeOperators(ctx);
}

bool QXPDFEditClipImpl::appendElement(const QXPtr<QXPDFEditElement>& element) {
    if (!element)
        return false;
    QXPDFEditElementImpl* e = element->getImpl();
    switch (e->getType()) {
    case QXPDFEditObject::MCContainer: {
        auto* added = static_cast<QXPDFEditMCContainerImpl*>(e);
        QXPDFEditElementImpl* last = elements.empty() ? nullptr : elements.back()->getImpl();
        // With containers A, B and C that each start with both flags set, adding B drops A's ET
        // and B's BT. Adding C changes nothing, because B no longer has a BT of its own, so C
        // opens a new text object.
        if (added->etAfter && last && last->getType() == QXPDFEditObject::MCContainer) {
            auto* previous = static_cast<QXPDFEditMCContainerImpl*>(last);
            if (previous->referenceCount == 0 && previous->btBefore) {
                // Consecutive clipping-text containers share one BT ... ET.
                previous->etAfter = false;
                added->btBefore = false;
            }
        }
        break;
    }
    case QXPDFEditObject::Path: {
        auto* path = static_cast<QXPDFEditPathImpl*>(e);
        // The element itself is changed: bit 0x8 of its paint operator selects the even-odd rule,
        // otherwise nonzero winding applies.
        path->kind = (path->paintOp & 0x8) ? QXPDFEditPathImpl::ClipEvenOdd : QXPDFEditPathImpl::ClipNonZero;
        break;
    }
    case QXPDFEditObject::Text:
        break;
    default:
        // Refused before the list or the element has been changed.
        return false;
    }
    // Only the first element of a clip that adds to an existing one gets the extra q;
    // removeElement takes qBefore off the owner's qAfter again.
    if (elements.empty() && !startsNewClip)
        e->qBefore += 1;
    if (!startsNewClip)
        innerCmFlags.push_back(e->innerCmSet);
    elements.push_back(element);
    return true;
}

bool QXPDFEditClipImpl::removeElement(int index) {
    if (index < 0 || index >= count())
        return false;
    if (owner && owner->getType() == QXPDFEditObject::MCContainer)
        return false;
    // This reference keeps the element alive after the erase, since r is still read below.
    QXPtr<QXPDFEditElement> removed = elements[size_t(index)];
    QXPDFEditElementImpl* r = removed->getImpl();
    if (owner) {
        if (owner->getType() == QXPDFEditObject::Text) {
            // Items placed by the parser take over the removed element's matrix, so it has to be
            // read before the erase.
            const QXTransMatrix R = r->getMatrix(true);
            auto* text = static_cast<QXPDFEditTextImpl*>(owner);
            for (const auto& item : text->items) {
                QXPDFEditTextItemImpl* it = implOf(item.get());
                if (it->positionedByParser)
                    it->applyTextMatrix(it->matrix * R, true);
            }
            elements.erase(elements.begin() + index);
        } else {
            // The owner keeps its whole matrix: what the clipping element's matrix did for it
            // moves into the owner's own cm.
            const QXTransMatrix whole = owner->getMatrix(true);
            elements.erase(elements.begin() + index);
            owner->setMatrix(whole, true);
        }
        // The restores that matched the removed element's saves go too, and the count stops at 0:
        // qAfter 1 with qBefore 2 gives 0.
        if (r->qBefore > 0)
            owner->qAfter = std::max(0, owner->qAfter - r->qBefore);
    } else {
        elements.erase(elements.begin() + index);
    }
    return true;
}

// Compares element identity in order, not geometry: a fresh copy is the same clip, two equal but
// separate paths are not, and two empty clips are.
bool QXPDFEditClipImpl::isSameClip(const QXPDFEditClipImpl& other) const {
    if (elements.size() != other.elements.size())
        return false;
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i] != other.elements[i])
            return false;
    return true;
}

// Looks at the first element only; an empty clip shares nothing.
bool QXPDFEditClipImpl::hasSameElem(const QXPDFEditClipImpl& other) const {
    return !elements.empty() && !other.elements.empty() && elements.front() == other.elements.front();
}

// ---- QXPDFEditClip ----------------------------------------------------------------------------

QXPDFEditClip::QXPDFEditClip() { setImplObject(new QXPDFEditClipImpl); }

QXPDFEditClip::QXPDFEditClip(const QXPDFEditClip& other) : QXPDFEditObject() {
    setImplObject(new QXPDFEditClipImpl(*other.getImpl()));
}

QXPDFEditClipImpl* QXPDFEditClip::getImpl() const { return static_cast<QXPDFEditClipImpl*>(m_impl); }

int QXPDFEditClip::getElementCount() const { return getImpl()->count(); }
// The result is dropped, so a caller sees a refused element only by the unchanged count.
void QXPDFEditClip::appendElement(QXPtr<QXPDFEditElement> element) { getImpl()->appendElement(element); }

QXPtr<QXPDFEditElement> QXPDFEditClip::getElement(int index) const {
    if (index < 0 || index >= getImpl()->count())
        return nullptr;
    return getImpl()->elements[size_t(index)];
}

bool QXPDFEditClip::removeElement(int index) { return getImpl()->removeElement(index); }

bool QXPDFEditClip::isSameClip(const QXPDFEditClip* other) const {
    return other && getImpl()->isSameClip(*other->getImpl());
}

bool QXPDFEditClip::hasSameElem(const QXPDFEditClip* other) const {
    return other && getImpl()->hasSameElem(*other->getImpl());
}

} // namespace QXPDFEditNS
