// The base of the hidden implementations of QXPDFEditObject and its subclasses.
#pragma once

#include "quillet/QXPDFEditObject.h"

namespace QXPDFEditNS {

class QXPDFEditContentImpl;

class QXPDFEditObjectImpl {
public:
    QXPDFEditObjectImpl() = default;
    QXPDFEditObjectImpl(const QXPDFEditObjectImpl&) = default;
    QXPDFEditObjectImpl& operator=(const QXPDFEditObjectImpl&) = default;
    virtual ~QXPDFEditObjectImpl() = default;

    // Writes the object's own operators into the content being written; ctx is the
    // implementation of the content that writes (its target is ctx->getTarget()).
    virtual void writeOperators(QXPDFEditContentImpl* ctx) {}

    // The facade that owns this implementation (set by QXPDFEditObject::setImplObject).
    QXPDFEditObject* getFacadeObject() const { return facade; }

    int opeNo = -1;                    // operator number; -1 when not read from an operator
    QXPDFEditObject* facade = nullptr; // not owned: the facade owns this object
    // The facade as an element (null for objects that are not elements); kept so that code run
    // while the facade is being destroyed needs no cast.
    QXPDFEditElement* elementFacade = nullptr;
};

} // namespace QXPDFEditNS
