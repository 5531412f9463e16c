/*
 * Keeps the drawing state for colours, colour spaces, font and blend mode. Painting starts as
 * black in DeviceGray, and the colour and colour space setters replace null with those same
 * defaults. clone() goes through the defaulted copy constructor, so a new member is copied along
 * without further code here.
 */
#include "qxpdf/QXPDFGraphicState.h"

#include "qxpdf/QXPDFFont.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;

// The fill colour is initialised from m_strokeColor, so that member has to stay declared before
// m_fillColor in the class.
QXPDFGraphicState::QXPDFGraphicState()
    : m_strokeSpace(QXPDFColorSpace::device(QXPDFNameEnum::DeviceGray)),
      m_fillSpace(QXPDFColorSpace::device(QXPDFNameEnum::DeviceGray)), m_strokeColor(QXPDFColor::black()),
      m_fillColor(m_strokeColor) {}

QXPDFGraphicState::QXPDFGraphicState(const QXPDFGraphicState& other) = default;
QXPDFGraphicState::~QXPDFGraphicState() = default;

QXPtr<QXPDFGraphicState> QXPDFGraphicState::clone() const { return QXPtr<QXPDFGraphicState>(new QXPDFGraphicState(*this)); }

// The first recognised mode in the list wins: with an unknown name followed by Multiply and Screen
// the result is Multiply. An empty list, or one with no known name, gives Normal. Compatible is
// returned as it is, not turned into Normal.
QXPDFName QXPDFGraphicState::getBlendMode() const {
    for (const auto& m : m_blendModes) {
        switch (m.getEnum()) {
        case QXPDFNameEnum::Normal:
        case QXPDFNameEnum::Compatible:
        case QXPDFNameEnum::Multiply:
        case QXPDFNameEnum::Screen:
        case QXPDFNameEnum::Overlay:
        case QXPDFNameEnum::Darken:
        case QXPDFNameEnum::Lighten:
        case QXPDFNameEnum::ColorDodge:
        case QXPDFNameEnum::ColorBurn:
        case QXPDFNameEnum::HardLight:
        case QXPDFNameEnum::SoftLight:
        case QXPDFNameEnum::Difference:
        case QXPDFNameEnum::Exclusion:
        case QXPDFNameEnum::Hue:
        case QXPDFNameEnum::Saturation:
        case QXPDFNameEnum::Color:
        case QXPDFNameEnum::Luminosity:
            return m;
        default:
            break;
        }
    }
    return QXPDFName(QXPDFNameEnum::Normal);
}

void QXPDFGraphicState::setColor(bool stroking, QXPtr<QXPDFColor> color) {
    if (!color) color = QXPDFColor::black();
    (stroking ? m_strokeColor : m_fillColor) = std::move(color);
}

void QXPDFGraphicState::setColorSpace(bool stroking, QXPtr<QXPDFColorSpace> space) {
    if (!space) space = QXPDFColorSpace::device(QXPDFNameEnum::DeviceGray);
    (stroking ? m_strokeSpace : m_fillSpace) = std::move(space);
}

void QXPDFGraphicState::setFont(QXPtr<QXPDFFont> font) { m_font = std::move(font); }

} // namespace QXPDFNS
