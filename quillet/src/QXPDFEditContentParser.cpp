// The parser's loop, its save levels, the graphics-state and colour operators and the steps every
// recorded element goes through.
#include "QXPDFEditContentParser.h"

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextState.h"
#include "QXPDFEditClipImpl.h"
#include "QXPDFEditColorImpl.h"
#include "QXPDFEditExtGStateImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditGraphicStateWriter.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditPathImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextStateImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using E = QXPDFNS::QXPDFNameEnum;

namespace QXPDFEditNS {

namespace {

// A null matrix counts as identity, so attachMatrices() can count the matrices that matter without
// testing pointers first. The comparison is exact: a value of 1.0001 still makes it a real matrix.
bool isIdentity(const QXPDFEditCmPtr& cm) {
    if (!cm)
        return true;
    const QXTransMatrix m = cm->getMatrix();
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

template <class T>
QXPtr<T> as(const QXPtr<QXPDFOperator>& op) {
    return QXPtr<T>(op); // narrowed by class id; null when the operator is of another class
}

} // namespace

// ---- QXPDFEditContentImpl: appending a parsed element -----------------------------------------

void QXPDFEditContentImpl::appendParsedElement(const QXPtr<QXPDFEditElement>& element) {
    if (!element)
        return;
    QXPDFEditElementImpl* e = element->getImpl();
    // Fetched before e joins the list, so R is the element that precedes it in the stream. The
    // counters left on R are handed over to e below.
    QXPDFEditElementImpl* R = lastElementInStreamOrder();
    // Contents nested under a root share the root's parse state, so save levels opened in one
    // content can be closed in another.
    QXPDFEditParseState& s = root ? root->ps : ps;
    if (!form && e->getType() == QXPDFEditObject::Path)
        e->completeGraphicState();
    if (e->getType() != QXPDFEditObject::MCContainer) {
        // Books the q operators that e leaves open. With qBefore 2 and qAfter 0, two levels stay
        // open and openSaveCount grows by 2; with qBefore 2 and qAfter 1, one is left.
        // restoreBookkeeping() takes them off again when the matching Q arrives.
        if (e->qParsed != 0) {
            if (e->qBefore != 0) {
                if (e->qAfter == 0)
                    s.openSaveCount += e->qBefore;
                else if (e->qBefore > 1 && e->qAfter == 1)
                    s.openSaveCount += 1;
            } else if (e->getType() == QXPDFEditObject::Text) {
                // This text came after a q that it no longer writes itself, so one save goes back
                // to the pending ones and the next element or Q can take it.
                s.pendingSaveCount += 1;
                e->qSettled += e->qUnwritten;
                e->qUnwritten = 0;
            }
        }
        // restoreBookkeeping() looks for these counters on the last element, so they have to move
        // along as the list grows. Left on R, a later Q would miss them and be written once too
        // often.
        if (R && R != e) {
            if (R->qAbsorbed > 0) {
                e->qAbsorbed = std::max(0, e->qAbsorbed + R->qAbsorbed);
                R->qAbsorbed = 0;
            }
            if (R->qUnwritten > 0) {
                R->qSettled += R->qUnwritten;
                e->qUnwritten += R->qUnwritten;
                R->qUnwritten = 0;
            }
        }
    }
    // reserveStateLevel() can raise qBefore. The old value is kept because the growth is the sign
    // that e got a level of its own, whose closing Q undoes the state it sets.
    const int savesBefore = e->qBefore;
    e->reserveStateLevel();
    if (e->qBefore > savesBefore && s.graphicState) {
        // The element now restores what it set: the next element writes the whole state again.
        QXPDFEditGraphicStateImpl* g = implOf(s.graphicState.get());
        g->fold();
        g->writeFlags |= g->setFlags;
    }
    e->ownerContent = this;
    // Read before the push, when the number of elements equals the index that e is about to get.
    e->indexAtContent = getElementCount();
    elements.push_back(element);
    mapOperatorNumbers(element);
}

// ---- the loop ---------------------------------------------------------------------------------

QXPDFEditContentParser::QXPDFEditContentParser(QXPDFEditContentImpl& content, unsigned f)
    : c(content), r(content.root ? *content.root : content), ps(r.ps), flags(f), in(content.pdfContent.get()) {
}

// Turns the caller's flags into the operator mask given to nextOperator(). All ones passes through
// as it is. Otherwise bit 0x1 picks the larger base and 0x2 and 0x8 add to it: flags 0x3 give
// 0x187FF | 0x5000 = 0x1D7FF, and flags 0 give 0x1841F.
uint32_t QXPDFEditContentParser::maskFor(unsigned f) {
    if (f == 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    uint32_t mask = (f & 0x1) ? 0x187FF : 0x1841F;
    if (f & 0x2)
        mask |= 0x5000;
    if (f & 0x8)
        mask |= 0x800;
    return mask;
}

// Handles one operator at a time and counts it after its handler has run, so a handler sees in
// operatorCount how many came before it. Returns false without content, when a callback or handler
// asks to stop, or when open text can't be closed at the end; elements recorded until then stay in
// the list.
bool QXPDFEditContentParser::run() {
    if (!in)
        return false;
    const uint32_t mask = maskFor(flags);
    // Done for the root content only, and before the first operator is read, so that the loop also
    // reaches the appended part.
    if (&c == &r && !in->getAppendedContent().empty())
        in->makeBufferFromAppendedContent();
    for (OpPtr op = in->nextOperator(mask); op; op = in->nextOperator(mask)) {
        // The callback comes before dispatch(), so an operator it refuses has no effect on the
        // state or the elements.
        if (r.operatorCallback && !r.operatorCallback(op, r.operatorData))
            return false;
        const Step step = dispatch(op);
        if (step == Step::Stop)
            return false;
        // Marked-content operators are counted but don't become lastOperator. The one that ends
        // the sequence returns at once, uncounted, and leaves the shared state to the content
        // around it.
        if (op->getOperatorCategory() == OC_MarkedContent) {
            if (step == Step::EndOfSequence)
                return true;
            c.operatorCount += 1;
            continue;
        }
        c.operatorCount += 1;
        // The count is 0 at this point only after concatenate() skipped a leading identity matrix;
        // such an operator isn't remembered either.
        if (c.operatorCount > 0 && ps.lastOperator != op)
            ps.lastOperator = op;
    }
    // A stream that ends inside a text object keeps the text shown so far.
    if (c.currentText && !closeText(false))
        return false;
    // The clip and the states belong to the root's parse state, so a nested content must not
    // finish them while the outer stream is still being read.
    if (&c == &r)
        endOfStream();
    return true;
}

// Handlers answer true to go on and false to stop. Marked content returns a Step itself because it
// has a third answer, the end of its sequence.
QXPDFEditContentParser::Step QXPDFEditContentParser::dispatch(const OpPtr& op) {
    bool ok = true;
    switch (op->getOperatorCategory()) {
    case OC_GeneralGraphicsState: ok = onGeneralState(op); break;
    case OC_SpecialGraphicsState: ok = onSpecialState(op); break;
    case OC_PathConstruction: ok = onPathConstruction(op); break;
    case OC_PathPainting: ok = onPathPainting(op); break;
    case OC_Clipping: ok = onClip(op); break;
    case OC_TextObject: ok = onTextObject(op); break;
    case OC_TextState: ok = onTextState(op); break;
    case OC_TextPositioning: ok = onTextPosition(op); break;
    case OC_TextShowing: ok = onTextShow(op); break;
    case OC_Color: ok = onColor(op); break;
    case OC_Shading: ok = onShading(op); break;
    case OC_InlineImage: ok = onInlineImage(op); break;
    case OC_XObjectPS: ok = onPostScript(op); break;
    case OC_XObjectImage: ok = onImage(op); break;
    case OC_XObjectForm: ok = onForm(op); break;
    case OC_MarkedContent: return onMarkedContent(op);
    default: break; // counted and skipped
    }
    return ok ? Step::Continue : Step::Stop;
}

// Creates the state on first use, so callers needn't test for null. The reference is to the object
// current now: save() and restore() put another one in its place, so don't keep it across them.
QXPDFEditGraphicStateImpl& QXPDFEditContentParser::graphicState() {
    if (!ps.graphicState)
        ps.graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState);
    return *implOf(ps.graphicState.get());
}

QXPDFEditTextStateImpl& QXPDFEditContentParser::textState() {
    if (!ps.textState)
        ps.textState = QXPtr<QXPDFEditTextState>(new QXPDFEditTextState);
    return *implOf(ps.textState.get());
}

// ---- general graphics state -------------------------------------------------------------------

bool QXPDFEditContentParser::onGeneralState(const OpPtr& op) {
    QXPDFEditGraphicStateImpl& g = graphicState();
    // Folded before the new value is stored, so that the touch() calls below start a fresh round
    // of changes on the state.
    g.fold();
    switch (op->getOperatorEnum()) {
    case E::w:
        // The fallback widths and limits, 1 here and 10 for M, are the PDF initial values of these
        // parameters.
        g.lineWidth = op->getFloat(0, 1.0f);
        g.touch(GS_LineWidth);
        break;
    case E::J:
        g.lineCap = op->getInt(0);
        g.touch(GS_LineCap);
        break;
    case E::j:
        g.lineJoin = op->getInt(0);
        g.touch(GS_LineJoin);
        break;
    case E::M:
        g.miterLimit = op->getFloat(0, 10.0f);
        g.touch(GS_MiterLimit);
        break;
    case E::d:
        if (auto d = as<QXPDFOperatorDashPattern>(op)) {
            g.dashPattern = d->getDashPattern();
            g.touch(GS_DashPattern);
        }
        break;
    case E::ri:
        g.renderingIntent = op->getNameOperand(0).toQXName();
        g.touch(GS_RenderingIntent);
        break;
    case E::i:
        g.flatness = op->getFloat(0);
        g.touch(GS_Flatness);
        break;
    case E::gs:
        if (auto gsOp = as<QXPDFOperatorGraphicState>(op)) {
            QXPtr<QXPDFEditExtGState> e(new QXPDFEditExtGState(gsOp->getResourceName().toQXName()));
            QXPDFEditExtGStateImpl* ei = implOf(e.get());
            // The dictionary is read and the operator numbers are set before the entry joins the
            // state, so addExtGState() gets a filled object.
            ei->readDictionary(gsOp->getExtGState());
            ei->opeNo = op->getOperatorNo();
            ei->gsOpeNo = op->getOperatorNo();
            g.addExtGState(e, true);
        }
        break;
    default: break;
    }
    return true;
}

// ---- q Q cm -----------------------------------------------------------------------------------

bool QXPDFEditContentParser::onSpecialState(const OpPtr& op) {
    switch (op->getOperatorEnum()) {
    case E::q: save(); break;
    case E::Q: restore(); break;
    case E::cm: concatenate(op); break;
    default: break;
    }
    return true;
}

// Nothing is written for a q yet. It is counted as pending until record() gives it to the next
// element or a Q cancels it. The counters start again at 0 inside the level, and restore() adds
// the outer values back.
void QXPDFEditContentParser::save() {
    ps.pendingSaveCount += 1;
    QXPDFEditParseState::SaveLevel level;
    level.drawnSinceSave = ps.drawnSinceSave;
    ps.drawnSinceSave = false;
    level.openSaveCount = ps.openSaveCount;
    ps.openSaveCount = 0;
    level.swallowedRestoreCount = ps.swallowedRestoreCount;
    ps.swallowedRestoreCount = 0;
    // Both matrices are stored before they change roles. In "q A cm q B cm" the second q turns A
    // into the base matrix, which leaves the pending slot free for B, so an element can write both
    // separately. If a base exists already, the pending matrix stays and later ones multiply into
    // it.
    level.pendingCm = ps.pendingCm;
    level.baseCm = ps.baseCm;
    if (ps.pendingCm && !ps.baseCm) {
        ps.baseCm = ps.pendingCm;
        ps.pendingCm = nullptr;
    }
    level.clip = ps.currentClip;
    // Called for its side effect: it makes sure that a text state exists before the pointer is
    // dereferenced below. graphicState() does the same job further down.
    textState();
    level.textState = ps.textState;
    ps.textState = QXPtr<QXPDFEditTextState>(new QXPDFEditTextState(*ps.textState));
    level.fontName = ps.fontName;
    level.fontSize = ps.fontSize;
    level.font = ps.font;
    graphicState();
    // The current object goes onto the stack and a new one built from it serves inside the level,
    // so restore() can bring the outer object back by swapping pointers.
    level.graphicState = ps.graphicState;
    ps.graphicState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState(*ps.graphicState));
    ps.saves.push_back(std::move(level));
}

// The order matters. The bookkeeping needs the counters of the inner level, and clip text has to
// be rescued while the inner clip is still current; only then is the level popped. The bookkeeping
// runs even when no save level is left.
void QXPDFEditContentParser::restore() {
    const bool savedDrawn = !ps.saves.empty() && ps.saves.back().drawnSinceSave;
    restoreBookkeeping(savedDrawn);
    // A differing pointer means that the clip was extended inside this level. Members carried over
    // from the outer clip come first, so its count tells where the inner ones begin.
    if (!ps.saves.empty() && ps.saves.back().clip != ps.currentClip)
        keepUncarriedClipText(ps.saves.back().clip ? ps.saves.back().clip->getImpl()->count() : 0, true);
    if (ps.saves.empty())
        return; // a Q without its q restores nothing
    QXPDFEditParseState::SaveLevel level = std::move(ps.saves.back());
    ps.saves.pop_back();
    // Levels the inner part left open are still open outside, so the counts are added and not
    // replaced.
    ps.openSaveCount += level.openSaveCount;
    ps.swallowedRestoreCount += level.swallowedRestoreCount;
    ps.pendingCm = level.pendingCm;
    ps.baseCm = level.baseCm;
    ps.currentClip = level.clip;
    if (level.textState) {
        ps.textState = level.textState;
        QXPDFEditTextStateImpl& t = *implOf(ps.textState.get());
        t.fold();
        // The Q has undone what the inner level wrote, so each value set in the outer text state
        // is marked to be written again. The graphics state below gets the same treatment.
        t.writeFlags = t.setFlags;
    }
    ps.fontName = level.fontName;
    ps.fontSize = level.fontSize;
    ps.font = level.font;
    if (level.graphicState) {
        ps.graphicState = level.graphicState;
        QXPDFEditGraphicStateImpl& g = *implOf(ps.graphicState.get());
        g.fold();
        g.setWriteFlags(g.setFlags);
    }
}

// Decides what becomes of a Q: it cancels a pending q, is charged to the last element, or drops an
// unused clip. The branches are tried in order and the first that fits takes the Q, so moving one
// changes which element writes it.
void QXPDFEditContentParser::restoreBookkeeping(bool savedDrawn) {
    const bool drawn = ps.drawnSinceSave;
    QXPDFEditElementImpl* L = c.lastElementInStreamOrder();
    if (ps.pendingSaveCount > 0) {
        // The q and this Q enclose no element: both disappear.
        ps.pendingSaveCount -= 1;
    } else if (drawn) {
        if (L) {
            const bool text = L->getType() == QXPDFEditObject::Text;
            const bool image = L->getType() == QXPDFEditObject::Image;
            // The last element still has an open level. An image with qBefore 1 and qAfter 0 added
            // 1 to openSaveCount when appended; this Q makes its qAfter 1 and takes the 1 off
            // again. Text gives up its q and gains no Q.
            if (L->qBefore > L->qAfter) {
                if (text) {
                    L->qBefore = std::max(0, L->qBefore - 1);
                } else {
                    L->qAfter += 1;
                    if (ps.openSaveCount > 0)
                        ps.openSaveCount -= 1;
                }
            } else if (L->qUnwritten > 0) {
                // This Q closes a q that attachMatrices() decided not to write, so it isn't
                // written either; the pair moves to qSettled.
                L->qUnwritten -= 1;
                L->qSettled += 1;
            } else if (!(image && L->qParsed == 0) && L->qAbsorbed > 0) {
                // attachMatrices() already gave the element its closing Q ahead of time, so the
                // one now read only uses up that credit.
                L->qAbsorbed -= 1;
            } else if (ps.openSaveCount > 0) {
                // The level was opened by an earlier element and closes after the last one drawn
                // in it.
                ps.openSaveCount -= 1;
                L->qAfter += 1;
            } else if (ps.pendingSaveCount > 0) {
                ps.pendingSaveCount -= 1;
            } else if (ps.swallowedRestoreCount > 0) {
                ps.swallowedRestoreCount -= 1;
            } else if (L->qBefore - L->qAfter > 0) {
                L->qAfter += 1;
            } else if (L->qBefore > 0 && text && !static_cast<QXPDFEditTextImpl*>(L)->ownSaveLevel) {
                L->qBefore -= 1;
            } else if (QXPDFEditClipImpl* k = L->getClipImpl()) {
                // The open level may belong to a clip member, so they are searched from the newest
                // back. The member's qAfter records that its level is closed, while the Q itself
                // goes after L, which the clip must still cover. A member with qBefore 2 takes two
                // such Qs, going from 0 to 1 and then to 2.
                for (int j = k->count() - 1; j >= 0; --j) {
                    QXPDFEditElementImpl* p = k->elementImpl(j);
                    const int t = p->qBefore, u = p->qAfter;
                    if (u == 0 && (t == 1 || t == 2)) {
                        p->qAfter = 1;
                        L->qAfter += 1;
                        break;
                    }
                    if (u == 0 && t > 2)
                        break;
                    if (u == 0)
                        continue;
                    if (u < t) {
                        if (t == 2 && u == 1) {
                            p->qAfter = 2;
                            L->qAfter += 1;
                            break;
                        }
                        continue;
                    }
                    if (p->qUnwritten > 0) {
                        p->qUnwritten -= 1;
                        p->qSettled += 1;
                        break;
                    }
                    if (p->qAbsorbed > 0) {
                        p->qAbsorbed -= 1;
                        L->qAfter += 1;
                        break;
                    }
                }
            }
        } else if (c.container) {
            // Only restores so far in a container's content: the container writes them.
            auto* mc = static_cast<QXPDFEditMCContainerImpl*>(c.containerImpl());
            // The operator being handled isn't counted yet, so the numbers match only while all
            // earlier ones were restores: 0 and 0 at the first Q, 1 and 1 at the second. After
            // another operator they stay apart.
            if (mc->restoreCount == c.operatorCount) {
                mc->writeRestore = true;
                mc->restoreCount += 1;
            }
        }
    } else if (ps.currentClip) {
        QXPDFEditClipImpl* k = ps.currentClip->getImpl();
        // Only a clip that has no owner, and whose last member nothing refers to, can lose that
        // member. This Q uses up one of its saves and the others become pending again: a member
        // read after two q gives back one.
        if (!k->owner && k->count() > 0) {
            QXPDFEditElementImpl* p = k->elementImpl(k->count() - 1);
            if (p->referenceCount == 0) {
                // A clip set and dropped with nothing drawn under it.
                if (p->qParsed - 1 > 0)
                    ps.pendingSaveCount += p->qParsed - 1;
                ps.swallowedRestoreCount -= p->qSettled;
                k->elements.pop_back();
                // innerCmFlags runs parallel to the members and must not be longer than their
                // list.
                if (k->innerCmFlags.size() > k->elements.size())
                    k->innerCmFlags.resize(k->elements.size());
                if (k->elements.empty())
                    ps.currentClip = nullptr;
                ps.openSaveCount = 0;
            }
        }
    }
    // Drawing inside a level counts as drawing in the level around it, so the flag is true if
    // either of them drew.
    if (savedDrawn)
        ps.drawnSinceSave = true;
}

void QXPDFEditContentParser::concatenate(const OpPtr& op) {
    ps.lastCmOpeNo = op->getOperatorNo();
    auto cm = as<QXPDFOperatorConcatenateMatrix>(op);
    if (!cm)
        return;
    // Lowering the count makes the next operator count as the first again, so several identity
    // matrices at the start are skipped one after the other.
    if (c.operatorCount == 0 && isIdentity(cm)) {
        c.operatorCount = -1; // the loop's count brings it back to 0
        return;
    }
    // The new matrix stands on the left because in PDF it applies to coordinates before the
    // earlier ones. With a shift by 10 pending and a scale of 2 arriving, x = 1 ends at 12; the
    // other order would give 22. The product is a new object, so the parsed operators stay
    // unchanged.
    if (ps.pendingCm)
        ps.pendingCm = QXPDFEditCmPtr(new QXPDFOperatorConcatenateMatrix(cm->getMatrix() * ps.pendingCm->getMatrix()));
    else
        ps.pendingCm = cm;
}

// ---- colour -----------------------------------------------------------------------------------

bool QXPDFEditContentParser::onColor(const OpPtr& op) {
    QXPDFEditGraphicStateImpl& g = graphicState();
    const E name = op->getOperatorEnum();
    // Upper-case operators set the stroke colour, lower-case ones the fill colour. This choice
    // picks the setter, the flag and the colour that is read below.
    const bool stroking = name == E::CS || name == E::SC || name == E::SCN || name == E::G || name == E::RG || name == E::K;
    const unsigned bit = stroking ? GS_StrokeColor : GS_FillColor;
    auto setColor = [&](const QXPtr<QXPDFEditColor>& color) {
        if (stroking)
            g.setStrokeColor(color);
        else
            g.setFillColor(color);
    };
    switch (name) {
    case E::CS:
    case E::cs: {
        auto csOp = as<QXPDFOperatorColorSpace>(op);
        if (!csOp)
            break;
        QXPtr<QXPDFEditColor> color(new QXPDFEditColor);
        QXPDFEditColorImpl* ci = implOf(color.get());
        QXPDFEditColorSpaceImpl* s = ci->space();
        const QXPtr<QXPDFColorSpace>& space = csOp->getColorSpace();
        s->family = csOp->getFamily();
        s->fromOperator = true;
        s->resourceName = csOp->getColorSpaceName().toQXName();
        s->operandName = s->resourceName;
        // Without a resolved space only the family and the names are kept. An Indexed colour has
        // one component, the index, whatever its base has; a Pattern space gets neither a
        // component count nor an initial colour.
        if (space) {
            s->param = space->getParam();
            if (s->family == E::Indexed) {
                s->numComps = 1;
                s->baseFamily = space->getBaseFamily();
            } else if (s->family != E::Pattern) {
                s->numComps = space->getColorComponentCount();
            }
            // The initial colour of the space, so that setting the space alone is written back.
            if (s->family != E::Pattern) {
                QXPDFEditColorValueImpl* v = ci->value();
                v->components = space->getInitialComponents();
                v->pdfColor = QXPtr<QXPDFColor>(new QXPDFColor(space, v->components));
            }
        }
        setColor(color);
        break;
    }
    case E::G:
    case E::g:
    case E::RG:
    case E::rg:
    case E::K:
    case E::k: {
        auto dc = as<QXPDFOperatorDeviceColor>(op);
        if (!dc)
            break;
        QXPtr<QXPDFEditColor> color(new QXPDFEditColor);
        QXPDFEditColorImpl* ci = implOf(color.get());
        ci->space()->family = dc->getFamily();
        ci->value()->components = dc->getComponents();
        // The component count follows from the operands: "1 0 0 rg" gives 3.
        ci->space()->numComps = int(ci->value()->components.size());
        ci->value()->pdfColor = dc->getColor();
        setColor(color);
        break;
    }
    case E::SC:
    case E::sc:
    case E::SCN:
    case E::scn: {
        auto co = as<QXPDFOperatorColor>(op);
        if (!co)
            break;
        const bool withName = name == E::SCN || name == E::scn;
        QXPtr<QXPDFEditColor> current = stroking ? g.strokeColor : g.fillColor;
        auto fill = [&](QXPDFEditColorValueImpl* v) {
            v->components = co->getComponents();
            v->pdfColor = co->getColor();
            // The value may hold a colour worked out from its old components, which no longer
            // applies.
            v->colorCached = false;
            if (withName)
                v->patternName = co->getPatternName().toQXName();
        };
        if (current) {
            QXPDFEditColorImpl* ci = implOf(current.get());
            QXPDFEditColorSpaceImpl* s = ci->space();
            const QXPDFName implied = co->getFamily();
            // A space that has no family yet takes the one the operator implies, but only one of
            // the three device families; other spaces need their name from cs or CS.
            if (s && s->family.isEmpty() &&
                (implied == E::DeviceCMYK || implied == E::DeviceGray || implied == E::DeviceRGB))
                s->family = implied;
            // The current colour already has a value, so a new colour is made that keeps the space
            // and gets its own value. The old object keeps its components for whoever still holds
            // it.
            if (ci->value() && ci->value()->pdfColor) {
                QXPtr<QXPDFEditColor> made(new QXPDFEditColor(ci->colorSpace, QXPtr<QXPDFEditColorValue>(new QXPDFEditColorValue)));
                fill(implOf(made.get())->value());
                setColor(made);
            } else {
                // The space was set but has no PDF colour yet, so the value is filled in place. No
                // setter runs on this path, which is why the flag is touched by hand.
                if (!ci->colorValue)
                    ci->colorValue = QXPtr<QXPDFEditColorValue>(new QXPDFEditColorValue);
                fill(ci->value());
                g.touch(bit);
            }
        } else {
            QXPtr<QXPDFEditColor> made(new QXPDFEditColor);
            QXPDFEditColorImpl* ci = implOf(made.get());
            ci->space()->family = co->getFamily();
            fill(ci->value());
            ci->space()->numComps = int(ci->value()->components.size());
            setColor(made);
        }
        break;
    }
    default: break;
    }
    return true;
}

// ---- recorded elements ------------------------------------------------------------------------

bool QXPDFEditContentParser::record(const ElementPtr& element, QXPDFEditElementImpl* e) {
    ps.drawnSinceSave = true;
    e->parsed = true;
    e->attachParsedClip(ps.currentClip);
    // The element takes all pending saves, and clearing the count keeps the next one from writing
    // them too. qParsed keeps the number read, while qBefore can still change.
    if (ps.pendingSaveCount != 0) {
        e->qParsed = ps.pendingSaveCount;
        e->qBefore = ps.pendingSaveCount;
        ps.pendingSaveCount = 0;
    }
    attachMatrices(e, false);
    attachGraphicState(e);
    c.appendParsedElement(element);
    return report(element);
}

// Gives the element its inner and outer matrix and fits its save levels to them. Text takes the
// matrices only. For a clip path, the closing Qs aren't planned here, since its levels must last
// as long as what it clips.
void QXPDFEditContentParser::attachMatrices(QXPDFEditElementImpl* e, bool clipPath) {
    const bool text = e->getType() == QXPDFEditObject::Text;
    if (e->innerCm && !text)
        return;
    e->setInnerMatrix(ps.pendingCm, ps.lastCmOpeNo);
    e->setOuterMatrix(ps.baseCm);
    if (text)
        return;
    // The number of levels wanted: two when there is a pending matrix and a base matrix other than
    // identity, otherwise one.
    const int b = (ps.pendingCm && ps.baseCm && !isIdentity(ps.baseCm)) ? 2 : 1;
    if (!ps.pendingCm && !ps.baseCm) {
        if (clipPath)
            return;
        // Without a matrix two levels are enough. Of five q read, two are written and three become
        // qUnwritten, to be matched by later Qs that aren't written either.
        if (e->qBefore >= 3) {
            e->qUnwritten += e->qBefore - 2;
            e->qBefore = 2;
        }
        return;
    }
    const int n = (isIdentity(ps.pendingCm) ? 0 : 1) + (isIdentity(ps.baseCm) ? 0 : 1);
    if (n == 0)
        return;
    // The levels still lacking, negative when there are too many. A matrix without any q raises
    // qBefore from 0 to 1; four q with one matrix drop to 1 and leave 3 in qUnwritten.
    const int f = b - e->qBefore;
    if (f >= 1 && !clipPath) {
        e->qBefore = b;
    } else if (f < 0 && e->qBefore > 2) {
        e->qBefore = b;
        e->qUnwritten += -f;
    }
    int cnt = n - e->qAfter;
    if (cnt <= 0 || clipPath)
        return;
    // No q came from the stream, so all the levels were opened for this element and it has to
    // close each of them itself.
    if (e->qParsed == 0)
        cnt = b - e->qAfter;
    e->qAfter = std::max(0, e->qAfter + cnt);
    // Only Qs that the stream will still deliver are credited. For "q cm" and an image, f is 0 and
    // cnt is 1, so qAbsorbed becomes 1 and the coming Q is swallowed. Without the q, f is 1 and
    // nothing is credited, because no Q will follow.
    const int g = f < 1 ? cnt : cnt - f;
    if (g >= 1)
        e->qAbsorbed += g;
}

void QXPDFEditContentParser::attachGraphicState(QXPDFEditElementImpl* e) {
    QXPDFEditGraphicStateImpl& g = graphicState();
    // A colour the stream never set is black, the PDF default. Its flag is cleared so that the
    // default isn't taken for a colour that was set.
    if (!g.fillColor || !g.strokeColor) {
        g.fold();
        unsigned F = g.setFlags;
        if (!g.fillColor) {
            g.fillColor = makeBlackColor();
            F &= ~unsigned(GS_FillColor);
        }
        if (!g.strokeColor) {
            g.strokeColor = makeBlackColor();
            F &= ~unsigned(GS_StrokeColor);
        }
        g.setFlags = F;
        g.writeFlags = F;
    }
    if (ps.accumulatedFlags != 0) {
        g.fold();
        g.writeFlags |= ps.accumulatedFlags;
    }
    e->setGraphicState(ps.graphicState);
    // Without a q or Q of its own, what the element writes stays in force for the next one, so
    // nothing is left to write. This must follow setGraphicState(), which needs the flags.
    if (e->qBefore == 0 && e->qAfter == 0) {
        g.fold();
        g.writeFlags = 0;
    }
}

// Builds a new clip and leaves the current one alone, because save levels and earlier elements may
// hold it. restore() relies on the differing pointer to see that the clip has changed.
QXPtr<QXPDFEditClip> QXPDFEditContentParser::extendedClip() const {
    if (ps.currentClip)
        return QXPtr<QXPDFEditClip>(new QXPDFEditClip(*ps.currentClip));
    QXPtr<QXPDFEditClip> clip(new QXPDFEditClip);
    clip->getImpl()->startsNewClip = true;
    return clip;
}

bool QXPDFEditContentParser::report(const ElementPtr& element) {
    return !r.elementCallback || r.elementCallback(element, r.elementData);
}

// Takes the last text that served only as a clip out of it and records it as an ordinary element,
// at most one per call. Members before keptCount belong to the outer clip and aren't looked at.
// The search gives up at a member that something drawn refers to.
void QXPDFEditContentParser::keepUncarriedClipText(int keptCount, bool ownSaveLevel) {
    if (!ps.currentClip)
        return;
    QXPDFEditClipImpl* k = ps.currentClip->getImpl();
    for (int j = k->count() - 1; j >= keptCount; --j) {
        QXPDFEditElementImpl* e = k->elementImpl(j);
        if (e->referenceCount > 0)
            return; // drawn together with what it clips
        if (e->getType() != QXPDFEditObject::Text)
            continue;
        auto* t = static_cast<QXPDFEditTextImpl*>(e);
        // Only where it keeps its place in stream order: nothing of this content after it.
        if (t->ownerContent != &c || (!c.elements.empty() && c.elements.back()->getImpl()->opeNo > t->opeNo))
            return;
        // Holds a reference while the resize below drops the text from the clip.
        const ElementPtr text = k->elements[size_t(j)];
        // The members after it only clip, and nothing is drawn under them.
        k->elements.resize(size_t(j));
        if (k->innerCmFlags.size() > k->elements.size())
            k->innerCmFlags.resize(k->elements.size());
        t->isClipPath = false;
        if (ownSaveLevel) {
            // Its clip ends here and must not reach what follows, nor must the save levels its
            // clip members open before it.
            t->ownSaveLevel = true;
            t->qBefore = 1;
            t->qAfter = 1;
            t->qSettled += t->qUnwritten; // the Q that closed them has been read
            t->qUnwritten = 0;
            // The text also closes levels that the remaining inner members left open: one member
            // with qBefore 1 and qAfter 0 brings its qAfter from 1 to 2.
            for (int m = keptCount; m < k->count(); ++m)
                t->qAfter += std::max(0, k->elementImpl(m)->qBefore - k->elementImpl(m)->qAfter);
        } else if (t->qParsed > 0 && t->qBefore > 0) {
            t->qBefore -= 1;
        }
        // Members before the text still clip it. If none are left and this was the first clip,
        // that pointer is cleared so that endOfStream() doesn't wrap the content for an empty
        // clip.
        if (k->count() > 0)
            t->attachParsedClip(ps.currentClip);
        else if (ps.firstClip == ps.currentClip)
            ps.firstClip = nullptr;
        c.appendParsedElement(text);
        report(text);
        return;
    }
}

void QXPDFEditContentParser::endOfStream() {
    // Comes first because it needs the current clip and may clear firstClip, which is tested next.
    keepUncarriedClipText(0, false);
    ps.currentClip = nullptr;
    if (ps.firstClip && !c.elements.empty()) {
        QXPDFEditClipImpl* k = ps.firstClip->getImpl();
        if (k->count() > 0 && k->elementImpl(0)->qBefore == 0) {
            // A clip set at the top level is written inside a q ... Q of its own.
            k->elementImpl(0)->qBefore = 1;
            c.elements.back()->getImpl()->qAfter += 1;
        }
    }
    unsigned f = ps.graphicState ? implOf(ps.graphicState.get())->setFlags : 0;
    if (ps.graphicStateAtET)
        f |= implOf(ps.graphicStateAtET.get())->setFlags;
    f |= ps.accumulatedFlags;
    // Gathers the flags of the current state, the one kept at ET and the accumulated ones. With
    // none set, the state is left alone and isn't created just for this.
    if (f != 0)
        graphicState().setFlags = f;
    if (ps.textState && ps.textStateAtET && implOf(ps.textState.get())->setFlags == 0)
        implOf(ps.textState.get())->setFlags = implOf(ps.textStateAtET.get())->setFlags;
}

} // namespace QXPDFEditNS
