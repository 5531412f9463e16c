/*
 * Represents a form XObject as an edit element: its content is parsed on request, its attributes
 * and content can be replaced, and it is written as a Do operator. The implementation holds a Do
 * operator read from content, a form supplied, created or cloned for the element, or both, and
 * then the element's own form wins. New and cloned forms are entered in the target's resources
 * when written, and use counts decide when an XObject entry is erased. Boxes and quads are cached
 * in content space and mapped to the page on request.
 */
#include "quillet/QXPDFEditForm.h"

#include <qpdf/QPDF.hh>

#include "QXPDFEditContentImpl.h"
#include "QXPDFEditFormImpl.h"
#include "QXPDFEditPageImpl.h"
#include "QXPDFEditTextStateImpl.h"
#include "TextItemGeometry.h"
#include "XObjectEntries.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using namespace QXPDFNS;

// ---- attributes --------------------------------------------------------------------------------

QXPDFEditFormAttrs::QXPDFEditFormAttrs() : m_impl(new QXPDFEditFormAttrsImpl()) {}
QXPDFEditFormAttrs::~QXPDFEditFormAttrs() { delete m_impl; }
QXTransMatrix QXPDFEditFormAttrs::getMatrix() const { return m_impl->matrix; }
void QXPDFEditFormAttrs::setMatrix(const QXTransMatrix& matrix) { m_impl->matrix = matrix; }
QXPDFRect QXPDFEditFormAttrs::getBBox() const { return m_impl->bbox; }
void QXPDFEditFormAttrs::setBBox(const QXPDFRect& bbox) { m_impl->bbox = bbox; }

// ---- facade ------------------------------------------------------------------------------------

QXPDFEditForm::QXPDFEditForm() { setImplObject(new QXPDFEditFormImpl()); }

// Delegating to the default constructor creates the implementation first, which getFormImpl needs.
QXPDFEditForm::QXPDFEditForm(QXPtr<QXPDFForm> form) : QXPDFEditForm() { getFormImpl()->form = std::move(form); }

QXPDFEditForm::QXPDFEditForm(QXPtr<QXPDFEditFormAttrs> attrs, const QXTransMatrix& matrix, QXPDF* document)
    : QXPDFEditForm() {
    QXPDFEditFormImpl* impl = getFormImpl();
    impl->attrs = std::move(attrs);
    impl->innerCm = QXPDFEditCmPtr(new QXPDFOperatorConcatenateMatrix(matrix));
    impl->innerCmSet = true;
    impl->document = document;
    // Without a document the form stays null until ensureForm creates one in the file of the page.
    if (document) impl->form = QXPtr<QXPDFForm>(new QXPDFForm(*document));
}

QXPDFEditFormImpl* QXPDFEditForm::getFormImpl() const { return static_cast<QXPDFEditFormImpl*>(m_impl); }
QXPDFForm* QXPDFEditForm::getQXPDFForm() const { return getFormImpl()->getQXPDFForm(); }
QXPtr<QXPDFEditContent> QXPDFEditForm::getContent(unsigned flags) { return getFormImpl()->getContent(flags); }
void QXPDFEditForm::setContent(QXPDFEditContent* content) { getFormImpl()->setContent(content); }
QXName QXPDFEditForm::getResourceName() const { return getFormImpl()->resourceName; }
void QXPDFEditForm::setResourceName(const QXName& name) { getFormImpl()->resourceName = name; }
QXPtr<QXPDFEditFormAttrs> QXPDFEditForm::getAttrs() { return getFormImpl()->getAttrs(); }

void QXPDFEditForm::setAttrs(QXPtr<QXPDFEditFormAttrs> attrs) {
    QXPDFEditFormImpl* impl = getFormImpl();
    impl->attrs = std::move(attrs);
    // The cached box and quad were computed from the old attributes, so they are emptied here.
    // After a null attrs, the next getAttrs reads the values from the form again.
    impl->formBox = QXPDFRect();
    impl->formQuad = QXQuadPoint();
    impl->resetGeometryCache();
}

