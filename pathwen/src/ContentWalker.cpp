/*
 * Walks the operators of a page's content and returns as soon as one page item is ready. load()
 * takes the next operator from the read-ahead queue or from the current content, and dispatch()
 * either updates the clip and marked-content state or hands the operator to the text, graphic or
 * image builder. The position of the walk lives in the QXPDFExplorerLib passed in, so the next
 * call goes on where the last one stopped. Entering a form suspends the current content on a
 * stack, and leaving it restores that content with its clips. finish() unwinds whatever is left
 * when the page ends or the operator limit is passed.
 */
#include "ContentWalker.h"

#include <qxpdf/QXPDFOperators.h>

#include "QXPDFExplorerLib.h"

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;
using QXPDFNS::OperatorCategories;

// Leaves s.content null, so a further load() comes straight back here and reports the end again.
ContentType ContentWalker::finish(QXPDFExplorerLib& s) {
    // Nothing of the walk outlives the end of the page's content.
    s.pending.clear();
    // After this loop s.content is the page's own content again, so the error check below covers
    // that one; errors of forms are collected in leaveForm().
    while (leaveForm(s)) {
    }
    s.clipList.clear();
    s.clipSaveStack.clear();
    s.marked.clear();
    if (s.content && s.content->hasError()) s.walkError = true;
    s.content.reset();
    return QXPW_ContentEnd;
}

bool ContentWalker::leaveForm(QXPDFExplorerLib& s) {
    if (s.formStack.empty()) return false;
    if (s.content) {
        // The form's operators count towards the total that load() compares with operatorLimit, so
        // many short forms add up too.
        s.operatorsRead += s.content->getOperatorNo();
        if (s.content->hasError()) s.walkError = true;
    }
    SuspendedContent& top = s.formStack.back();
    s.content = std::move(top.content);
    s.formObjNo = top.formObjNo;
    // A form runs as if inside q and Q: its clips and unbalanced saves end with it.
    s.clipList = std::move(top.clipList);
    // With 2 saves at entry and a form that leaves 4, the stack is cut back to 2.
    if (s.clipSaveStack.size() > top.clipSaveDepth) s.clipSaveStack.resize(top.clipSaveDepth);
    s.marked.truncate(top.markedDepth);
    s.formStack.pop_back();
    return true;
}

// On false nothing in s has changed, and dispatch() passes over the form. Reading ahead stops at a
// form, so a form taken from the queue is its last entry and s.content has not moved past it.
bool ContentWalker::enterForm(QXPDFExplorerLib& s, const QXPDFNS::QXPDFOperator& op) {
    if (!op.isA(QXPDFNS::QXPDFOperatorXObjectForm::TYPE_ID) || !s.page) return false;
    const auto& x = static_cast<const QXPDFNS::QXPDFOperatorXObjectForm&>(op);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFForm> form = x.getForm();
    if (!form) return false;
    // Null for a form that invokes itself (directly or not) or nests too deep.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> inner = s.page->beginContent(form.get(), s.content.get());
    if (!inner) return false;

    SuspendedContent suspended;
    // The content may be moved away only now, because beginContent() above takes it as an
    // argument.
    suspended.content = std::move(s.content);
    suspended.formObjNo = s.formObjNo;
    // Copied rather than moved: the form starts under the clips in force where it is invoked and
    // adds its own to them. For the save stack and the marked content a depth is enough, as the
    // form works on top of the same stacks.
    suspended.clipList = s.clipList;
    suspended.clipSaveDepth = s.clipSaveStack.size();
    suspended.markedDepth = s.marked.depth();
    s.formStack.push_back(std::move(suspended));
    s.content = std::move(inner);
    s.formObjNo = form->getObjectId().objectNumber;
    return true;
}

