// Steps shared by the copies of paths, images and text objects.
#pragma once

#include "qxcommon/QXTransMatrix.h"
#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditColor.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

struct ElementCopy {
    // The matrix a copy takes: the page matrix with inPage, else the own matrix with the clip.
    static QXCommonNS::QXTransMatrix sourceMatrix(const QXPDFEditElementImpl& source, bool inPage);
    // The graphics state (flag 0x1), the clip with copies of its elements (flag 0x2) and the
    // operator number (flag 0x4) of source, given to target.
    static void copyCommon(const QXPDFEditElementImpl& source, QXPDFEditElementImpl& target, unsigned flags,
                           bool inPage);
    // Black in DeviceGray, the colour a painting operation uses when none is set.
    static QXCommonNS::QXPtr<QXPDFEditColor> black();
};

} // namespace QXPDFEditNS
