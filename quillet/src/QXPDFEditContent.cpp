/*
 * Gives access to the elements of a page, form or container content and turns them back into a PDF
 * content stream. The public class forwards to the implementation, which hands parsing and writing
 * to helper objects working on its state. Elements can be found by index or by operator number,
 * and both kinds of lookup can cross into nested marked-content containers, whose contents have
 * element lists and number maps of their own. Those walks are bounded by a maximum depth.
 * createQXPDFContent resets the writing state before each run and makes the new stream the current
 * one.
 */
#include "quillet/QXPDFEditContent.h"

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditContentParser.h"
#include "QXPDFEditContentWriter.h"
#include "QXPDFEditFontImpl.h"
#include "QXPDFEditFormImpl.h"
#include "QXPDFEditMCContainerImpl.h"
#include "QXPDFEditPageImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace QXPDFEditNS {

// ---- QXPDFEditContentAttrs --------------------------------------------------------------------

QXPDFEditContentAttrs::QXPDFEditContentAttrs() : m_impl(new QXPDFEditContentAttrsImpl) {}

QXPDFEditContentAttrs::QXPDFEditContentAttrs(const QXTransMatrix& matrix, const QXPDFRect& bbox)
    : m_impl(new QXPDFEditContentAttrsImpl) {
    m_impl->matrix = matrix;
    m_impl->bbox = bbox;
}

QXPDFEditContentAttrs::~QXPDFEditContentAttrs() { delete m_impl; }
QXTransMatrix QXPDFEditContentAttrs::getMatrix() const { return m_impl->matrix; }
QXPDFRect QXPDFEditContentAttrs::getBBox() const { return m_impl->bbox; }

// ---- QXPDFEditContentImpl: set-up, lookups, writing entry --------------------------------------

QXPDFEditContentImpl::QXPDFEditContentImpl(QXPtr<QXPDFContent> content) : pdfContent(std::move(content)) {}

QXPDFEditContentImpl::~QXPDFEditContentImpl() {
    // Elements refer back to this content by plain pointer; they may outlive it through a caller.
    for (const auto& e : elements)
        if (e->getImpl()->ownerContent == this)
            e->getImpl()->ownerContent = nullptr;
}

void QXPDFEditContentImpl::setCallbacks(QXPDFEditElementCallback ec, void* ed, QXPDFEditOperatorCallback oc, void* od) {
    elementCallback = ec;
    elementData = ed;
    operatorCallback = oc;
    operatorData = od;
}

// Ties a nested content to the container that holds it; parentContent and elementBefore climb
// through this pointer.
void QXPDFEditContentImpl::setContainer(QXPDFEditMCContainer* owner) {
    kind = KindContainer;
    container = owner;
}

bool QXPDFEditContentImpl::parse(unsigned flags) {
    QXPDFEditContentParser parser(*this, flags);
    return parser.run();
}

// Clears the parsing state, the save and restore counts and the current stream. The elements and
// the operator-number map are kept.
void QXPDFEditContentImpl::reset() {
    ps = QXPDFEditParseState();
    leadingInsertCount = 0;
    textContinues = textShow = pathFromClip = false;
    operatorCount = 0;
    currentText = nullptr;
    currentPath = nullptr;
    currentInlineImage = nullptr;
    writtenSaveCount = writtenRestoreCount = 0;
    pdfContent = nullptr;
}

// The elements come from this content, while the writing state is that of writer, which must not
// be null. A top-level write passes this content as both.
void QXPDFEditContentImpl::serialize(QXPDFEditContentImpl* writer, QXPDFEditElementImpl* previous) {
    QXPDFEditContentWriter(*this, *writer).write(previous);
}

