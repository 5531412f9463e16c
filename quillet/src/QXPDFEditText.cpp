/*
 * Keeps an editable text element as a list of shown strings with container marks between them, and
 * writes the whole as one text object. Public calls forward to an implementation object that holds
 * the items and an index from operator number to item. A change to the list has to keep the items'
 * owner and position, the operator-number index and the cached box in step. PDF state carries over
 * from one operator to the next, so inserting or removing an item also raises flags on its
 * successor, or on the elements after this one in the content. The writer later turns those flags
 * into operators.
 */
#include "quillet/QXPDFEditText.h"

#include <algorithm>

#include "quillet/QXPDFEditClip.h"
#include "ElementCopy.h"
#include "QXPDFEditBeginContainerImpl.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"
#include "QXPDFEditTextStateImpl.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using namespace QXPDFNS;

// ---- facade ----------------------------------------------------------------------------------

QXPDFEditText::QXPDFEditText() { setImplObject(new QXPDFEditTextImpl()); }

// The cast is unchecked and relies on the constructor having installed a QXPDFEditTextImpl.
QXPDFEditTextImpl* QXPDFEditText::getTextImpl() const { return static_cast<QXPDFEditTextImpl*>(m_impl); }
int QXPDFEditText::getItemCount() const { return getTextImpl()->itemCount(); }

QXPtr<QXPDFEditTextItem> QXPDFEditText::getItem(int index) const {
    QXPDFEditTextImpl* impl = getTextImpl();
    if (index < 0 || index >= impl->itemCount()) return nullptr;
    const auto& item = impl->items[static_cast<size_t>(index)];
    // Renewed on the way out, so that indexOf can take its shortcut for this item even if the
    // stored position had gone stale.
    item->getImplObject()->index = index;
    return item;
}

QXPtr<QXPDFEditTextState> QXPDFEditText::getTextState(int index) const {
    QXPDFEditTextImpl* impl = getTextImpl();
    if (index < 0 || index >= impl->itemCount()) return nullptr;
    return impl->itemImpl(index)->textState;
}

// A null item is ignored. The append is not marked as the parser's, so the elements after this
// text are told about the new state.
void QXPDFEditText::appendItem(QXPtr<QXPDFEditTextItem> item, QXPDF* document) {
    if (item) getTextImpl()->appendTextItem(item, false, true, document);
}

// An index equal to the item count appends; a null item or an index outside that range gives
// false.
bool QXPDFEditText::insertItem(int index, QXPtr<QXPDFEditTextItem> item, QXPDF* document) {
    return item && getTextImpl()->insertTextItem(index, item, true, document);
}

bool QXPDFEditText::removeItems(int start, int count) { return getTextImpl()->removeItems(start, count); }

bool QXPDFEditText::insertBeginContainer(int index, const QXName& tag) {
    return getTextImpl()->insertMark(index, QXPtr<QXPDFEditElement>(new QXPDFEditBeginContainer(tag)));
}

bool QXPDFEditText::insertBeginContainer(int index, const QXName& tag, QXPtr<QXPDFObject> properties) {
    if (!properties) properties = QXPDFObject::newDictionary();
    return getTextImpl()->insertMark(index, QXPtr<QXPDFEditElement>(new QXPDFEditBeginContainer(tag, properties)));
}

bool QXPDFEditText::insertBeginContainer(int index, const QXPDFName& tag, QXPtr<QXPDFObject> properties) {
    return insertBeginContainer(index, tag.toQXName(), std::move(properties));
}

bool QXPDFEditText::insertEndContainer(int index) {
    return getTextImpl()->insertMark(index, QXPtr<QXPDFEditElement>(new QXPDFEditEndContainer()));
}

// Files the mark under the item count, the key that is written after the last item. With 3 items
// the key is 3; if another item is appended later it takes index 3, and the mark then comes out
// before it. An empty text refuses the mark.
bool QXPDFEditText::appendEndContainer() {
    QXPDFEditTextImpl* impl = getTextImpl();
    if (impl->items.empty()) return false;
    impl->endMarks.emplace(impl->itemCount(), QXPtr<QXPDFEditEndContainer>(new QXPDFEditEndContainer()));
    return true;
}

