/*
 * Creates, inspects, copies and writes image elements, which draw either through a Do operator on
 * an image XObject or from inline data. The facade forwards to its implementation object, where
 * the two sources sit side by side and most image queries go through image() or doImage(). An
 * image given by a caller, or one made by copy(), has no Do operator at first: writeOperators
 * enters its object in the target's resources and builds the Do from the name it gets back.
 * Writing therefore updates the element as well as the output.
 */
#include "quillet/QXPDFEditImage.h"

#include "qxpdf/QXPDFImage.h"
#include "ElementCopy.h"
#include "InlineImageText.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditFormImpl.h"
#include "QXPDFEditImageImpl.h"
#include "QXPDFEditPageImpl.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using namespace QXPDFNS;

namespace {

// The operator starts with a name only; a caller that has the image object attaches it afterwards
// with setXObject.
QXPtr<QXPDFOperatorXObjectImage> doOf(const QXPDFName& name) {
    return QXPtr<QXPDFOperatorXObjectImage>(new QXPDFOperatorXObjectImage(name));
}

// The placement of a new image as its own cm, written inside the image's q ... Q.
void place(QXPDFEditElementImpl* impl, const QXTransMatrix& placement) {
    // The flag goes with the matrix: both are set together so that the new placement is marked as
    // present.
    impl->innerCm = QXPDFEditCmPtr(new QXPDFOperatorConcatenateMatrix(placement));
    impl->innerCmSet = true;
}

} // namespace

// ---- facade ----------------------------------------------------------------------------------

QXPDFEditImage::QXPDFEditImage() { setImplObject(new QXPDFEditImageImpl()); }

// Only the object is stored, with no Do operator and no name. Registration waits until
// writeOperators, when a target with resources is known.
QXPDFEditImage::QXPDFEditImage(QXPtr<QXPDFObject> graphicImage, const QXTransMatrix& placement) : QXPDFEditImage() {
    getImageImpl()->graphicImage = std::move(graphicImage);
    place(getImageImpl(), placement);
}

QXPDFEditImage::QXPDFEditImage(QXPtr<QXPDFOperatorInlineImageData> data, const QXTransMatrix& placement)
    : QXPDFEditImage() {
    QXPDFEditImageImpl* impl = getImageImpl();
    // The BI operator is created here because a caller hands over only the data, while the element
    // keeps both parts.
    impl->biOperator = QXPtr<QXPDFOperatorBeginInlineImage>(new QXPDFOperatorBeginInlineImage());
    impl->inlineData = std::move(data);
    place(impl, placement);
}

QXPDFEditImageImpl* QXPDFEditImage::getImageImpl() const { return static_cast<QXPDFEditImageImpl*>(m_impl); }
QXName QXPDFEditImage::getResourceName() const { return getImageImpl()->resourceName; }
void QXPDFEditImage::setResourceName(const QXName& name) { getImageImpl()->setResourceName(name); }
QXPtr<QXPDFObject> QXPDFEditImage::getQXPDFGraphicImage() const { return getImageImpl()->graphicImage; }
void QXPDFEditImage::setQXPDFGraphicImage(QXPtr<QXPDFObject> image, bool newName) {
    getImageImpl()->setGraphicImage(std::move(image), newName);
}
QXPtr<QXPDFOperatorXObjectImage> QXPDFEditImage::getOpeXObjectImage() const { return getImageImpl()->doOperator; }
QXPtr<QXPDFOperatorInlineImageData> QXPDFEditImage::getOpeInlineImageData() const {
    return getImageImpl()->inlineData;
}

void QXPDFEditImage::setOpeInlineImageData(QXPtr<QXPDFOperator> data) {
    getImageImpl()->inlineData = QXPtr<QXPDFOperatorInlineImageData>(data); // null unless inline data
}

bool QXPDFEditImage::isInlineImage() const { return getImageImpl()->isInlineImage(); }

// Works for inline images too, since it asks image() rather than doImage().
bool QXPDFEditImage::isStencilMask() const {
    auto image = getImageImpl()->image();
    return image && image->isImageMask();
}

