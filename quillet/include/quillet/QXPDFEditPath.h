// One path: construction items followed by a painting operator, or by "W n" / "W* n" when the
// path clips.
#pragma once

#include "quillet_export.h"

#include <cstdint>

#include "quillet/QXPDFEditElement.h"
#include "quillet/QXPDFEditPathItem.h"

namespace QXPDFEditNS {

class QXPDFEditPathImpl;

// Paint operation bits.
enum QXPDFEditPaintOp : uint16_t {
    PaintClose = 0x1,
    PaintStroke = 0x2,
    PaintFill = 0x4, // nonzero winding rule
    PaintFillEvenOdd = 0x8,
};

class QUILLET_EXPORT QXPDFEditPath : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditPath, QXPDFEditElement, 0x4AFB616B)
public:
    // An empty painted path without paint operation.
    QXPDFEditPath();
    ~QXPDFEditPath() override = default;

    PDFEditObjectType getType() const override { return Path; }

    uint16_t getPaintOp() const;
    void setPaintOp(uint16_t op);
    // The item's owner becomes this path; m and re start a new subpath.
    void appendItem(QXCommonNS::QXPtr<QXPDFEditPathItem> item);
    int getItemCount() const;
    // Null when the index is out of range.
    QXCommonNS::QXPtr<QXPDFEditPathItem> getItem(int index) const;

    QXPDFEditPathImpl* getPathImpl() const;
};

} // namespace QXPDFEditNS
