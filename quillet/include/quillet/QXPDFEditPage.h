// The entry to one page's content: parses it (or a given content of the page) into a
// QXPDFEditContent, writes an edited content back as the page's content or after it, tells the
// rotation, and counts the uses of XObject resource names so that an image or form entry no
// element uses any more is deleted from the page's resources.
//
// The page must outlive every content and element parsed from it or written through it.
//
// Errors of this library: operations answer false or a null pointer for what they cannot do;
// a glyph index or count past a text's glyphs throws std::out_of_range; what QPDF throws on a
// damaged object may pass through. Every exception that leaves it is a std::exception.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditObject.h"

namespace QXPDFEditNS {

class QXPDFEditPageImpl;

class QUILLET_EXPORT QXPDFEditPage : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditPage, QXCommonNS::QXRCObject, 0xCB11E321)
public:
    explicit QXPDFEditPage(QXCommonNS::QXPtr<QXPDFNS::QXPDFPage> page);
    QXPDFEditPage(QXCommonNS::QXPtr<QXPDFNS::QXPDF> document, QXCommonNS::QXPtr<QXPDFNS::QXPDFPage> page);
    ~QXPDFEditPage() override;

    QXPDFNS::QXPDFPage* getQXPDFPage() const;

    // Parses the page's content. flags: 0xFFFFFFFF every operator; otherwise bit 0x1 text,
    // 0x2 images, 0x4 keep painted paths, 0x8 shadings. Null when the page yields no content or
    // the parse fails.
    QXCommonNS::QXPtr<QXPDFEditContent> getContent(unsigned flags);
    QXCommonNS::QXPtr<QXPDFEditContent> getContent(QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content, unsigned flags);
    // The parse with every operator and two callbacks (either may be null); a callback that
    // answers false stops the parse and the result is null.
    QXCommonNS::QXPtr<QXPDFEditContent> enumElements(QXPDFEditElementCallback elementCallback, void* elementData,
                                                     QXPDFEditOperatorCallback operatorCallback, void* operatorData);
    QXCommonNS::QXPtr<QXPDFEditContent> enumElements(QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content,
                                                     QXPDFEditElementCallback elementCallback, void* elementData,
                                                     QXPDFEditOperatorCallback operatorCallback, void* operatorData);

    // Writes the content as the page's new content stream / as a stream after the existing ones.
    void setContent(QXPDFEditContent* content);
    void appendContent(QXPDFEditContent* content);
    void setQXPDFContent(QXPDFNS::QXPDFContent* content);
    void appendQXPDFContent(QXPDFNS::QXPDFContent* content);

    // /Rotate folded into 0..359.
    int getRotate() const;

    QXPDFEditPageImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditPage(const QXPDFEditPage&) = delete;
    QXPDFEditPage& operator=(const QXPDFEditPage&) = delete;
    QXPDFEditPageImpl* m_impl;
};

} // namespace QXPDFEditNS
