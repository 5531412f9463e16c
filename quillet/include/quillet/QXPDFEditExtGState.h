// One ExtGState resource applied with gs: constant alphas, blend modes and overprint. The
// graphics state that holds it decides when gs is written and writes the values back into the
// content's resources.
#pragma once

#include "quillet_export.h"

#include <vector>

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditObject.h"

namespace QXPDFEditNS {

class QXPDFEditExtGStateImpl;

class QUILLET_EXPORT QXPDFEditExtGState : public QXPDFEditObject {
    QX_DECLARE_TYPE(QXPDFEditExtGState, QXPDFEditObject, 0xFE091D04)
public:
    explicit QXPDFEditExtGState(const QXCommonNS::QXName& resourceName = QXCommonNS::QXName());
    // Copies every value; the dictionary is shared, the blend-mode list copied.
    QXPDFEditExtGState(const QXPDFEditExtGState& other);
    QXPDFEditExtGState& operator=(const QXPDFEditExtGState& other);
    ~QXPDFEditExtGState() override = default;

    PDFEditObjectType getType() const override { return ExtGState; }

    // The ExtGState dictionary this object was read from (borrowed, may be null).
    QXPDFNS::QXPDFObject* getQXPDFGraphicState() const;

    QXCommonNS::QXName getResourceName() const;
    void setResourceName(const QXCommonNS::QXName& name);

    // Constant alphas: values outside 0..1 are ignored.
    float getOpacityFill() const;
    void setOpacityFill(float value);
    float getOpacityStroke() const;
    void setOpacityStroke(float value);
    const std::vector<QXPDFNS::QXPDFName>& getBlendMode() const;
    void setBlendMode(const std::vector<QXPDFNS::QXPDFName>& modes);
    bool getOverPrintFill() const;
    bool getOverPrintStroke() const;
    int getOverPrintMode() const;
    void setOverPrintMode(int mode);

    QXPDFEditExtGStateImpl* getImpl() const;
};

} // namespace QXPDFEditNS