void QXPDFEditText::renumberingIndex() { getTextImpl()->renumberingIndex(); }

// When several items share a number, find may return whichever of them it meets; use
// getItemFromOpeNoPos to choose one by order.
QXPtr<QXPDFEditTextItem> QXPDFEditText::getItemFromOpeNo(int opeNo) const {
    const auto& index = getTextImpl()->opeNoIndex;
    auto it = index.find(opeNo);
    return it == index.end() ? nullptr : it->second;
}

// The position is left untouched when no item carries the number.
QXPtr<QXPDFEditTextItem> QXPDFEditText::getItemFromOpeNo(int opeNo, int& position) const {
    return getItemFromOpeNoPos(opeNo, 0, position);
}

int QXPDFEditText::getItemCountFromOpeNo(int opeNo) const {
    return static_cast<int>(getTextImpl()->opeNoIndex.count(opeNo));
}

QXPtr<QXPDFEditTextItem> QXPDFEditText::getItemFromOpeNoPos(int opeNo, int pos) const {
    if (pos < 0) return nullptr;
    // A multimap keeps equal keys in the order they were added, so pos 0 is the item indexed
    // first. With three items under number 7, pos 2 gives the third and pos 3 gives null.
    auto range = getTextImpl()->opeNoIndex.equal_range(opeNo);
    for (auto it = range.first; it != range.second; ++it, --pos)
        if (pos == 0) return it->second;
    return nullptr;
}

QXPtr<QXPDFEditTextItem> QXPDFEditText::getItemFromOpeNoPos(int opeNo, int pos, int& position) const {
    QXPtr<QXPDFEditTextItem> found = getItemFromOpeNoPos(opeNo, pos);
    if (!found) return nullptr;
    QXPDFEditTextImpl* impl = getTextImpl();
    // The index knows no list positions, so the place is found by walking the list and counting
    // the items with the same number.
    int seen = 0;
    for (int i = 0; i < impl->itemCount(); ++i) {
        if (impl->itemImpl(i)->opeNo != opeNo) continue;
        if (seen++ == pos) {
            position = i;
            break;
        }
    }
    return found;
}

// ---- implementation: basics ------------------------------------------------------------------

QXPDFEditTextImpl::~QXPDFEditTextImpl() {
    // Items are shared and may outlive this element, and their destructor reaches through owner,
    // so the back pointer must go first. The comparison spares items that another text has adopted
    // since.
    for (auto& item : items)
        if (item && item->getImplObject()->owner == this) item->getImplObject()->owner = nullptr;
    for (QXPDFEditTextItemImpl* clone : clones)
        if (clone->owner == this) clone->owner = nullptr;
}

QXPDFEditTextItemImpl* QXPDFEditTextImpl::itemImpl(int index) const {
    // There is no range check: the index must lie between 0 and itemCount() - 1.
    return items[static_cast<size_t>(index)]->getImplObject();
}

int QXPDFEditTextImpl::indexOf(const QXPDFEditTextItemImpl* item) const {
    // The stored index is a hint that is confirmed by comparing pointers. A clone carries the
    // index of its source without being in the list, so it fails here and in the scan and yields
    // -1.
    if (item && item->index >= 0 && item->index < itemCount() && itemImpl(item->index) == item) return item->index;
    for (int i = 0; i < itemCount(); ++i)
        if (itemImpl(i) == item) return i;
    return -1;
}

void QXPDFEditTextImpl::renumberingIndex() {
    for (int i = 0; i < itemCount(); ++i) itemImpl(i)->index = i;
}

void QXPDFEditTextImpl::indexItem(const QXPtr<QXPDFEditTextItem>& item) {
    // Items numbered -1 stay out of the index, so looking up -1 finds nothing.
    const int n = item->getImplObject()->opeNo;
    if (n != -1) opeNoIndex.emplace(n, item);
}

