// A form XObject drawn with Do: the form's own content as a nested QXPDFEditContent, its matrix
// and box, its placement, and use counts of the XObject names that its content draws.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditElement.h"
#include "quillet/QXPDFEditFormAttrs.h"

namespace QXPDFEditNS {

class QXPDFEditFormImpl;

class QUILLET_EXPORT QXPDFEditForm : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditForm, QXPDFEditElement, 0xDE4C7A19)
public:
    QXPDFEditForm();
    // Wraps an existing form.
    explicit QXPDFEditForm(QXCommonNS::QXPtr<QXPDFNS::QXPDFForm> form);
    // A new form in `document` with the given attributes (shared), placed with `matrix`; it is
    // entered into the resources under a new name when first written. Without a document the form
    // is made when setContent first needs it.
    QXPDFEditForm(QXCommonNS::QXPtr<QXPDFEditFormAttrs> attrs, const QXCommonNS::QXTransMatrix& matrix,
                  QXPDFNS::QXPDF* document = nullptr);
    ~QXPDFEditForm() override = default;

    PDFEditObjectType getType() const override { return Form; }

    // The kept form, else the form of the Do operator (borrowed, may be null).
    QXPDFNS::QXPDFForm* getQXPDFForm() const;
    // The form's content, parsed on the first call (flags as QXPDFEditPage::getContent); null when
    // there is no form or content, or the parse fails.
    QXCommonNS::QXPtr<QXPDFEditContent> getContent(unsigned flags);
    // Writes the content as the form's content stream.
    void setContent(QXPDFEditContent* content);

    QXCommonNS::QXName getResourceName() const;
    void setResourceName(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFEditFormAttrs> getAttrs();
    void setAttrs(QXCommonNS::QXPtr<QXPDFEditFormAttrs> attrs);
    // Gives the element a private copy of its form under a new resource name.
    bool cloneResource();
    QXPDFNS::QXPDFObjectIdPair getObjectId() const;

    QXPDFEditFormImpl* getFormImpl() const;
};

} // namespace QXPDFEditNS
