// The editing operations of QXPDFEditContentImpl: insertion with the preparation of new
// elements, removal with its save/restore carry, state propagation and resource use counts.
#include <algorithm>
#include <set>
#include <vector>

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "ElementCast.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditFormImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditImageImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditPageImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"
#include "QXPDFEditTextStateImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace QXPDFEditNS {

namespace {

using Type = QXPDFEditObject::PDFEditObjectType;

// A null on either side, or on both, gives false, so an element without a cm is not merged with
// its neighbour through this test. Two separate objects with equal matrix values do match.
bool sameCm(const QXPDFEditCmPtr& a, const QXPDFEditCmPtr& b) {
    return a && b && a->getMatrix() == b->getMatrix();
}

// Gives null for a null element, for an element without a clip and for an empty clip.
// insertElementAt dereferences the result, so it checks that the clip has a path before it calls
// this.
QXPDFEditElementImpl* firstClipElement(QXPDFEditElementImpl* e) {
    QXPDFEditClipImpl* k = e ? e->getClipImpl() : nullptr;
    return k && k->count() > 0 ? k->elementImpl(0) : nullptr;
}

// The comparison is exact, without a tolerance: a matrix that differs from identity by a rounding
// error counts as a real transformation.
bool isIdentity(const QXTransMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// The first item text state of a text element, or null.
QXPDFEditTextStateImpl* firstItemTextState(QXPDFEditTextImpl* t) {
    for (const auto& item : t->items)
        if (QXPDFEditTextItemImpl* it = implOf(item.get()); it && it->textState)
            return implOf(it->textState.get());
    return nullptr;
}

// Marks each set field to be written again. Flags are only added to writeFlags, so fields already
// due for writing stay due.
void refresh(QXPDFEditGraphicStateImpl* s) {
    s->fold();
    s->writeFlags |= s->setFlags;
}

} // namespace

// ---- insertion --------------------------------------------------------------------------------

bool QXPDFEditContentImpl::holdsAnywhere(const QXPDFEditContentImpl* content, const QXPDFEditElementImpl* element) const {
    // An explicit stack replaces recursion, so deep nesting costs no call stack.
    std::vector<const QXPDFEditContentImpl*> pending{this};
    // A content enters the stack once only, so the search ends even if contents are shared or
    // already form a loop.
    std::set<const QXPDFEditContentImpl*> seen{this};
    while (!pending.empty()) {
        const QXPDFEditContentImpl* n = pending.back();
        pending.pop_back();
        // The test runs when a content is taken off the stack, so the starting content itself is
        // matched too. wouldHoldItself needs this for a container that is put directly into its
        // own content.
        if (n == content)
            return true;
        for (const auto& child : n->elements) {
            QXPDFEditElementImpl* x = child->getImpl();
            if (x == element)
                return true;
            if (const QXPDFEditContentImpl* nested = nestedOf(asContainer(x)); nested && seen.insert(nested).second)
                pending.push_back(nested);
        }
    }
    return false;
}

// Searches from the element's nested content towards this one, not the other way round. An element
// that is no container, or has no nested content, gives false.
bool QXPDFEditContentImpl::wouldHoldItself(QXPDFEditElementImpl* e) const {
    const QXPDFEditContentImpl* nested = nestedOf(asContainer(e));
    return nested && nested->holdsAnywhere(this, nullptr);
}

// A null element, or one that would close a loop, is dropped without a report. Parsed elements
// take the parser's path; others go through the same preparation as an insertion, but with
// fromInsert false, so no matrix is compensated.
void QXPDFEditContentImpl::appendElement(const QXPtr<QXPDFEditElement>& element) {
    if (!element || wouldHoldItself(element->getImpl()))
        return;
    QXPDFEditElementImpl* e = element->getImpl();
    if (e->parsed) {
        appendParsedElement(element);
        return;
    }
    insertElementAt(getElementCount(), element, false);
}

bool QXPDFEditContentImpl::insertElement(int index, const QXPtr<QXPDFEditElement>& element) {
    return insertElementAt(index, element, true);
}

// An index equal to the element count is valid and appends. The refusals all come before the first
// change, so a false result leaves both the element and the list as they were.
bool QXPDFEditContentImpl::insertElementAt(int index, const QXPtr<QXPDFEditElement>& element, bool fromInsert) {
    if (!element || index < 0 || index > getElementCount() || wouldHoldItself(element->getImpl()))
        return false;
    QXPDFEditElementImpl* e = element->getImpl();
    // An element belongs to one content at a time.
    if (e->ownerContent && e->ownerContent != this) {
        // A recorded owner is not enough to refuse: the element is turned away only if that
        // content's list still holds it, so a leftover owner pointer does not block the insertion.
        QXPDFEditContentImpl* old = e->ownerContent;
        for (int j = 0; j < old->getElementCount(); ++j)
            if (old->elements[size_t(j)] == element)
                return false;
    }
    // Position and save/restore counts are stored in the element itself, so one element cannot
    // stand at two places of a list.
    for (const auto& existing : elements)
        if (existing == element)
            return false;
    // Only elements without the parsed flag are prepared below. A parsed one keeps the counts it
    // has and goes straight to the list update and the propagation.
    const bool isNew = !e->parsed;
    QXPDFEditContentImpl* r = root ? root : this;

    if (isNew) {
        // 1. A container joins this parse's root.
        if (QXPDFEditMCContainerImpl* mc = asContainer(e))
            if (QXPDFEditContentImpl* nested = nestedOf(mc)) {
                // The nested content must use the same root, because later insertions into it read
                // the parse state through root. Page and form are copied so that its resource
                // counts reach the same holder.
                nested->root = r;
                nested->page = page;
                nested->form = form;
                nested->container = static_cast<QXPDFEditMCContainer*>(mc->getFacade());
                nested->kind = KindContainer;
            }
        // Among parsed elements, a new element that sets state is written in a save level of its
        // own, so that what it sets does not reach the parsed elements after it.
        auto parsedIn = [](const QXPDFEditContentImpl* x) {
            return std::any_of(x->elements.begin(), x->elements.end(),
                               [](const QXPtr<QXPDFEditElement>& el) { return el->getImpl()->parsed; });
        };
        // State can sit in the element or, for a text, in the graphics or text state of its items.
        // A single set flag in one of them is enough to need a save level.
        bool setsState = e->ownState && implOf(e->ownState.get())->setFlags != 0;
        if (QXPDFEditTextImpl* t = asText(e))
            for (const auto& item : t->items)
                if (QXPDFEditTextItemImpl* it = implOf(item.get()))
                    setsState = setsState || (it->graphicState && implOf(it->graphicState.get())->setFlags) ||
                                (it->textState && implOf(it->textState.get())->setFlags);
        // An element that already opens a level is left alone. The restore is added rather than
        // assigned, so restores the element already carried stay: counts of 0 and 1 become 1 and
        // 2.
        if (setsState && e->qBefore == 0 && (parsedIn(this) || parsedIn(r))) {
            e->qBefore = 1;
            e->qAfter += 1;
        }
        // 2.-4. Preparation against the element before the position.
        QXPDFEditElementImpl* P = elementBefore(index);
        QXPDFEditTextImpl* text = asText(e);
        QXPDFEditTextStateImpl* rootTs = r->ps.textState ? implOf(r->ps.textState.get()) : nullptr;
        // Marks the fields set by the parsed stream as set in the first item's text state too.
        // Only the flags are taken over, so the values remain those of the new text. Other element
        // types and texts without an item text state are untouched.
        auto addRootTextFlags = [&]() {
            if (text && rootTs && rootTs->setFlags)
                if (QXPDFEditTextStateImpl* ts = firstItemTextState(text))
                    ts->setFlags |= rootTs->setFlags;
        };
        if (P && !P->parsed) {
            addRootTextFlags();
            QXPDFEditClipImpl* pk = P->getClipImpl();
            QXPDFEditClipImpl* ek = e->getClipImpl();
            const bool pClip = pk && pk->count() > 0;
            const bool eClip = ek && ek->count() > 0;
            // The element before has no clip and the new one does: if the first clipping path uses
            // the same matrix, one restore is dropped so that the level stays open, and the path's
            // flag is cleared so that the matrix is not applied a second time.
            if (!pClip && eClip) {
                if (sameCm(firstClipElement(e)->innerCm, P->innerCm)) {
                    P->qAfter = std::max(0, P->qAfter - 1);
                    if (!ek->innerCmFlags.empty())
                        ek->innerCmFlags[0] = false;
                }
            } else if (!pClip && !eClip) {
                // Two new elements with the same matrix share one save level.
                if (sameCm(P->innerCm, e->innerCm) && P->qAfter > 0 && e->qBefore > 0) {
                    P->qAfter -= 1;
                    e->qBefore -= 1;
                    e->innerCmSet = false;
                    e->setInheritedGraphicState(P->mergedGraphicState());
                }
            } else if (pClip && eClip) {
                // Saves and restores are summed over the element and its clipping paths, because
                // both can open and close levels. The sums are taken before qAfter is lowered
                // below.
                int saves = P->qBefore, restores = P->qAfter;
                for (int j = 0; j < pk->count(); ++j) {
                    saves += pk->elementImpl(j)->qBefore;
                    restores += pk->elementImpl(j)->qAfter;
                }
                if (sameCm(firstClipElement(P)->innerCm, firstClipElement(e)->innerCm)) {
                    P->qAfter = std::max(0, P->qAfter - 1);
                    // The matrix may be left out only if a level is still open after the previous
                    // element. With 2 saves and 1 restore it is; with 2 and 2 everything was
                    // closed, and the new element has to set its matrix itself.
                    if (restores < saves && !ek->innerCmFlags.empty())
                        ek->innerCmFlags[0] = false;
                }
                // This test is independent of the matrix test above, so when both hold two
                // restores are dropped, from 2 to 0. The lower bound keeps the count from going
                // negative. State is inherited only if neither element is a text.
                if (ek->isSameClip(*pk)) {
                    P->qAfter = std::max(0, P->qAfter - 1);
                    if (!text && !asText(P))
                        e->setInheritedGraphicState(P->mergedGraphicState());
                }
            } else {
                // The reverse case, a clipped element followed by one without a clip: the matrix
                // in force is that of the first clipping path, so that one is compared with the
                // new element's.
                if (sameCm(firstClipElement(P)->innerCm, e->innerCm) && P->qAfter > 0 && e->qBefore > 0) {
                    P->qAfter -= 1;
                    e->qBefore -= 1;
                    e->innerCmSet = false;
                }
            }
        } else if (P && P->parsed) {
            // After parsed elements, the fields the stream set are written again: with the element's
            // own values, else their defaults, inside the element's own save level.
            if (r->ps.graphicState && implOf(r->ps.graphicState.get())->setFlags != 0 &&
                e->getType() != QXPDFEditObject::Text) {
                // An element without a state of its own gets a fresh one, since the write flags
                // need an object to be recorded in.
                if (!e->ownState)
                    e->ownState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState);
                QXPDFEditGraphicStateImpl* gi = implOf(e->ownState.get());
                gi->fold();
                gi->setWriteFlags(gi->writeFlags | implOf(r->ps.graphicState.get())->setFlags);
                // The earlier step may already have given the element its level; testing for zero
                // avoids a second one.
                if (e->qBefore == 0) {
                    e->qBefore = 1;
                    e->qAfter += 1;
                }
            }
            addRootTextFlags();
        }
        // Matrix compensation for clipping paths shared with the parsed element before.
        if (!fromInsert) {
            // an append makes no compensation
        } else if (kind == KindContainer || index > leadingInsertCount) {
            // Looks for the nearest parsed element at or before the position, stepping back over
            // new ones. If there is none, elementBefore(0) goes on upwards through the containers.
            // That result may be null or a new element, so the parsed flag is tested again below.
            QXPDFEditElementImpl* parsedBefore = nullptr;
            for (int j = index; j > 0 && !parsedBefore; --j)
                if (QXPDFEditElementImpl* b = elementBefore(j); b && b->parsed)
                    parsedBefore = b;
            if (!parsedBefore)
                parsedBefore = elementBefore(0);
            QXPDFEditClipImpl* pk = parsedBefore && parsedBefore->parsed ? parsedBefore->getClipImpl() : nullptr;
            QXPDFEditClipImpl* ek = e->getClipImpl();
            if (pk && ek) {
                // A clipping path counts as shared when more than one reference to it exists.
                // Paths are matched by operator number, not by object, and only the matrices of
                // the new element's matching paths enter the product.
                std::set<int> shared;
                for (int j = 0; j < pk->count(); ++j)
                    if (pk->elementImpl(j)->referenceCount > 1)
                        shared.insert(pk->elementImpl(j)->opeNo);
                QXTransMatrix product;
                for (int j = 0; j < ek->count(); ++j)
                    if (shared.count(ek->elementImpl(j)->opeNo))
                        product = product * ek->elementImpl(j)->getMatrix(true);
                if (!isIdentity(product) && product.inverse())
                    e->setMatrix(e->getMatrix(false) * product, false);
            }
        } else {
            // Insertions at the head of a page or form are counted and get no compensation.
            // Starting from 0, inserting at 0 and then at 1 raises the count to 2; a later
            // insertion at 5 is beyond it and takes the branch above.
            leadingInsertCount += 1;
        }
    }

