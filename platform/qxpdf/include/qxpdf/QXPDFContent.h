// A content stream: read operator by operator with the graphics and text state, or written
// by appending operator text.
//
// Reading: QXPDFPage::beginContent() (all the page's /Contents streams as one) or
// beginContent(form, parent) for a form XObject; nextOperator(mask) returns each operator whose
// category bit (OperatorCategories) is in the mask, numbered as QXPDFOperator.h says. Every
// operator is applied to the state whatever the mask. When nextOperator returns an operator:
// - getGraphicState() is the state with that operator applied (after q, Q, cm, gs, colour and
//   text state operators), except that a text-showing operator is seen before its advance: the
//   text matrix is where its first glyph goes. The advance is made when the next operator is read.
// - getTextState() holds the text state parameters with the text matrix and line matrix.
// - getPath() holds the path construction operators since the last painting operator; at a
//   painting operator (or W/W* and the n after it) it is the path being painted.
// Damaged content never fails the read: malformed tokens are skipped, operators with missing or
// mistyped operands are returned as they are and applied where possible, q nesting is bounded,
// and the work per stream is bounded (size and operator count); hasError() tells afterwards.
//
// Writing: QXPDFContent() or QXPDFContent(page/form); append() adds operator text; the set*Resource
// calls register resources in the page's or form's /Resources (made private to that page or form
// before they change) and return the name used. QXPDFPage::setContent / insertContent and
// QXPDFForm::setContent store the appended text as a stream.
#pragma once

#include "qxpdf_export.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFGraphicState.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFOperator.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {

class QXPDFPage;
class QXPDFForm;
class QXPDFFont;
class QXPDFContentReader;

// One path construction operator of the current path, in user space of the operator.
struct QXPDF_EXPORT QXPDFPathSegment {
    QXPDFNameEnum op = QXPDFNameEnum::m; // m l c v y h re
    float v[6] = {0, 0, 0, 0, 0, 0};     // the operands (m l: x y; c: 6; v y: 4; re: x y w h)
    int operatorNo = 0;
};

class QXPDF_EXPORT QXPDFContent : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFContent, QXCommonNS::QXRCObject, 0x51D00060)
public:
    // An empty content to write into (no resources: set*Resource keep the proposed names).
    QXPDFContent();
    // A content to write for a page or a form: resources go to it.
    explicit QXPDFContent(QXPDFPage* page);
    explicit QXPDFContent(QXPDFForm* form);
    // A content that reads the given bytes with the given resources (may be null).
    QXPDFContent(std::string bytes, QXCommonNS::QXPtr<QXPDFObject> resources);
    ~QXPDFContent() override;

    // ---- reading
    QXCommonNS::QXPtr<QXPDFOperator> nextOperator(uint32_t mask = OC_All);
    // The current graphics state (a stable snapshot: see QXPDFGraphicState.h). Never null.
    const QXCommonNS::QXPtr<QXPDFGraphicState>& getGraphicState() const;
    const QXPDFTextState& getTextState() const;
    const std::vector<QXPDFPathSegment>& getPath() const;
    // The number of the last operator read (0 before the first).
    int getOperatorNo() const;
    // True once the read met damage or a limit (the operators read are still good).
    bool hasError() const;
    // True when the content has been read to its end.
    bool isAtEnd() const;

    // What the content belongs to.
    QXCommonNS::QXPtr<QXPDFPage> getPage() const;
    QXCommonNS::QXPtr<QXPDFForm> getForm() const; // null for a page's own content
    // The content that invoked the form: not owned, valid while the caller keeps it.
    QXPDFContent* getParent() const;
    int getFormDepth() const; // 0 for a page's content
    // The resource dictionary operators are resolved in (null when none).
    QXCommonNS::QXPtr<QXPDFObject> getResources() const;
    // The font of a /Font resource name, cached per document; null when missing.
    QXCommonNS::QXPtr<QXPDFFont> lookupFont(const QXPDFName& resourceName) const;

    // ---- writing
    // Appends operator text; with newline a line end follows it.
    void append(std::string_view text, bool newline = true);
    void append(const QXPDFOperator& op, bool newline = true);
    const std::string& getAppendedContent() const;
    // Makes the appended text the bytes this content reads (from operator 1, initial state).
    void makeBufferFromAppendedContent();
    void clearAppendedContent();

    // Resources for the written content. Each returns the name under which the object is
    // entered: the proposed name when it is free (or already holds the same object), else a new
    // name; an empty proposed name asks for a new one. Without a page or form the object is kept
    // in getPendingResources() under the name.
    QXPDFName setResource(QXPDFResourceType type, const QXPDFName& proposed, const QXPDFObject& object);
    // The name under which an equal object is already entered, or an empty name.
    QXPDFName getResource(QXPDFResourceType type, const QXPDFObject& object) const;
    QXPDFName getResourceCS(const QXPDFObject& param, const QXPDFName& proposed = QXPDFName()) const;
    QXPDFName setResourceCS(const QXPDFObject& param, const QXPDFName& proposed = QXPDFName());
    QXPDFName setResourceGS(const QXPDFObject& extGState, const QXPDFName& proposed = QXPDFName());
    QXPDFName setResourceForm(const QXPDFForm& form, const QXPDFName& proposed = QXPDFName());
    QXPDFName setResourceImage(const QXPDFObject& image, const QXPDFName& proposed = QXPDFName());
    QXPDFName getResourceFont(const QXPDFFont& font) const;
    QXPDFName setResourceFont(const QXPDFFont& font, const QXPDFName& proposed = QXPDFName());
    // Resources entered while the content had no page or form: a /Resources-shaped dictionary.
    QXCommonNS::QXPtr<QXPDFObject> getPendingResources() const;

    // Internal: the reading engine (set by QXPDFPage / QXPDFForm).
    QXPDFContentReader& reader();

private:
    struct Writer;
    std::unique_ptr<QXPDFContentReader> m_reader;
    std::unique_ptr<Writer> m_writer;
};

} // namespace QXPDFNS
