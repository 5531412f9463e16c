// Transparency: groups of forms, fully transparent elements, soft masks, what transparency
// needs of the output intent; the image filters a level forbids; the resource findings of the
// resource check.
#include "LevelClasses.h"
#include "WalkUtil.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditElement.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;

int QXPDFFixdUpPDF::checkFormGroup(QXPDFObject*) { return 0; }

// Any group dictionary sets the page flag, whatever its /S, and the flag stays set after a fix run
// erases the entry. Only a /Transparency group is erased or reported as 249.
int QXPDFFixdUpPDFA_1::checkFormGroup(QXPDFObject* form) {
    QXPtr<QXPDFObject> group = form && form->isStream() ? form->getKey(QXPDFName("Group")) : nullptr;
    if (!group || !group->isDictionary()) return 0;
    pageHasTransparencyGroup = true;
    if (nameOf(group.get(), "S") == "Transparency") {
        if (fixMode) form->eraseEntry(QXPDFName("Group"));
        else addError(249);
    }
    return 0;
}

int QXPDFFixdUpPDFA_2::checkFormGroup(QXPDFObject* form) {
    if (form && form->isStream()) noteTransparencyGroup(*form);
    return 0;
}

// Records what a transparency group offers as a blending space. A form's group reaches this
// through checkFormGroup and sets the same page flags that noteTransparencyUse later reads, so
// groups must be noted before the elements that depend on them.
void QXPDFFixdUpPDFA_2::noteTransparencyGroup(QXPDFObject& owner) {
    QXPtr<QXPDFObject> group = owner.getKey(QXPDFName("Group"));
    if (!group || !group->isDictionary() || nameOf(group.get(), "S") != "Transparency") return;
    pageHasTransparencyGroup = true;
    QXPtr<QXPDFObject> cs = group->getKey(QXPDFName("CS"));
    // A colour space of any kind counts here; only the device names below also add to the usage
    // flags.
    if (cs) pageGroupHasColorSpace = true;
    if (cs && cs->isName()) {
        const std::string family = cs->getPDFName().getText();
        if (family == "DeviceCMYK") {
            usage.groupUsesDeviceCMYK = true;
            // A /DefaultCMYK in the owner's own resources stands in for the device space. With it,
            // only groupUsesDeviceCMYK is set; without it, usesDeviceCMYK is set as well. entryOf
            // accepts null, so missing resources count as having no default.
            QXPtr<QXPDFObject> spaces = entryOf(owner.getKey(QXPDFName("Resources")).get(), "ColorSpace");
            if (!entryOf(spaces.get(), "DefaultCMYK")) usage.usesDeviceCMYK = true;
        } else if (family == "DeviceRGB") {
            usage.usesDeviceRGB = true;
            usage.groupUsesDeviceRGB = true;
        }
    }
}

bool QXPDFFixdUpPDF::isInvisibleByOpacity(QXPDFEditGraphicState*) { return false; }

bool QXPDFFixdUpPDFA_1::isInvisibleByOpacity(QXPDFEditGraphicState* state) {
    QXPtr<QXPDFEditExtGState> extGState = state ? state->getExtGState() : nullptr;
    // Both opacities must be exactly zero: fill 0 with stroke 0.5 still paints. Without an
    // ExtGState the element counts as visible.
    return extGState && extGState->getOpacityFill() == 0.0f && extGState->getOpacityStroke() == 0.0f;
}

bool QXPDFFixdUpPDF::mustReplaceImageFilter(QXPDFObject* filter) { return holdsName(filter, "LZWDecode"); }

bool QXPDFFixdUpPDFA_1::mustReplaceImageFilter(QXPDFObject* filter) {
    // LZW is tested first, so a filter array holding both names returns here without reporting
    // 222.
    if (holdsName(filter, "LZWDecode")) return true;
    if (!holdsName(filter, "JPXDecode")) return false;
    // The answer is true in both modes; only a validation run also records the finding.
    if (!fixMode) addError(222);
    return true;
}

// JPEG 2000 is allowed at these levels, so only LZW data is re-stored.
bool QXPDFFixdUpPDFA_2::mustReplaceImageFilter(QXPDFObject* filter) { return holdsName(filter, "LZWDecode"); }

void QXPDFFixdUpPDF::reportMissingResources() {}
void QXPDFFixdUpPDF::reportInheritedResources() {}
void QXPDFFixdUpPDFA_2::reportMissingResources() { addError(201); }
void QXPDFFixdUpPDFA_2::reportInheritedResources() { addError(202); }