    e->ownerContent = this;
    elements.insert(elements.begin() + index, element);
    // The positions must be right before propagation starts, because walkForward uses
    // indexAtContent to go on behind a container.
    for (int j = index; j < getElementCount(); ++j)
        elements[size_t(j)]->getImpl()->indexAtContent = j;
    e->reserveStateLevel();
    // The new element may have changed the state that its successors relied on, so the walk starts
    // just behind it. No state is handed over here, hence the null.
    propagateWriteFlags(index + 1, nullptr);
    // Text state outlives the text that sets it, so the last item's state is what the next text
    // meets. This is why the last item is passed on and not the first.
    if (QXPDFEditTextImpl* text = asText(e); text && !text->items.empty())
        propagateTextState(index + 1, implOf(text->items.back().get())->textState);
    mapOperatorNumbers(element);
    return true;
}

// ---- removal ----------------------------------------------------------------------------------

namespace {

bool removeAt(QXPDFEditContentImpl& c, int i, unsigned short opts, bool nested, int depth);

// The index moves on only when the child stays, because a removal shifts the next child into the
// same slot. Containers are entered whatever the options are, so that marks or children deeper
// down are reached too.
bool removeChildren(QXPDFEditContentImpl& nested, unsigned short opts, int depth) {
    int k = 0;
    while (k < nested.getElementCount()) {
        QXPDFEditElementImpl* child = nested.elementImpl(k);
        if (asContainer(child)) {
            // removeAt also returns true for a container that it keeps, so the change in the
            // element count, not the result, tells whether the child has gone.
            const int before = nested.getElementCount();
            removeAt(nested, k, opts, true, depth + 1);
            if (nested.getElementCount() == before)
                ++k;
        } else if (opts & RemoveContainerChildren) {
            removeAt(nested, k, opts, true, depth + 1);
        } else {
            ++k;
        }
    }
    return true;
}

bool removeAt(QXPDFEditContentImpl& c, int i, unsigned short opts, bool nested, int depth) {
    if (i < 0 || i >= c.getElementCount() || depth > QXPDFEDIT_MAX_MARK_DEPTH + 1)
        return false;
    // This reference keeps the element alive after it leaves the list; E is used until the end of
    // the function.
    QXPtr<QXPDFEditElement> keep = c.elements[size_t(i)];
    QXPDFEditElementImpl* E = keep->getImpl();
    QXPDFEditMCContainerImpl* mc = asContainer(E);
    if (mc && (opts & (RemoveKeepContainer | RemoveContainerMarks | RemoveContainerChildren))) {
        if (QXPDFEditContentImpl* inner = nestedOf(mc))
            removeChildren(*inner, opts, depth);
        // A kept container leaves here, before any resource, save/restore or list bookkeeping,
        // since it still stands in its place.
        if (opts & RemoveKeepContainer) {
            if (opts & RemoveContainerMarks)
                mc->outputMark = false;
            return true;
        }
    }
    // Resource use counts.
    if (!(nested && (opts & RemoveKeepResourceCounts))) {
        if (E->getType() == QXPDFEditObject::Form)
            c.releaseFormResource(static_cast<QXPDFEditFormImpl*>(E)->resourceName);
        else if (E->getType() == QXPDFEditObject::Image)
            c.releaseImageResource(static_cast<QXPDFEditImageImpl*>(E)->resourceName);
    }
    // The save/restore carry.
    int carry = E->qAfter - E->qBefore;
    if (mc && mc->writeRestore)
        carry += mc->restoreCount;
    if (opts & RemoveNoSaveCarry)
        carry = 0;
    // Recorded now, because the clip handling below can still change carry.
    const bool refreshFollowing = carry == 0;
    const bool last = i == c.getElementCount() - 1;
    QXPDFEditClipImpl* k = E->getClipImpl();
    bool sharedClip = false;
    if (k && k->count() > 0) {
        if (carry != 0 || last) {
            for (int j = 0; j < k->count(); ++j) {
                QXPDFEditElementImpl* p = k->elementImpl(j);
                // A path with a single reference disappears together with this element, so the
                // saves parsed with it need no restore any more. With qAfter 1, qBefore 0 and one
                // such save, carry falls from 1 to 0. A shared path is still used elsewhere, so
                // its saves stay in the balance.
                if (p->referenceCount == 1) {
                    E->qAfter = std::max(0, E->qAfter - p->qParsed);
                    carry -= p->qParsed;
                } else {
                    sharedClip = true;
                }
            }
        } else {
            carry = 0;
        }
        // The counts are lowered in a separate loop, after the test for a single reference, which
        // relies on this element still being counted.
        for (int j = 0; j < k->count(); ++j) {
            QXPDFEditElementImpl* p = k->elementImpl(j);
            if (p->referenceCount > 0)
                p->referenceCount -= 1;
        }
    }
    // Leave the list (and the lookups).
    c.elements.erase(c.elements.begin() + i);
    for (int j = i; j < c.getElementCount(); ++j)
        c.elements[size_t(j)]->getImpl()->indexAtContent = j;
    // A text is entered under several operator numbers, so the whole map is searched instead of
    // erasing a single key.
    for (auto it = c.opeNoMap.begin(); it != c.opeNoMap.end();)
        it = it->second == keep ? c.opeNoMap.erase(it) : std::next(it);
    E->indexAtContent = -1;
    E->ownerContent = nullptr;

    if (refreshFollowing) {
        // A text with neither save nor restore let its graphics state reach the elements after it.
        // The state of its first item is therefore offered to the successor, which now stands at
        // position i.
        QXPtr<QXPDFEditGraphicState> g;
        if (QXPDFEditTextImpl* t = asText(E); t && !t->items.empty() && E->qBefore == 0 && E->qAfter == 0)
            g = implOf(t->items.front().get())->graphicState;
        c.propagateWriteFlags(i, g);
    }
    QXPDFEditMCContainerImpl* owner = asContainer(c.containerImpl());
    if (!c.elements.empty()) {
        if (carry > 0) {
            // Surplus restores move to the element before. With A at 1 and 0 and B at 0 and 1,
            // removing B leaves A at 1 and 1. For the first element of a container there is none
            // before, so the container writes them.
            if (i == 0) {
                if (owner) {
                    owner->writeRestore = true;
                    owner->restoreCount += carry;
                }
            } else {
                QXPDFEditElementImpl* before = c.elementImpl(i - 1);
                before->qAfter = std::max(0, before->qAfter + carry);
            }
        } else if (carry < 0 && k && i < c.getElementCount()) {
            QXPDFEditElementImpl* next = c.elementImpl(i);
            if (!asText(next) && next->qAfter > 0 && sharedClip && E->qBefore + next->qBefore > 2)
                next->qAfter -= 1;
        } else if (carry < 0 && i < c.getElementCount()) {
            // The removed element opened save levels that later elements close: the element now
            // in its place opens them (a prologue writes at most two).
            QXPDFEditElementImpl* next = c.elementImpl(i);
            // Since carry is negative, subtracting it adds saves: 0 and -1 give 1, while 1 and -2
            // would give 3 and are cut to 2.
            next->qBefore = std::min(2, next->qBefore - carry);
        }
    } else if (owner) {
        if (carry > 0 && k) {
            owner->writeRestore = true;
            owner->restoreCount += carry;
        } else if (carry < 0) {
            owner->writeSave = true;
            owner->saveCount = -carry;
        }
    }
    return true;
}

} // namespace

