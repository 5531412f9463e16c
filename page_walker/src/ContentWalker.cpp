/*
 * Walks a page's content operator by operator and stops whenever a text, graphic or image record
 * is ready or a form XObject is entered. Each call of load reads on from where the last one
 * stopped, and dispatch sorts the operator by category, updating clip, text object and
 * marked-content state or handing the operator to a builder. Entering a form parks the current
 * content on formStack, and running out of operators resumes it. That state lives in the
 * QXPDFExplorerLib passed in, so one page's walk spans many calls. QXPW_ContentEnd ends complete
 * and broken walks alike; walkError tells them apart.
 */
#include "ContentWalker.h"

#include <qxpdf/QXPDFOperators.h>

#include "QXPDFExplorerLib.h"

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;
using QXPDFNS::OperatorCategories;

// Unwinding the forms first lets leaveForm collect each form's error and puts the page's own
// content back in s.content, whose error is then read before the reset. Since content is null
// afterwards, a further load comes straight back here and returns QXPW_ContentEnd again.
ContentType ContentWalker::finish(QXPDFExplorerLib& s)
{
    // Nothing of the walk outlives the end of the page's content.
    while (leaveForm(s)) {
    }
    s.clipList.clear();
    s.clipSaveStack.clear();
    s.marked.clear();
    if (s.content && s.content->hasError()) s.walkError = true;
    s.content.reset();
    return QXPW_ContentEnd;
}

// Restores what enterForm saved. The form's error flag has to be read before s.content is
// overwritten, because the move drops the form's content.
bool ContentWalker::leaveForm(QXPDFExplorerLib& s)
{
    if (s.formStack.empty()) return false;
    if (s.content) {
        s.operatorsRead += s.content->getOperatorNo();
        if (s.content->hasError()) s.walkError = true;
    }
    SuspendedContent& top = s.formStack.back();
    s.content = std::move(top.content);
    s.formObjNo = top.formObjNo;
    // A form runs as if inside q and Q: its clips and unbalanced saves end with it.
    s.clipList = std::move(top.clipList);
    if (s.clipSaveStack.size() > top.clipSaveDepth) s.clipSaveStack.resize(top.clipSaveDepth);
    s.marked.truncate(top.markedDepth);
    s.formStack.pop_back();
    return true;
}

// Returns false with the walk state unchanged, since nothing in s is altered until inner is known
// to exist; dispatch then passes over the operator. beginContent has to run before s.content is
// moved away, as it takes the current content as the parent.
bool ContentWalker::enterForm(QXPDFExplorerLib& s, const QXPDFNS::QXPDFOperator& op)
{
    if (!op.isA(QXPDFNS::QXPDFOperatorXObjectForm::TYPE_ID) || !s.page) return false;
    const auto& x = static_cast<const QXPDFNS::QXPDFOperatorXObjectForm&>(op);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFForm> form = x.getForm();
    if (!form) return false;
    // Null for a form that invokes itself (directly or not) or nests too deep.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> inner = s.page->beginContent(form.get(), s.content.get());
    if (!inner) return false;

    SuspendedContent suspended;
    suspended.content = std::move(s.content);
    suspended.formObjNo = s.formObjNo;
    // Copied rather than moved: the form is drawn under the clips already in force, so the list
    // stays in place for it to add to.
    suspended.clipList = s.clipList;
    suspended.clipSaveDepth = s.clipSaveStack.size();
    suspended.markedDepth = s.marked.depth();
    s.formStack.push_back(std::move(suspended));
    s.content = std::move(inner);
    s.formObjNo = form->getObjectId().objectNumber;
    return true;
}

ContentWalker::Step ContentWalker::dispatch(QXPDFExplorerLib& s, const QXPDFNS::QXPDFOperator& op,
                                            ContentType& result)
{
    const uint32_t category = op.getOperatorCategory();
    const QXPDFNameEnum name = op.getOperatorEnum();
    const QXCommonNS::QXPtr<QXPDFNS::QXPDFGraphicState> state = s.content->getGraphicState();
    const ItemHead head{s.pageNo, s.formObjNo, op.getOperatorNo()};

    if (category & QXPDFNS::OC_SpecialGraphicsState) {
        if (name == QXPDFNameEnum::q) {
            // An empty list is not pushed, and Q makes up for it by clearing the list when the
            // stack is empty. With no clip set, q pushes nothing, a clip then added makes the list
            // one long, and Q finds no saved entry and empties it again.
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
        if (m_graphic.paint(op, *s.content, *state, s.space, head, s.clipList, s.graphic)) {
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
            // BMC and BDC call begin even without usable properties, so that the end called for
            // each matching EMC closes the right level.
            s.marked.begin(nullptr, false);
        } else if (name == QXPDFNameEnum::BDC) {
            icu::UnicodeString actualText;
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
            s.marked.begin(hasActualText ? &actualText : nullptr, pagination);
        } else if (name == QXPDFNameEnum::EMC) {
            s.marked.end();
        }
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_TextShowing) {
        if (!op.isA(QXPDFNS::QXPDFOperatorShowText::TYPE_ID)) return Step::Continue;
        const auto& show = static_cast<const QXPDFNS::QXPDFOperatorShowText&>(op);
        // A null pointer, as opposed to an empty list, tells the text builder that clips were not
        // asked for.
        const std::vector<CQXPW_Clipping>* clips = s.clippingText ? &s.clipList : nullptr;
        if (m_text.build(show, *state, s.content->getTextState(), s.space, head, s.textObjectCount, s.marked, clips,
                         s.text)) {
            result = QXPW_ContentText;
            return Step::Item;
        }
        return Step::Continue;
    }
    if (category & QXPDFNS::OC_Shading) return Step::Continue;
    if (category & (QXPDFNS::OC_InlineImage | QXPDFNS::OC_XObjectImage)) {
        if (m_image.build(op, *state, s.space, head, s.clipList, s.image)) {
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

ContentType ContentWalker::load(QXPDFExplorerLib& s, unsigned mask)
{
    // The bytes of an image record last only until the next load, so a caller has to use or copy
    // them before asking for another item.
    m_image.release();
    for (;;) {
        if (!s.content) return finish(s);
        if (s.operatorsRead > s.operatorLimit) {
            s.walkError = true;
            return finish(s);
        }
        QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> op = s.content->nextOperator(mask);
        if (!op) {
            // This content is done: go on with the innermost suspended content, if any.
            if (!leaveForm(s)) return finish(s);
            continue;
        }
        ++s.operatorsRead;
        ContentType result = QXPW_ContentEnd;
        if (dispatch(s, *op, result) == Step::Item) return result;
    }
}

} // namespace Pathwen