// A Mask entry takes one of two forms: an array gives colour key ranges, a stream gives an
// explicit mask. This method and hasExplicitMask test the same entry for one form each, so they
// are never both true for the same image.
bool QXPDFEditImage::hasColorKeyMask() const {
    auto image = getImageImpl()->doImage();
    auto mask = image ? image->getMask() : nullptr;
    return mask && mask->isArray();
}

bool QXPDFEditImage::hasExplicitMask() const {
    auto image = getImageImpl()->doImage();
    auto mask = image ? image->getMask() : nullptr;
    return mask && mask->isStream();
}

bool QXPDFEditImage::hasSoftMask() const {
    auto image = getImageImpl()->doImage();
    auto mask = image ? image->getSMask() : nullptr;
    return mask && mask->isStream();
}

// Wraps the SMask stream in a fresh image element, or returns null when the entry is missing or
// not a stream. The element belongs to no content yet and gets no placement here.
QXPtr<QXPDFEditImage> QXPDFEditImage::getSoftMask() const {
    auto image = getImageImpl()->doImage();
    auto mask = image ? image->getSMask() : nullptr;
    if (!mask || !mask->isStream()) return nullptr;
    // The mask has no resource name of its own: it is entered under a new one if ever written.
    QXPtr<QXPDFEditImage> element(new QXPDFEditImage());
    // The Do operator is there so that width, stream and colour queries work on the mask. Its
    // empty name is what later makes writeOperators register it.
    auto maskOp = doOf(QXPDFName());
    maskOp->setXObject(mask);
    element->getImageImpl()->doOperator = maskOp;
    element->getImageImpl()->objectId = mask->getObjectId();
    element->getImageImpl()->imageObject = mask;
    return element;
}

namespace {

// The Decode array swaps the range of the first component ([1 0] for a 1-component image).
bool decodeSwapped(const QXPDFImage& image) {
    auto decode = image.getDecode();
    // A missing, non-array or one-entry Decode counts as not swapped. [1 0] goes on to the
    // comparison 1 > 0 and gives true; [0 1] gives false.
    if (!decode || !decode->isArray() || decode->getArraySize() < 2) return false;
    auto a = decode->getArrayItem(0), b = decode->getArrayItem(1);
    return a && b && a->isNumber() && b->isNumber() && a->getNumber() > b->getNumber();
}

} // namespace

bool QXPDFEditImage::isReverseImage() const {
    auto image = getImageImpl()->image();
    return image && decodeSwapped(*image);
}

namespace {

// Lets the operator fill the buffer and report which kind of data it put there. The Do operator is
// asked first, the inline data only when there is no Do. With any set, want is ignored and every
// kind except None is accepted.
QXPtr<QXPDFBuffer> resultStream(const QXPDFEditImageImpl& impl, QXPDFImageDataKind want, bool any) {
    QXPtr<QXPDFBuffer> buffer(new QXPDFBuffer());
    QXPDFImageDataKind kind = QXPDFImageDataKind::None;
    if (impl.doOperator) kind = impl.doOperator->getResultStream(*buffer);
    else if (impl.inlineData) kind = impl.inlineData->getResultStream(*buffer);
    // Nothing is converted to the wanted kind: asking for JPEG when the operator reports Raw gives
    // null, and so does an element with neither source, whose kind stays None.
    if (kind == QXPDFImageDataKind::None || (!any && kind != want)) return nullptr;
    return buffer;
}

} // namespace

QXPtr<QXPDFBuffer> QXPDFEditImage::getResultStream() const {
    return resultStream(*getImageImpl(), QXPDFImageDataKind::None, true);
}
QXPtr<QXPDFBuffer> QXPDFEditImage::getDecodedStream() const {
    return resultStream(*getImageImpl(), QXPDFImageDataKind::Raw, false);
}
QXPtr<QXPDFBuffer> QXPDFEditImage::getJpegStream() const {
    return resultStream(*getImageImpl(), QXPDFImageDataKind::JPEG, false);
}

int QXPDFEditImage::getWidth() const {
    auto image = getImageImpl()->image();
    return image ? image->getWidth() : 0;
}
int QXPDFEditImage::getHeight() const {
    auto image = getImageImpl()->image();
    return image ? image->getHeight() : 0;
}
int QXPDFEditImage::getBitsPerComponent() const {
    auto image = getImageImpl()->image();
    return image ? image->getBitsPerComponent() : 0;
}

