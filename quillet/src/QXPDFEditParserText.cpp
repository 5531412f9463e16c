// The parser's text handlers: text objects become text elements with one item per shown string.
#include <cmath>

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "quillet/QXPDFEditUtility.h"
#include "ElementCast.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditContentParser.h"
#include "QXPDFEditFontImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditMCContainerImpl.h"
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

// No clip and a clip without elements count as the same thing. So null matches an empty clip, an
// empty clip does not match one with a path, and only two filled clips are compared by isSameClip.
bool sameClip(const QXPtr<QXPDFEditClip>& a, const QXPtr<QXPDFEditClip>& b) {
    const bool emptyA = !a || a->getElementCount() == 0;
    const bool emptyB = !b || b->getElementCount() == 0;
    if (emptyA || emptyB)
        return emptyA && emptyB;
    return a->isSameClip(b.get());
}

// The resource name of the newest ExtGState of a state (empty when it has none).
bool newestExtGState(const QXPDFEditGraphicStateImpl* g, QXName& name) {
    if (!g || g->extGStates.empty())
        return false;
    name = g->extGStates.back()->getResourceName();
    return true;
}

QXPDFEditGraphicStateImpl* firstItemState(QXPDFEditTextImpl* t) {
    if (t->items.empty())
        return nullptr;
    QXPDFEditTextItemImpl* it = implOf(t->items.front().get());
    return it->graphicState ? implOf(it->graphicState.get()) : nullptr;
}

QXPtr<QXPDFEditFont> makeFont(const QXPtr<QXPDFOperatorTextFont>& tf, const QXPtr<QXPDFFont>& pdf, float size,
                              const QXPDFName& name) {
    QXPtr<QXPDFEditFont> font(new QXPDFEditFont);
    QXPDFEditFontImpl* f = implOf(font.get());
    f->tfOperator = tf;
    f->font = pdf;
    f->size = size;
    f->resourceName = name.toQXName();
    if (pdf)
        if (QXPtr<QXPDFObject> dict = pdf->getDictionary())
            f->fontRef = dict->getObjectId();
    if (tf)
        f->opeNo = tf->getOperatorNo();
    return font;
}

// The line-width factor for a stroke whose matrix was folded into the text matrix.
double lineWidthFactor(const QXTransMatrix& m) {
    double h = 0, v = 0, rotation = 0, xAngle = 0, yAngle = 0;
    QXPDFEditUtility::getMatrixInfo(m, h, v, rotation, xAngle, yAngle);
    double V = std::fabs(h), W = std::fabs(v);
    // Scales strictly between 0.99 and 1.01 count as 1, so that a tiny deviation in the matrix
    // does not change a stroke.
    if (V > 0.99 && V < 1.01)
        V = 1;
    if (W > 0.99 && W < 1.01)
        W = 1;
    if (V == 1 && W == 1)
        return 1;
    // With one scale at 1, an enlarging other scale is taken whole and a shrinking one is averaged
    // with the 1: scales 1 and 3 give 3, scales 1 and 0.5 give (0.5 + 1) * 0.5 = 0.75.
    if (V == 1)
        return W > 1 ? W : (W + V) * 0.5;
    if (W == 1)
        return V > 1 ? V : (W + V) * 0.5;
    // Two scales on the same side of 1 are averaged, so 2 and 4 give 3. One above and one below,
    // such as 2 and 0.5, leave the width as it is.
    if ((V > 1 && W > 1) || (V < 1 && W < 1))
        return (W + V) * 0.5;
    return 1;
}

} // namespace

bool QXPDFEditContentParser::onTextObject(const OpPtr& op) {
    // BT makes no element; startText does so at the first positioning or showing operator, so an
    // empty text object leaves nothing behind. The count is reset because it covers the elements
    // of one text object.
    if (op->getOperatorEnum() == E::BT) {
        ps.textElementsInObject = 0;
        return true;
    }
    return endText();
}

