// The hidden implementations of the colour classes.
#pragma once

#include <vector>

#include "qxcommon/QXColor.h"
#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFContent.h"
#include "quillet/QXPDFEditColor.h"

namespace QXPDFEditNS {

class QXPDFEditColorSpaceImpl {
public:
    virtual ~QXPDFEditColorSpaceImpl() = default;

    bool fromOperator = false; // set by an explicit CS / cs operator
    QXPDFNS::QXPDFName family; // empty: no family set
    int numComps = 0;
    QXPDFNS::QXPDFName baseFamily;
    int reserved = 0;
    QXCommonNS::QXName resourceName; // name in the content's colour-space resources
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> resource;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFColorSpaceParam> param;
    QXCommonNS::QXName operandName; // written as the CS / cs operand

    // operandName is not empty and the space was set by an operator.
    bool isNamed() const { return !operandName.isEmpty() && fromOperator; }
};

class QXPDFEditColorValueImpl {
public:
    virtual ~QXPDFEditColorValueImpl() = default;

    QXCommonNS::QXName patternName;
    QXCommonNS::QXColor cachedColor;
    bool colorCached = false;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFColor> pdfColor;
    std::vector<float> components;
};

class QXPDFEditColorImpl {
public:
    virtual ~QXPDFEditColorImpl();

    // Writes the colour as operators; which 1: non-stroking (cs sc scn g rg k), else stroking.
    virtual void writeOperators(QXPDFNS::QXPDFContent& out, int which);
    // Equal families, names and components (the same object is always equal).
    bool isSameColor(const QXPDFEditColorImpl& other) const;

    QXPDFEditColorSpaceImpl* space() const { return colorSpace ? colorSpace->getImplObject() : nullptr; }
    QXPDFEditColorValueImpl* value() const { return colorValue ? colorValue->getImplObject() : nullptr; }

    QXCommonNS::QXPtr<QXPDFEditColorSpace> colorSpace;
    QXCommonNS::QXPtr<QXPDFEditColorValue> colorValue;
};

inline QXPDFEditColorImpl* implOf(const QXPDFEditColor* c) { return c ? c->getImplObject() : nullptr; }

} // namespace QXPDFEditNS
