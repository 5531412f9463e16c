// Narrowing of element implementations by their kind, for the content core's own code.
#pragma once

#include "QXPDFEditContentImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditTextImpl.h"

namespace QXPDFEditNS {

inline QXPDFEditTextImpl* asText(QXPDFEditElementImpl* e) {
    return e && e->getType() == QXPDFEditObject::Text ? static_cast<QXPDFEditTextImpl*>(e) : nullptr;
}

inline QXPDFEditMCContainerImpl* asContainer(QXPDFEditElementImpl* e) {
    return e && e->getType() == QXPDFEditObject::MCContainer ? static_cast<QXPDFEditMCContainerImpl*>(e) : nullptr;
}

// The nested content of a container; null when it has none.
inline QXPDFEditContentImpl* nestedOf(QXPDFEditMCContainerImpl* mc) {
    return mc && mc->content ? mc->content->getImpl() : nullptr;
}

} // namespace QXPDFEditNS