bool QXPDFEditContentParser::onTextState(const OpPtr& op) {
    QXPDFEditTextStateImpl& t = textState();
    switch (op->getOperatorEnum()) {
    case E::Tc:
        t.touch(TS_CharSpacing);
        t.charSpacing = op->getFloat(0);
        break;
    case E::Tw:
        t.touch(TS_WordSpacing);
        t.wordSpacing = op->getFloat(0);
        break;
    case E::Tz:
        t.touch(TS_HScale);
        // The operand is a percentage: 50 is stored as 0.5, and a missing operand counts as 100,
        // which means no scaling.
        t.hScale = op->getFloat(0, 100.0f) / 100.0;
        break;
    case E::TL:
        t.touch(TS_Leading);
        t.leading = op->getFloat(0);
        break;
    case E::Tr:
        t.touch(TS_RenderMode);
        t.renderMode = op->getInt(0);
        break;
    case E::Ts:
        t.touch(TS_Rise);
        t.rise = op->getFloat(0);
        break;
    case E::Tf: {
        QXPtr<QXPDFOperatorTextFont> tf(op);
        if (!tf)
            break;
        ps.fontName = tf->getFontName();
        ps.fontSize = tf->getFontSize();
        ps.font = makeFont(tf, tf->getFont(), tf->getFontSize(), tf->getFontName());
        t.touch(TS_Font);
        t.font = ps.font;
        break;
    }
    default: break;
    }
    return true;
}

bool QXPDFEditContentParser::onTextPosition(const OpPtr& op) {
    if (!c.currentText)
        startText(op);
    // TD also sets the leading to the negated vertical offset: 0 -14 TD gives 14. The leading is
    // marked as set but not as to be written, since the queued TD carries it.
    if (op->getOperatorEnum() == E::TD) {
        QXPDFEditTextStateImpl& t = textState();
        t.leading = -op->getFloat(1);
        t.fold();
        t.setFlags |= TS_Leading;
        t.writeFlags &= ~unsigned(TS_Leading);
    }
    // The operator waits here until a string is shown; onTextShow then gives the queue to the item
    // or replaces it by one Tm.
    ps.pendingTextPos.push_back(op);
    return true;
}

void QXPDFEditContentParser::startText(const OpPtr& op) {
    // The element that a continued text object would extend.
    QXPDFEditContentImpl* lc = &c;
    // When this content is still empty, the last element of the parent is looked at. The container
    // being parsed joins the parent only after its sequence ends, so that element is the one
    // before the sequence.
    int li = c.getElementCount() - 1;
    if (li < 0 && c.container) {
        lc = c.parentContent();
        li = lc ? lc->getElementCount() - 1 : -1;
    }
    QXPDFEditElementImpl* L = lc && li >= 0 ? lc->elementImpl(li) : nullptr;
    while (L && asContainer(L) && (!nestedOf(asContainer(L)) || nestedOf(asContainer(L))->elements.empty())) {
        --li;
        L = li >= 0 ? lc->elementImpl(li) : nullptr;
    }
    if (QXPDFEditMCContainerImpl* mc = asContainer(L)) {
        QXPDFEditElementImpl* x = nestedOf(mc)->elements.back()->getImpl();
        if (asText(x) && sameClip(x->clip, ps.currentClip) && x->qParsed > 0 && x->qParsed == ps.pendingSaveCount &&
            x->qSettled != 0)
            x->qAfter = std::max(0, x->qAfter - 1);
    }
    c.textContinues = false;
    QXPDFEditTextImpl* last = asText(L);
    // Only the very last element of this content can be continued: a text followed by empty
    // containers stays where it is.
    if (last && lc == &c && li == c.getElementCount() - 1 && canContinue(last))
        c.textContinues = true;
    if (c.textContinues) {
        // An earlier text is opened again: it leaves the element list and becomes the current
        // text, and closing it puts it back. The pointer is taken before pop_back, so that the
        // element outlives its place in the list. The pending saves are dropped, as the text keeps
        // those it already has, and the continued flag stops a second report.
        c.currentText = QXPtr<QXPDFEditText>(static_cast<QXPDFEditText*>(last->getFacade()));
        last->continued = true;
        c.elements.pop_back();
        ps.pendingSaveCount = 0;
        if (ps.accumulatedFlags) {
            graphicState().fold();
            graphicState().writeFlags |= ps.accumulatedFlags;
        }
    } else {
        c.currentText = QXPtr<QXPDFEditText>(new QXPDFEditText);
        QXPDFEditTextImpl* t = implOf(c.currentText.get());
        t->opeNo = op->getOperatorNo();
        t->parsed = true;
        if (ps.accumulatedFlags) {
            graphicState().fold();
            graphicState().writeFlags |= ps.accumulatedFlags;
        }
        attachMatrices(t, false);
    }
    // The flags of the last ET are joined with those set now: a font there and a character spacing
    // here give both. With none from the last ET the render mode is added, so the text states it
    // even if no Tr came. This is worked out before textState() is called, because that call
    // creates a missing state.
    unsigned d = ps.textStateAtET ? implOf(ps.textStateAtET.get())->setFlags : 0;
    if (ps.textState) {
        const unsigned own = implOf(ps.textState.get())->setFlags;
        d = d ? (d | own) : (own | TS_RenderMode);
    } else if (!d) {
        d = TS_RenderMode;
    }
    QXPDFEditTextStateImpl& t = textState();
    t.fold();
    t.setFlags = d;
    t.writeFlags = d;
}

