// The parser's handlers for paths, clipping, XObjects, shadings, inline images and marked content.
#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditEndContainer.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditMCPlace.h"
#include "quillet/QXPDFEditPS.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditShading.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "ElementCast.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditContentParser.h"
#include "QXPDFEditFormImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditImageImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditPSImpl.h"
#include "QXPDFEditPathImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"
#include "QXPDFEditTextStateImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using E = QXPDFNS::QXPDFNameEnum;

namespace QXPDFEditNS {

namespace {

// The property list of BDC or DP: a name of the Properties resources, else an inline dictionary.
void readProperties(const QXPDFOperator& op, QXPDFEditMarkData& mark) {
    // Operand 0 is the tag, so the property list can only be operand 1. If it is absent, or
    // neither a name nor a dictionary, both fields of the mark stay as they were.
    if (op.getOperandCount() < 2)
        return;
    const QXPDFOperand& props = op.getOperand(1);
    if (props.isName())
        mark.propertiesName = props.getName().toQXName();
    else if (props.isDictionary())
        mark.properties = props.toObject();
}

// The result is a sum of bits: 1 closes the path, 2 strokes it, 4 fills by the nonzero rule and 8
// by the even-odd rule. B gives 2 + 4 = 6 and b* gives 1 + 2 + 8 = 11. Operators outside the list,
// n among them, give 0, which paints nothing.
uint16_t paintBits(E op) {
    switch (op) {
    case E::S: return 2;
    case E::s: return 3;
    case E::f:
    case E::F: return 4;
    case E::fStar: return 8;
    case E::B: return 6;
    case E::BStar: return 10;
    case E::b: return 7;
    case E::bStar: return 11;
    default: return 0;
    }
}

} // namespace

// ---- paths ------------------------------------------------------------------------------------

bool QXPDFEditContentParser::onPathConstruction(const OpPtr& op) {
    // A segment after W starts a new path, so the clipping path that onClip remembered is dropped
    // and the next painting operator acts on the new path alone.
    c.clippedPath = nullptr;
    if (!c.currentPath) {
        c.currentPath = QXPtr<QXPDFEditPath>(new QXPDFEditPath);
        implOf(c.currentPath.get())->parsed = true;
    }
    if (QXPtr<QXPDFEditPathItem> item = QXPDFEditPathItemImpl::create(op))
        implOf(c.currentPath.get())->appendItem(item);
    return true;
}

bool QXPDFEditContentParser::onPathPainting(const OpPtr& op) {
    const E name = op->getOperatorEnum();
    // Paths are wanted when flags is all ones or has the bit 0x4. Without it the path is still
    // taken off the parser below, so that its segments cannot run into the next path; only the
    // element is left out.
    const bool keepPaths = flags == 0xFFFFFFFFu || (flags & 0x4);
    // No current path means that W took it, since onClip clears it, or that none was built. The
    // remembered path and clip are moved into locals first, so a second painting operator cannot
    // paint the same path again.
    if (!c.currentPath) {
        QXPtr<QXPDFEditPath> clipped = c.clippedPath;
        QXPtr<QXPDFEditClip> before = c.clipBeforeClippedPath;
        c.clippedPath = nullptr;
        c.clipBeforeClippedPath = nullptr;
        if (ps.currentClip) {
            QXPDFEditClipImpl* k = ps.currentClip->getImpl();
            if (k->count() > 0) {
                QXPDFEditElementImpl* last = k->elementImpl(k->count() - 1);
                if (last->getType() == QXPDFEditObject::Path && last->opeNo < 0)
                    last->opeNo = op->getOperatorNo(); // the usual W n: numbered by its n
            }
        }
        // W followed by a painting operator other than n paints the path too, under the clip that
        // was in force before the W.
        if (clipped && name != E::n && keepPaths) {
            QXPDFEditPathImpl* p = implOf(clipped.get());
            QXPtr<QXPDFEditPath> painted(new QXPDFEditPath);
            QXPDFEditPathImpl* pp = implOf(painted.get());
            for (const auto& item : p->items)
                if (QXPtr<QXPDFEditPathItem> copy = QXPDFEditPathItemImpl::create(implOf(item.get())->operatorObject))
                    pp->appendItem(copy);
            pp->paintOp = paintBits(name);
            pp->opeNo = op->getOperatorNo();
            // The painted path is written in a save level of its own, with the state the clipping
            // path took, before the clip is set.
            QXPtr<QXPDFEditClip> now = ps.currentClip;
            QXPtr<QXPDFEditGraphicState> state = ps.graphicState;
            ps.currentClip = before;
            if (p->ownState)
                ps.graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState(*p->ownState));
            // The saves still pending are set aside while the path is recorded and added back
            // afterwards; the += keeps whatever record() left in the count. The path opens and
            // closes one level of its own instead, through qBefore and qAfter.
            const int pending = ps.pendingSaveCount;
            ps.pendingSaveCount = 0;
            pp->qBefore = 1;
            pp->qAfter = 1;
            const bool ok = record(painted, pp);
            ps.currentClip = now;
            ps.graphicState = state;
            ps.pendingSaveCount += pending;
            // The matrices in force went to the clipping path; the painted path takes the same.
            const QXTransMatrix m = p->getMatrix(false);
            if (!(m == QXTransMatrix()))
                pp->setMatrix(m, false);
            return ok;
        }
        return true;
    }
    // The path is taken off the parser first, so the next segment starts a new one even when this
    // one is not kept. An n without W records its path with paintOp 0.
    QXPtr<QXPDFEditPath> path = c.currentPath;
    c.currentPath = nullptr;
    c.clippedPath = nullptr;
    if (!keepPaths)
        return true;
    QXPDFEditPathImpl* p = implOf(path.get());
    p->paintOp = paintBits(name);
    p->opeNo = op->getOperatorNo();
    return record(path, p);
}

