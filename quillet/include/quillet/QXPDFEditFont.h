// One font selected with Tf: the PDF library's font, its size, bold and italic flags and the
// resource name it is written under.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFFont.h"
#include "quillet/QXPDFEditFontAttrs.h"
#include "quillet/QXPDFEditObject.h"

namespace QXPDFEditNS {

class QXPDFEditFontImpl;

class QUILLET_EXPORT QXPDFEditFont : public QXPDFEditObject {
    QX_DECLARE_TYPE(QXPDFEditFont, QXPDFEditObject, 0xE4A76A43)
public:
    QXPDFEditFont();
    // The resource name becomes the font's own resource name when it has one.
    QXPDFEditFont(QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> font, float size, bool bold = false, bool italic = false);
    ~QXPDFEditFont() override = default;

    PDFEditObjectType getType() const override { return Font; }

    // The font of the Tf operator when there is one, else the constructor's (borrowed, may be null).
    QXPDFNS::QXPDFFont* getQXPDFFont() const;
    float getFontSize() const;
    bool isBold() const;
    bool isItalic() const;
    QXCommonNS::QXName getResourceName() const;
    void setResourceName(const QXCommonNS::QXName& name);
    // The attributes, filled from the font on every call (the same object each time).
    QXCommonNS::QXPtr<QXPDFEditFontAttrs> getAttrs();

    QXPDFEditFontImpl* getImpl() const;
};

} // namespace QXPDFEditNS