bool QXPDFEditContentParser::canContinue(QXPDFEditTextImpl* L) const {
    if (L->ownerContent != &c)
        return false;
    if (!sameClip(L->clip, ps.currentClip))
        return false;
    if (QXPDFEditClipImpl* k = L->getClipImpl(); k && k->count() > 0 &&
                                                 k->elementImpl(k->count() - 1)->getType() == QXPDFEditObject::Text)
        return false;
    const QXPDFEditGraphicStateImpl* current = ps.graphicState ? implOf(ps.graphicState.get()) : nullptr;
    const QXPDFEditGraphicStateImpl* itemState = firstItemState(L);
    QXName currentName, itemName;
    const bool currentHas = newestExtGState(current, currentName);
    const bool itemHas = newestExtGState(itemState, itemName);
    const bool hasItems = !L->items.empty();
    const int pending = ps.pendingSaveCount;
    // Both texts came after the same number of saves, and those of the earlier one are settled.
    // They are joined only if neither has an ExtGState or the newest one has the same name in
    // both.
    if (L->qParsed != 0 && L->qParsed == pending && L->qSettled != 0) {
        if (!currentHas)
            return !itemHas || !itemState;
        return hasItems && itemHas && itemName == currentName;
    }
    if (L->qParsed != 0 && pending == 0 && L->qSettled == 0)
        return true;
    // The new text has saves pending and the earlier one had none. A current ExtGState must
    // already be that of the first item, and the render modes must be equal or both at most 3,
    // that is, without clipping: 0 and 2 can be joined, 2 and 6 cannot.
    if (L->qParsed == 0 && pending > 0 && current) {
        if (currentHas && !(hasItems && itemHas && itemName == currentName))
            return false;
        if (ps.textState && hasItems) {
            const int a = implOf(ps.textState.get())->renderMode;
            const QXPDFEditTextItemImpl* first = implOf(L->items.front().get());
            const int b = first->textState ? implOf(first->textState.get())->renderMode : 0;
            return a == b || (a <= 3 && b <= 3);
        }
        return true;
    }
    if (L->qParsed == 0 && (pending == 0 || !current))
        return !current || !currentHas || (hasItems && itemHas);
    return false;
}

void QXPDFEditContentParser::makeFontIfMissing() {
    QXPDFEditTextStateImpl& t = textState();
    if (t.font || ps.fontName.isEmpty())
        return;
    QXPDFEditFontImpl* from = ps.font ? implOf(ps.font.get()) : nullptr;
    ps.font = makeFont(from ? from->tfOperator : nullptr, from ? from->font : nullptr, ps.fontSize, ps.fontName);
    t.touch(TS_Font);
    t.font = ps.font;
}

