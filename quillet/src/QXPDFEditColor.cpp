/*
 * Holds a colour as a colour space plus a value, compares colours and writes them as PDF colour
 * operators. The public classes are reference-counted shells around implementation objects, and a
 * colour owns one shell for the space and one for the value, either of which may be null. The
 * value can carry operator components, a PDF colour and a cached display colour side by side.
 * getQXColor reads the last two, while writeOperators uses the components first and falls back on
 * the PDF colour. How the space was set decides whether a separate space operator comes before the
 * colour.
 */
#include "quillet/QXPDFEditColor.h"

#include <cmath>

#include "qxpdf/QXPDFOperators.h"
#include "QXPDFEditColorImpl.h"

using namespace QXPDFNS;
using QXCommonNS::QXColor;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using E = QXPDFNS::QXPDFNameEnum;

namespace QXPDFEditNS {

// ---- QXPDFEditColorSpace ----------------------------------------------------------------------

QXPDFEditColorSpace::QXPDFEditColorSpace() : m_impl(new QXPDFEditColorSpaceImpl) {}

QXPDFEditColorSpace::QXPDFEditColorSpace(const QXPDFName& family) : m_impl(new QXPDFEditColorSpaceImpl) {
    m_impl->family = family;
}

QXPDFEditColorSpace::QXPDFEditColorSpace(const QXPDFName& family, QXPtr<QXPDFObject> resource,
                                         QXPtr<QXPDFColorSpaceParam> param)
    : m_impl(new QXPDFEditColorSpaceImpl) {
    m_impl->family = family;
    m_impl->resource = std::move(resource);
    m_impl->param = std::move(param);
}

QXPDFEditColorSpace::QXPDFEditColorSpace(const QXPDFName& family, QXPtr<QXPDFColorSpaceParam> param)
    : m_impl(new QXPDFEditColorSpaceImpl) {
    m_impl->family = family;
    m_impl->param = std::move(param);
}

// The implementation is duplicated, but the resource and parameter pointers in it still refer to
// the same objects.
QXPDFEditColorSpace::QXPDFEditColorSpace(const QXPDFEditColorSpace& other)
    : QXRCObject(other), m_impl(new QXPDFEditColorSpaceImpl(*other.m_impl)) {
}

// Copies into the existing implementation instead of replacing it, so a pointer to that
// implementation stays valid.
QXPDFEditColorSpace& QXPDFEditColorSpace::operator=(const QXPDFEditColorSpace& other) {
    if (this != &other)
        *m_impl = *other.m_impl;
    return *this;
}

QXPDFEditColorSpace::~QXPDFEditColorSpace() { delete m_impl; }

QXPDFName QXPDFEditColorSpace::getColorSpaceName() const { return m_impl->family; }
int QXPDFEditColorSpace::getNumComps() const { return m_impl->numComps; }
QXPDFName QXPDFEditColorSpace::getBaseColorSpaceName() const { return m_impl->baseFamily; }
void QXPDFEditColorSpace::setBaseColorSpaceName(const QXPDFName& family) { m_impl->baseFamily = family; }

// Derived from the base family alone; 0 stands for a base that is not one of the three device
// families.
int QXPDFEditColorSpace::getBaseNumComps() const {
    switch (m_impl->baseFamily.getEnum()) {
    case E::DeviceCMYK: return 4;
    case E::DeviceGray: return 1;
    case E::DeviceRGB: return 3;
    default: return 0;
    }
}

QXName QXPDFEditColorSpace::getResourceName() const { return m_impl->resourceName; }

void QXPDFEditColorSpace::setResourceName(const QXName& name) {
    // The operand follows a rename only while it equals the resource name, so this test must come
    // before the assignment below. If both are CS0, both become the new name; an operand of
    // DeviceRGB with resource name CS0 stays DeviceRGB.
    if (m_impl->resourceName == m_impl->operandName)
        m_impl->operandName = name;
    m_impl->resourceName = name;
}

QXPtr<QXPDFObject> QXPDFEditColorSpace::getResource() const { return m_impl->resource; }
QXPtr<QXPDFColorSpaceParam> QXPDFEditColorSpace::getQXPDFColorSpaceParam() const { return m_impl->param; }

// ---- QXPDFEditColorValue ----------------------------------------------------------------------

QXPDFEditColorValue::QXPDFEditColorValue() : m_impl(new QXPDFEditColorValueImpl) {}

// Fills only the cached display colour; components and pdfColor stay empty.
QXPDFEditColorValue::QXPDFEditColorValue(const QXColor& color) : m_impl(new QXPDFEditColorValueImpl) {
    m_impl->cachedColor = color;
    m_impl->colorCached = true;
}

// Sets only the operator components. With no PDF colour to convert, getQXColor answers black for
// such a value.
QXPDFEditColorValue::QXPDFEditColorValue(const std::vector<float>& components) : m_impl(new QXPDFEditColorValueImpl) {
    m_impl->components = components;
}

QXPDFEditColorValue::QXPDFEditColorValue(const QXPDFEditColorValue& other)
    : QXRCObject(other), m_impl(new QXPDFEditColorValueImpl(*other.m_impl)) {
}

QXPDFEditColorValue& QXPDFEditColorValue::operator=(const QXPDFEditColorValue& other) {
    if (this != &other)
        *m_impl = *other.m_impl;
    return *this;
}

QXPDFEditColorValue::~QXPDFEditColorValue() { delete m_impl; }

QXColor QXPDFEditColorValue::getQXColor() const {
    // The method is const, yet it fills the cache through the implementation pointer, so even a
    // read can change shared state.
    QXPDFEditColorValueImpl& v = *m_impl;
    if (v.colorCached)
        return v.cachedColor;
    // Black is returned without being cached, so a PDF colour set later is still converted.
    if (!v.pdfColor || v.pdfColor->isPatternColor())
        return QXColor::fromRGBValue(0x000000); // opaque black
    const QXPDFColor& c = *v.pdfColor;
    switch (c.getKind()) {
    case QXColor::RGB:
        // The colour is packed with red in the high byte: 0xFF8000 gives 255, 128, 0.
        v.cachedColor = QXColor(int((c.rgb >> 16) & 0xFF), int((c.rgb >> 8) & 0xFF), int(c.rgb & 0xFF));
        break;
    case QXColor::Gray:
        v.cachedColor = QXColor(double(c.getComponent(0)));
        break;
    case QXColor::CMYK:
        v.cachedColor = QXColor::fromCMYK(c.getComponent(0), c.getComponent(1), c.getComponent(2), c.getComponent(3));
        break;
    default:
        // The cached flag stays false here, so the next call looks at the PDF colour again.
        return v.cachedColor;
    }
    v.colorCached = true;
    return v.cachedColor;
}

QXName QXPDFEditColorValue::getResourceName() const { return m_impl->patternName; }
void QXPDFEditColorValue::setResourceName(const QXName& name) { m_impl->patternName = name; }
QXPtr<QXPDFColor> QXPDFEditColorValue::getQXPDFColor() const { return m_impl->pdfColor; }
const std::vector<float>& QXPDFEditColorValue::getColorValue() const { return m_impl->components; }

// ---- QXPDFEditColor ---------------------------------------------------------------------------

namespace {

// Kinds outside the four give an empty name, which the colour space takes as no family set.
QXPDFName familyOfKind(int kind) {
    switch (kind) {
    case QXColor::RGB: return QXPDFName(E::DeviceRGB);
    case QXColor::Gray: return QXPDFName(E::DeviceGray);
    case QXColor::CMYK: return QXPDFName(E::DeviceCMYK);
    case QXColor::Separation: return QXPDFName(E::Separation);
    default: return QXPDFName();
    }
}

} // namespace

QXPDFEditColor::QXPDFEditColor() : m_impl(new QXPDFEditColorImpl) {
    m_impl->colorSpace = QXPtr<QXPDFEditColorSpace>(new QXPDFEditColorSpace);
    m_impl->colorValue = QXPtr<QXPDFEditColorValue>(new QXPDFEditColorValue);
}

// Both parts are duplicated, so the copy can be changed without touching the source. A part that
// is null in the source becomes a default object here, so the copy has both.
QXPDFEditColor::QXPDFEditColor(const QXPDFEditColor& other) : QXRCObject(other), m_impl(new QXPDFEditColorImpl) {
    const QXPDFEditColorImpl& o = *other.m_impl;
    m_impl->colorSpace = QXPtr<QXPDFEditColorSpace>(o.colorSpace ? new QXPDFEditColorSpace(*o.colorSpace)
                                                                 : new QXPDFEditColorSpace);
    m_impl->colorValue = QXPtr<QXPDFEditColorValue>(o.colorValue ? new QXPDFEditColorValue(*o.colorValue)
                                                                 : new QXPDFEditColorValue);
}

QXPDFEditColor::QXPDFEditColor(const QXColor& color) : m_impl(new QXPDFEditColorImpl) {
    m_impl->colorSpace = QXPtr<QXPDFEditColorSpace>(new QXPDFEditColorSpace(familyOfKind(color.getKind())));
    m_impl->colorValue = QXPtr<QXPDFEditColorValue>(new QXPDFEditColorValue(color));
}

// The given objects are shared, not duplicated, and may be null; writeOperators then writes
// nothing and isSameColor finds the colour equal only to itself.
QXPDFEditColor::QXPDFEditColor(QXPtr<QXPDFEditColorSpace> space, QXPtr<QXPDFEditColorValue> value)
    : m_impl(new QXPDFEditColorImpl) {
    m_impl->colorSpace = std::move(space);
    m_impl->colorValue = std::move(value);
}

// Assigns into the space and value objects already held, so pointers from getColorSpace and
// getColorValue stay valid, and another colour sharing those objects changes too. A part that is
// null in the source leaves the target's part as it was, unlike in the copy constructor.
QXPDFEditColor& QXPDFEditColor::operator=(const QXPDFEditColor& other) {
    if (m_impl == other.m_impl)
        return *this;
    const QXPDFEditColorImpl& o = *other.m_impl;
    if (!m_impl->colorSpace)
        m_impl->colorSpace = QXPtr<QXPDFEditColorSpace>(new QXPDFEditColorSpace);
    if (!m_impl->colorValue)
        m_impl->colorValue = QXPtr<QXPDFEditColorValue>(new QXPDFEditColorValue);
    // When both colours already share the object there is nothing to copy.
    if (o.colorSpace && o.colorSpace != m_impl->colorSpace)
        *m_impl->colorSpace = *o.colorSpace;
    if (o.colorValue && o.colorValue != m_impl->colorValue)
        *m_impl->colorValue = *o.colorValue;
    return *this;
}

QXPDFEditColor::~QXPDFEditColor() { delete m_impl; }

QXPDFEditColorSpace* QXPDFEditColor::getColorSpace() const { return m_impl->colorSpace.get(); }
QXPDFEditColorValue* QXPDFEditColor::getColorValue() const { return m_impl->colorValue.get(); }
void QXPDFEditColor::setColorSpace(QXPtr<QXPDFEditColorSpace> space) { m_impl->colorSpace = std::move(space); }
void QXPDFEditColor::setColorValue(QXPtr<QXPDFEditColorValue> value) { m_impl->colorValue = std::move(value); }

bool QXPDFEditColor::isSameColor(const QXPDFEditColor& other) const { return m_impl->isSameColor(*other.m_impl); }

// ---- QXPDFEditColorImpl -----------------------------------------------------------------------

QXPDFEditColorImpl::~QXPDFEditColorImpl() = default;

bool QXPDFEditColorImpl::isSameColor(const QXPDFEditColorImpl& other) const {
    if (this == &other)
        return true;
    const QXPDFEditColorSpaceImpl* a = space();
    const QXPDFEditColorSpaceImpl* b = other.space();
    const QXPDFEditColorValueImpl* va = value();
    const QXPDFEditColorValueImpl* vb = other.value();
    if (!a || !b || !va || !vb)
        return false;
    if (a->family != b->family)
        return false;
    // An empty name on this side matches any name on the other; the pattern name below is treated
    // the same way.
    if (!a->resourceName.isEmpty() && a->resourceName != b->resourceName)
        return false;
    if (!va->patternName.isEmpty() && va->patternName != vb->patternName)
        return false;
    // Colours without operator components are not compared by their PDF or cached colour: they
    // count as different unless they are the same object.
    if (va->components.empty() || vb->components.empty() || va->components.size() != vb->components.size())
        return false;
    for (size_t i = 0; i < va->components.size(); ++i)
        if (!(va->components[i] == vb->components[i]))
            return false;
    return true;
}

namespace {

void put(QXPDFContent& out, const QXPDFOperator& op) { out.append(op.serialize(), true); }

// The device family that a component count implies (1 gray, 3 RGB, 4 CMYK).
QXPDFName deviceFamilyOfCount(size_t n) {
    switch (n) {
    case 1: return QXPDFName(E::DeviceGray);
    case 3: return QXPDFName(E::DeviceRGB);
    case 4: return QXPDFName(E::DeviceCMYK);
    default: return QXPDFName();
    }
}

// The reverse of deviceFamilyOfCount; 0 marks a family that is not a device family.
size_t deviceCount(E family) {
    switch (family) {
    case E::DeviceGray: return 1;
    case E::DeviceRGB: return 3;
    case E::DeviceCMYK: return 4;
    default: return 0;
    }
}

} // namespace

// Works from the most specific case down: no colour data, then device families, then a bare
// pattern name, then the remaining families by kind. A named space is written before its colour,
// because in PDF choosing a space resets the colour to that space's initial value.
void QXPDFEditColorImpl::writeOperators(QXPDFContent& out, int which) {
    const QXPDFEditColorSpaceImpl* s = space();
    const QXPDFEditColorValueImpl* v = value();
    if (!s || !v)
        return;
    const bool stroking = which != 1;
    const bool named = s->isNamed();
    const E family = s->family.getEnum();
    // A value read from an operator keeps its components; one made from a PDF colour alone takes
    // the colour's own.
    std::vector<float> comps = v->components;
    if (comps.empty() && v->pdfColor)
        comps = v->pdfColor->getComponents();

    // A value with neither source has no numbers to write, so at most the space is selected, and
    // that only for a named DeviceGray or Pattern space.
    if (!v->pdfColor && v->components.empty()) {
        if (named && (family == E::DeviceGray || family == E::Pattern))
            put(out, QXPDFOperatorColorSpace(stroking, QXPDFName::fromQXName(s->operandName)));
        return;
    }
    bool spaceWritten = false;
    if (named) {
        put(out, QXPDFOperatorColorSpace(stroking, QXPDFName::fromQXName(s->operandName)));
        spaceWritten = true;
    }
    if (family == E::DeviceCMYK || family == E::DeviceGray || family == E::DeviceRGB) {
        // An unnamed DeviceRGB with 1 0 0 becomes a single rg or RG, which sets space and colour
        // together; a named one has its space written already and needs only the colour. One
        // component under DeviceRGB falls through to the gray operator, and two components write
        // no colour, since no device family has two.
        if (comps.size() == deviceCount(family)) {
            if (named)
                put(out, QXPDFOperatorColor(stroking, false, comps));
            else
                put(out, QXPDFOperatorDeviceColor(stroking, comps));
        } else if (!deviceFamilyOfCount(comps.size()).isEmpty()) {
            // Components that do not fit the family: the device operator of their count keeps
            // the stream valid.
            put(out, QXPDFOperatorDeviceColor(stroking, comps));
        }
        return;
    }
    // This is the usual form of a coloured pattern: just its name, with no numbers in front.
    if (comps.empty()) {
        if (!v->patternName.isEmpty())
            put(out, QXPDFOperatorColor(stroking, true, {}, QXPDFName::fromQXName(v->patternName)));
        return;
    }
    switch (family) {
    case E::DeviceN:
    case E::Separation: {
        // A tint has meaning only in its own space, so an unnamed space is first found through its
        // parameters, those of the space before those of the PDF colour.
        if (!spaceWritten) {
            QXPtr<QXPDFColorSpaceParam> param = s->param;
            if (!param && v->pdfColor && v->pdfColor->getColorSpace())
                param = v->pdfColor->getColorSpace()->getParam();
            if (param) {
                // A name already in the target's resources is reused; a new entry is added only if
                // there is none, so writing a colour can change the resources.
                QXPDFName name = out.getResourceCS(*param);
                if (name.isEmpty())
                    name = out.setResourceCS(*param);
                if (!name.isEmpty())
                    put(out, QXPDFOperatorColorSpace(stroking, name));
            }
        }
        put(out, QXPDFOperatorColor(stroking, true, comps));
        break;
    }
    case E::ICCBased:
        put(out, QXPDFOperatorColor(stroking, true, comps));
        break;
    case E::Pattern:
        // Numbers together with a name are the form for an uncoloured pattern, whose colour is
        // given at the point of use. The name is passed on only when the space is named.
        put(out, QXPDFOperatorColor(stroking, true, comps, named ? QXPDFName::fromQXName(v->patternName) : QXPDFName()));
        break;
    default:
        // With no family at all, the count decides: three components select DeviceRGB before the
        // colour, four DeviceCMYK, while two add no space operator.
        if (!spaceWritten && s->family.isEmpty()) {
            QXPDFName device = deviceFamilyOfCount(comps.size());
            if (!device.isEmpty())
                put(out, QXPDFOperatorColorSpace(stroking, device));
        }
        put(out, QXPDFOperatorColor(stroking, false, comps));
        break;
    }
}

} // namespace QXPDFEditNS