QXPtr<QXPDFContent> QXPDFEditContentImpl::createQXPDFContent() {
    // Every call writes from a clean writer state, whatever the kind of content.
    writtenSaveCount = writtenRestoreCount = 0;
    lastClipWritten = nullptr;
    // The flags sit on the elements, so they must be cleared before the list that finds them is
    // emptied; otherwise a clip written last time would still count as written.
    for (const auto& e : writtenClipElements)
        e->getImpl()->written = false;
    writtenClipElements.clear();
    sharedClipUses.clear();
    QXPtr<QXPDFContent> out;
    // A form content without a form object falls back on the page, and without a page on a stream
    // tied to neither.
    if (kind == KindForm && getQXPDFForm())
        out = QXPtr<QXPDFContent>(new QXPDFContent(getQXPDFForm()));
    else if (getQXPDFPage())
        out = QXPtr<QXPDFContent>(new QXPDFContent(getQXPDFPage()));
    else
        out = QXPtr<QXPDFContent>(new QXPDFContent);
    // Must be set before serialize, as it becomes the content's current stream; the one held
    // before is released.
    pdfContent = out;
    // The earlier root is put back afterwards, so writing a nested content by itself does not cut
    // it off from its usual root.
    QXPDFEditContentImpl* savedRoot = root;
    root = this; // the writer's counts of a top-level write live here
    serialize(this, nullptr);
    root = savedRoot;
    return out;
}

QXPDFPage* QXPDFEditContentImpl::getQXPDFPage() const { return page ? page->getQXPDFPage() : nullptr; }
QXPDFForm* QXPDFEditContentImpl::getQXPDFForm() const { return form ? form->getQXPDFForm() : nullptr; }

// Asks the form first and the page only if there is no form or it gave no name. The result is
// empty when neither can supply one.
QXPDFName QXPDFEditContentImpl::getNewResourceName(QXPDFResourceType type) const {
    QXPDFName name;
    if (QXPDFForm* f = getQXPDFForm())
        name = f->getNewResourceName(type);
    if (name.isEmpty())
        if (QXPDFPage* p = getQXPDFPage())
            name = p->getNewResourceName(type);
    return name;
}

QXPtr<QXPDFEditFont> QXPDFEditContentImpl::getFontForWriting(QXPDFEditFont* font, float size) {
    if (!font)
        return nullptr;
    const QXPDFName name = QXPDFName::fromQXName(font->getResourceName());
    // The resource name alone is the key, so a hit returns the font made first, whatever size is
    // asked for now.
    auto it = fontCache.find(name);
    if (it != fontCache.end())
        return it->second;
    QXPtr<QXPDFEditFont> made(new QXPDFEditFont);
    QXPDFEditFontImpl* m = implOf(made.get());
    QXPDFEditFontImpl* f = implOf(font);
    // The font held by the Tf operator goes before the one stored in the font object.
    QXPtr<QXPDFFont> pdf = f->tfOperator && f->tfOperator->getFont() ? f->tfOperator->getFont() : f->font;
    m->size = size;
    m->tfOperator = QXPtr<QXPDFOperatorTextFont>(new QXPDFOperatorTextFont(name, size, pdf));
    m->resourceName = name.toQXName();
    if (pdf)
        if (QXPtr<QXPDFObject> dict = pdf->getDictionary())
            m->fontRef = dict->getObjectId();
    fontCache[name] = made;
    return made;
}

QXPtr<QXPDFEditElement> QXPDFEditContentImpl::getElement(int index) const {
    if (index < 0 || index >= getElementCount())
        return nullptr;
    return elements[size_t(index)];
}

QXPDFEditElementImpl* QXPDFEditContentImpl::elementImpl(int index) const {
    if (index < 0 || index >= getElementCount())
        return nullptr;
    return elements[size_t(index)]->getImpl();
}

QXPDFEditContentImpl* QXPDFEditContentImpl::parentContent() const {
    QXPDFEditElementImpl* c = containerImpl();
    return c ? c->ownerContent : nullptr;
}

QXPDFEditElementImpl* QXPDFEditContentImpl::containerImpl() const {
    return container ? container->getImpl() : nullptr;
}

// One past the last index makes elementBefore start at the last element, or climb to the parent if
// this content is empty.
QXPDFEditElementImpl* QXPDFEditContentImpl::lastElementInStreamOrder() const {
    return elementBefore(getElementCount());
}

