/*
 * Keeps a page element's matrices, inherited and own graphics states, clip, save counts and cached
 * geometry, and turns them into operators when its content is written. The public class at the end
 * forwards to the implementation, choosing between content space and page space. A point passes
 * through the inner cm, the outer cm, the clip's matrices and then the content-to-page matrix. On
 * writing, the content writer first puts out the clip through writeClipPrologue, then calls
 * writePrologue and writeElement, and itself writes the Q owed in qAfter. Setters that add a
 * matrix or clip therefore have to keep qBefore and qAfter in step.
 */
#include "quillet/QXPDFEditElement.h"

#include <algorithm>

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditUtility.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditElementImpl.h"
#include "QXPDFEditExtGStateImpl.h"
#include "QXPDFEditGraphicStateImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXPointT;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace QXPDFEditNS {

namespace {

// Clips may hold elements that have clips of their own; walks over them are bounded.
constexpr int kMaxClipDepth = 16;

// A missing cm counts as the identity, so products can be formed without testing for null.
QXTransMatrix matrixOf(const QXPDFEditCmPtr& cm) {
    return cm ? cm->getMatrix() : QXTransMatrix();
}

// The comparison is exact: a matrix that differs from the identity only by rounding still counts
// as one to be written.
bool isIdentity(const QXTransMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

QXPDFEditCmPtr makeCm(const QXTransMatrix& m) {
    return QXPDFEditCmPtr(new QXPDFOperatorConcatenateMatrix(m));
}

QXTransMatrix inverted(QXTransMatrix m) {
    m.inverse(); // a singular matrix stays as it is
    return m;
}

// Gives a quadrilateral because a rotated or skewed rectangle no longer has sides along the axes.
// Corners go in the order (x0,y1), (x1,y1), (x0,y0), (x1,y0), so the box 0,0 to 2,1 yields (0,1),
// (2,1), (0,0), (2,0) under the identity.
QXQuadPoint mapRect(const QXPDFRect& r, const QXTransMatrix& m) {
    auto map = [&m](float x, float y) {
        QXPointT<double> p = m.translateD(x, y);
        return QXPointT<float>(float(p.x), float(p.y));
    };
    return QXQuadPoint(map(r.x0, r.y1), map(r.x1, r.y1), map(r.x0, r.y0), map(r.x1, r.y0));
}

QXQuadPoint mapQuad(const QXQuadPoint& q, const QXTransMatrix& m) {
    auto map = [&m](float x, float y) {
        QXPointT<double> p = m.translateD(x, y);
        return QXPointT<float>(float(p.x), float(p.y));
    };
    return QXQuadPoint(map(q.x1, q.y1), map(q.x2, q.y2), map(q.x3, q.y3), map(q.x4, q.y4));
}

void writeCm(QXPDFEditContentImpl* ctx, const QXTransMatrix& m) {
    if (QXPDFContent* out = ctx ? ctx->getTarget() : nullptr)
        out->append(QXPDFOperatorConcatenateMatrix(m).serialize(), true);
}

// The gs operator number of the state's last ExtGState (0 when none).
int lastGsOpeNo(const QXPtr<QXPDFEditGraphicState>& s) {
    if (!s || s->getExtGStateCount() == 0)
        return 0;
    return implOf(s->getExtGState().get())->gsOpeNo;
}

QXQuadPoint normalized(QXQuadPoint q) {
    q.normalize();
    return q;
}

// Both rectangles normalised, then intersected.
bool intersectBoxes(QXPDFRect box, QXPDFRect other, QXPDFRect& overlap, bool& boxInside, bool& otherInside) {
    box.normalize();
    other.normalize();
    return QXPDFEditUtility::intersectRect(box, other, overlap, boxInside, otherInside);
}

} // namespace

// ---- QXPDFEditElementImpl ---------------------------------------------------------------------

QXPDFEditElementImpl::QXPDFEditElementImpl() = default;
QXPDFEditElementImpl::~QXPDFEditElementImpl() = default;

QXPDFEditClipImpl* QXPDFEditElementImpl::getClipImpl() const { return clip ? clip->getImpl() : nullptr; }

// The values are assigned into the state object already held, if there is one, so whoever holds
// that object sees them change. The pointer comparison skips copying a state onto itself.
void QXPDFEditElementImpl::setInheritedGraphicState(const QXPtr<QXPDFEditGraphicState>& state) {
    if (!state || state == inheritedState)
        return;
    if (!inheritedState)
        inheritedState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState);
    *implOf(inheritedState.get()) = *implOf(state.get());
}

