#include "ElementCopy.h"

#include "qxcommon/QXColor.h"
#include "quillet/QXPDFEditGraphicState.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

QXTransMatrix ElementCopy::sourceMatrix(const QXPDFEditElementImpl& source, bool inPage) {
    return inPage ? source.getPageMatrix() : source.getMatrix(true);
}

void ElementCopy::copyCommon(const QXPDFEditElementImpl& source, QXPDFEditElementImpl& target, unsigned flags,
                             bool inPage) {
    if (flags & 0x1) {
        if (auto state = source.mergedGraphicState()) target.setGraphicState(state);
    }
    if ((flags & 0x2) && source.clip) {
        QXPtr<QXPDFEditClip> clip(new QXPDFEditClip());
        for (int i = 0; i < source.clip->getElementCount(); ++i) {
            auto element = source.clip->getElement(i);
            if (!element) continue;
            if (auto copied = element->copy(flags, inPage)) clip->appendElement(copied);
        }
        target.setClip(clip);
    }
    if (flags & 0x4) target.opeNo = source.opeNo;
}

QXPtr<QXPDFEditColor> ElementCopy::black() {
    return QXPtr<QXPDFEditColor>(new QXPDFEditColor(QXCommonNS::QXColor(0.0)));
}

} // namespace QXPDFEditNS