// Finds the element that comes just before an index in the stream, across container borders. For
// A, M holding B and C, then D: index 2 here reaches M and goes down to C, while index 0 inside M
// climbs out and finds A.
QXPDFEditElementImpl* QXPDFEditContentImpl::elementBefore(int index) const {
    const QXPDFEditContentImpl* c = this;
    int i = index;
    // The limit ends the climb even if the nesting is too deep or runs in a circle.
    for (int guard = 0; guard <= QXPDFEDIT_MAX_MARK_DEPTH + 1 && c; ++guard) {
        if (i > 0 && i <= c->getElementCount()) {
            QXPDFEditElementImpl* before = c->elements[size_t(i - 1)]->getImpl();
            for (int depth = 0; depth <= QXPDFEDIT_MAX_MARK_DEPTH && before->getType() == QXPDFEditObject::MCContainer;
                 ++depth) {
                auto* mc = static_cast<QXPDFEditMCContainerImpl*>(before);
                QXPDFEditContentImpl* nested = mc->content ? mc->content->getImpl() : nullptr;
                // An empty container has nothing to go down into, so it is the answer itself.
                if (!nested || nested->elements.empty())
                    break;
                before = nested->elements.back()->getImpl();
            }
            return before;
        }
        QXPDFEditElementImpl* owner = c->containerImpl();
        QXPDFEditContentImpl* parent = c->parentContent();
        if (!owner || !parent)
            return nullptr;
        // The search goes on from the container's own position in its parent, so indexAtContent
        // has to be kept current when elements are inserted or removed.
        i = owner->indexAtContent;
        c = parent;
    }
    return nullptr;
}

QXTransMatrix QXPDFEditContentImpl::getContentToPageMatrix() const {
    return form ? form->getContentMatrix() : QXTransMatrix();
}

void QXPDFEditContentImpl::mapOperatorNumbers(const QXPtr<QXPDFEditElement>& element) {
    QXPDFEditElementImpl* e = element->getImpl();
    // The number -1 means that the element has no operator of its own to be found by.
    if (e->opeNo != -1)
        opeNoMap.emplace(e->opeNo, element); // an existing entry for the number is kept
    if (e->getType() == QXPDFEditObject::Text) {
        // An item's number leads to the whole text element, since items are not elements of the
        // content. Unlike the element's own number, it replaces an existing entry.
        for (const auto& item : static_cast<QXPDFEditTextImpl*>(e)->items) {
            const int n = implOf(item.get())->opeNo;
            if (n != -1)
                opeNoMap[n] = element;
        }
    }
}

// A number in this content's own map gives its element at once, whatever wantContainer says. Only
// for a nested hit does wantContainer matter: it returns the container directly holding the
// element, not the outermost one.
QXPtr<QXPDFEditElement> QXPDFEditContentImpl::getElementFromOpeNo(int opeNo, bool wantContainer) const {
    auto hit = opeNoMap.find(opeNo);
    if (hit != opeNoMap.end())
        return hit->second;
    // Nested contents, in ascending operator-number order of their containers.
    struct Search {
        static QXPtr<QXPDFEditElement> in(const QXPDFEditContentImpl& c, int n, bool wantContainer, int depth) {
            if (depth > QXPDFEDIT_MAX_MARK_DEPTH)
                return nullptr;
            for (const auto& [key, element] : c.opeNoMap) {
                if (element->getImpl()->getType() != QXPDFEditObject::MCContainer)
                    continue;
                auto* mc = static_cast<QXPDFEditMCContainerImpl*>(element->getImpl());
                QXPDFEditContentImpl* nested = mc->content ? mc->content->getImpl() : nullptr;
                if (!nested)
                    continue;
                auto own = nested->opeNoMap.find(n);
                if (own != nested->opeNoMap.end())
                    return wantContainer ? element : own->second;
                if (QXPtr<QXPDFEditElement> deeper = in(*nested, n, wantContainer, depth + 1))
                    return deeper;
            }
            return nullptr;
        }
    };
    return Search::in(*this, opeNo, wantContainer, 0);
}