void QXPDFEditElementImpl::setGraphicState(const QXPtr<QXPDFEditGraphicState>& state) {
    if (!state || state == ownState)
        return;
    if (!ownState)
        ownState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState);
    *implOf(ownState.get()) = *implOf(state.get());
}

void QXPDFEditElementImpl::setOuterMatrix(const QXPDFEditCmPtr& cm) {
    outerCm = cm;
    // An identity or null cm leaves the flag as it stands, which is why the prologues test the
    // pointer as well as the flag.
    if (cm && !isIdentity(cm->getMatrix()))
        outerCmSet = true;
}

void QXPDFEditElementImpl::setInnerMatrix(const QXPDFEditCmPtr& cm, int cmOpeNo) {
    innerCm = cm;
    if (cm && !isIdentity(cm->getMatrix()))
        innerCmSet = true;
    innerCmOpeNo = cmOpeNo;
}

QXTransMatrix QXPDFEditElementImpl::clipMatrix() const {
    return clipMatrixAt(0);
}

// Multiplies from the last clipping element to the first, each with its own clip: elements 0 and 1
// give M1 x M0. Each nested clip adds one to depth, and at kMaxClipDepth the walk answers with the
// identity, so clips that refer to each other cannot recurse without end.
QXTransMatrix QXPDFEditElementImpl::clipMatrixAt(int depth) const {
    QXTransMatrix c;
    QXPDFEditClipImpl* k = getClipImpl();
    if (!k || depth >= kMaxClipDepth)
        return c;
    for (int j = k->count() - 1; j >= 0; --j)
        if (QXPDFEditElementImpl* e = k->elementImpl(j))
            c = c * e->matrixAt(true, depth + 1);
    return c;
}

QXTransMatrix QXPDFEditElementImpl::getMatrix(bool withClip) const {
    return matrixAt(withClip, 0);
}

QXTransMatrix QXPDFEditElementImpl::matrixAt(bool withClip, int depth) const {
    // Inner first, as two cm operators in a stream combine: with an inner scale of 2 and an outer
    // shift of 10 in x, the point (1,0) goes to (2,0) and then to (12,0).
    QXTransMatrix m = matrixOf(innerCm) * matrixOf(outerCm);
    if (withClip && getClipImpl() && getClipImpl()->count() > 0)
        m = m * clipMatrixAt(depth);
    return m;
}

// Solves for the one cm to replace so that getMatrix gives m again. The clip's part is divided out
// first: m shifting by 30 under a clip shifting by 10 leaves a target shift of 20.
void QXPDFEditElementImpl::setMatrix(const QXTransMatrix& m, bool withClip) {
    const bool useClip = withClip && getClipImpl() && getClipImpl()->count() > 0;
    const QXTransMatrix c = useClip ? clipMatrix() : QXTransMatrix();
    const QXTransMatrix target = useClip ? m * inverted(c) : m;
    if (!outerCm && innerCm) {
        setInnerMatrix(makeCm(target), innerCmOpeNo);
    } else if (outerCm && innerCm) {
        // The outer cm stays, since it comes from enclosing levels, and its effect is divided out
        // of the inner one. A target shift of 20 under an outer scale of 2 gives an inner cm of
        // scale 0.5 and shift 10.
        setInnerMatrix(makeCm(target * inverted(matrixOf(outerCm))), innerCmOpeNo);
    } else if (outerCm) {
        setOuterMatrix(makeCm(target));
    } else {
        setInnerMatrix(makeCm(target), innerCmOpeNo);
    }
    // A matrix that is written needs a save level of its own, or it would also apply to the
    // elements after this one.
    if ((innerCmSet || outerCmSet) && !isIdentity(getMatrix(false))) {
        if (qBefore == 0) {
            qBefore = 1;
            qAfter += 1;
        } else if (parsed && qAfter < qBefore && qBefore < 2) {
            // A parsed element with one q and no Q after it shares that level with its successors.
            // A second q, closed straight after the element, confines the matrix to it: counts 1
            // and 0 become 2 and 1.
            qBefore += 1;
            qAfter += 1;
        }
    }
    // The cached box and quadrilateral were computed under the old matrix.
    resetGeometryCache();
}