// Refreshes the stored intent from the image before returning it, which is why the method is not
// const. Inline data is consulted first. The Do operator's image is read only while no caller's
// image is set, as it would otherwise describe a different object.
QXName QXPDFEditImage::getIntent() {
    QXPDFEditImageImpl* impl = getImageImpl();
    if (impl->inlineData) {
        impl->intent = impl->inlineData->getIntent().toQXName();
    } else if (impl->doOperator && !impl->graphicImage) {
        if (auto image = impl->doOperator->getImage()) impl->intent = image->getIntent().toQXName();
    }
    return impl->intent;
}

void QXPDFEditImage::setIntent(const QXName& intent) {
    QXPDFEditImageImpl* impl = getImageImpl();
    impl->intent = intent;
    // The inline data must carry the value too, because getIntent reads it back from there and
    // would otherwise overwrite the stored one.
    if (impl->inlineData) impl->inlineData->setIntent(QXPDFName::fromQXName(intent));
}

// Builds a new description on each call from the family name, plus the base family for a space
// built on another one. Null means no image, no colour space or a family without a name.
QXPtr<QXPDFEditColorSpace> QXPDFEditImage::getColorSpace() const {
    auto image = getImageImpl()->image();
    if (!image || !image->getColorSpace()) return nullptr;
    const auto& space = image->getColorSpace();
    if (space->getFamily().isEmpty()) return nullptr;
    QXPtr<QXPDFEditColorSpace> result(new QXPDFEditColorSpace(space->getFamily()));
    if (space->getBase()) result->setBaseColorSpaceName(space->getBaseFamily());
    return result;
}

QXPDFObjectIdPair QXPDFEditImage::getObjectId() const {
    const auto& d = getImageImpl()->doOperator;
    return d ? d->getObjectId() : QXPDFObjectIdPair();
}

// ---- implementation --------------------------------------------------------------------------

QXPDFEditImageImpl::QXPDFEditImageImpl() {
    // One q before and one Q after keep the cm set by place() from affecting whatever is drawn
    // next.
    qBefore = 1;
    qAfter = 1;
}

QXPDFEditImageImpl::~QXPDFEditImageImpl() = default;

QXPtr<QXPDFImage> QXPDFEditImageImpl::doImage() const { return doOperator ? doOperator->getImage() : nullptr; }

// Inline data takes precedence when both sources are present, in contrast to resultStream, which
// tries the Do operator first.
QXPtr<QXPDFImage> QXPDFEditImageImpl::image() const {
    if (inlineData) return inlineData->getImage();
    if (doOperator) return doOperator->getImage();
    return nullptr;
}

// Replaces the operator instead of changing it, so the image object has to be carried over;
// without that step the renamed Do would lose its link to the image. An element without a Do gains
// one here that has a name but no object.
void QXPDFEditImageImpl::setResourceName(const QXName& name) {
    resourceName = name;
    auto replacement = doOf(QXPDFName::fromQXName(name));
    if (doOperator) replacement->setXObject(doOperator->getXObject());
    doOperator = replacement;
}

// The object is stored in every case. A new name is drawn only on request, for an image that is
// not inline and already belongs to a content, since the name comes from that content's form or
// page.
void QXPDFEditImageImpl::setGraphicImage(QXPtr<QXPDFObject> image, bool newName) {
    graphicImage = std::move(image);
    if (!newName || isInlineImage() || !ownerContent) return;
    const QXName old = resourceName;
    QXPDFName name;
    // A form has resources of its own, so it is preferred to the page. In both branches the new
    // name is taken before the old one is released, while the old entry still occupies its name.
    if (QXPDFEditFormImpl* form = ownerContent->form) {
        name = form->newResourceName(QXPDFResourceImage);
        form->releaseImageResource(old);
    } else if (QXPDFEditPageImpl* page = ownerContent->page; page && page->getQXPDFPage()) {
        name = page->getQXPDFPage()->getNewResourceName(QXPDFResourceImage);
        page->releaseImageResource(old);
    } else {
        return;
    }
    resourceName = name.toQXName();
    // Tells writeOperators to register the object under this name instead of treating it as
    // unnamed. The Do operator itself is replaced only at that point.
    newNameAssigned = true;
}