void QXPDFEditTextImpl::unindexItem(const QXPtr<QXPDFEditTextItem>& item) {
    // Searches under the item's present number, so the number must not change between indexItem
    // and this call, or the old entry would stay behind. Pointers are compared because several
    // items can share a number.
    auto range = opeNoIndex.equal_range(item->getImplObject()->opeNo);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == item) {
            opeNoIndex.erase(it);
            return;
        }
}

QXTransMatrix QXPDFEditTextImpl::formMatrix() const { return contentToPageMatrix(); }

void QXPDFEditTextImpl::reserveStateLevel() {
    for (const auto& item : items) {
        const auto& gs = item->getImplObject()->graphicState;
        if (gs && gs->getExtGStateCount() > 0) {
            // A level that is already there is kept, so a repeated call adds no second one. Both
            // counters rise together to keep q and Q balanced.
            if (qBefore == 0) {
                qBefore = 1;
                qAfter += 1;
            }
            return;
        }
    }
}

void QXPDFEditTextImpl::setOuterMatrix(const QXPDFEditCmPtr& cm) { outerCm = cm; }

void QXPDFEditTextImpl::setInnerMatrix(const QXPDFEditCmPtr& cm, int cmOpeNo) {
    innerCm = cm;
    innerCmOpeNo = cmOpeNo;
}

void QXPDFEditTextImpl::attachParsedClip(const QXPtr<QXPDFEditClip>& c) {
    if (!c) return;
    if (!continued) {
        QXPDFEditElementImpl::attachParsedClip(c);
        return;
    }
    // A continued text already counted its use of the clip's paths.
    clip = QXPtr<QXPDFEditClip>(new QXPDFEditClip(*c));
    // This path bypasses the base class method, so the back pointer and the parse mark are set
    // here.
    clip->getImpl()->owner = this;
    clipFromParse = true;
}

unsigned QXPDFEditTextImpl::diffItemGraphicStates(QXPDFEditTextItemImpl* previous, QXPDFEditTextItemImpl* item) const {
    QXPDFEditGraphicStateImpl* p = implOf(previous ? previous->graphicState.get() : nullptr);
    QXPDFEditGraphicStateImpl* g = implOf(item ? item->graphicState.get() : nullptr);
    // Two states give the bits in which they differ. If the predecessor has no state, whatever the
    // item sets counts as changed; if the item has none, there is nothing to write.
    if (p) return g ? p->getChangedFlags(*g, false) : 0;
    return g ? g->setFlags : 0;
}

// ---- implementation: adding and removing items ------------------------------------------------

void QXPDFEditTextImpl::adopt(QXPDFEditTextItemImpl* item) {
    // The item may be registered as a clone here or with another text. It leaves both sets, since
    // an item in the list is tracked through the list instead.
    if (item->owner && item->owner != this) item->owner->clones.erase(item);
    clones.erase(item);
    item->owner = this;
}

void QXPDFEditTextImpl::appendTextItem(QXPtr<QXPDFEditTextItem> item, bool fromParser, bool fontCheck, QXPDF* document) {
    QXPDFEditTextItemImpl* ii = item->getImplObject();
    // Comes first because prepareNewItem reads the clip matrices through the owner.
    adopt(ii);
    if (!ii->fromStream) {
        // True means that runs made from the item were added in its place, so the item itself must
        // not be listed as well.
        if (fontCheck && addFontRuns(item, -1, fromParser, document)) return;
        ii->prepareNewItem();
    }
    // Joining is tried only in a text that was not parsed. If it succeeds, the steps below are
    // skipped.
    if (!parsed && !items.empty() && joinIntoArray(itemImpl(itemCount() - 1), ii)) return;
    items.push_back(item);
    ii->index = itemCount() - 1;
    indexItem(item);
    // A default box means "not measured yet", so getBBox computes the union again.
    bbox = QXPDFRect();
    quad = QXQuadPoint();
    // Without a Q after the text its state stays in effect for the elements that follow, so they
    // have to restate theirs.
    if (!fromParser && ownerContent && qAfter == 0) {
        ownerContent->propagateWriteFlags(indexAtContent + 1, nullptr);
        ownerContent->propagateTextState(indexAtContent + 1, ii->textState);
    }
}