QXTransMatrix QXPDFEditElementImpl::getPageMatrix() const {
    return getMatrix(true) * contentToPageMatrix();
}

void QXPDFEditElementImpl::setPageMatrix(const QXTransMatrix& m) {
    setMatrix(m * inverted(contentToPageMatrix()), true);
}

void QXPDFEditElementImpl::setClip(const QXPtr<QXPDFEditClip>& newClip) {
    if (!newClip)
        return;
    if (QXPDFEditClipImpl* old = getClipImpl()) {
        // Stops as soon as a removal fails, since the count would then not fall and the loop would
        // not end.
        while (old->count() > 0)
            if (!old->removeElement(0))
                break;
    }
    clip = QXPtr<QXPDFEditClip>(new QXPDFEditClip(*newClip));
    clipFromParse = false;
    QXPDFEditClipImpl* k = getClipImpl();
    if (inheritedState && k->count() > 0) {
        QXPDFEditGraphicStateImpl* s = implOf(inheritedState.get());
        s->fold();
        if (s->writeFlags != 0) {
            // The state that applied to the element is now written with the clipping path.
            k->elementImpl(0)->setInheritedGraphicState(inheritedState);
            // Cleared only after the clipping element has taken its copy, which needs the flags to
            // know what to write. Left set, they would make the element's own prologue write the
            // same state again.
            s->setWriteFlags(0);
        }
    }
    // The q of the clipping elements are written with the clip but must stay open until this
    // element is painted, so their Q are owed here: two clipping elements with one q each add 2 to
    // qAfter.
    if (!parsed)
        for (int j = 0; j < k->count(); ++j)
            qAfter += k->elementImpl(j)->qBefore;
}

// Counts this element as one more user of every clipping element, which the content writer reads
// to track shared clips. The clipFromParse mark keeps the writer from clearing the written flags
// of those elements, so a clip path already in force is not written again.
void QXPDFEditElementImpl::attachParsedClip(const QXPtr<QXPDFEditClip>& parsedClip) {
    if (!parsedClip)
        return;
    QXPDFEditClipImpl* k = parsedClip->getImpl();
    for (int j = 0; j < k->count(); ++j)
        k->elementImpl(j)->referenceCount += 1;
    clip = QXPtr<QXPDFEditClip>(new QXPDFEditClip(*parsedClip));
    getClipImpl()->owner = this;
    clipFromParse = true;
}

void QXPDFEditElementImpl::writeElement(QXPDFEditContentImpl* ctx, QXPDFEditElementImpl* previous) {
    writeOperators(ctx);
}

QXPDFRect QXPDFEditElementImpl::getBBox() { return bbox; }
QXQuadPoint QXPDFEditElementImpl::getQuadPoint() { return quad; }

// This is the upright box around the mapped corners, so under a rotation it is larger than the
// element's own outline.
QXPDFRect QXPDFEditElementImpl::getPageBBox() {
    return mapRect(getBBox(), contentToPageMatrix()).getBBox();
}

QXQuadPoint QXPDFEditElementImpl::getPageQuadPoint() {
    QXQuadPoint q = getQuadPoint();
    // Without a quadrilateral to map, the corners of the content-space box stand in for it.
    if (q.isEmpty())
        return mapRect(getBBox(), contentToPageMatrix());
    return mapQuad(q, contentToPageMatrix());
}

QXPtr<QXPDFEditElement> QXPDFEditElementImpl::copy(unsigned flags, bool inPage) { return nullptr; }

QXTransMatrix QXPDFEditElementImpl::getContentMatrix() const { return QXTransMatrix(); }