bool QXPDFEditForm::cloneResource() { return getFormImpl()->cloneResource(); }
QXPDFObjectIdPair QXPDFEditForm::getObjectId() const { return getFormImpl()->getObjectId(); }

// ---- implementation: the form and its content ---------------------------------------------------

QXPDFEditFormImpl::QXPDFEditFormImpl() {
    qBefore = 1;
    qAfter = 1;
    // The nested content must exist from the start, because getContent dereferences it without a
    // test.
    makeNestedContent();
}

QXPDFEditFormImpl::~QXPDFEditFormImpl() {
    // The nested content may outlive the element in a caller's hands.
    if (content && content->getImpl()->form == this) content->getImpl()->form = nullptr;
}

void QXPDFEditFormImpl::makeNestedContent() {
    // Callers may still hold the old content, so its raw pointer to this element is cleared before
    // it is let go. The test leaves alone a content that has since been attached to another form.
    if (content && content->getImpl()->form == this) content->getImpl()->form = nullptr;
    content = QXPtr<QXPDFEditContent>(new QXPDFEditContent());
    QXPDFEditContentImpl* c = content->getImpl();
    c->kind = QXPDFEditContentImpl::KindForm;
    c->formContent = true;
    c->form = this;
}

QXPDFForm* QXPDFEditFormImpl::getQXPDFForm() const {
    // The element's own form comes first, so after cloneResource the clone is used although the Do
    // operator still names the original. The operator's form is fetched once and kept in doForm.
    if (form) return form.get();
    if (doOperator && !doForm) doForm = doOperator->getForm();
    return doForm.get();
}

QXPDFName QXPDFEditFormImpl::newResourceName(QXPDFResourceType type) const {
    QXPDFForm* f = getQXPDFForm();
    return f ? f->getNewResourceName(type) : QXPDFName();
}

QXPtr<QXPDFEditFormAttrs> QXPDFEditFormImpl::getAttrs() {
    // The same object is returned each time, so changes a caller makes to it are what
    // writeOperators later puts into a new form. Without a form it keeps default values.
    if (attrs) return attrs;
    attrs = QXPtr<QXPDFEditFormAttrs>(new QXPDFEditFormAttrs());
    if (QXPDFForm* f = getQXPDFForm()) {
        attrs->setMatrix(f->getMatrix());
        attrs->setBBox(f->getBBox());
    }
    return attrs;
}

QXPtr<QXPDFEditContent> QXPDFEditFormImpl::getContent(unsigned flags) {
    QXPDFEditContentImpl* c = content->getImpl();
    // Content that has been read is returned as it is, so the flags of later calls have no effect.
    if (c->pdfContent) return content;
    QXPDFForm* f = form.get();
    if (!f) {
        f = getQXPDFForm();
        // Only the operator's form has to be retrieved first. A failure here leaves the nested
        // content untouched, and a later call tries again.
        if (!f || !f->retrieve()) return nullptr;
    }
    QXPtr<QXPDFContent> pdf = (page && page->getQXPDFPage()) ? page->getQXPDFPage()->beginContent(f, nullptr)
                                                             : f->beginContent();
    if (!pdf) return nullptr;
    // The page, owner, attributes and callbacks are all put in place before parse runs.
    c->setQXPDFContent(pdf);
    c->attrs = QXPtr<QXPDFEditContentAttrs>(new QXPDFEditContentAttrs(f->getMatrix(), f->getBBox()));
    c->page = page;
    c->form = this;
    c->setCallbacks(elementCallback, elementData, operatorCallback, operatorData);
    if (!c->parse(flags)) {
        // A later call parses afresh.
        makeNestedContent();
        return nullptr;
    }
    return content;
}

