// The hidden implementation of QXPDFEditExtGState.
#pragma once

#include <vector>

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditExtGState.h"
#include "QXPDFEditObjectImpl.h"

namespace QXPDFEditNS {

class QXPDFEditExtGStateImpl : public QXPDFEditObjectImpl {
public:
    QXCommonNS::QXName resourceName;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> dictionary; // the ExtGState dictionary read (shared)
    double fillOpacity = 1.0;                           // ca
    double strokeOpacity = 1.0;                         // CA
    std::vector<QXPDFNS::QXPDFName> blendModes;         // BM, in order
    bool overprintFill = false;                         // op
    bool overprintStroke = false;                       // OP
    int overprintMode = 0;                              // OPM
    int gsOpeNo = 0;                                    // number of the gs operator that applied it; 0 for one made by a caller

    // The values of an ExtGState dictionary (ca, CA, BM, op, OP, OPM); the dictionary is kept.
    void readDictionary(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> dict);
};

inline QXPDFEditExtGStateImpl* implOf(const QXPDFEditExtGState* e) { return e ? e->getImpl() : nullptr; }

} // namespace QXPDFEditNS