// Called while a text run is built. The operators looked at are not dispatched yet, so nesting is
// followed in a local depth and s.marked stays as it is at the run.
bool ContentWalker::lastRunOfSpan(QXPDFExplorerLib& s, unsigned mask) {
    if (!s.marked.hasActualText()) return false;
    size_t depth = s.marked.depth();
    const size_t spanDepth = s.marked.actualTextDepth();
    // The span ends when it ends, or when the content does; another run, a form (which may hold
    // runs) or a long stretch without either leave the answer at no.
    auto verdict = [&](const QXPDFNS::QXPDFOperator& op, bool& last) {
        // The return value tells whether the search is over, and `last` receives the answer; the
        // comma expressions assign first and then return true. With spanDepth 1 and depth 3, the
        // first EMC gives 2 and the search goes on, the second gives 1 and the span has ended.
        const uint32_t category = op.getOperatorCategory();
        if (category & (QXPDFNS::OC_TextShowing | QXPDFNS::OC_XObjectForm)) return last = false, true;
        if (category & QXPDFNS::OC_MarkedContent) {
            const QXPDFNameEnum name = op.getOperatorEnum();
            if (name == QXPDFNameEnum::BDC || name == QXPDFNameEnum::BMC) ++depth;
            else if (name == QXPDFNameEnum::EMC && --depth <= spanDepth) return last = true, true;
        }
        return false;
    };
    bool last = false;
    int looked = 0;
    // Operators queued by an earlier look come first, in reading order. They count towards the
    // limit: with 500 of them queued, 12 more may be read, so the queue does not grow past
    // MaxLookAhead.
    for (const PendingOperator& p : s.pending) {
        if (verdict(*p.op, last)) return last;
        if (++looked >= MaxLookAhead) return false;
    }
    while (s.content && looked < MaxLookAhead) {
        QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> op = s.content->nextOperator(mask);
        // The end of the content ends the span as well, even without its EMC.
        if (!op) return true;
        ++s.operatorsRead;
        ++looked;
        PendingOperator p;
        p.op = op;
        // Recorded with the operator because s.content reads on; load() later passes these values
        // to dispatch() in place of the current ones. The path is needed just for painting and
        // clipping operators, where dispatch() uses it.
        p.state = s.content->getGraphicState();
        p.textState = s.content->getTextState();
        if (op->getOperatorCategory() & (QXPDFNS::OC_PathPainting | QXPDFNS::OC_Clipping)) p.path = s.content->getPath();
        s.pending.push_back(std::move(p));
        if (verdict(*op, last)) return last;
    }
    return false;
}