bool QXPDFEditFormImpl::ensureForm(QXPDFEditPageImpl* pageForNew) {
    // With a Do operator this returns true although form may still be null, so callers must test
    // form or go through getQXPDFForm.
    if (form || doOperator) return true;
    if (document) {
        form = QXPtr<QXPDFForm>(new QXPDFForm(*document));
        return form->isForm();
    }
    // Without a document the new form goes into the file of the page it is written on.
    QXPDFPage* p = pageForNew ? pageForNew->getQXPDFPage() : nullptr;
    if (!p) return false;
    // qpdf reports errors by exceptions; they become a false result here, and the callers then
    // skip the write.
    try {
        QPDF* qpdf = qpdfHandle(p->getHandle()).getOwningQPDF();
        if (!qpdf) return false;
        QPDFObjectHandle stream = qpdf->newStream(std::string());
        QPDFObjectHandle d = stream.getDict();
        d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        // The empty box is a placeholder for the required BBox entry; writeOperators replaces it
        // with the box of the attributes.
        d.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 0, 0)));
        form = QXPtr<QXPDFForm>(new QXPDFForm(QXPDFObject(p->getDocData(), stream)));
        return true;
    } catch (std::exception&) {
        return false;
    }
}

// Writes the elements of c into the form. c is attached to this element but does not become its
// nested content, so getContent still returns the element's own.
void QXPDFEditFormImpl::setContent(QXPDFEditContent* c) {
    if (!c) return;
    QXPDFEditContentImpl* impl = c->getImpl();
    impl->kind = QXPDFEditContentImpl::KindForm;
    impl->formContent = true;
    impl->form = this;
    if (!impl->page) impl->page = page;
    if (!ensureForm(page)) return;
    QXPtr<QXPDFContent> written = impl->createQXPDFContent();
    if (!written) return;
    // After cloneResource the write goes to the clone; otherwise an element read from content
    // writes to the form of its Do operator.
    if (form) form->setContent(written.get());
    else if (QXPDFForm* f = getQXPDFForm()) f->setContent(written.get());
}

// Gives the element its own copy of the form under a new name and gives up one use of the old
// name. The copy enters the resources only when writeOperators sees reRegister.
bool QXPDFEditFormImpl::cloneResource() {
    QXPDFForm* f = getQXPDFForm();
    if (!f) return false;
    auto object = f->getQXPDFObject();
    auto clone = object ? object->clone() : nullptr;
    if (!clone || !clone->isStream()) return false;
    form = QXPtr<QXPDFForm>(new QXPDFForm(*clone));
    // The next getContent reads the clone.
    makeNestedContent();
    // Saved because resourceName is overwritten before the old name is released below.
    const QXName old = resourceName;
    QXPDFName name;
    // The name must be free in the resources that enclose the Do: those of the containing form
    // when nested, otherwise those of the page.
    if (containerForm) name = containerForm->newResourceName(QXPDFResourceForm);
    else if (page && page->getQXPDFPage()) name = page->getQXPDFPage()->getNewResourceName(QXPDFResourceForm);
    if (name.isEmpty()) return false;
    resourceName = name.toQXName();
    reRegister = true;
    if (containerForm) {
        containerForm->releaseFormResource(old);
        return true;
    }
    if (page) {
        page->releaseFormResource(old);
        return true;
    }
    return false;
}

QXPDFObjectIdPair QXPDFEditFormImpl::getObjectId() const {
    if (doOperator) return doOperator->getObjectId();
    if (form) return form->getObjectId();
    return {};
}

// ---- writing ------------------------------------------------------------------------------------

void QXPDFEditFormImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out) return;
    if (!doOperator) {
        // Set first, because ensureForm and addFormResource both work with the page.
        if (ctx->page) page = ctx->page;
        if (!ensureForm(page) || !form) return;
        auto a = getAttrs();
        form->setMatrix(a->getMatrix());
        form->setBBox(a->getBBox());
        QXPDFName name = QXPDFName::fromQXName(resourceName);
        if (name.isEmpty()) name = ctx->getNewResourceName(QXPDFResourceForm);
        if (name.isEmpty()) return; // nowhere to take a name from: nothing is written
        // The use is counted before the form is entered: addFormResource passes it on to the page
        // or container only while the page's resources do not define the name. Entering it first
        // would put the count on this element.
        addFormResource(name.toQXName());
        // The resources may hold another object under the name: the Do uses the name entered.
        const QXPDFName used = out->setResourceForm(*form, name);
        if (used.isEmpty()) return;
        resourceName = used.toQXName();
    } else if (reRegister && form) {
        // A cloned form still has its Do operator, so it skips the branch above and is entered
        // here under its new name.
        const QXPDFName used = out->setResourceForm(*form, QXPDFName::fromQXName(resourceName));
        if (!used.isEmpty()) {
            addFormResource(used.toQXName());
            resourceName = used.toQXName();
        }
    }
    if (resourceName.isEmpty()) return;
    // A form's content starts with the graphics state in force at the Do, text parameters
    // included, so the text state must be written before it.
    if (textState) textState->getImplObject()->writeState(ctx, 0x20);
    out->append(QXPDFOperatorXObjectForm(QXPDFName::fromQXName(resourceName)).serialize(), true);
}

// ---- use counts ---------------------------------------------------------------------------------

namespace {

// The form's /XObject dictionary; null when the form has no resources or no such dictionary.
QXPtr<QXPDFObject> xobjectsOf(QXPDFForm* f) {
    auto resources = f ? f->getResources() : nullptr;
    return resources ? f->lookupDictionary(*resources, QXPDFName(QXPDFNameEnum::XObject)) : nullptr;
}

bool defines(const QXPDFObject& xobjects, const QXName& name) {
    return xobjects.isDictionary() && xobjects.hasKey(QXPDFName::fromQXName(name));
}

} // namespace

// Moves the use one level up, to the containing form or, at top level, to the page. A containing
// form repeats the test in addImageResource, so a name can climb several levels until a form
// counts it.
void QXPDFEditFormImpl::passImageUse(const QXName& name) {
    if (containerForm) containerForm->addImageResource(name);
    else if (page) page->addImageResource(name);
}

void QXPDFEditFormImpl::passFormUse(const QXName& name) {
    if (containerForm) containerForm->addFormResource(name);
    else if (page) page->addFormResource(name);
}

void QXPDFEditFormImpl::addImageResource(const QXName& name) {
    QXPDFForm* f = getQXPDFForm();
    if (doOperator && f && f->getResources()) {
        // A name the form's own resources do not define comes from the enclosing resources.
        auto xobjects = xobjectsOf(f);
        // For example, if a form's resources lack Im1 but its container defines it, the use is
        // counted in the container's imageCounts.
        if (!xobjects || !defines(*xobjects, name)) {
            passImageUse(name);
            return;
        }
    }
    ++imageCounts[name];
}

void QXPDFEditFormImpl::addFormResource(const QXName& name) {
    QXPDFForm* f = getQXPDFForm();
    if (doOperator && f && f->getResources()) {
        auto xobjects = xobjectsOf(f);
        if (xobjects && xobjects->isDictionary() && !defines(*xobjects, name)) {
            passFormUse(name);
            return;
        }
    } else if (!doOperator && page && page->getQXPDFPage()) {
        // A caller's form: the name it is entered under belongs to the page's (or container's) counts.
        QXPDFPage* p = page->getQXPDFPage();
        auto resources = p->getResource();
        auto xobjects = resources ? p->lookupDictionary(*resources, QXPDFName(QXPDFNameEnum::XObject)) : nullptr;
        if (!xobjects || !defines(*xobjects, name)) {
            passFormUse(name);
            return;
        }
    }
    ++formCounts[name];
}

