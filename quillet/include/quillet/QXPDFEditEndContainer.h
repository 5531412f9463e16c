// A lone end mark of a marked-content sequence, written as EMC. It also serves as the marker
// reported to the element callback after a top-level container's content during a parse.
#pragma once

#include "quillet_export.h"

#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QUILLET_EXPORT QXPDFEditEndContainer : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditEndContainer, QXPDFEditElement, 0xE5187FD6)
public:
    QXPDFEditEndContainer();
    ~QXPDFEditEndContainer() override = default;

    PDFEditObjectType getType() const override { return EndContainer; }
};

} // namespace QXPDFEditNS