bool QXPDFEditTextImpl::insertTextItem(int index, QXPtr<QXPDFEditTextItem> item, bool fontCheck, QXPDF* document) {
    if (!item || index < 0 || index > itemCount()) return false;
    QXPDFEditTextItemImpl* ii = item->getImplObject();
    adopt(ii);
    if (!ii->fromStream) {
        if (fontCheck && addFontRuns(item, index, false, document)) return true;
        ii->prepareNewItem();
    }
    bbox = QXPDFRect();
    quad = QXQuadPoint();
    if (index == itemCount()) {
        items.push_back(item);
        if (ownerContent && qAfter == 0) {
            ownerContent->propagateWriteFlags(indexAtContent + 1, nullptr);
            ownerContent->propagateTextState(indexAtContent + 1, ii->textState);
        }
    } else {
        items.insert(items.begin() + index, item);
        // The item after the new one restates whatever the new one changes.
        QXPDFEditTextItemImpl* next = itemImpl(index + 1);
        if (next->graphicState && ii->graphicState) {
            QXPDFEditGraphicStateImpl* g = next->graphicState->getImplObject();
            // The flags of both items are united. If the new item sets the stroke colour (0x08)
            // and the next one the fill colour (0x01), the next ends with 0x09 and writes both.
            const unsigned v = g->setFlags | ii->graphicState->getSetFlags();
            g->setSetFlags(v);
            g->setWriteFlags(v);
        }
        if (next->textState && ii->textState) {
            QXPDFEditTextStateImpl* t = next->textState->getImplObject();
            t->setFlags |= ii->textState->getSetFlags();
            t->writeFlags = t->setFlags;
        }
    }
    indexItem(item);
    // The insertion moved the later items by one place, and their stored indices, like that of the
    // new item, are wrong until this call.
    renumberingIndex();
    return true;
}