bool QXPDFEditContentImpl::removeElement(int index, unsigned short options) {
    // Keeping the container without removing marks or children would change nothing, so this
    // option alone is refused.
    if (options == RemoveKeepContainer)
        return false;
    // Removing only the marks means that the container stays in the list with its output switched
    // off. For an element that is no container these options have no such effect, and it is
    // removed.
    if (options & RemoveContainerMarks)
        options |= RemoveKeepContainer;
    return removeAt(*this, index, options, false, 0);
}

// ---- state propagation ------------------------------------------------------------------------

namespace {

// Walks the elements after a position in stream order, descending into containers and going on
// behind a container at the end of its content. visit returns true to end the walk. The answer
// is false when the walk ran off the end of a page content.
template <class Visit>
bool walkForward(QXPDFEditContentImpl* c, int from, Visit visit) {
    struct Frame {
        QXPDFEditContentImpl* content;
        int index;
        bool inside; // inside a container entered by this walk
    };
    std::vector<Frame> stack{{c, from, false}};
    int steps = 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.index >= f.content->getElementCount()) {
            // Both values are copied because pop_back ends the life of the frame that f refers to.
            const bool inside = f.inside;
            QXPDFEditContentImpl* content = f.content;
            stack.pop_back();
            if (inside)
                continue; // go on behind the container in the frame below
            // The end of the starting content: go on behind its container when it has one.
            QXPDFEditElementImpl* owner = content->containerImpl();
            QXPDFEditContentImpl* parent = content->parentContent();
            // Without a container above, the walk is over: true for a form content, false for the
            // other kinds.
            if (!owner || !parent || stack.size() > size_t(QXPDFEDIT_MAX_MARK_DEPTH))
                return content->kind == QXPDFEditContentImpl::KindForm;
            // Goes on behind the container in its parent. The new frame is not marked as inside,
            // since the walk climbed out to it and did not enter it.
            stack.push_back({parent, owner->indexAtContent + 1, false});
            continue;
        }
        // Limits the work to a million steps; a walk cut off here reports false.
        if (++steps > 1000000)
            return false;
        QXPDFEditElementImpl* e = f.content->elementImpl(f.index);
        // The index advances before a nested frame is pushed: push_back may move the frames and
        // invalidate f, and on return the walk has to go on behind the container.
        ++f.index;
        if (QXPDFEditMCContainerImpl* mc = asContainer(e)) {
            if (QXPDFEditContentImpl* nested = nestedOf(mc); nested && stack.size() <= size_t(QXPDFEDIT_MAX_MARK_DEPTH))
                stack.push_back({nested, 0, true});
            // Containers are not passed to visit; only their contents are. Contents nested beyond
            // the depth limit are skipped.
            continue;
        }
        const bool inside = f.inside;
        if (visit(e, inside))
            return true;
    }
    return false;
}

} // namespace