QXPDFName QXPDFEditImageImpl::drawName(QXPDFEditContentImpl* ctx) const {
    return ctx ? ctx->getNewResourceName(QXPDFResourceImage) : QXPDFName();
}

void QXPDFEditImageImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    if (!out) return;
    const bool unnamedDo = doOperator && doOperator->getXObjectName().isEmpty();
    // Three cases need an entry in the resources: no operator of either sort, a caller's image
    // without an assigned name, and a Do with an empty name, as getSoftMask produces. Inline data
    // rules out all three. A parsed Do with a name and no replacement image skips this and is
    // written as it stands.
    const bool needsRegistration =
        (!doOperator && !inlineData) || (graphicImage && !inlineData && !newNameAssigned) || (unnamedDo && !inlineData);
    if (needsRegistration) {
        QXPDFName name = QXPDFName::fromQXName(resourceName);
        // A name already set on the element is tried first; a new one is drawn only when there is
        // none.
        if (name.isEmpty()) name = drawName(ctx);
        if (name.isEmpty()) return; // nowhere to take a name from: nothing is written
        // The caller's image wins, then the object kept by copy() or getSoftMask, and last the one
        // attached to the Do operator.
        QXPtr<QXPDFObject> object = graphicImage ? graphicImage : imageObject;
        if (!object && doOperator) object = doOperator->getXObject();
        if (!object) return;
        // The resources may hold another object under the name: the Do uses the name entered.
        const QXPDFName used = out->setResourceImage(*object, name);
        if (used.isEmpty()) return;
        // The element takes over the name actually entered, so its name, its Do and the resources
        // agree after the write.
        resourceName = used.toQXName();
        auto replacement = doOf(used);
        replacement->setXObject(object);
        doOperator = replacement;
    } else if (newNameAssigned && graphicImage) {
        // The name was chosen in setGraphicImage, but the target may still enter the object under
        // another one, so the returned name is used here as well. The flag stays set, and a later
        // write registers the image again in its own target.
        const QXPDFName used = out->setResourceImage(*graphicImage, QXPDFName::fromQXName(resourceName));
        if (used.isEmpty()) return;
        resourceName = used.toQXName();
        auto replacement = doOf(used);
        replacement->setXObject(graphicImage);
        doOperator = replacement;
    }
    if (doOperator) out->append(doOperator->serialize(), true);
    if (inlineData) {
        const std::string text = InlineImageText::of(*inlineData);
        if (!text.empty())
            out->append(text, true);
    }
}

QXPDFRect QXPDFEditImageImpl::getBBox() { return bboxFromQuad(); }

// An image fills the unit square of its own space, so its corners are that square sent through the
// matrix. A matrix of 200 0 0 100 50 60 gives corners from (50, 60) to (250, 160). The result is
// kept and reused while it is not empty.
QXQuadPoint QXPDFEditImageImpl::getQuadPoint() {
    if (quad.isEmpty()) quad = TextItemGeometry::mapRect(QXPDFRect(0, 0, 1, 1), getMatrix(true));
    return quad;
}

// Only images with a Do operator can be copied; inline images and images not yet given a Do return
// null. The copy receives the object but neither name nor operator, so its first write goes
// through registration and gets a name valid in the new target.
QXPtr<QXPDFEditElement> QXPDFEditImageImpl::copy(unsigned flags, bool inPage) {
    if (!doOperator || isInlineImage()) return nullptr;
    QXPtr<QXPDFEditImage> image(new QXPDFEditImage());
    QXPDFEditImageImpl* target = image->getImageImpl();
    target->setMatrix(ElementCopy::sourceMatrix(*this, inPage), true);
    target->objectId = doOperator->getObjectId();
    target->imageObject = doOperator->getXObject() ? doOperator->getXObject() : imageObject;
    ElementCopy::copyCommon(*this, *target, flags, inPage);
    return QXPtr<QXPDFEditElement>(image.get());
}

} // namespace QXPDFEditNS