bool QXPDFEditTextImpl::removeItems(int start, int count) {
    const int n = itemCount();
    // A count of -1 means up to the end: with 5 items and start 2 it becomes 3. A range that runs
    // past the end is refused as a whole, not trimmed.
    if (count == -1) count = n - start;
    if (n == 0 || start < 0 || start >= n || count < 1 || start + count > n) return false;
    for (int i = start; i < start + count; ++i) unindexItem(items[static_cast<size_t>(i)]);
    // Strings of a TJ array shown by several items stand on their own before the array is cut.
    for (int j = start; j < start + count;) j = detachTextArray(j) + 1;
    bbox = QXPDFRect();
    quad = QXQuadPoint();
    if (start == 0 && count == n) {
        // An emptied text still writes the text state of its last item, so that font and spacing
        // reach whatever relied on inheriting them. The write flags are widened to the set flags
        // to have it written in full.
        loneTextState = itemImpl(n - 1)->textState;
        if (loneTextState) loneTextState->getImplObject()->writeFlags = loneTextState->getSetFlags();
        items.clear();
        if (ownerContent) {
            bool propagate = qAfter == 0;
            // With a Q after the text, later elements are told only if the first clip element
            // still has inherited graphics state to write.
            if (!propagate && clip && clip->getElementCount() > 0) {
                QXPDFEditElementImpl* first = clip->getImpl()->elementImpl(0);
                QXPDFEditGraphicStateImpl* s = implOf(first ? first->inheritedState.get() : nullptr);
                if (s) {
                    s->fold();
                    propagate = s->writeFlags != 0;
                }
            }
            if (propagate) ownerContent->propagateWriteFlags(indexAtContent + 1, nullptr);
        }
        return true;
    }
    QXPDFEditTextItemImpl* last = itemImpl(start + count - 1);
    // These pointers keep the states alive across the erase, since gi and ti below are raw
    // pointers into them.
    const QXPtr<QXPDFEditGraphicState> g = last->graphicState;
    const QXPtr<QXPDFEditTextState> t = last->textState;
    for (int i = start; i < start + count; ++i)
        if (itemImpl(i)->owner == this) itemImpl(i)->owner = nullptr;
    items.erase(items.begin() + start, items.begin() + start + count);
    renumberingIndex();
    QXPDFEditGraphicStateImpl* gi = implOf(g.get());
    unsigned gWrite = 0;
    if (gi) {
        gi->fold();
        gWrite = gi->writeFlags;
    }
    if (start < itemCount()) {
        QXPDFEditTextItemImpl* next = itemImpl(start);
        if (QXPDFEditGraphicStateImpl* ng = implOf(next->graphicState.get())) {
            ng->fold();
            // If the removed state had anything left to write, the next item takes over its whole
            // set of flags. Removed flags 0x03 with 0x01 pending, and a next item with 0x08
            // pending, give 0x0B.
            ng->setWriteFlags(ng->writeFlags | (gWrite ? gi->setFlags : 0));
        }
        QXPDFEditTextStateImpl* nt = implOf(next->textState.get());
        QXPDFEditTextStateImpl* ti = implOf(t.get());
        if (nt && ti) {
            // The next item got this leading only by inheritance. The value must be copied along
            // with the flag, or the next item would write its own number instead.
            if ((ti->setFlags & 0x08) && !(nt->setFlags & 0x08)) {
                nt->leading = ti->leading;
                nt->setFlags |= 0x08;
                nt->writeFlags |= 0x08;
            }
            nt->fold();
            nt->writeFlags |= ti->setFlags;
        }
    } else if (ownerContent) {
        // Nothing follows within this text, so the elements after it in the content take over the
        // restating.
        if (gWrite) ownerContent->propagateWriteFlags(indexAtContent + 1, nullptr);
        if (indexAtContent >= 0) ownerContent->propagateTextState(indexAtContent + 1, t);
    }
    return true;
}

bool QXPDFEditTextImpl::insertMark(int index, QXPtr<QXPDFEditElement> mark) {
    const int n = itemCount();
    if (n == 0 || index < -1 || index >= n || !mark) return false;
    // The key is the index of the item before which the mark is written. With 4 items, index 2
    // gives key 2 and index -1 gives key 4, after the last item.
    const int key = index == -1 ? n : index;
    // No operator can stand between the strings of one TJ array, so the array is first separated
    // into items of their own.
    if (index != -1 && itemImpl(index)->positionInArray() > 0) detachTextArray(index);
    if (mark->getType() == QXPDFEditObject::EndContainer)
        endMarks.emplace(key, QXPtr<QXPDFEditEndContainer>(mark));
    else
        beginMarks.emplace(key, QXPtr<QXPDFEditBeginContainer>(mark));
    return true;
}

// ---- implementation: writing -------------------------------------------------------------------

void QXPDFEditTextImpl::writeMarks(QXPDFEditContentImpl* ctx, int key) {
    // The end mark goes first: where one container ends and another begins at the same place, the
    // reverse order would make the end mark close the new container.
    if (auto it = endMarks.find(key); it != endMarks.end()) it->second->getImpl()->writeOperators(ctx);
    if (auto it = beginMarks.find(key); it != beginMarks.end()) it->second->getImpl()->writeOperators(ctx);
}

namespace {

// The graphics state of the last element of a clip.
QXPDFEditGraphicStateImpl* lastClipState(const QXPtr<QXPDFEditClip>& clip) {
    if (!clip || clip->getElementCount() == 0) return nullptr;
    QXPDFEditElementImpl* e = clip->getImpl()->elementImpl(clip->getElementCount() - 1);
    if (!e) return nullptr;
    // A state of the element's own takes precedence over the inherited one.
    return implOf(e->ownState ? e->ownState.get() : e->inheritedState.get());
}

} // namespace