bool QXPDFEditContentParser::onClip(const OpPtr& op) {
    // Makes the current path the newest element of the clip in force. currentPath is cleared, so
    // the painting operator that follows the W finds none and takes the first branch of
    // onPathPainting.
    QXPtr<QXPDFEditPath> path = c.currentPath;
    if (!path) {
        path = QXPtr<QXPDFEditPath>(new QXPDFEditPath);
        c.pathFromClip = true;
    }
    c.currentPath = nullptr;
    QXPDFEditPathImpl* P = implOf(path.get());
    P->parsed = true;
    // The old clip has to be read before the new one is put in place: it tells whether this clip
    // is the first, and a painted path is later recorded under it.
    QXPtr<QXPDFEditClip> before = ps.currentClip;
    QXPtr<QXPDFEditClip> clip = extendedClip();
    if (!before && !ps.firstClip)
        ps.firstClip = clip;
    ps.currentClip = clip;
    clip->getImpl()->opeNo = op->getOperatorNo();
    P->paintOp = op->getOperatorEnum() == E::WStar ? 8 : 4;
    P->isClipPath = true;
    // The path takes over the saves that wait for an element. With two pending, qParsed and
    // qBefore become 2 and the count 0, so the next element does not take the same saves again.
    if (ps.pendingSaveCount != 0) {
        P->qParsed = ps.pendingSaveCount;
        P->qBefore = ps.pendingSaveCount;
        ps.pendingSaveCount = 0;
    }
    attachMatrices(P, true);
    if (P->qUnwritten > 0) {
        P->qSettled += P->qUnwritten;
        ps.swallowedRestoreCount += P->qUnwritten;
        P->qUnwritten = 0;
    }
    if (P->qBefore > 0) {
        P->qAfter += P->qBefore;
        ps.openSaveCount += P->qBefore;
    }
    // attachMatrices has given these to the path, so they are cleared here. Text shown later gets
    // them back in onTextShow, which multiplies in the matrices of the clip's elements; left in
    // place they would count twice.
    ps.pendingCm = nullptr;
    ps.baseCm = nullptr;
    attachGraphicState(P);
    if (!c.container) {
        QXPDFEditGraphicStateImpl& g = graphicState();
        g.fold();
        g.writeFlags = 0;
    }
    P->ownerContent = &c;
    clip->getImpl()->appendElement(path);
    // The element before the path hands over its open counts. An unwritten count of 1 there
    // becomes settled there and is added to the path's unwritten count, so the newest element
    // alone carries it on.
    if (QXPDFEditElementImpl* L = c.lastElementInStreamOrder()) {
        if (L->qAbsorbed > 0) {
            P->qAbsorbed += L->qAbsorbed;
            L->qAbsorbed = 0;
        }
        if (L->qUnwritten > 0) {
            L->qSettled += L->qUnwritten;
            P->qUnwritten += L->qUnwritten;
            L->qUnwritten = 0;
        }
    }
    if (!P->items.empty()) {
        c.clippedPath = path;
        c.clipBeforeClippedPath = before;
    }
    return true;
}

