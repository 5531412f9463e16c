/*
 * Ties each facade to the implementation it owns: setImplObject deletes the previous one and sets
 * the back pointers, and the destructor deletes the last.
 */
#include "quillet/QXPDFEditObject.h"

#include "quillet/QXPDFEditElement.h"
#include "QXPDFEditObjectImpl.h"

namespace QXPDFEditNS {

QXPDFEditObject::~QXPDFEditObject() {
    delete m_impl;
}

void QXPDFEditObject::setImplObject(QXPDFEditObjectImpl* impl) {
    // Without this test, setting the same object again would delete it and then keep using it.
    if (impl == m_impl)
        return;
    delete m_impl;
    m_impl = impl;
    if (m_impl) {
        m_impl->facade = this;
        m_impl->elementFacade = dynamic_cast<QXPDFEditElement*>(this);
    }
}

int QXPDFEditObject::getOpeNo() const {
    return m_impl ? m_impl->opeNo : -1;
}

} // namespace QXPDFEditNS