void QXPDFEditTextImpl::writeElement(QXPDFEditContentImpl* ctx, QXPDFEditElementImpl* previous) {
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out) return;
    // Graphics state still pending from before this text goes out ahead of BT; the differences
    // between items are written inside the loop below.
    QXPDFEditGraphicStateImpl* first = items.empty() ? nullptr : implOf(itemImpl(0)->graphicState.get());
    if (first) {
        QXPDFEditTextImpl* prev = previous && previous->isText() ? static_cast<QXPDFEditTextImpl*>(previous) : nullptr;
        // Writing mere differences requires that the previous element's last state is still in
        // effect. That holds if it is a text with items, has no q or Q around it, and does not
        // differ in clip.
        const bool relative = prev && !prev->items.empty() && prev->qParsed == 0 && prev->qBefore == 0 &&
                              prev->qAfter == 0 && (!clip || (prev->clip && clip->isSameClip(prev->clip.get())));
        QXPDFEditGraphicStateImpl* reference = nullptr;
        if (relative) {
            unsigned e = 0;
            if (QXPDFEditGraphicStateImpl* c = lastClipState(clip)) {
                c->fold();
                e = c->writeFlags;
            }
            QXPDFEditGraphicStateImpl* p = implOf(prev->itemImpl(prev->itemCount() - 1)->graphicState.get());
            if (p && e != 0) {
                p->fold();
                // Bits that the clip writes itself no longer describe the previous text. With 0x09
                // pending there and 0x08 from the clip, 0x01 remains and the text still serves as
                // reference; with 0x08 alone nothing remains, and the first state is written in
                // full.
                const unsigned rest = p->writeFlags & ~e;
                if (rest != 0) {
                    p->setWriteFlags(rest);
                    reference = p;
                }
            } else {
                reference = p;
            }
        }
        if (reference) {
            // Flags saved by an earlier writing take precedence, so writing the same text again
            // does not start from flags already used up.
            unsigned s = first->savedWriteFlags;
            if (s != 0) first->writeFlags = s;
            else s = first->writeFlags;
            if (s != 0) {
                first->writeStateDifferences(ctx, s, *reference, false);
                first->savedWriteFlags = first->writeFlags;
            }
        } else {
            first->writePending(ctx, false);
        }
    }
    if (writeBT) out->append("BT", true);
    if (items.empty()) {
        if (loneTextState) loneTextState->getImplObject()->writeState(ctx, 0xFFFFFFFFu);
        if (writeET) out->append("ET", true);
        return;
    }
    // The first item's text state goes out with a full mask, before the marks and items. In the
    // loop item 0 is then compared with itself.
    if (auto& ts = itemImpl(0)->textState) ts->getImplObject()->writeState(ctx, 0xFFFFFFFFu);
    // writeItem looks up its predecessor by index, so the indices must be right before the loop.
    renumberingIndex();
    for (int i = 0; i < itemCount(); ++i) {
        QXPDFEditTextItemImpl* item = itemImpl(i);
        QXPDFEditTextItemImpl* p = itemImpl(i == 0 ? 0 : i - 1);
        writeMarks(ctx, i);
        unsigned g = 0, t = 0;
        // The later strings of a TJ array belong to one operator, and no state change can be
        // written between them.
        if (!(item->isTJ() && item->positionInArray() > 0)) {
            g = diffItemGraphicStates(p, item);
            QXPDFEditTextStateImpl* pt = implOf(p->textState.get());
            QXPDFEditTextStateImpl* it = implOf(item->textState.get());
            t = (pt && it) ? pt->getChangedFlags(ctx, *it) : 0;
        }
        item->writeItem(ctx, g, t);
    }
    // Writes the marks filed under the item count, which stand after the last item.
    writeMarks(ctx, itemCount());
    if (writeET) out->append("ET", true);
}