// With just one state present, that very object is returned, not a copy. With both, a copy of the
// inherited state is overlaid with the fields flagged in the own state's setFlags, so an own field
// without its flag does not count.
QXPtr<QXPDFEditGraphicState> QXPDFEditElementImpl::mergedGraphicState() const {
    if (!inheritedState)
        return ownState;
    if (!ownState)
        return inheritedState;
    QXPtr<QXPDFEditGraphicState> merged(new QXPDFEditGraphicState(*inheritedState));
    QXPDFEditGraphicStateImpl& m = *implOf(merged.get());
    const QXPDFEditGraphicStateImpl& o = *implOf(ownState.get());
    const unsigned f = o.setFlags;
    if ((f & GS_FillColor) && o.fillColor)
        m.fillColor = QXPtr<QXPDFEditColor>(new QXPDFEditColor(*o.fillColor));
    if ((f & GS_StrokeColor) && o.strokeColor)
        m.strokeColor = QXPtr<QXPDFEditColor>(new QXPDFEditColor(*o.strokeColor));
    if (f & GS_LineWidth)
        m.lineWidth = o.lineWidth;
    if (f & GS_LineCap)
        m.lineCap = o.lineCap;
    if (f & GS_LineJoin)
        m.lineJoin = o.lineJoin;
    if (f & GS_MiterLimit)
        m.miterLimit = o.miterLimit;
    if (f & GS_DashPattern)
        m.dashPattern = o.dashPattern;
    if (f & GS_RenderingIntent)
        m.renderingIntent = o.renderingIntent;
    if (f & GS_Flatness)
        m.flatness = o.flatness;
    if (f & GS_ExtGState) {
        // Names are joined without duplicates: inherited A and own A, B give A, B.
        for (const auto& n : o.extGStateNames)
            if (std::find(m.extGStateNames.begin(), m.extGStateNames.end(), n) == m.extGStateNames.end())
                m.extGStateNames.push_back(n);
        if (!o.extGStates.empty())
            m.addExtGState(o.extGStates.back(), true);
    }
    m.setFlags |= f & GS_AllFields;
    // Whatever either state still had to write stays pending in the merge.
    m.writeFlags |= o.writeFlags & GS_AllFields;
    return merged;
}

// When both states exist, the merge becomes the own state so that changes made by the caller reach
// the element. Every such call builds a new object, and one returned earlier is then no longer the
// element's state.
QXPtr<QXPDFEditGraphicState> QXPDFEditElementImpl::getGraphicState() {
    if (inheritedState && ownState)
        ownState = mergedGraphicState();
    return ownState ? ownState : inheritedState;
}

QXTransMatrix QXPDFEditElementImpl::contentToPageMatrix() const {
    return ownerContent ? ownerContent->getContentToPageMatrix() : QXTransMatrix();
}

QXPDFRect QXPDFEditElementImpl::bboxFromQuad() {
    if (bbox.x0 == 0 && bbox.y0 == 0 && bbox.x1 == 0 && bbox.y1 == 0) {
        // Called for its effect on the quad cache, which the next line reads; an override used
        // with this method must leave its result there.
        getQuadPoint();
        bbox = quad.getBBox();
    }
    return bbox;
}

void QXPDFEditElementImpl::resetGeometryCache() {
    bbox = QXPDFRect();
    quad = QXQuadPoint();
}

// The text goes to the target of ctx, but the save is counted in the content that holds the
// element. The content writer moves those counts up and uses them to limit the Q it writes.
void QXPDFEditElementImpl::writeSave(QXPDFEditContentImpl* ctx) {
    if (QXPDFContent* out = ctx ? ctx->getTarget() : nullptr)
        out->append("q", true);
    QXPDFEditContentImpl* counter = ownerContent ? ownerContent : ctx;
    if (counter)
        counter->writtenSaveCount += 1;
}

// Writes up to two levels for a clipping element: pending inherited state, q, own state, second q,
// cm. An element already written is skipped, as its path is still in force.
void QXPDFEditElementImpl::writeClipPrologue(QXPDFEditContentImpl* ctx, bool writeInnerCm) {
    if (written)
        return;
    int n = qBefore;
    if (n > 0) {
        if (inheritedState)
            implOf(inheritedState.get())->writePending(ctx, true);
        writeSave(ctx);
        --n;
    }
    bool wrote = true;
    if (ownState) {
        QXPDFEditGraphicStateImpl* own = implOf(ownState.get());
        if (!inheritedState) {
            wrote = own->writePending(ctx, false);
        } else {
            own->fold();
            if (own->writeFlags != 0) {
                own->writeStateDifferences(ctx, own->writeFlags, *implOf(inheritedState.get()), false);
                own->savedWriteFlags = own->writeFlags;
            }
        }
    }
    if (n > 0) {
        // The second q is left out only for a sole clipping path with a single user whose own
        // state had nothing to write. In the other cases wrote is still true or the clip is
        // shared, and the q is written.
        const bool skip = isClipPath && writingClip && writingClip->count() == 1 && referenceCount == 1 && !wrote;
        if (!skip)
            writeSave(ctx);
        --n;
    }
    if (!parsed) {
        // A built clipping element gets its inner cm only when the caller asks for it; its outer
        // cm is not written here.
        if (writeInnerCm) {
            if (innerCm)
                writeCm(ctx, innerCm->getMatrix());
            if (n > 0) {
                writeSave(ctx);
                --n;
            }
        }
        return;
    }
    if (outerCmSet && innerCmSet) {
        // One cm with the product has the same effect as the outer cm followed by the inner cm.
        if (innerCm)
            writeCm(ctx, matrixOf(innerCm) * matrixOf(outerCm));
        return;
    }
    if (outerCmSet && outerCm)
        writeCm(ctx, outerCm->getMatrix());
    if (innerCmSet && innerCm)
        writeCm(ctx, innerCm->getMatrix());
}