// ---- XObjects, shadings, inline images ---------------------------------------------------------

bool QXPDFEditContentParser::onImage(const OpPtr& op) {
    QXPtr<QXPDFOperatorXObjectImage> doOp(op);
    if (!doOp)
        return true;
    ps.drawnSinceSave = true;
    QXPtr<QXPDFEditImage> image(new QXPDFEditImage);
    QXPDFEditImageImpl* i = implOf(image.get());
    i->qBefore = i->qAfter = 0;
    i->opeNo = op->getOperatorNo();
    i->resourceName = doOp->getXObjectName().toQXName();
    i->doOperator = doOp;
    // Each Do registers the name again, so an image drawn twice under one name is registered
    // twice.
    c.addImageResource(i->resourceName);
    return record(image, i);
}

bool QXPDFEditContentParser::onForm(const OpPtr& op) {
    QXPtr<QXPDFOperatorXObjectForm> doOp(op);
    if (!doOp)
        return true;
    ps.drawnSinceSave = true;
    QXPtr<QXPDFEditForm> form(new QXPDFEditForm);
    QXPDFEditFormImpl* f = implOf(form.get());
    f->qBefore = f->qAfter = 0;
    f->opeNo = op->getOperatorNo();
    f->resourceName = doOp->getXObjectName().toQXName();
    c.addFormResource(f->resourceName);
    f->doOperator = doOp;
    f->page = c.page;
    f->containerForm = c.form;
    // The callbacks come from the root content r, not from c: beginContainer gives a nested
    // content its page, form and root but no callbacks, and a form inside a sequence needs the
    // registered ones too.
    f->elementCallback = r.elementCallback;
    f->elementData = r.elementData;
    f->operatorCallback = r.operatorCallback;
    f->operatorData = r.operatorData;
    if (f->content) {
        QXPDFEditContentImpl* nested = f->content->getImpl();
        nested->page = c.page;
        nested->setCallbacks(r.elementCallback, r.elementData, r.operatorCallback, r.operatorData);
    }
    QXPDFEditTextStateImpl& t = textState();
    t.fold();
    if (t.writeFlags & TS_RenderMode)
        f->textState = QXPtr<QXPDFEditTextState>(new QXPDFEditTextState(*ps.textState));
    return record(form, f);
}

bool QXPDFEditContentParser::onPostScript(const OpPtr& op) {
    QXPtr<QXPDFOperatorXObjectPS> doOp(op);
    if (!doOp)
        return true;
    ps.drawnSinceSave = true;
    QXPtr<QXPDFEditPS> element(new QXPDFEditPS);
    QXPDFEditPSImpl* p = implOf(element.get());
    p->resourceName = doOp->getXObjectName().toQXName();
    p->doOperator = doOp;
    return record(element, p);
}

bool QXPDFEditContentParser::onShading(const OpPtr& op) {
    QXPtr<QXPDFOperatorShadingPattern> shOp(op);
    if (!shOp)
        return true;
    ps.drawnSinceSave = true;
    QXPtr<QXPDFEditShading> element(new QXPDFEditShading);
    QXPDFEditShadingImpl* s = implOf(element.get());
    s->resourceName = shOp->getShadingName().toQXName();
    s->shOperator = shOp;
    c.addFormResource(s->resourceName);
    return record(element, s);
}

bool QXPDFEditContentParser::onInlineImage(const OpPtr& op) {
    switch (op->getOperatorEnum()) {
    case E::BI:
        c.currentInlineImage = QXPtr<QXPDFEditImage>(new QXPDFEditImage);
        implOf(c.currentInlineImage.get())->biOperator = QXPtr<QXPDFOperatorBeginInlineImage>(op);
        return true;
    case E::ID: {
        QXPtr<QXPDFOperatorInlineImageData> data(op);
        // An inline image without data or size draws nothing, and its text would not read back.
        const QXPDFOperand& dict = data ? data->getDictionaryOperand() : QXPDFOperand();
        // Each size key may have its short or its long name, but both sizes are needed: W with
        // Height passes, W alone does not. The open BI is dropped as well, so a later ID cannot
        // pick it up.
        if (!data || data->getData().empty() || !(dict.find("W") || dict.find("Width")) ||
            !(dict.find("H") || dict.find("Height"))) {
            c.currentInlineImage = nullptr;
            return true;
        }
        QXPtr<QXPDFEditImage> image = c.currentInlineImage ? c.currentInlineImage : QXPtr<QXPDFEditImage>(new QXPDFEditImage);
        c.currentInlineImage = nullptr;
        QXPDFEditImageImpl* i = implOf(image.get());
        // An ID without its BI still makes an image; the begin operator is then made up so that
        // the element has one.
        if (!i->biOperator)
            i->biOperator = QXPtr<QXPDFOperatorBeginInlineImage>(new QXPDFOperatorBeginInlineImage);
        i->qBefore = i->qAfter = 0;
        i->inlineData = data;
        ps.drawnSinceSave = true;
        return record(image, i);
    }
    default:
        return true;
    }
}