// The first matching category decides. `result` is set whenever Step::Item is returned and is left
// alone otherwise.
ContentWalker::Step ContentWalker::dispatch(QXPDFExplorerLib& s, const OperatorView& v, unsigned mask,
                                            ContentType& result) {
    const QXPDFNS::QXPDFOperator& op = *v.op;
    const QXPDFNS::QXPDFGraphicState& state = *v.state;
    const uint32_t category = op.getOperatorCategory();
    const QXPDFNameEnum name = op.getOperatorEnum();
    const ItemHead head{s.pageNo, s.formObjNo, op.getOperatorNo()};

    if (category & QXPDFNS::OC_SpecialGraphicsState) {
        if (name == QXPDFNameEnum::q) {
            // An empty list needs no save, since a Q that finds no save leaves the list empty. For
            // q W q W Q Q, the first q saves nothing, the second saves one clip, the first Q
            // brings that clip back and the last Q clears the list.
            if (!s.clipList.empty()) s.clipSaveStack.push_back(s.clipList);
        } else if (name == QXPDFNameEnum::Q) {
            s.clipList.clear();
            if (!s.clipSaveStack.empty()) {
                s.clipList = std::move(s.clipSaveStack.back());
                s.clipSaveStack.pop_back();
            }
        }
        return Step::Continue;
    }
    if (category & (QXPDFNS::OC_PathPainting | QXPDFNS::OC_Clipping)) {
        if (s.marked.inPaginationArtifact()) return Step::Continue;
        // False for W and W* too, which have then added their path to s.clipList.
        if (m_graphic.paint(op, *v.path, state, s.space, head, s.clipList, s.graphic)) {
            result = QXPW_ContentGraphic;
            return Step::Item;
        }
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_TextObject) {
        if (name == QXPDFNameEnum::BT) ++s.textObjectCount;
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_MarkedContent) {
        if (name == QXPDFNameEnum::BMC) {
            s.marked.begin(nullptr, false);
        } else if (name == QXPDFNameEnum::BDC) {
            icu::UnicodeString actualText;
            // A separate flag keeps an empty ActualText apart from a missing one, for which
            // begin() gets null.
            bool hasActualText = false, pagination = false;
            if (op.isA(QXPDFNS::QXPDFOperatorMarkedContentProperty::TYPE_ID)) {
                const auto& bdc = static_cast<const QXPDFNS::QXPDFOperatorMarkedContentProperty&>(op);
                QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> props = bdc.getProperty();
                if (props && props->isDictionary()) {
                    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> at = props->getKey(QXPDFNameEnum::ActualText);
                    if (at && at->isString()) {
                        actualText = at->getTextString();
                        hasActualText = true;
                    }
                    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> type = props->getKey(QXPDFNameEnum::Type);
                    pagination = type && type->isName(QXPDFNameEnum::Pagination);
                }
            }
            // Reached even when the properties are missing or not a dictionary: the matching EMC
            // closes a level in any case, so one must be opened here.
            s.marked.begin(hasActualText ? &actualText : nullptr, pagination);
        } else if (name == QXPDFNameEnum::EMC) {
            s.marked.end();
        }
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_TextShowing) {
        if (!op.isA(QXPDFNS::QXPDFOperatorShowText::TYPE_ID)) return Step::Continue;
        const auto& show = static_cast<const QXPDFNS::QXPDFOperatorShowText&>(op);
        const CQXPW_ClipList* clips = s.clippingText ? &s.clipList : nullptr;
        // Passed as a function, so nothing is read ahead unless build() asks. A call may move
        // s.content on, and for an operator read directly v.textState refers to that content's own
        // text state.
        const auto lastInSpan = [&] { return lastRunOfSpan(s, mask); };
        if (m_text.build(show, state, *v.textState, s.space, head, s.textObjectCount, s.marked, clips, lastInSpan,
                         s.text)) {
            result = QXPW_ContentText;
            return Step::Item;
        }
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_Shading) return Step::Continue;
    if (category & (QXPDFNS::OC_InlineImage | QXPDFNS::OC_XObjectImage)) {
        if (m_image.build(op, state, s.space, head, s.clipList, s.image)) {
            result = QXPW_ContentImage;
            return Step::Item;
        }
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_XObjectForm) {
        if (enterForm(s, op)) {
            result = QXPW_ContentForm;
            return Step::Item;
        }
    }
    return Step::Continue;
}

ContentType ContentWalker::load(QXPDFExplorerLib& s, unsigned mask) {
    // The previous image is released first, so a caller has to fetch and use its bytes before
    // asking for the next item.
    m_image.release();
    for (;;) {
        if (!s.content) return finish(s);
        // Tested before each operator, queued or new, because look-ahead and leaving forms also
        // raise the count. A walk cut off here is reported through walkError.
        if (s.operatorsRead > s.operatorLimit) {
            s.walkError = true;
            return finish(s);
        }
        ContentType result = QXPW_ContentEnd;
        if (!s.pending.empty()) {
            // An operator read ahead: walked with what was in force when it was read.
            const PendingOperator p = std::move(s.pending.front());
            // Taken off the queue before dispatch(), which may look through the queue and append
            // to it. The local p keeps alive what v points to.
            s.pending.pop_front();
            const OperatorView v{p.op.get(), p.state.get(), &p.textState, &p.path};
            if (dispatch(s, v, mask, result) == Step::Item) return result;
            continue;
        }
        QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> op = s.content->nextOperator(mask);
        if (!op) {
            // This content is done: go on with the innermost suspended content, if any.
            if (!leaveForm(s)) return finish(s);
            continue;
        }
        ++s.operatorsRead;
        const QXCommonNS::QXPtr<QXPDFNS::QXPDFGraphicState> state = s.content->getGraphicState();
        const OperatorView v{op.get(), state.get(), &s.content->getTextState(), &s.content->getPath()};
        if (dispatch(s, v, mask, result) == Step::Item) return result;
    }
}

} // namespace Pathwen