// Puts out the inherited state, the q levels, the matrices and the own state in an order that
// keeps each at its proper save level. Writing changes the element: an inherited state with
// nothing to write is dropped, so the tests further down see only one that still matters.
void QXPDFEditElementImpl::writePrologue(QXPDFEditContentImpl* ctx) {
    int n = qBefore;
    bool inheritedWritten = false;
    if (inheritedState) {
        QXPDFEditGraphicStateImpl* s = implOf(inheritedState.get());
        s->fold();
        if (s->writeFlags == 0)
            inheritedState = nullptr;
    }
    const int gsNo = lastGsOpeNo(ownState);
    if (n > 0) {
        // Written before the q so that it outlives the matching Q and still applies to the
        // elements that follow.
        if (inheritedState) {
            QXPDFEditGraphicStateImpl* s = implOf(inheritedState.get());
            s->writeState(ctx, s->writeFlags, 0xFFFFFFFFu);
            inheritedWritten = true;
        }
        writeSave(ctx);
        --n;
    }
    bool outerPending = outerCmSet;
    if (n > 0) {
        // With two levels the outer cm goes between the two q: the first Q then undoes just the
        // inner cm, and the outer one lasts until the second. Clearing outerPending keeps it from
        // being written twice.
        if (innerCmSet && outerCmSet && outerCm) {
            writeCm(ctx, outerCm->getMatrix());
            outerPending = false;
        }
        writeSave(ctx);
        --n;
    }
    auto writeMatrices = [&]() {
        if (outerPending) {
            if (innerCmSet) {
                if (innerCm)
                    writeCm(ctx, matrixOf(innerCm) * matrixOf(outerCm));
            } else if (outerCm) {
                writeCm(ctx, outerCm->getMatrix());
            }
        } else if (innerCmSet && innerCm) {
            writeCm(ctx, innerCm->getMatrix());
        }
    };
    // Keeps the stream order of cm and gs, which matters because a soft mask set by gs uses the
    // matrix in force at that moment. With cm number 12, a gs numbered 15 puts the matrix first
    // and a gs numbered 9 puts the state first. An innerCmOpeNo of -1 puts the matrix first.
    const bool cmFirst = gsNo >= innerCmOpeNo;
    if (cmFirst)
        writeMatrices();
    if (ownState && inheritedState) {
        QXPDFEditGraphicStateImpl* own = implOf(ownState.get());
        QXPDFEditGraphicStateImpl* inh = implOf(inheritedState.get());
        // The inherited state already stands before the q, so the own state adds just the fields
        // reported as changed against it.
        if (inheritedWritten) {
            own->fold();
            unsigned changed = inh->getChangedFlags(*own, false);
            own->writeState(ctx, changed, 0xFFFFFFFFu);
        } else if (parsed) {
            // No q was written, so the inherited state has not gone out yet. It goes first so that
            // the own state's values win where both set a field.
            unsigned fromInherited = own->getChangedFlags(*inh, false);
            inh->writeState(ctx, fromInherited, 0xFFFFFFFFu);
            own->writePending(ctx, false);
        } else {
            // A built element: what the inherited state still has to write and the own state lacks,
            // then the own state as it is to be written.
            unsigned missing = inh->getMissingFlags(*own);
            inh->writeState(ctx, missing, 0xFFFFFFFFu);
            own->writePending(ctx, false);
        }
    } else if (ownState) {
        implOf(ownState.get())->writePending(ctx, false);
    }
    if (!cmFirst)
        writeMatrices();
}

// ---- QXPDFEditElement -------------------------------------------------------------------------

QXPDFEditElementImpl* QXPDFEditElement::getImpl() const { return static_cast<QXPDFEditElementImpl*>(m_impl); }