// ---- implementation: geometry and copies -------------------------------------------------------

QXPDFRect QXPDFEditTextImpl::getBBox() {
    if (!(bbox == QXPDFRect()) || items.empty()) return bbox;
    QXPDFRect box;
    for (int i = 0; i < itemCount(); ++i) {
        QXPDFRect r = itemImpl(i)->getBBox();
        r.normalize();
        // The first box replaces the default rectangle instead of being united with it, so the
        // default's corners do not count in the union.
        box = i == 0 ? r : TextItemGeometry::unite(box, r);
    }
    bbox = box;
    return bbox;
}

QXPDFRect QXPDFEditTextImpl::getPageBBox() {
    // The form matrix may rotate, so the box is mapped as a quadrilateral and the upright box
    // around that is returned.
    QXPDFRect r = TextItemGeometry::mapRect(getBBox(), formMatrix()).getBBox();
    r.normalize();
    return r;
}

QXPtr<QXPDFEditElement> QXPDFEditTextImpl::copy(unsigned flags, bool inPage) {
    QXPtr<QXPDFEditText> text(new QXPDFEditText());
    QXPDFEditTextImpl* target = text->getTextImpl();
    target->ownerContent = ownerContent;
    const QXTransMatrix form = inPage ? formMatrix() : QXTransMatrix();
    for (int i = 0; i < itemCount(); ++i) {
        QXPDFEditTextItemImpl* source = itemImpl(i);
        QXPtr<QXPDFEditTextState> ts(source->textState ? new QXPDFEditTextState(*source->textState)
                                                       : new QXPDFEditTextState());
        // The copy shows the text at size 1 of the content's font of that name, its matrix
        // carrying the size; spacings in text space shrink with it.
        if (auto font = ts->getFont(); font && ownerContent) {
            // Read before setFont replaces the font. At size 12 a character spacing of 0.6 becomes
            // 0.05; sizes 0 and 1 leave the spacings alone.
            const float size = font->getFontSize();
            if (auto one = ownerContent->getFontForWriting(font.get(), 1.0f)) ts->setFont(one);
            if (size != 1.0f && size != 0.0f) {
                if (ts->getSetFlags() & 0x01) ts->setCharSpacing(ts->getCharSpacing() / size);
                if (ts->getSetFlags() & 0x02) ts->setWordSpacing(ts->getWordSpacing() / size);
            }
        }
        const QXTransMatrix m = source->matrix * form;
        QXPtr<QXPDFEditTextItem> item(new QXPDFEditTextItem());
        QXPDFEditTextItemImpl* ii = item->getImplObject();
        ii->initFromOperator(source->showOperator, (flags & 0x1) ? source->graphicState : nullptr, ts, m);
        // initFromOperator multiplies the matrix by font size and horizontal scale, but the source
        // matrix already holds both, so the plain product is put back.
        ii->matrix = m;
        QXTransMatrix tm = m;
        // Font size and horizontal scale act on the text separately from Tm, so they are divided
        // out of it. At size 1 and scale 0.5 an a of 6 is written as 12. A factor that cannot be
        // divided by counts as 1.
        const float s = TextItemGeometry::divisible(ii->fontSize()) ? ii->fontSize() : 1.0f;
        const float h = TextItemGeometry::divisible(ii->textState->getHScale()) ? ii->textState->getHScale() : 1.0f;
        tm.a /= s * h;
        tm.b /= s * h;
        tm.c /= s;
        tm.d /= s;
        ii->setPositioningOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorTextMatrix(tm)));
        if (flags & 0x4) ii->opeNo = source->opeNo;
        target->appendTextItem(item, false, true, nullptr);
    }
    // Bit 0x1 is masked out because the graphics states were already handled item by item above.
    ElementCopy::copyCommon(*this, *target, flags & ~0x1u, inPage);
    return QXPtr<QXPDFEditElement>(text.get());
}

} // namespace QXPDFEditNS