// ---- marked content ---------------------------------------------------------------------------

QXPDFEditContentParser::Step QXPDFEditContentParser::onMarkedContent(const OpPtr& op) {
    ps.drawnSinceSave = true;
    switch (op->getOperatorEnum()) {
    case E::BMC:
    case E::BDC:
        // The whole sequence is parsed inside beginContainer; the nested parse ends at the
        // matching EMC, through the EndOfSequence returned below.
        return beginContainer(op) ? Step::Continue : Step::Stop;
    case E::EMC:
        // This test has to come before the one for the container, or the EMC of a dropped mark
        // would end the enclosing sequence too early.
        if (ps.droppedMarks > 0) {
            ps.droppedMarks -= 1; // the end of a sequence nested too deep
            return Step::Continue;
        }
        if (!c.container)
            return Step::Continue; // an EMC without its BMC/BDC: dropped
        // A text cut off by the EMC is closed here much as in closeText, but text that only clips
        // (render mode 7) is not given the clip in force, because beginContainer may make its
        // sequence a part of the clip. A text without items is dropped, and a continued one is not
        // reported a second time.
        if (c.currentText) {
            QXPtr<QXPDFEditText> text = c.currentText;
            c.currentText = nullptr;
            QXPDFEditTextImpl* t = implOf(text.get());
            if (!t->items.empty()) {
                if (ps.textState && implOf(ps.textState.get())->renderMode != 7)
                    t->attachParsedClip(ps.currentClip);
                c.appendParsedElement(text);
                ps.textElementsInObject += 1;
                if (!t->continued && !report(text))
                    return Step::Stop;
            }
        }
        ps.lastOperator = op;
        return Step::EndOfSequence;
    case E::MP:
    case E::DP:
        return markPoint(op) ? Step::Continue : Step::Stop;
    default:
        return Step::Continue;
    }
}

