// The hidden implementations of QXPDFEditForm and QXPDFEditFormAttrs.
#pragma once

#include <map>

#include "qxcommon/QXName.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditTextState.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

class QXPDFEditPageImpl;

class QXPDFEditFormAttrsImpl {
public:
    virtual ~QXPDFEditFormAttrsImpl() = default;
    QXCommonNS::QXTransMatrix matrix;
    QXPDFNS::QXPDFRect bbox;
};

class QXPDFEditFormImpl : public QXPDFEditElementImpl {
public:
    QXPDFEditFormImpl();
    ~QXPDFEditFormImpl() override;

    // ---- element operations ----------------------------------------------------------------------
    // "/Name Do", entering a caller-made form into the resources first.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::Form; }
    void setMatrix(const QXCommonNS::QXTransMatrix& m, bool withClip) override;
    QXPDFNS::QXPDFRect getBBox() override;
    QXQuadPoint getQuadPoint() override;
    QXPDFNS::QXPDFRect getPageBBox() override;
    QXQuadPoint getPageQuadPoint() override;
    // The form's Matrix x the element's matrix x the page matrix of the content that holds it.
    QXCommonNS::QXTransMatrix getContentMatrix() const override;

    // ---- form operations --------------------------------------------------------------------------
    // The kept form, else the Do operator's.
    QXPDFNS::QXPDFForm* getQXPDFForm() const;
    QXCommonNS::QXPtr<QXPDFEditContent> getContent(unsigned flags);
    void setContent(QXPDFEditContent* content);
    QXCommonNS::QXPtr<QXPDFEditFormAttrs> getAttrs();
    bool cloneResource();
    QXPDFNS::QXPDFObjectIdPair getObjectId() const;
    // A new XObject name (form or image kind) from this form's resources; empty when none.
    QXPDFNS::QXPDFName newResourceName(QXPDFNS::QXPDFResourceType type) const;

    // ---- use counts of the XObject names drawn in the form's content --------------------------
    void addImageResource(const QXCommonNS::QXName& name);
    void addFormResource(const QXCommonNS::QXName& name);
    void releaseImageResource(const QXCommonNS::QXName& name);
    void releaseFormResource(const QXCommonNS::QXName& name);

    // ---- data -------------------------------------------------------------------------------------
    QXCommonNS::QXName resourceName;
    bool reRegister = false;                    // enter the form under its name at every write
    QXPDFEditPageImpl* page = nullptr;          // not owned
    QXPDFEditFormImpl* containerForm = nullptr; // not owned: the form whose content holds this Do
    QXPDFEditElementCallback elementCallback = nullptr;
    void* elementData = nullptr;
    QXPDFEditOperatorCallback operatorCallback = nullptr;
    void* operatorData = nullptr;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorXObjectForm> doOperator;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFForm> form;
    mutable QXCommonNS::QXPtr<QXPDFNS::QXPDFForm> doForm; // the Do operator's form, made once
    QXCommonNS::QXPtr<QXPDFEditContent> content;          // the nested content (kind form, owned by this)
    QXCommonNS::QXPtr<QXPDFEditFormAttrs> attrs;
    std::map<QXCommonNS::QXName, int> imageCounts;
    std::map<QXCommonNS::QXName, int> formCounts;
    QXPDFNS::QXPDFRect formBox;                      // all zero: not computed
    QXQuadPoint formQuad;                            // all zero: not computed
    QXCommonNS::QXPtr<QXPDFEditTextState> textState; // written with its rendering mode only
    QXPDFNS::QXPDF* document = nullptr;              // not owned: where a caller's new form is made

private:
    // The form box of the bbox placed through the form matrix and the element matrix.
    void makeFormGeometry();
    QXPDFNS::QXPDFRect formBBoxSource() const;
    // Makes the kept form when the element has none (in the document, else in the page's file).
    bool ensureForm(QXPDFEditPageImpl* pageForNew);
    // A new nested content set up as this form's content.
    void makeNestedContent();
    void releaseName(std::map<QXCommonNS::QXName, int>& counts, const QXCommonNS::QXName& name, bool copyIndirect);
    // Passes a use on to the container form, else the page.
    void passImageUse(const QXCommonNS::QXName& name);
    void passFormUse(const QXCommonNS::QXName& name);
};

inline QXPDFEditFormImpl* implOf(const QXPDFEditForm* f) { return f ? f->getFormImpl() : nullptr; }

} // namespace QXPDFEditNS
