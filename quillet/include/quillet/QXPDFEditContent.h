// The editable form of one content stream (a page's, a form XObject's, or the nested content of
// a marked-content container): an ordered list of elements. Made by parsing (the page's and the
// form's getContent), by the parser for a container's inside, or empty by a caller. Callers read
// elements by index or operator number, insert, append and remove them, and hand the content
// back to the page or form, which writes it as a new content stream (createQXPDFContent).
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFTypes.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditContentImpl;
class QXPDFEditContentAttrsImpl;
class QXPDFEditMCContainer;

// The matrix and bounding box of a form XObject's content.
class QUILLET_EXPORT QXPDFEditContentAttrs : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditContentAttrs, QXCommonNS::QXRCObject, 0x5B430738)
public:
    QXPDFEditContentAttrs();
    QXPDFEditContentAttrs(const QXCommonNS::QXTransMatrix& matrix, const QXPDFNS::QXPDFRect& bbox);
    ~QXPDFEditContentAttrs() override;

    QXCommonNS::QXTransMatrix getMatrix() const;
    QXPDFNS::QXPDFRect getBBox() const;

    QXPDFEditContentAttrsImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditContentAttrsImpl* m_impl;
};

// Options of removeElement.
enum QXPDFEditRemoveOption : unsigned short {
    RemoveKeepContainer = 0x1,      // act on a container's children only, keep the container
    RemoveContainerMarks = 0x2,     // also switch the container's marks off (implies 0x1)
    RemoveContainerChildren = 0x4,  // remove the container's children that are not containers
    RemoveKeepResourceCounts = 0x8, // nested removals leave resource use counts alone
    RemoveNoSaveCarry = 0x10,       // do not carry unbalanced save/restore counts to neighbours
};

class QUILLET_EXPORT QXPDFEditContent : public QXPDFEditObject {
    QX_DECLARE_TYPE(QXPDFEditContent, QXPDFEditObject, 0xB3BA0D47)
public:
    // An empty content made by a caller.
    QXPDFEditContent();
    // An empty content over the given stream (to be parsed, or a throw-away write target).
    explicit QXPDFEditContent(QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content);
    ~QXPDFEditContent() override = default;

    PDFEditObjectType getType() const override { return Content; }

    int getElementCount() const;
    // Null when the index is out of range.
    QXCommonNS::QXPtr<QXPDFEditElement> getElement(int index) const;
    // The held stream (borrowed); null when none.
    QXPDFNS::QXPDFContent* getQXPDFContent() const;
    QXCommonNS::QXPtr<QXPDFEditContentAttrs> getAttrs() const;
    bool isContainerContent() const;
    QXPDFEditMCContainer* getContainer() const;
    bool isFormContent() const;

    void appendElement(QXCommonNS::QXPtr<QXPDFEditElement> element);
    // 0 <= index <= count; false otherwise (nothing changes).
    bool insertElement(int index, QXCommonNS::QXPtr<QXPDFEditElement> element);
    // options: QXPDFEditRemoveOption bits; the value 1 alone is refused.
    bool removeElement(int index, unsigned short options = 0);

    // The element whose operator number (or, for a text, one of whose items' numbers) is opeNo,
    // searching nested containers; with container true the container that holds a nested one.
    QXCommonNS::QXPtr<QXPDFEditElement> getElementFromOpeNo(int opeNo, bool container = false) const;
    // The index in this content's own list; -1 when not there.
    int getIndexFromOpeNo(int opeNo) const;
    bool removeElementFromOpeNo(int opeNo);

    // Writes the content as a new content stream (balanced q/Q) and returns it.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> createQXPDFContent();

    QXPDFEditContentImpl* getImpl() const;
};

} // namespace QXPDFEditNS
