// The two small value classes nearly every element embeds: a box and four margins.
#pragma once

#include "lorvex_export.h"

namespace QXPDFXMLReaderNS {

class XmlElement;

// A box in PDF points from the top left of the page box, y growing downwards.
class LORVEX_EXPORT QxpRect {
public:
    QxpRect() = default;
    QxpRect(const QxpRect&) = default;
    QxpRect(QxpRect&&) noexcept = default;
    QxpRect& operator=(const QxpRect&) = default;
    QxpRect& operator=(QxpRect&&) noexcept = default;
    virtual ~QxpRect() = default;

    // Reads "l", "r", "t", "b" of the element.
    void parse(XmlElement* element, bool skip);

    float getL() const { return l; }
    float getR() const { return r; }
    float getT() const { return t; }
    float getB() const { return b; }
    float getWidth() const { return r - l; }
    float getHeight() const { return b - t; }
    // With false the box is read turned by a quarter turn: left is the stored top, right the
    // stored bottom, top the stored right and bottom the stored left.
    float getL(bool upright) const { return upright ? l : t; }
    float getR(bool upright) const { return upright ? r : b; }
    float getT(bool upright) const { return upright ? t : r; }
    float getB(bool upright) const { return upright ? b : l; }
    float getWidth(bool upright) const { return getR(upright) - getL(upright); }
    float getHeight(bool upright) const { return getB(upright) - getT(upright); }

private:
    float l = 0, r = 0, t = 0, b = 0;
};

class LORVEX_EXPORT QxpMargin {
public:
    QxpMargin() = default;
    QxpMargin(const QxpMargin&) = default;
    QxpMargin(QxpMargin&&) noexcept = default;
    QxpMargin& operator=(const QxpMargin&) = default;
    QxpMargin& operator=(QxpMargin&&) noexcept = default;
    virtual ~QxpMargin() = default;

    // Reads "margin-l", "margin-r", "margin-t", "margin-b" of the element.
    void parse(XmlElement* element, bool skip);

    float getL() const { return l; }
    float getR() const { return r; }
    float getT() const { return t; }
    float getB() const { return b; }

private:
    float l = 0, r = 0, t = 0, b = 0;
};

} // namespace QXPDFXMLReaderNS