bool QXPDFEditContentImpl::propagateWriteFlags(int from, const QXPtr<QXPDFEditGraphicState>& g) {
    return walkForward(this, from, [&g](QXPDFEditElementImpl* e, bool inside) {
        if (e->getType() == QXPDFEditObject::MCPlace)
            return false;
        // An element that opens a level for a clipping path of its own and also has restores is
        // passed over, and the search goes on to the elements after it.
        QXPDFEditClipImpl* k = e->getClipImpl();
        bool ownLevelClip = false;
        if (k && e->qAfter > 0)
            for (int j = 0; j < k->count(); ++j)
                if (k->elementImpl(j)->referenceCount == 1 && k->elementImpl(j)->qBefore > 0)
                    ownLevelClip = true;
        if (ownLevelClip)
            return false;
        // When the element owns its clip, the first path's state is refreshed in place of the
        // element's, the inherited one before the path's own. If the path has neither, the
        // element's own states are tried below.
        if (k && k->owner == e && k->count() > 0) {
            QXPDFEditElementImpl* first = k->elementImpl(0);
            if (first->inheritedState || first->ownState) {
                refresh(implOf((first->inheritedState ? first->inheritedState : first->ownState).get()));
                return true;
            }
        }
        bool refreshed = false;
        if (QXPDFEditTextImpl* t = asText(e)) {
            // Only the first item with a graphics state is refreshed.
            for (const auto& item : t->items)
                if (QXPDFEditTextItemImpl* it = implOf(item.get()); it && it->graphicState) {
                    refresh(implOf(it->graphicState.get()));
                    refreshed = true;
                    break;
                }
        } else if (e->inheritedState) {
            refresh(implOf(e->inheritedState.get()));
            refreshed = true;
        } else if (g && !inside && e->qBefore == 1 && e->qAfter == 1) {
            e->setInheritedGraphicState(g);
            refresh(implOf(e->inheritedState.get()));
            refreshed = true;
        } else if (e->ownState) {
            refresh(implOf(e->ownState.get()));
            refreshed = true;
        }
        // Nothing here could carry the state, so the next element has to.
        if (!refreshed)
            return false;
        // An element with parsed saves is refreshed but does not end the walk, so a following
        // element is refreshed as well.
        return e->qParsed <= 0;
    });
}