// Checks the mask of an image or graphics state dictionary: /SMask is preferred, and /Mask is read
// only when /SMask is absent. A mask that is found is then passed to noteTransparencyUse, which
// each level may override.
int QXPDFFixdUpPDF::checkSoftMask(QXPDFObject* dictionary, QXPDFEditElement* element) {
    if (!dictionary || !dictionary->isDictionary()) return 0;
    QXPtr<QXPDFObject> mask = dictionary->getKey(QXPDFName("SMask"));
    // Remembered before the fallback to /Mask, because 248 concerns /SMask alone.
    bool fromSMask = mask != nullptr;
    // An explicit /None ends the check; /Mask is not consulted.
    if (mask && mask->isName() && mask->getPDFName() == QXPDFNS::QXPDFNameEnum::None) return 0;
    if (!mask) mask = dictionary->getKey(QXPDFName("Mask"));
    if (!mask) return 0;
    if (fromSMask && isLevel1()) addError(248);
    if (mask->isStream()) {
        QXPtr<QXPDFObject> interpolate = mask->getKey(QXPDFName("Interpolate"));
        // Only an absent entry or a boolean false passes. True, or a value of another type such as
        // the integer 1, is erased or reported.
        if (interpolate && !(interpolate->isBoolean() && !interpolate->isTrue())) {
            if (fixMode) mask->eraseEntry(QXPDFName("Interpolate"));
            else addError(218);
        }
    }
    if (element) noteTransparencyUse(element);
    return 0;
}

int QXPDFFixdUpPDFA_1::checkSoftMask(QXPDFObject* dictionary, QXPDFEditElement* element) {
    return QXPDFFixdUpPDF::checkSoftMask(dictionary, element);
}

namespace {

// The component count of an image element's colour space; 0 for other elements.
int imageComponents(QXPDFEditElement* element) {
    if (!element || element->getType() != QXPDFEditObject::Image) return 0;
    QXPtr<QXPDFEditImage> image = QXPtr<QXPDFEditElement>(element);
    QXPtr<QXPDFEditColorSpace> space = image ? image->getColorSpace() : nullptr;
    return space ? space->getNumComps() : 0;
}

// The flags only accumulate over a run. A count of 0, from an element that is not an image, or one
// such as 2 sets nothing.
void noteMaskedImage(UsageFlags& usage, QXPDFEditElement* element) {
    switch (imageComponents(element)) {
    case 1: usage.maskedImageHas1Component = true; break;
    case 3: usage.maskedImageHas3Components = true; break;
    case 4: usage.maskedImageHas4Components = true; break;
    default: break;
    }
}

} // namespace

// Component counts matter only while nothing else settles the blending space, so a page group or a
// known output intent ends this early.
void QXPDFFixdUpPDF::noteTransparencyUse(QXPDFEditElement* element) {
    if (!element || pageHasTransparencyGroup || pdfaIntentIsRGB || pdfaIntentIsCMYK || pdfaIntentIsGray) return;
    noteMaskedImage(usage, element);
}

// Unlike the base version, a page group does not end this early, since the group may lack a colour
// space. Only a known output intent makes the rest needless.
void QXPDFFixdUpPDFA_2::noteTransparencyUse(QXPDFEditElement* element) {
    if (!element || pdfaIntentIsRGB || pdfaIntentIsCMYK || pdfaIntentIsGray) return;
    if (!fixMode) {
        if (element->getType() == QXPDFEditObject::Form) {
            // A form may rely on its own group or the page's, and on the colour space of either.
            // No group gives 252; a group without a colour space gives 253. With no form group but
            // a page group whose /CS is /DeviceRGB, nothing is reported.
            if (formHasTransparencyGroup || pageHasTransparencyGroup) {
                if (!formGroupHasColorSpace && !pageGroupHasColorSpace) addError(253);
            } else {
                addError(252);
            }
        } else if (pageHasTransparencyGroup) {
            if (!pageGroupHasColorSpace) addError(253);
        } else {
            addError(252);
        }
    }
    noteMaskedImage(usage, element);
    // A fix run must leave transparency with a blending space: where neither a group's colour
    // space nor an image says which, it asks the output-intent step for an RGB intent.
    const bool groupSpace = pageGroupHasColorSpace ||
                            (element->getType() == QXPDFEditObject::Form && formGroupHasColorSpace);
    // A form without a group colour space has 0 components and so sets the flag; a four-component
    // image has already set its own flag above.
    if (fixMode && !groupSpace && imageComponents(element) == 0) usage.maskedImageHas3Components = true;
}

} // namespace QXPDFFixUpNS
