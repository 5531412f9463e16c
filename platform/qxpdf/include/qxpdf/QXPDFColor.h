// Colour spaces, colours and dash patterns as the content's graphics state holds them.
#pragma once

#include "qxpdf_export.h"

#include <memory>
#include <vector>

#include "qxcommon/QXColor.h"
#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFNS {

// The parameters that define a colour space: its name (a family or a resource name) or its
// array, as found in the file. Two parameter objects are the same space when isSameObject.
class QXPDF_EXPORT QXPDFColorSpaceParam : public QXPDFObject {
    QX_DECLARE_TYPE(QXPDFColorSpaceParam, QXPDFObject, 0x51D00020)
public:
    using QXPDFObject::QXPDFObject;
    explicit QXPDFColorSpaceParam(const QXPDFObject& object) : QXPDFObject(object.getDocData(), object.getHandle()) {}
};

class QXPDF_EXPORT QXPDFColorSpace : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFColorSpace, QXCommonNS::QXRCObject, 0x51D00021)
public:
    // A device space (DeviceGray, DeviceRGB, DeviceCMYK) or Pattern without a base.
    static QXCommonNS::QXPtr<QXPDFColorSpace> device(QXPDFNameEnum family);
    // The space described by a name or an array, with named spaces looked up in `colorSpaces`
    // (a resource /ColorSpace dictionary, may be null). Never null: an unusable description
    // gives DeviceGray. Bounded in depth (a space refers to base spaces at most a few levels).
    static QXCommonNS::QXPtr<QXPDFColorSpace> create(const QXPDFObject& description, const QXPDFObject* colorSpaces);

    // The family: DeviceGray, DeviceRGB, DeviceCMYK, CalGray, CalRGB, Lab, ICCBased, Indexed,
    // Pattern, Separation or DeviceN.
    const QXPDFName& getFamily() const { return m_family; }
    int getColorComponentCount() const { return m_components; }
    // The base (Indexed, Pattern with an uncoloured base) or alternate (ICCBased, Separation,
    // DeviceN) space; null for the others.
    const QXCommonNS::QXPtr<QXPDFColorSpace>& getBase() const { return m_base; }
    QXPDFName getBaseFamily() const;
    // The resource name the space was set by (CS/cs operand), empty for device families.
    const QXPDFName& getResourceName() const { return m_resourceName; }
    void setResourceName(const QXPDFName& name) { m_resourceName = name; }
    // The defining object (a name or an array); null for spaces made by device().
    const QXCommonNS::QXPtr<QXPDFColorSpaceParam>& getParam() const { return m_param; }

    // The initial colour of the space (ISO 32000 8.6.5.x): black for device spaces, full tint for
    // Separation and DeviceN, index 0 for Indexed, no pattern for Pattern.
    std::vector<float> getInitialComponents() const;
    // The colour of the components as RGB (0xRRGGBB). Unusable components give black.
    uint32_t toRGB(const float* components, int count) const;
    // The colour as a QXColor of the matching kind (gray, RGB, CMYK or separation).
    QXCommonNS::QXColor toQXColor(const float* components, int count) const;

    QXPDFColorSpace();
    ~QXPDFColorSpace() override;

    struct Impl; // lookup tables, tint transforms, ranges (internal)
    const Impl& impl() const { return *m_impl; }

private:
    QXPDFName m_family;
    int m_components = 1;
    QXCommonNS::QXPtr<QXPDFColorSpace> m_base;
    QXPDFName m_resourceName;
    QXCommonNS::QXPtr<QXPDFColorSpaceParam> m_param;
    std::unique_ptr<Impl> m_impl;

    friend class QXPDFColorSpaceFactory;
};

// A colour: a QXColor (its RGB value and kind) with the components in its space, the space,
// and for pattern colours the pattern's resource name.
class QXPDF_EXPORT QXPDFColor : public QXCommonNS::QXRCObject, public QXCommonNS::QXColor {
    QX_DECLARE_TYPE(QXPDFColor, QXCommonNS::QXRCObject, 0x51D00022)
public:
    QXPDFColor();
    // Black in DeviceGray.
    static QXCommonNS::QXPtr<QXPDFColor> black();
    QXPDFColor(QXCommonNS::QXPtr<QXPDFColorSpace> space, std::vector<float> components,
               const QXPDFName& patternName = QXPDFName());
    // A device colour from a QXColor: gray, RGB or CMYK by its kind.
    explicit QXPDFColor(const QXCommonNS::QXColor& color);

    const QXCommonNS::QXPtr<QXPDFColorSpace>& getColorSpace() const { return m_space; }
    const std::vector<float>& getComponents() const { return m_components; }
    bool isPatternColor() const;
    const QXPDFName& getPatternName() const { return m_patternName; }

private:
    QXCommonNS::QXPtr<QXPDFColorSpace> m_space;
    std::vector<float> m_components;
    QXPDFName m_patternName;
};

// A line dash pattern: the dash array and the phase, in user space units.
class QXPDF_EXPORT QXPDFDashPattern {
public:
    QXPDFDashPattern() = default;
    QXPDFDashPattern(std::vector<float> array, float phase) : m_array(std::move(array)), m_phase(phase) {}
    const std::vector<float>& getArray() const { return m_array; }
    float getPhase() const { return m_phase; }
    bool isSolid() const { return m_array.empty(); }
    bool operator==(const QXPDFDashPattern&) const = default;

private:
    std::vector<float> m_array;
    float m_phase = 0.0f;
};

} // namespace QXPDFNS
