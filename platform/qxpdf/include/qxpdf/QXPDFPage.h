// Pages and form XObjects.
#pragma once

#include "qxpdf_export.h"

#include <memory>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {

class QXPDF;
class QXPDFForm;

// Form XObjects nest at most this deep; deeper (or cyclic) forms are not entered.
constexpr int QXPDF_MAX_FORM_DEPTH = 28;

class QXPDF_EXPORT QXPDFPage : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFPage, QXCommonNS::QXRCObject, 0x51D00070)
public:
    using ResourceType = QXPDFResourceType;

    QXPDFPage(std::shared_ptr<QXPDFDocData> doc, QXPDFHandle page, int pageNumber);
    ~QXPDFPage() override;

    int getPageNumber() const { return m_pageNumber; } // 1-based
    QXPDFObjectIdPair getObjectId() const;
    QXCommonNS::QXPtr<QXPDFObject> getQXPDFObject() const;

    // /Rotate as stored (inherited through the page tree), 0 when absent or not an integer.
    int getRotate() const;
    // /MediaBox (inherited); a missing or unusable one gives US Letter (0 0 612 792) and false.
    bool getMediaBox(QXPDFRect& out) const;
    QXPDFRect getMediaBox() const;
    // The other boxes, normalised and clipped to the media box. CropBox is inherited; Bleed,
    // Trim and Art boxes are not. When the page has no such box: with useDefault the fallback of
    // ISO 32000 (CropBox -> MediaBox; the others -> CropBox) is stored in `out` and the result is
    // true; without it, false and `out` unchanged.
    bool getCropBox(QXPDFRect& out, bool useDefault = true) const;
    bool getBleedBox(QXPDFRect& out, bool useDefault = true) const;
    bool getTrimBox(QXPDFRect& out, bool useDefault = true) const;
    bool getArtBox(QXPDFRect& out, bool useDefault = true) const;

    // Reads the page's content (all /Contents streams as one). Never null; a page without
    // content gives an empty content.
    QXCommonNS::QXPtr<QXPDFContent> beginContent();
    // Reads a form XObject invoked from `parent` (null: from this page's initial state): the
    // form's state starts as the parent's current state with the form matrix concatenated; the
    // form's own resources apply (the page's when it has none). Null when the form is nested
    // deeper than QXPDF_MAX_FORM_DEPTH or already being read by one of the parents (a cycle), or
    // when the page's work budget (shared by its content and every form read from it) is spent.
    // The parent is not owned: the caller keeps it while the form's content is read.
    QXCommonNS::QXPtr<QXPDFContent> beginContent(QXPDFForm* form, QXPDFContent* parent);

    // The page's effective /Resources (inherited); null when none.
    QXCommonNS::QXPtr<QXPDFObject> getResource() const;
    // dict[key] with references resolved; null when absent or dict is not a dictionary.
    QXCommonNS::QXPtr<QXPDFObject> lookupDictionary(const QXPDFObject& dict, const QXPDFName& key) const;
    // A name not yet used in the page's resources of that type ("GS1", "Im3" ...).
    QXPDFName getNewResourceName(ResourceType type) const;

    // Replaces the page's content by the content's appended text (one new stream).
    bool setContent(QXPDFContent* content);
    // Inserts the appended text as a new stream into /Contents at position (-1: after the rest).
    bool insertContent(QXPDFContent* content, int position = -1);

    const QXPDFHandle& getHandle() const { return m_page; }
    const std::shared_ptr<QXPDFDocData>& getDocData() const { return m_doc; }

private:
    std::shared_ptr<QXPDFDocData> m_doc;
    QXPDFHandle m_page;
    int m_pageNumber = 0;
};

class QXPDF_EXPORT QXPDFForm : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFForm, QXCommonNS::QXRCObject, 0x51D00071)
public:
    // The form XObject of a stream (no check beyond being a stream: see isForm()).
    explicit QXPDFForm(const QXPDFObject& stream);
    // A new empty form in the document (BBox 0 0 0 0, identity matrix, no resources).
    explicit QXPDFForm(QXPDF& doc);
    ~QXPDFForm() override;

    bool isForm() const; // a stream with /Subtype /Form
    QXPDFObjectIdPair getObjectId() const;
    QXCommonNS::QXPtr<QXPDFObject> getQXPDFObject() const;
    // Checks that the form's stream can be read (decodes it once); false when damaged.
    bool retrieve();

    QXCommonNS::QXTransMatrix getMatrix() const; // identity when absent or unusable
    void setMatrix(const QXCommonNS::QXTransMatrix& m);
    QXPDFRect getBBox() const;
    void setBBox(const QXPDFRect& box);
    QXCommonNS::QXPtr<QXPDFObject> getResources() const; // null when the form has none
    void setResources(const QXPDFObject& resources);
    QXCommonNS::QXPtr<QXPDFObject> lookupDictionary(const QXPDFObject& dict, const QXPDFName& key) const;
    QXPDFName getNewResourceName(QXPDFResourceType type) const;

    // Reads the form on its own (no page): initial state with the form matrix.
    QXCommonNS::QXPtr<QXPDFContent> beginContent();
    // Replaces the form's data by the content's appended text.
    bool setContent(QXPDFContent* content);

    const QXPDFHandle& getHandle() const { return m_stream; }
    const std::shared_ptr<QXPDFDocData>& getDocData() const { return m_doc; }

private:
    std::shared_ptr<QXPDFDocData> m_doc;
    QXPDFHandle m_stream;
};

} // namespace QXPDFNS
