// The hidden implementation of QXPDFEditClip.
#pragma once

#include <vector>

#include "quillet/QXPDFEditClip.h"
#include "QXPDFEditObjectImpl.h"

namespace QXPDFEditNS {

class QXPDFEditElementImpl;

class QXPDFEditClipImpl : public QXPDFEditObjectImpl {
public:
    QXPDFEditClipImpl() = default;
    // Same operator number, flag, elements (shared) and flags; no owner.
    QXPDFEditClipImpl(const QXPDFEditClipImpl& other);

    // Writes each clipping element's own operators.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    // False for an element of a kind that cannot clip.
    bool appendElement(const QXCommonNS::QXPtr<QXPDFEditElement>& element);
    bool removeElement(int index);
    bool isSameClip(const QXPDFEditClipImpl& other) const;
    bool hasSameElem(const QXPDFEditClipImpl& other) const;

    int count() const { return static_cast<int>(elements.size()); }
    QXPDFEditElementImpl* elementImpl(int index) const;
    // innerCmFlags[j], false beyond its end.
    bool innerCmFlag(int j) const { return j >= 0 && j < static_cast<int>(innerCmFlags.size()) && innerCmFlags[j]; }

    bool startsNewClip = false; // started by the parser where no clip was in force
    std::vector<QXCommonNS::QXPtr<QXPDFEditElement>> elements;
    std::vector<bool> innerCmFlags;        // whether each appended element had a non-identity inner cm
    QXPDFEditElementImpl* owner = nullptr; // not owned: the element that owns this copy
};

inline QXPDFEditClipImpl* implOf(const QXPDFEditClip* c) { return c ? c->getImpl() : nullptr; }

} // namespace QXPDFEditNS