bool QXPDFEditContentParser::beginContainer(const OpPtr& op) {
    // Once a mark is dropped, the marks inside it are dropped too, so the count pairs them with
    // their EMCs. Two sequences nested beyond the limit raise it to 2, and two EMCs bring it back
    // to 0 without ending a container.
    if (ps.markDepth >= QXPDFEDIT_MAX_MARK_DEPTH || ps.droppedMarks > 0) {
        ps.droppedMarks += 1; // too deep: the marks are dropped, the content stays
        return true;
    }
    const QXName tag = op->getNameOperand(0).toQXName();
    QXPtr<QXPDFEditMCContainer> container(new QXPDFEditMCContainer(tag));
    QXPDFEditMCContainerImpl* mc = implOf(container.get());
    if (op->getOperatorEnum() == E::BDC)
        readProperties(*op, mc->mark);
    mc->ownerContent = &c;
    mc->parsed = true;
    mc->opeNo = op->getOperatorNo();
    // onTextShow reads this to learn whether saves were already pending when the sequence began.
    mc->parserValue = ps.pendingSaveCount;
    ps.lastContainer = container.get();
    if (c.currentText && !implOf(c.currentText.get())->items.empty())
        if (!closeText(true))
            return false;

    QXPtr<QXPDFEditContent> nested(new QXPDFEditContent(c.pdfContent));
    mc->setContent(nested);
    QXPDFEditContentImpl* n = nested->getImpl();
    n->page = c.page;
    n->form = c.form;
    n->root = &r;
    // A container in the root content is reported before its contents are parsed, and its end
    // element afterwards, so the callback sees the two around the contents. Containers inside
    // another sequence are not reported.
    if (&c == &r && !report(container))
        return false;
    ps.lastOperator = op;
    QXPtr<QXPDFEditClip> clipBefore = ps.currentClip;
    ps.markDepth += 1;
    const bool ok = n->parse(flags);
    ps.markDepth -= 1;
    if (!ok)
        return false;

    QXPDFEditTextImpl* onlyText = n->getElementCount() == 1 ? asText(n->elementImpl(0)) : nullptr;
    // The case of a sequence that holds a single text in render mode 7, judged by the text's first
    // item. The container then joins the clip instead of the element list and takes over BT and ET
    // from the text, so that they are not written by both.
    const bool clipText = onlyText && !onlyText->items.empty() &&
                          implOf(onlyText->items.front().get())->textState &&
                          implOf(implOf(onlyText->items.front().get())->textState.get())->renderMode == 7;
    if (clipText) {
        QXPtr<QXPDFEditClip> clip = extendedClip();
        mc->ownerContent = &c;
        mc->clipText = true;
        mc->btBefore = true;
        mc->etAfter = true;
        onlyText->writeBT = false;
        onlyText->writeET = false;
        clip->getImpl()->appendElement(container);
        ps.currentClip = clip;
        c.currentText = nullptr;
    } else if (n->getElementCount() == 0 && ps.currentClip && ps.currentClip != clipBefore &&
               ps.currentClip->getElementCount() > 0) {
        // A sequence that only clips: its clipping paths go into the container, which joins the clip.
        QXPDFEditClipImpl* k = ps.currentClip->getImpl();
        QXPDFEditClipImpl* old = clipBefore ? clipBefore->getImpl() : nullptr;
        std::vector<QXPtr<QXPDFEditElement>> added;
        // Finds what the sequence added by comparing element pointers: with A and B in the old
        // clip and A, B and C in the current one, only C is new.
        for (const auto& e : k->elements) {
            bool inOld = false;
            if (old)
                for (const auto& o : old->elements)
                    inOld = inOld || o == e;
            if (!inOld)
                added.push_back(e);
        }
        if (!added.empty()) {
            bool allClipText = true;
            for (const auto& e : added) {
                // As elements of the sequence the paths still leave their save levels open: what
                // follows the sequence is clipped by them.
                e->getImpl()->qAfter = 0;
                e->getImpl()->ownerContent = n;
                // The index is read before the element is appended, so it equals its position in
                // the list.
                e->getImpl()->indexAtContent = n->getElementCount();
                n->elements.push_back(e);
                QXPDFEditElementImpl* ei = e->getImpl();
                if (ei->getType() != QXPDFEditObject::MCContainer || !static_cast<QXPDFEditMCContainerImpl*>(ei)->clipText)
                    allClipText = false;
            }
            mc->clipText = allClipText;
            // The new clip is built from the one before the sequence, not from the current one,
            // because the added elements now live in the container and would otherwise be in the
            // clip twice.
            QXPtr<QXPDFEditClip> clip = clipBefore ? QXPtr<QXPDFEditClip>(new QXPDFEditClip(*clipBefore))
                                                   : QXPtr<QXPDFEditClip>(new QXPDFEditClip);
            if (!clipBefore) {
                clip->getImpl()->startsNewClip = true;
                if (ps.firstClip == ps.currentClip)
                    ps.firstClip = clip;
            }
            mc->clip = nullptr;
            mc->ownerContent = &c;
            clip->getImpl()->appendElement(container);
            ps.currentClip = clip;
        } else {
            c.appendParsedElement(container);
        }
    } else {
        c.appendParsedElement(container);
    }
    if (&c == &r && r.elementCallback) {
        QXPtr<QXPDFEditElement> end(new QXPDFEditEndContainer);
        if (!report(end))
            return false;
    }
    return true;
}

bool QXPDFEditContentParser::markPoint(const OpPtr& op) {
    const QXName tag = op->getNameOperand(0).toQXName();
    QXPtr<QXPDFEditMCPlace> place(new QXPDFEditMCPlace(tag));
    QXPDFEditMCPlaceImpl* p = implOf(place.get());
    if (op->getOperatorEnum() == E::DP)
        readProperties(*op, p->mark);
    p->parsed = true;
    p->opeNo = op->getOperatorNo();
    // The open text is closed first, so that the place follows it in stream order.
    if (c.currentText && !implOf(c.currentText.get())->items.empty())
        if (!closeText(true))
            return false;
    p->attachParsedClip(ps.currentClip);
    c.appendParsedElement(place);
    ps.lastOperator = op;
    return report(place);
}

} // namespace QXPDFEditNS
