/*
 * Recursive walks over a page's element tree that test, measure, count or strip its content. The
 * public functions start at depth 0, and nested() opens forms and containers on the way down to a
 * fixed limit. At that limit the two page tests answer no, while collecting, counting and removing
 * pass over what lies deeper. Removal edits containers in place, but a form is counted first and
 * copied only if something in it would go.
 */
#include "ContentWalk.h"

#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"

namespace QXOCRIRISNS {
namespace ContentWalk {

using QXCommonNS::QXPtr;
using namespace QXPDFEditNS;

namespace {

constexpr unsigned kAllKinds = 0xFFFFFFFFu;
// Forms and containers nest at most this deep for these walks.
constexpr int kMaxDepth = 32;

// Null stands both for an element that holds no content and for a holder that gave none; the walks
// treat the two alike, as nothing to descend into.
QXPtr<QXPDFEditContent> nested(QXPDFEditElement& e) {
    if (e.getType() == QXPDFEditObject::Form) return static_cast<QXPDFEditForm&>(e).getContent(kAllKinds);
    if (e.getType() == QXPDFEditObject::MCContainer) return static_cast<QXPDFEditMCContainer&>(e).getContent();
    return nullptr;
}

bool onlyImages(QXPDFEditContent& content, int depth);

bool elementOnlyImage(QXPDFEditElement& e, int depth) {
    if (e.hasClip()) return false;
    switch (e.getType()) {
    case QXPDFEditObject::Image: return true;
    case QXPDFEditObject::Form:
    case QXPDFEditObject::MCContainer: {
        // Content too deep to check cannot be vouched for, so the page test fails; the limit also
        // bounds the recursion however the forms are nested.
        if (depth >= kMaxDepth) return false;
        QXPtr<QXPDFEditContent> c = nested(e);
        return !c || onlyImages(*c, depth + 1);
    }
    case QXPDFEditObject::MCPlace:
    case QXPDFEditObject::Path:
    case QXPDFEditObject::PS:
    case QXPDFEditObject::Shading:
    case QXPDFEditObject::Text: return false;
    default: return true;
    }
}

// Empty content passes, so true alone does not prove that an image is there.
bool onlyImages(QXPDFEditContent& content, int depth) {
    for (int i = 0; i < content.getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> e = content.getElement(i);
        if (e && !elementOnlyImage(*e, depth)) return false;
    }
    return true;
}

bool textInvisible(QXPDFEditText& text) {
    const int n = text.getItemCount();
    for (int i = 0; i < n; ++i) {
        QXPtr<QXPDFEditTextItem> item = text.getItem(i);
        if (!item) continue;
        QXPtr<QXPDFEditTextState> state = item->getTextState();
        // An item without a text state counts as visible, since nothing shows that its mode is 3,
        // which neither fills nor strokes.
        if (!state || state->getRenderMode() != 3) return false;
    }
    return true;
}

// Only text can fail this test: images and paths are passed over, and content without text gives
// true.
bool invisibleText(QXPDFEditContent& content, int depth) {
    for (int i = 0; i < content.getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> e = content.getElement(i);
        if (!e) continue;
        switch (e->getType()) {
        case QXPDFEditObject::Text:
            if (!textInvisible(static_cast<QXPDFEditText&>(*e))) return false;
            break;
        case QXPDFEditObject::Form:
        case QXPDFEditObject::MCContainer: {
            if (depth >= kMaxDepth) return false;
            QXPtr<QXPDFEditContent> c = nested(*e);
            if (c && !invisibleText(*c, depth + 1)) return false;
            break;
        }
        default: break;
        }
    }
    return true;
}

void textRects(QXPDFEditContent& content, std::vector<QXPDFNS::QXPDFRect>& rects, int depth) {
    for (int i = 0; i < content.getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> e = content.getElement(i);
        if (!e) continue;
        if (e->getType() == QXPDFEditObject::Text) {
            auto& text = static_cast<QXPDFEditText&>(*e);
            for (int j = 0; j < text.getItemCount(); ++j) {
                QXPtr<QXPDFEditTextItem> item = text.getItem(j);
                if (!item) continue;
                const QXQuadPoint q = item->getQuadPoint(false);
                // Lower left to upper right for an upright run.
                QXPDFNS::QXPDFRect r(q.x3, q.y3, q.x2, q.y2);
                // A run turned by 180 degrees has these two corners swapped, so the sides must be
                // put back in order.
                r.normalize();
                rects.push_back(r);
            }
        } else if (depth < kMaxDepth) {
            if (QXPtr<QXPDFEditContent> c = nested(*e)) textRects(*c, rects, depth + 1);
        }
    }
}

// The kinds are bits that may be combined: 5 (1 + 4) matches images, shadings and text but not
// paths. Forms and containers match no kind, which is why the callers go on to look inside them.
bool ofKinds(const QXPDFEditElement& e, unsigned kinds) {
    switch (e.getType()) {
    case QXPDFEditObject::Image:
    case QXPDFEditObject::Shading: return (kinds & RemoveImages) != 0;
    case QXPDFEditObject::Path: return (kinds & RemoveLines) != 0;
    case QXPDFEditObject::Text: return (kinds & RemoveText) != 0;
    default: return false;
    }
}

int count(QXPDFEditContent& content, unsigned kinds, int depth) {
    int n = 0;
    for (int i = 0; i < content.getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> e = content.getElement(i);
        if (!e) continue;
        if (ofKinds(*e, kinds)) ++n;
        else if (depth < kMaxDepth)
            if (QXPtr<QXPDFEditContent> c = nested(*e)) n += count(*c, kinds, depth + 1);
    }
    return n;
}

int removeFrom(QXPDFEditContent& content, unsigned kinds, int depth);

// The form is replaced, for this page or container only, by a copy under a new resource name
// (written with the content that holds it); the copy loses the elements.
int cleanFormCopy(QXPDFEditForm& form, unsigned kinds, int depth) {
    // The copy has to come before the content is read, so that the edits below go to the copy and
    // not to the form other pages may share. If it cannot be made, the form stays whole and
    // nothing is counted as removed.
    if (!form.cloneResource()) return 0;
    QXPtr<QXPDFEditContent> c = form.getContent(kAllKinds);
    if (!c) return 0;
    const int n = removeFrom(*c, kinds, depth + 1);
    form.setContent(c.get());
    return n;
}

int removeFrom(QXPDFEditContent& content, unsigned kinds, int depth) {
    int removed = 0;
    for (int i = 0; i < content.getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> e = content.getElement(i);
        if (!e) continue;
        if (ofKinds(*e, kinds)) {
            // The elements behind move down into this index.
            if (content.removeElement(i, 5)) {
                ++removed;
                // Stepping back cancels the loop's increment: after index 1 of three elements
                // goes, the old index 2 is looked at as the new 1. When the removal fails the
                // index moves on, so the loop still ends.
                --i;
            }
            continue;
        }
        if (depth >= kMaxDepth) continue;
        if (e->getType() == QXPDFEditObject::MCContainer) {
            if (QXPtr<QXPDFEditContent> c = nested(*e)) removed += removeFrom(*c, kinds, depth + 1);
        } else if (e->getType() == QXPDFEditObject::Form) {
            QXPtr<QXPDFEditContent> c = nested(*e);
            // Counting first spares a form with nothing to remove from being copied. It starts at
            // the same depth as the removal will, so both stop at the same level.
            if (c && count(*c, kinds, depth + 1) > 0)
                removed += cleanFormCopy(static_cast<QXPDFEditForm&>(*e), kinds, depth);
        }
    }
    return removed;
}

} // namespace

bool isOnlyImageContent(QXPDFEditContent& content) { return onlyImages(content, 0); }
bool isTextInvisibleContent(QXPDFEditContent& content) { return invisibleText(content, 0); }
void collectTextRects(QXPDFEditContent& content, std::vector<QXPDFNS::QXPDFRect>& rects) {
    textRects(content, rects, 0);
}
int countKinds(QXPDFEditContent& content, unsigned kinds) { return count(content, kinds, 0); }
int removeKinds(QXPDFEditContent& content, unsigned kinds) {
    return removeFrom(content, kinds, 0);
}

} // namespace ContentWalk
} // namespace QXOCRIRISNS