QXPtr<QXPDFEditGraphicState> QXPDFEditElement::getGraphicState() { return getImpl()->getGraphicState(); }

void QXPDFEditElement::setGraphicState(QXPtr<QXPDFEditGraphicState> state) { getImpl()->setGraphicState(state); }

// In page space withClip has no effect: the page matrix includes the clip's matrices in any case.
QXTransMatrix QXPDFEditElement::getMatrix(bool inPage, bool withClip) const {
    return inPage ? getImpl()->getPageMatrix() : getImpl()->getMatrix(withClip);
}

void QXPDFEditElement::setMatrix(const QXTransMatrix& m, bool inPage, bool withClip) {
    if (inPage)
        getImpl()->setPageMatrix(m);
    else
        getImpl()->setMatrix(m, withClip);
}

QXPDFRect QXPDFEditElement::getBBox(bool inPage) { return inPage ? getImpl()->getPageBBox() : getImpl()->getBBox(); }

QXQuadPoint QXPDFEditElement::getQuadPoint(bool inPage) {
    return inPage ? getImpl()->getPageQuadPoint() : getImpl()->getQuadPoint();
}

// Tests the upright box, so a point in a corner of the box but outside a rotated element still
// counts as a hit.
bool QXPDFEditElement::isAtPoint(const QXPointT<float>& p, bool inPage) {
    QXPDFRect box = getBBox(inPage);
    box.normalize();
    return QXPDFEditUtility::isPtInRect(QXPointT<double>(p.x, p.y), box);
}

bool QXPDFEditElement::isAtRect(const QXPDFRect& r, bool inPage) {
    bool inside = false;
    return isAtRect(r, inside, inPage);
}

bool QXPDFEditElement::isAtRect(const QXPDFRect& r, bool& inside, bool inPage) {
    QXPDFRect overlap;
    bool otherInside = false;
    inside = false;
    return intersectBoxes(getBBox(inPage), r, overlap, inside, otherInside);
}

bool QXPDFEditElement::isAtRect(const QXPDFRect& r, QXPDFRect& overlap, bool inPage) {
    bool boxInside = false, otherInside = false;
    return intersectBoxes(getBBox(inPage), r, overlap, boxInside, otherInside);
}

bool QXPDFEditElement::isAtQuadPoint(const QXQuadPoint& q, bool inPage) {
    bool flag = false;
    return isAtQuadPoint(q, flag, inPage);
}

// Compares the quadrilaterals themselves, which follow a rotated element more closely than the box
// tests do. Both are normalised first, as copies, so the caller's q and the cache keep their
// corner order.
bool QXPDFEditElement::isAtQuadPoint(const QXQuadPoint& q, bool& flag, bool inPage) {
    QXQuadPoint mine = normalized(getQuadPoint(inPage));
    return QXPDFEditUtility::intersectQuadPoint(mine, normalized(q), flag);
}

bool QXPDFEditElement::isAtQuadPoint(const QXQuadPoint& q, std::vector<QXPointT<double>>& points, bool inPage) {
    bool flag = false;
    return QXPDFEditUtility::intersectQuadPoint(normalized(getQuadPoint(inPage)), normalized(q), points, flag);
}

bool QXPDFEditElement::hasClip() const { return bool(getImpl()->clip); }
// The element's own clip object is returned, not a copy, and the argument is ignored.
QXPtr<QXPDFEditClip> QXPDFEditElement::getClip(bool) const { return getImpl()->clip; }
void QXPDFEditElement::setClip(QXPtr<QXPDFEditClip> clip) { getImpl()->setClip(clip); }
int QXPDFEditElement::getReferenceCount() const { return int(getImpl()->referenceCount); }

bool QXPDFEditElement::isContainerElement() const { return getContainer() != nullptr; }

// Null both for an element that no content holds and for one whose content belongs to no
// container.
QXPDFEditMCContainer* QXPDFEditElement::getContainer() const {
    QXPDFEditContentImpl* c = getImpl()->ownerContent;
    return c ? c->container : nullptr;
}

int QXPDFEditElement::getIndexAtContent() const { return getImpl()->indexAtContent; }

QXPtr<QXPDFEditElement> QXPDFEditElement::copy(unsigned int flags, bool inPage) { return getImpl()->copy(flags, inPage); }

} // namespace QXPDFEditNS
