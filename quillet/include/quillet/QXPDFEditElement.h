// The abstract base of every content element: path, text object, image, form XObject,
// PostScript XObject, shading, marked-content container and point, begin and end marks.
//
// An element carries the graphics state in force, its transformation split into the cm in
// force from enclosing save levels (outer) and the cm of its own level (inner), an optional
// clipping path of its own (a private copy, see QXPDFEditClip), a bounding box and a
// quadrilateral in content space and in page space, hit tests, the link to the content that
// holds it and a copy operation.
#pragma once

#include "quillet_export.h"

#include <vector>

#include "qxcommon/QXGeometry.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFTypes.h"
#include "quillet/QXPDFEditObject.h"
#include "quillet/QXQuadPoint.h"

namespace QXPDFEditNS {

class QXPDFEditElementImpl;
class QXPDFEditGraphicState;
class QXPDFEditClip;
class QXPDFEditMCContainer;

class QUILLET_EXPORT QXPDFEditElement : public QXPDFEditObject {
    QX_DECLARE_TYPE(QXPDFEditElement, QXPDFEditObject, 0x702B0CC8)
public:
    // The graphics state in force for the element: null when it has none; with both an
    // inherited and an own state, a merged state that replaces the own one (so changes made
    // through the returned object apply to the element).
    QXCommonNS::QXPtr<QXPDFEditGraphicState> getGraphicState();
    // Copies the given state into the element's own state; null changes nothing.
    void setGraphicState(QXCommonNS::QXPtr<QXPDFEditGraphicState> state);

    // inPage: through the matrix of the form XObject whose content holds the element (the clip
    // always included); otherwise the element's own matrix, with the clip's matrices on request.
    QXCommonNS::QXTransMatrix getMatrix(bool inPage, bool withClip) const;
    void setMatrix(const QXCommonNS::QXTransMatrix& m, bool inPage, bool withClip);

    QXPDFNS::QXPDFRect getBBox(bool inPage);
    QXQuadPoint getQuadPoint(bool inPage);

    // Hit tests against the element's (normalised) box or quadrilateral; borders count as inside.
    bool isAtPoint(const QXCommonNS::QXPointT<float>& p, bool inPage);
    bool isAtRect(const QXPDFNS::QXPDFRect& r, bool inPage);
    // inside: the element's box lies wholly inside r.
    bool isAtRect(const QXPDFNS::QXPDFRect& r, bool& inside, bool inPage);
    bool isAtRect(const QXPDFNS::QXPDFRect& r, QXPDFNS::QXPDFRect& overlap, bool inPage);
    bool isAtQuadPoint(const QXQuadPoint& q, bool inPage);
    bool isAtQuadPoint(const QXQuadPoint& q, bool& flag, bool inPage);
    bool isAtQuadPoint(const QXQuadPoint& q, std::vector<QXCommonNS::QXPointT<double>>& points, bool inPage);

    bool hasClip() const;
    // The element's own clip copy; null when none. The flag is not used.
    QXCommonNS::QXPtr<QXPDFEditClip> getClip(bool unused = false) const;
    // Replaces the element's clip by a copy of the given one; null changes nothing.
    void setClip(QXCommonNS::QXPtr<QXPDFEditClip> clip);

    // How many elements took, while parsing, a clip that holds this clipping element. (This
    // hides QXRCObject::getReferenceCount, the object's own reference count.)
    int getReferenceCount() const;
    // The element lies in the nested content of a marked-content container.
    bool isContainerElement() const;
    // That container (borrowed), or null.
    QXPDFEditMCContainer* getContainer() const;
    // The element's index in the content that holds it; -1 outside a content.
    int getIndexAtContent() const;

    // A copy: flags 0x1 copy the graphics state, 0x2 the clip (with copies of its elements),
    // 0x4 the operator number; inPage gives the copy the page matrix. Null for element kinds
    // that cannot be copied.
    QXCommonNS::QXPtr<QXPDFEditElement> copy(unsigned int flags, bool inPage);

    QXPDFEditElementImpl* getImpl() const;

protected:
    QXPDFEditElement() = default;
    ~QXPDFEditElement() override = default;
};

} // namespace QXPDFEditNS