// Gives up one use of a name; a name without a count is ignored. A count going from 2 to 1 keeps
// the XObject entry, and one going from 1 to 0 erases it from the form.
void QXPDFEditFormImpl::releaseName(std::map<QXName, int>& counts, const QXName& name, bool) {
    auto it = counts.find(name);
    if (it == counts.end()) return;
    if (--it->second > 0) return;
    QXPDFForm* f = getQXPDFForm();
    if (!f) return;
    XObjectEntries::erase(f->getHandle(), false, QXPDFName::fromQXName(name).getText());
}

void QXPDFEditFormImpl::releaseImageResource(const QXName& name) { releaseName(imageCounts, name, true); }
void QXPDFEditFormImpl::releaseFormResource(const QXName& name) { releaseName(formCounts, name, false); }

// ---- geometry -----------------------------------------------------------------------------------

QXPDFRect QXPDFEditFormImpl::formBBoxSource() const {
    // A form read through a Do operator supplies the box itself; a caller's form takes it from the
    // attributes. With neither, the box is empty.
    if (doOperator) {
        if (QXPDFForm* f = getQXPDFForm()) return f->getBBox();
    }
    if (attrs) return attrs->getBBox();
    return {};
}

void QXPDFEditFormImpl::setMatrix(const QXTransMatrix& m, bool withClip) {
    QXPDFEditElementImpl::setMatrix(m, withClip);
    // These two caches belong to this class and depend on the element's matrix, so they are
    // emptied in addition to the base class's work.
    formBox = QXPDFRect();
    formQuad = QXQuadPoint();
}

QXQuadPoint QXPDFEditFormImpl::getQuadPoint() {
    // The bbox is in the form's space: its Matrix applies before the element's.
    if (quad.isEmpty()) quad = TextItemGeometry::mapRect(formBBoxSource(), getAttrs()->getMatrix() * getMatrix(true));
    return quad;
}

QXPDFRect QXPDFEditFormImpl::getBBox() { return bboxFromQuad(); }

// Fills the caches in content space, without the page matrix, which the callers apply afresh on
// each call.
void QXPDFEditFormImpl::makeFormGeometry() {
    if (formQuad.isEmpty())
        formQuad = TextItemGeometry::mapRect(formBBoxSource(), getAttrs()->getMatrix() * getMatrix(true));
    if (formBox == QXPDFRect()) {
        formBox = formQuad.getBBox();
        // A mirroring or rotating matrix can swap edges, so the box is put in order.
        formBox.normalize();
    }
}

QXPDFRect QXPDFEditFormImpl::getPageBBox() {
    makeFormGeometry();
    // This maps the upright content box, not the quad, so the result can be larger than the box
    // around getPageQuadPoint. A unit square turned by 45 degrees has a box about 1.41 wide; a
    // page matrix turning it by 45 more gives a width of 2.
    QXPDFRect r = TextItemGeometry::mapRect(formBox, contentToPageMatrix()).getBBox();
    r.normalize();
    return r;
}

QXQuadPoint QXPDFEditFormImpl::getPageQuadPoint() {
    makeFormGeometry();
    const QXTransMatrix p = contentToPageMatrix();
    // The quad is preferred because it keeps rotation and skew, which the upright box loses.
    if (!formQuad.isEmpty()) return TextItemGeometry::mapQuad(formQuad, p);
    return TextItemGeometry::mapRect(formBox, p);
}

QXTransMatrix QXPDFEditFormImpl::getContentMatrix() const {
    QXTransMatrix f;
    // Attributes already set or read win over the form's Matrix. They are read directly because
    // getAttrs would create them, which this const method cannot do.
    if (attrs) f = attrs->getMatrix();
    else if (QXPDFForm* form = getQXPDFForm()) f = form->getMatrix();
    return f * getMatrix(true) * contentToPageMatrix();
}

} // namespace QXPDFEditNS
