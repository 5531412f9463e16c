// Extended graphics state: the dictionary as a resource (transfer functions, halftones,
// rendering intent, soft mask) and the state in force for an element (opacity, blend modes,
// overprint).
#include <algorithm>
#include <cmath>

#include "LevelClasses.h"
#include "WalkUtil.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditGraphicState.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFNameEnum;

namespace {

bool isLevel2BlendMode(QXPDFNameEnum m) {
    switch (m) {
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
    case QXPDFNameEnum::Exclusion: return true;
    default: return false;
    }
}

bool isLevel1BlendMode(QXPDFNameEnum m) { return m == QXPDFNameEnum::Normal || m == QXPDFNameEnum::Compatible; }

// An opacity other than exactly 1 (NaN included).
bool notOpaque(float v) { return !(v == 1.0f); }

} // namespace

// Holds the checks shared by the levels; the overrides call it first and add their own. Findings
// go through addError or are repaired in the dictionary, and the result is 0 in either case.
// Anything that is not a dictionary is passed over.
int QXPDFFixdUpPDF::checkExtGStateDictionary(QXPDFObject* extGState) {
    if (!extGState || !extGState->isDictionary()) return 0;
    if (extGState->hasKey(QXPDFName("TR"))) {
        if (fixMode) extGState->eraseEntry(QXPDFName("TR"));
        else addError(203);
    }
    QXPtr<QXPDFObject> tr2 = extGState->getKey(QXPDFName("TR2"));
    // /TR is refused whatever its value, while /TR2 may stay if it is the name Default, which asks
    // for the device's own transfer function.
    if (tr2 && !(tr2->isName() && tr2->getPDFName().getText() == "Default")) {
        if (fixMode) extGState->eraseEntry(QXPDFName("TR2"));
        else addError(205);
    }
    // A wrong /Type is a naming slip: only the type is put right, the state itself is kept.
    QXPtr<QXPDFObject> type = extGState->getKey(QXPDFName("Type"));
    if (fixMode && type && type->isName() && type->getPDFName().getText() != "ExtGState")
        extGState->setKey(QXPDFName("Type"), *QXPDFObject::newName(QXPDFName("ExtGState")));
    // The base version of this call accepts everything; the level 2 version does the work.
    checkHalftone(extGState);
    if (QXPtr<QXPDFObject> ri = extGState->getKey(QXPDFName("RI"))) {
        if (!ri->isName()) {
            if (fixMode) extGState->eraseEntry(QXPDFName("RI"));
        } else if (!isValidIntent(ri->getPDFName().getText())) {
            if (fixMode) extGState->eraseEntry(QXPDFName("RI"));
            else addError(208);
        }
    }
    return 0;
}

// The base result can be ignored because it is always 0. The dictionary test is repeated since the
// base returns the same 0 for a null or wrong argument, and checkSoftMask should not be reached
// with one.
int QXPDFFixdUpPDFA_1::checkExtGStateDictionary(QXPDFObject* extGState) {
    QXPDFFixdUpPDF::checkExtGStateDictionary(extGState);
    if (extGState && extGState->isDictionary()) checkSoftMask(extGState, nullptr);
    return 0;
}

int QXPDFFixdUpPDFA_2::checkExtGStateDictionary(QXPDFObject* extGState) {
    QXPDFFixdUpPDF::checkExtGStateDictionary(extGState);
    if (extGState && extGState->hasKey(QXPDFName("HTP"))) {
        if (fixMode) extGState->eraseEntry(QXPDFName("HTP"));
        else addError(204);
    }
    return 0;
}

int QXPDFFixdUpPDF::checkHalftone(QXPDFObject*) { return 0; }

int QXPDFFixdUpPDFA_2::checkHalftone(QXPDFObject* extGState) {
    QXPtr<QXPDFObject> ht = extGState->getKey(QXPDFName("HT"));
    if (!ht) return 0;
    if (!ht->isDictionary()) {
        // A fix run keeps the name Default and erases other values that are not dictionaries.
        if (fixMode && !(ht->isName() && ht->getPDFName().getText() == "Default")) extGState->eraseEntry(QXPDFName("HT"));
        return 0;
    }
    if (QXPtr<QXPDFObject> type = ht->getKey(QXPDFName("HalftoneType"))) {
        if (type->isInteger()) {
            const long long t = type->getInteger();
            // Types 1 and 5 are accepted. With type 6, for example, a fix run erases /HT and
            // stops, since the halftone is no longer referred to from here; a validate run reports
            // 206 and goes on to look for /HalftoneName.
            if (t != 1 && t != 5) {
                if (fixMode) {
                    extGState->eraseEntry(QXPDFName("HT"));
                    return 0;
                }
                addError(206);
            }
        } else if (fixMode) {
            extGState->eraseEntry(QXPDFName("HT"));
            return 0;
        }
    }
    if (ht->hasKey(QXPDFName("HalftoneName"))) {
        // The name is removed from the halftone dictionary itself, so other graphics states that
        // refer to the same halftone see the change as well.
        if (fixMode) ht->eraseEntry(QXPDFName("HalftoneName"));
        else addError(207);
    }
    return 0;
}

