// The tag and properties of a marked-content mark: shared by the begin mark, the marked-content
// container and the marked-content point (each implementation holds one).
#pragma once

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFOperator.h"

namespace QXPDFEditNS {

struct QXPDFEditMarkData {
    QXCommonNS::QXName tag;
    QXCommonNS::QXName propertiesName;                  // a /Properties resource name
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties; // an inline property object

    bool hasProperties() const { return properties || !propertiesName.isEmpty(); }
    // BDC with the properties name, else BDC with the property object, else BMC.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> makeBeginOperator() const;
    // DP with the properties name, else DP with the property object, else MP.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> makePointOperator() const;
};

} // namespace QXPDFEditNS
