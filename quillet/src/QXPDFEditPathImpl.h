// The hidden implementations of QXPDFEditPath and of the path items.
#pragma once

#include <cstdint>
#include <vector>

#include "qxcommon/QXGeometry.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditPathItem.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

class QXPDFEditPathImpl;

// One implementation per item kind; the virtual operations answer (0, 0) / an empty rectangle
// for kinds that lack the value and for items without a matching operator. "Mapped" values go
// through the owning path's matrix.
class QXPDFEditPathItemImpl {
public:
    explicit QXPDFEditPathItemImpl(PathItemType kind) : kind(kind) {}
    virtual ~QXPDFEditPathItemImpl() = default;

    // Keeps the operator; m and re record their own point as the subpath start.
    virtual void setOperator(const QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>& op);
    virtual QXCommonNS::QXPointT<float> point(bool inPage) const { return {}; }
    virtual QXCommonNS::QXPointT<float> rawPoint() const { return {}; }
    virtual QXCommonNS::QXSizeT<float> rawSize() const { return {}; }
    virtual QXCommonNS::QXPointT<float> point1(bool inPage) const { return {}; }
    virtual QXCommonNS::QXPointT<float> rawPoint1() const { return {}; }
    virtual QXCommonNS::QXPointT<float> point2(bool inPage) const { return {}; }
    virtual QXCommonNS::QXPointT<float> rawPoint2() const { return {}; }
    virtual QXCommonNS::QXPointT<float> point3(bool inPage) const { return {}; }
    virtual QXCommonNS::QXPointT<float> rawPoint3() const { return {}; }
    virtual QXCommonNS::QXPointT<float> newCurrentPoint(bool inPage) const { return {}; }
    virtual QXPDFNS::QXPDFRect rect(bool inPage) const { return {}; }

    // A point mapped through the owning path's matrix (unchanged without a path or for the identity).
    QXCommonNS::QXPointT<float> map(const QXCommonNS::QXPointT<float>& p, bool inPage) const;
    // The operator when it is of the given class, else null.
    template <class Op>
    const Op* op() const {
        return operatorObject && operatorObject->isA(Op::getStaticTypeID()) ? static_cast<const Op*>(operatorObject.get())
                                                                            : nullptr;
    }

    // An item of the operator's kind wrapping the operator (shared); null for other operators.
    static QXCommonNS::QXPtr<QXPDFEditPathItem> create(const QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator>& op);
    // A new item of a kind, without operator.
    static QXCommonNS::QXPtr<QXPDFEditPathItem> createEmpty(PathItemType kind);

    PathItemType kind;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> operatorObject;
    QXPDFEditPathImpl* path = nullptr; // not owned: the path it was appended to
    QXCommonNS::QXPointT<float> subPathStart;
};

class QXPDFEditPathImpl : public QXPDFEditElementImpl {
public:
    enum Kind : int {
        Painted = 1,
        ClipNonZero = 2,
        ClipEvenOdd = 4
    };

    ~QXPDFEditPathImpl() override;

    // The items' operators, then the painting or clipping operator.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::Path; }
    // Default black colours for the painting the path does.
    void completeGraphicState() override;
    QXPDFNS::QXPDFRect getBBox() override;
    QXQuadPoint getQuadPoint() override;
    QXCommonNS::QXPtr<QXPDFEditElement> copy(unsigned flags, bool inPage) override;

    void appendItem(const QXCommonNS::QXPtr<QXPDFEditPathItem>& item);
    // The painting operator text for the kind and paint operation.
    std::string paintingOperator() const;

    int kind = Painted;
    uint16_t paintOp = 0;
    QXCommonNS::QXPointT<float> subPathStart;
    std::vector<QXCommonNS::QXPtr<QXPDFEditPathItem>> items;
};

inline QXPDFEditPathImpl* implOf(const QXPDFEditPath* p) { return p ? p->getPathImpl() : nullptr; }
inline QXPDFEditPathItemImpl* implOf(const QXPDFEditPathItem* i) { return i ? i->getImplObject() : nullptr; }

} // namespace QXPDFEditNS