int QXPDFFixdUpPDF::checkExtGStateUse(QXPDFEditElement*, QXPDFEditGraphicState*, QXPDFEditExtGState*) { return 0; }

// Judges the values in force for an element, not the resource dictionary. Level 1 allows no
// transparency, so a fix run sets both opacities back to 1 where they differ. extGState must not
// be null; state may be.
int QXPDFFixdUpPDFA_1::checkExtGStateUse(QXPDFEditElement*, QXPDFEditGraphicState* state,
                                         QXPDFEditExtGState* extGState) {
    bool changed = false;
    if (notOpaque(extGState->getOpacityFill())) {
        if (fixMode) {
            extGState->setOpacityFill(1.0f);
            changed = true;
        } else {
            addError(250);
        }
    }
    if (notOpaque(extGState->getOpacityStroke())) {
        if (fixMode) {
            extGState->setOpacityStroke(1.0f);
            changed = true;
        } else {
            addError(251);
        }
    }
    const std::vector<QXPDFNS::QXPDFName>& modes = extGState->getBlendMode();
    std::vector<QXPDFNS::QXPDFName> kept;
    for (const auto& m : modes)
        if (isLevel1BlendMode(m.getEnum())) kept.push_back(m);
    if (kept.size() < modes.size()) {
        if (fixMode) {
            extGState->setBlendMode(kept);
            changed = true;
        } else {
            addError(254);
        }
    }
    // The state takes the changed values again so that they are written with the content.
    if (changed && state) state->setExtGState(QXPtr<QXPDFEditExtGState>(extGState));
    return 0;
}

// Level 2 permits transparency, so opacity and soft masks are noted through noteTransparencyUse
// and not removed. What gets changed or reported is an unlisted blend mode, or overprint mode 1
// together with ICC-based CMYK. extGState must not be null, while a null state is tolerated.
int QXPDFFixdUpPDFA_2::checkExtGStateUse(QXPDFEditElement* element, QXPDFEditGraphicState* state,
                                         QXPDFEditExtGState* extGState) {
    const std::vector<QXPDFNS::QXPDFName> modes = extGState->getBlendMode();
    // No mode at all and a single Normal are the plain cases. A list such as Normal, Multiply is
    // not plain, even though it starts with Normal.
    const bool plainNormal = modes.empty() || (modes.size() == 1 && modes[0] == QXPDFNameEnum::Normal);
    bool softMask = false;
    if (QXPDFObject* dict = extGState->getQXPDFGraphicState()) {
        // The soft mask is looked up in the underlying dictionary. The name None switches masking
        // off and so counts as no mask.
        QXPtr<QXPDFObject> mask = dict->getKey(QXPDFName("SMask"));
        softMask = mask && !(mask->isName() && mask->getPDFName() == QXPDFNameEnum::None);
    }
    // Worked out from the values as found, before the blend mode repair below. A state whose
    // unlisted mode is replaced by Normal is therefore still noted as using transparency.
    const bool transparency =
        notOpaque(extGState->getOpacityFill()) || notOpaque(extGState->getOpacityStroke()) || !plainNormal || softMask;
    bool changed = false;
    if (!plainNormal) {
        std::vector<QXPDFNS::QXPDFName> kept;
        for (const auto& m : modes)
            if (isLevel2BlendMode(m.getEnum())) kept.push_back(m);
        if (kept.size() < modes.size()) {
            if (fixMode) {
                // No mode left means the default: written as /Normal, since an empty list would
                // leave the dictionary's old /BM in place.
                if (kept.empty()) kept.push_back(QXPDFNS::QXPDFName(QXPDFNameEnum::Normal));
                extGState->setBlendMode(kept);
                changed = true;
            } else {
                addError(254);
            }
        }
    }
    if (transparency) noteTransparencyUse(element);
    if (extGState->getOverPrintMode() == 1) {
        const unsigned flags = state ? state->getSetFlags() : 0;
        // Three things must hold together: the state sets a fill colour, that colour is ICC-based
        // CMYK, and fill overprint is on. The usage flags are read here and not computed, so the
        // colour of the element has to be examined before this call. Without a state the flags are
        // 0 and neither case applies.
        const bool fillCase = (flags & GS_FillColor) && usage.fillIsICCBasedCMYK && extGState->getOverPrintFill();
        const bool strokeCase = (flags & GS_StrokeColor) && usage.strokeIsICCBasedCMYK && extGState->getOverPrintStroke();
        if (fixMode) {
            // A default CMYK space created by this run also turns device CMYK colours into colours
            // of that space, so the mode is reset then even if neither case was seen for this
            // element.
            if (fillCase || strokeCase || defaultCMYKCreated) {
                extGState->setOverPrintMode(0);
                changed = true;
            }
        } else {
            if (fillCase) addError(211);
            if (strokeCase) addError(210);
        }
    }
    if (changed && state) state->setExtGState(QXPtr<QXPDFEditExtGState>(extGState));
    return 0;
}

} // namespace QXPDFFixUpNS
