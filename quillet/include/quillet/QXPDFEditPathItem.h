// The construction items of a path (m, l, c, v, y, h, re), each wrapping the path operator of
// the PDF object library that keeps its operands and writes its text.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXGeometry.h"
#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFOperator.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFEditNS {

class QXPDFEditPathItemImpl;

enum PathItemType : int {
    MoveTo = 0,
    LineTo = 1,
    CurveTo = 2,
    CurveToV = 3,
    CurveToY = 4,
    Close = 5,
    Rect = 6
};

class QUILLET_EXPORT QXPDFEditPathItem : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditPathItem, QXCommonNS::QXRCObject, 0xBD62FEB4)
public:
    ~QXPDFEditPathItem() override;

    // The wrapped operator (may be empty).
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> getOperator() const;
    PathItemType getType() const;
    // Raw operands as stored in the operator; (0, 0) for kinds that lack them.
    QXCommonNS::QXPointT<float> getPoint() const;
    QXCommonNS::QXSizeT<float> getSize() const;
    QXCommonNS::QXPointT<float> getPoint1() const;
    QXCommonNS::QXPointT<float> getPoint2() const;
    QXCommonNS::QXPointT<float> getPoint3() const;
    // The start of the item's subpath, mapped through the owning path's matrix (inPage: in page
    // space); all items of one subpath answer the same point.
    QXCommonNS::QXPointT<float> getSubPathPoint(bool inPage) const;
    // The current point after the item, mapped; (0, 0) for h.
    QXCommonNS::QXPointT<float> getNewCurrentPoint(bool inPage) const;

    QXPDFEditPathItemImpl* getImplObject() const { return m_impl; }
    const QXPDFEditPathItemImpl* getInternal() const { return m_impl; }

protected:
    explicit QXPDFEditPathItem(QXPDFEditPathItemImpl* impl);
    QXPDFEditPathItemImpl* m_impl;

private:
    QXPDFEditPathItem(const QXPDFEditPathItem&) = delete;
    QXPDFEditPathItem& operator=(const QXPDFEditPathItem&) = delete;
};

class QUILLET_EXPORT QXPDFEditPathItemMoveTo : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemMoveTo, QXPDFEditPathItem, 0x1B4489DC)
public:
    QXPDFEditPathItemMoveTo();
    QXPDFEditPathItemMoveTo(float x, float y);
    explicit QXPDFEditPathItemMoveTo(const QXCommonNS::QXPointT<float>& p);
    using QXPDFEditPathItem::getPoint;
    QXCommonNS::QXPointT<float> getPoint(bool inPage) const;
};

class QUILLET_EXPORT QXPDFEditPathItemLineTo : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemLineTo, QXPDFEditPathItem, 0xBEAC761D)
public:
    QXPDFEditPathItemLineTo();
    QXPDFEditPathItemLineTo(float x, float y);
    explicit QXPDFEditPathItemLineTo(const QXCommonNS::QXPointT<float>& p);
    using QXPDFEditPathItem::getPoint;
    QXCommonNS::QXPointT<float> getPoint(bool inPage) const;
};

class QUILLET_EXPORT QXPDFEditPathItemCurveTo : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemCurveTo, QXPDFEditPathItem, 0xAE48349A)
public:
    QXPDFEditPathItemCurveTo();
    QXPDFEditPathItemCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    QXPDFEditPathItemCurveTo(const QXCommonNS::QXPointT<float>& p1, const QXCommonNS::QXPointT<float>& p2,
                             const QXCommonNS::QXPointT<float>& p3);
    using QXPDFEditPathItem::getPoint1;
    using QXPDFEditPathItem::getPoint2;
    using QXPDFEditPathItem::getPoint3;
    QXCommonNS::QXPointT<float> getPoint1(bool inPage) const;
    QXCommonNS::QXPointT<float> getPoint2(bool inPage) const;
    QXCommonNS::QXPointT<float> getPoint3(bool inPage) const;
};

// v: the current point is the first control point.
class QUILLET_EXPORT QXPDFEditPathItemCurveToV : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemCurveToV, QXPDFEditPathItem, 0x5FA94338)
public:
    QXPDFEditPathItemCurveToV();
    QXPDFEditPathItemCurveToV(float x2, float y2, float x3, float y3);
    QXPDFEditPathItemCurveToV(const QXCommonNS::QXPointT<float>& p2, const QXCommonNS::QXPointT<float>& p3);
    using QXPDFEditPathItem::getPoint2;
    using QXPDFEditPathItem::getPoint3;
    QXCommonNS::QXPointT<float> getPoint2(bool inPage) const;
    QXCommonNS::QXPointT<float> getPoint3(bool inPage) const;
};

// y: the end point is also the second control point.
class QUILLET_EXPORT QXPDFEditPathItemCurveToY : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemCurveToY, QXPDFEditPathItem, 0x9E7416F1)
public:
    QXPDFEditPathItemCurveToY();
    QXPDFEditPathItemCurveToY(float x1, float y1, float x3, float y3);
    QXPDFEditPathItemCurveToY(const QXCommonNS::QXPointT<float>& p1, const QXCommonNS::QXPointT<float>& p3);
    using QXPDFEditPathItem::getPoint1;
    using QXPDFEditPathItem::getPoint3;
    QXCommonNS::QXPointT<float> getPoint1(bool inPage) const;
    QXCommonNS::QXPointT<float> getPoint3(bool inPage) const;
};

class QUILLET_EXPORT QXPDFEditPathItemClose : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemClose, QXPDFEditPathItem, 0x7A10F51D)
public:
    // Makes its h operator at once.
    QXPDFEditPathItemClose();
};

class QUILLET_EXPORT QXPDFEditPathItemRect : public QXPDFEditPathItem {
    QX_DECLARE_TYPE(QXPDFEditPathItemRect, QXPDFEditPathItem, 0x9C3011AC)
public:
    QXPDFEditPathItemRect();
    QXPDFEditPathItemRect(float x, float y, float w, float h);
    // The corners (x, y) and (x + w, y + h) mapped, normalised.
    QXPDFNS::QXPDFRect getRect(bool inPage) const;
};

} // namespace QXPDFEditNS