bool QXPDFEditContentImpl::propagateTextState(int from, const QXPtr<QXPDFEditTextState>& t) {
    if (!t)
        return false;
    QXPDFEditTextStateImpl* T = implOf(t.get());
    return walkForward(this, from, [T](QXPDFEditElementImpl* e, bool) {
        QXPDFEditTextImpl* text = asText(e);
        if (!text)
            return false;
        QXPDFEditTextStateImpl* ts = firstItemTextState(text);
        if (!ts)
            return false;
        // Leading is the one value copied, and only if the text has not set its own. The flag is
        // set before fold so that the new value is part of what fold sees.
        if ((T->setFlags & TS_Leading) && !(ts->setFlags & TS_Leading)) {
            ts->leading = T->leading;
            ts->setFlags |= TS_Leading;
            ts->writeFlags |= TS_Leading;
        }
        ts->fold();
        // The other fields that T set are written again with the following text's own values,
        // which stops them from leaking into it.
        ts->writeFlags |= T->setFlags;
        return true;
    });
}

// ---- resource use counts ----------------------------------------------------------------------

void QXPDFEditContentImpl::addImageResource(const QXName& name) {
    // A form takes precedence over the page, and a content with neither counts nothing. Adding and
    // releasing must choose the holder in the same way, or the counts would drift apart.
    if (form)
        form->addImageResource(name);
    else if (page)
        page->addImageResource(name);
}

void QXPDFEditContentImpl::addFormResource(const QXName& name) {
    if (form)
        form->addFormResource(name);
    else if (page)
        page->addFormResource(name);
}

// Called by removeAt when an image element leaves its content.
void QXPDFEditContentImpl::releaseImageResource(const QXName& name) {
    if (form)
        form->releaseImageResource(name);
    else if (page)
        page->releaseImageResource(name);
}

void QXPDFEditContentImpl::releaseFormResource(const QXName& name) {
    if (form)
        form->releaseFormResource(name);
    else if (page)
        page->releaseFormResource(name);
}

} // namespace QXPDFEditNS