bool QXPDFEditContentParser::onTextShow(const OpPtr& op) {
    QXPtr<QXPDFOperatorShowText> show(op);
    if (!show)
        return true;
    if (!c.currentText)
        startText(op);
    QXPDFEditTextImpl* text = implOf(c.currentText.get());
    QXPDFEditTextStateImpl& ts = textState();
    // Saves before the text.
    if (ts.renderMode == 7) {
        // Text that only clips may turn its whole sequence into a part of the clip, so the saves
        // go to the container, and only if some were already pending when it began. Outside a
        // sequence the text notes them in qParsed alone, not as unwritten.
        if (QXPDFEditMCContainerImpl* mc = asContainer(c.containerImpl())) {
            if (ps.pendingSaveCount > 0 && mc->parserValue > 0) {
                mc->qParsed = ps.pendingSaveCount;
                mc->qBefore = ps.pendingSaveCount;
                ps.pendingSaveCount = 0;
            }
        } else if (ps.pendingSaveCount > 0) {
            text->qParsed = ps.pendingSaveCount;
            ps.pendingSaveCount = 0;
        }
    } else if (!c.textContinues && ps.pendingSaveCount > 0) {
        text->qParsed = ps.pendingSaveCount;
        text->qUnwritten += ps.pendingSaveCount;
        ps.pendingSaveCount = 0;
    }
    makeFontIfMissing();

    // Matrices: the cm in force (C) and the clip's (K) go into the item matrix.
    QXTransMatrix C;
    if (ps.pendingCm && ps.baseCm)
        C = ps.pendingCm->getMatrix() * ps.baseCm->getMatrix();
    else if (ps.pendingCm)
        C = ps.pendingCm->getMatrix();
    else if (ps.baseCm)
        C = ps.baseCm->getMatrix();
    QXTransMatrix K;
    if (ps.currentClip) {
        QXPDFEditClipImpl* k = ps.currentClip->getImpl();
        // onClip hands the cm matrices to the clipping path, so they are gathered again here, from
        // the newest element to the oldest, because the newest acts first.
        for (int j = k->count() - 1; j >= 0; --j)
            K = K * k->elementImpl(j)->getMatrix(true);
    }
    const QXTransMatrix Tm = in->getTextState().getTextMatrix();
    QXTransMatrix itemMatrix = Tm * C * K;
    QXTransMatrix absolute = Tm * C;

    // Folding: positioning replaced by one absolute Tm.
    const bool haveCm = ps.pendingCm || ps.baseCm;
    const unsigned S = ts.setFlags;
    bool fold = false;
    if (c.textContinues) {
        if (haveCm) {
            fold = true;
        } else if (ps.pendingTextPos.empty() || ps.pendingTextPos.front()->getOperatorEnum() != E::Tm) {
            // A continued text object starts from the identity text matrix, not from where the
            // text it joins ended.
            ps.pendingTextPos.insert(ps.pendingTextPos.begin(), OpPtr(new QXPDFOperatorTextMatrix(QXTransMatrix())));
        }
        c.textContinues = false;
    } else if (haveCm) {
        fold = true;
    }
    // A text element that begins inside a text object cut by a mark starts where the text matrix is.
    if (!fold && text->items.empty() && ps.textElementsInObject > 0) {
        fold = true;
        c.textShow = true; // the later items of the element are placed absolutely too
    }
    if (!fold) {
        if (text->items.empty()) {
            c.textShow = false;
            // Decided at the first item and kept for the later ones: a lone Tm stays as it is,
            // while other positioning, or none, is folded when the string is shown by TJ or '. Td
            // before TJ is folded, Td before Tj is not.
            const bool singleTm = ps.pendingTextPos.size() == 1 && ps.pendingTextPos.front()->getOperatorEnum() == E::Tm;
            if (!singleTm)
                c.textShow = op->getOperatorEnum() == E::TJ || op->getOperatorEnum() == E::Quote;
        }
        if (c.textShow)
            fold = true;
    }
    // ' and " move to the next line before they show: their Tm is the line above, and they need
    // the leading.
    const bool nextLine = op->getOperatorEnum() == E::Quote || op->getOperatorEnum() == E::DoubleQuote;
    unsigned itemFlags = fold && !nextLine ? (S & ~unsigned(TS_Leading)) : S;
    if (S & TS_Rise) {
        // The rise becomes a shift inside the matrix: a rise of 5 under a Tm at (100, 200) gives
        // (100, 205). Its flag is taken from the item, or the rise would be applied twice, and
        // folding is forced, because only the new Tm holds the shift.
        const QXTransMatrix rise(1, 0, 0, 1, 0, float(ts.rise));
        itemMatrix = rise * itemMatrix;
        absolute = rise * absolute;
        itemFlags &= ~unsigned(TS_Rise);
        fold = true;
    }
    ts.fold();
    ts.setFlags = itemFlags;
    ts.writeFlags = itemFlags;

    QXPtr<QXPDFEditTextItem> item = QXPDFEditTextItemImpl::fromOperator(show, ps.graphicState, ps.textState, itemMatrix);
    QXPDFEditTextItemImpl* it = implOf(item.get());
    it->opeNo = op->getOperatorNo();
    if (fold) {
        // The item was built with the reduced flags; the running state gets the full set back, so
        // the next item still knows its leading and rise. Without folding the two sets are equal.
        ts.setFlags = S;
        ts.writeFlags = S;
        ps.pendingTextPos.clear();
        // For a line at y 700 with a leading of 12, the Tm goes to 712, and the operator itself
        // then moves down to 700.
        if (nextLine)
            absolute = QXTransMatrix(1, 0, 0, 1, 0, float(ts.leading)) * absolute;
        ps.pendingTextPos.push_back(OpPtr(new QXPDFOperatorTextMatrix(absolute)));
        it->positionedByParser = true;
    }
    it->positioning = ps.pendingTextPos;
    ps.pendingTextPos.clear();

    // A stroke width under a folded matrix follows the scale of that matrix.
    bool widthChanged = false;
    if (fold && haveCm && it->graphicState) {
        QXPDFEditGraphicStateImpl* g = implOf(it->graphicState.get());
        // Width 0 is skipped, being the thinnest line of the device at any scale. Under a cm that
        // doubles both axes, a width of 1.5 becomes 3.
        if (g->lineWidth > 0) {
            const double factor = lineWidthFactor(C);
            if (factor != 1) {
                g->lineWidth = float(g->lineWidth * factor);
                g->setFlags |= GS_LineWidth;
                g->writeFlags |= GS_LineWidth;
                widthChanged = true;
            }
        }
    }
    text->appendTextItem(item, true, true, nullptr);

    // The " operator sets the word and character spacing it shows with.
    if (op->getOperatorEnum() == E::DoubleQuote && op->getOperandCount() >= 3) {
        ts.wordSpacing = op->getFloat(0);
        ts.charSpacing = op->getFloat(1);
        ts.setFlags |= TS_WordSpacing | TS_CharSpacing;
    }
    QXPDFEditGraphicStateImpl& g = graphicState();
    g.fold();
    // The item has taken the state, so little is left to write: the dash pattern if it was still
    // flagged, and the line width if it was scaled for this item. While the text has unwritten
    // saves, the flags already there are kept.
    if (text->qUnwritten < 1)
        g.writeFlags = (g.writeFlags & GS_DashPattern) | (widthChanged ? unsigned(GS_LineWidth) : 0u);
    else if (widthChanged)
        g.writeFlags |= GS_LineWidth;
    ts.fold();
    ts.writeFlags = 0;
    return true;
}