// Searches this content only. The result is -1 for an unknown number and also for a mapped element
// that is no longer in the list.
int QXPDFEditContentImpl::getIndexFromOpeNo(int opeNo) const {
    auto hit = opeNoMap.find(opeNo);
    if (hit == opeNoMap.end())
        return -1;
    for (int i = 0; i < getElementCount(); ++i)
        if (elements[size_t(i)] == hit->second)
            return i;
    return -1;
}

bool QXPDFEditContentImpl::removeElementFromOpeNo(int opeNo) {
    QXPtr<QXPDFEditElement> found = getElementFromOpeNo(opeNo, true);
    if (!found)
        return false;
    // The map test tells two cases apart. If container 5 holds path 7, asking for 7 finds the
    // container, but 7 is not in this map, so the removal moves into its content; asking for 5
    // removes the container here.
    if (found->getImpl()->getType() == QXPDFEditObject::MCContainer && opeNoMap.find(opeNo) == opeNoMap.end()) {
        auto* mc = static_cast<QXPDFEditMCContainerImpl*>(found->getImpl());
        return mc->content && mc->content->getImpl()->removeElementFromOpeNo(opeNo);
    }
    const int index = getIndexFromOpeNo(opeNo);
    if (index < 0)
        return false;
    // A text item's number maps to its text element, so the whole text is removed, not just that
    // item.
    return removeElement(index, RemoveContainerChildren);
}

// ---- QXPDFEditContent -------------------------------------------------------------------------

QXPDFEditContent::QXPDFEditContent() { setImplObject(new QXPDFEditContentImpl); }

QXPDFEditContent::QXPDFEditContent(QXPtr<QXPDFContent> content) {
    setImplObject(new QXPDFEditContentImpl(std::move(content)));
}

QXPDFEditContentImpl* QXPDFEditContent::getImpl() const { return static_cast<QXPDFEditContentImpl*>(m_impl); }

int QXPDFEditContent::getElementCount() const { return getImpl()->getElementCount(); }
QXPtr<QXPDFEditElement> QXPDFEditContent::getElement(int index) const { return getImpl()->getElement(index); }
// The pointer is borrowed: reset and createQXPDFContent both let go of the stream it refers to.
QXPDFContent* QXPDFEditContent::getQXPDFContent() const { return getImpl()->pdfContent.get(); }
QXPtr<QXPDFEditContentAttrs> QXPDFEditContent::getAttrs() const { return getImpl()->attrs; }
bool QXPDFEditContent::isContainerContent() const { return getImpl()->container != nullptr; }
QXPDFEditMCContainer* QXPDFEditContent::getContainer() const { return getImpl()->container; }
bool QXPDFEditContent::isFormContent() const { return getImpl()->formContent; }

void QXPDFEditContent::appendElement(QXPtr<QXPDFEditElement> element) { getImpl()->appendElement(element); }

bool QXPDFEditContent::insertElement(int index, QXPtr<QXPDFEditElement> element) {
    return getImpl()->insertElement(index, element);
}

bool QXPDFEditContent::removeElement(int index, unsigned short options) {
    return getImpl()->removeElement(index, options);
}

QXPtr<QXPDFEditElement> QXPDFEditContent::getElementFromOpeNo(int opeNo, bool container) const {
    return getImpl()->getElementFromOpeNo(opeNo, container);
}

int QXPDFEditContent::getIndexFromOpeNo(int opeNo) const { return getImpl()->getIndexFromOpeNo(opeNo); }
bool QXPDFEditContent::removeElementFromOpeNo(int opeNo) { return getImpl()->removeElementFromOpeNo(opeNo); }
QXPtr<QXPDFContent> QXPDFEditContent::createQXPDFContent() { return getImpl()->createQXPDFContent(); }

} // namespace QXPDFEditNS
