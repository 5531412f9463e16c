// The clipping path that applies to an element: the ordered clipping elements (paths written
// with "W n" / "W* n", text objects in a clipping render mode, marked-content containers that
// hold such text) whose clipping operations were in force when the element was drawn.
// Every element keeps its own copy; copies share the clipping elements themselves.
#pragma once

#include "quillet_export.h"

#include "quillet/QXPDFEditObject.h"

namespace QXPDFEditNS {

class QXPDFEditClipImpl;

class QUILLET_EXPORT QXPDFEditClip : public QXPDFEditObject {
    QX_DECLARE_TYPE(QXPDFEditClip, QXPDFEditObject, 0x1E3018CA)
public:
    QXPDFEditClip();
    // A new clip over the same elements; the copy has no owner.
    QXPDFEditClip(const QXPDFEditClip& other);
    ~QXPDFEditClip() override = default;

    PDFEditObjectType getType() const override { return Clip; }

    int getElementCount() const;
    // Appends a clipping element: a path, a text object or a marked-content container; any
    // other kind is ignored.
    void appendElement(QXCommonNS::QXPtr<QXPDFEditElement> element);
    // Null when the index is out of range.
    QXCommonNS::QXPtr<QXPDFEditElement> getElement(int index) const;
    // False when the index is out of range or the clip belongs to a marked-content container.
    bool removeElement(int index);

    // Same number of elements, the very same element objects in the same order.
    bool isSameClip(const QXPDFEditClip* other) const;
    // Both have elements and their first elements are the same object.
    bool hasSameElem(const QXPDFEditClip* other) const;

    QXPDFEditClipImpl* getImpl() const;
};

} // namespace QXPDFEditNS