bool QXPDFEditContentParser::closeText(bool) {
    if (!c.currentText)
        return true;
    QXPtr<QXPDFEditText> text = c.currentText;
    c.currentText = nullptr;
    QXPDFEditTextImpl* t = implOf(text.get());
    if (t->items.empty())
        return true;
    const bool alreadyReported = t->continued;
    t->attachParsedClip(ps.currentClip);
    c.appendParsedElement(text);
    ps.textElementsInObject += 1;
    return alreadyReported || report(text);
}

bool QXPDFEditContentParser::endText() {
    ps.drawnSinceSave = true;
    makeFontIfMissing();
    // Both calls only make sure that the states exist, since they are copied through their
    // pointers below. The text copy is the one startText reads its flags from.
    textState();
    graphicState();
    ps.textStateAtET = QXPtr<QXPDFEditTextState>(new QXPDFEditTextState(*ps.textState));
    ps.graphicStateAtET = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState(*ps.graphicState));
    const int mode = implOf(ps.textState.get())->renderMode;
    const bool clipping = mode >= 4 && mode <= 7;
    QXPtr<QXPDFEditText> text = c.currentText;
    ps.textElementsInObject = 0;
    if (clipping) {
        c.currentText = nullptr;
        QXPDFEditTextImpl* t = text ? implOf(text.get()) : nullptr;
        if (!t || t->items.empty())
            return true;
        if (c.container) {
            // Inside a marked-content sequence the clipping text stays an element of the sequence,
            // in stream order; a sequence that holds nothing else joins the clip when it ends.
            if (mode != 7)
                t->attachParsedClip(ps.currentClip);
            c.appendParsedElement(text);
            c.textContinues = false;
            return t->continued || report(text);
        }
        QXPtr<QXPDFEditClip> clip = extendedClip();
        // This has to be tested before currentClip is replaced, as it asks whether a clip was in
        // force.
        if (!ps.currentClip && !ps.firstClip)
            ps.firstClip = clip; // closed by a Q of its own at the end, as a clipping path is
        ps.currentClip = clip;
        t->isClipPath = true;
        if (t->qParsed > 0)
            t->qBefore += 1;
        attachMatrices(t, true);
        t->ownerContent = &c;
        clip->getImpl()->appendElement(text);
        return true;
    }
    if (!text)
        return true;
    QXPDFEditTextImpl* t = implOf(text.get());
    // After a text with unwritten saves, the state on top of the save stack gets all its set
    // properties flagged for writing again.
    if (!t->items.empty() && t->qUnwritten > 0 && !ps.saves.empty())
        if (ps.saves.back().graphicState) {
            QXPDFEditGraphicStateImpl* top = implOf(ps.saves.back().graphicState.get());
            top->setWriteFlags(top->setFlags);
        }
    const bool ok = closeText(false);
    ps.textElementsInObject = 0;
    // startText reads these flags, so that a later text object writes again whatever earlier ones
    // had set.
    ps.accumulatedFlags |= graphicState().setFlags;
    c.textContinues = false;
    return ok;
}

} // namespace QXPDFEditNS
