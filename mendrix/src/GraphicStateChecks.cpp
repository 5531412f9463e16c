// The graphics state of every element: fill and stroke colours (device colour use, special
// colour spaces, tiling patterns walked), rendering intent, flatness and the ExtGStates applied.
#include <cmath>

#include "ContentContext.h"
#include "QXPDFFixdUpPDF.h"
#include "WalkUtil.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditElement.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditPage.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFNameEnum;

namespace {

// Whether the context's own resources define /ColorSpace /DefaultCMYK; the definition or null.
QXPtr<QXPDFObject> ownDefaultCMYK(const ContentContext* context) {
    QXPtr<QXPDFObject> spaces = entryOf(context->resources.get(), "ColorSpace");
    return entryOf(spaces.get(), "DefaultCMYK");
}

// A resource of the context: its own resources first, then those it inherits.
QXPtr<QXPDFObject> lookupResource(const ContentContext* context, const char* category, const std::string& name) {
    if (name.empty()) return nullptr;
    // A missing category, a category that is not a dictionary or a missing name in the own
    // resources falls through to the inherited ones.
    for (const QXPDFObject* r : {context->resources.get(), context->inheritedResources.get()}) {
        QXPtr<QXPDFObject> dict = entryOf(r, category);
        if (dict && dict->isDictionary())
            if (QXPtr<QXPDFObject> v = dict->getKey(QXPDFName(name))) return v;
    }
    return nullptr;
}

} // namespace

// Checks only the colours whose flag is set in this state, then the intent, the flatness and each
// ExtGState. In fix mode a bad intent or flatness is dropped by clearing its set flag; otherwise
// an error is added. A nonzero result from a called check ends the work at once and is passed up.
int QXPDFFixdUpPDF::checkGraphicState(QXPDFEditPage* page, QXPDFEditElement* element, QXPDFEditGraphicState* state,
                                      ContentContext* context) {
    unsigned flags = state->getSetFlags();
    if (flags & GS_FillColor)
        if (QXPtr<QXPDFEditColor> fill = state->getFillColor())
            if (int r = checkColor(page, fill.get(), context, 1)) return r;
    if (flags & GS_StrokeColor)
        if (QXPtr<QXPDFEditColor> stroke = state->getStrokeColor())
            if (int r = checkColor(page, stroke.get(), context, 2)) return r;
    if (!isValidIntent(nameText(state->getRenderingIntent()))) {
        if (fixMode) {
            // The bit is cleared in the local copy as well, because the flatness step below writes
            // flags back and would otherwise set the intent again.
            flags &= ~unsigned(GS_RenderingIntent);
            state->setSetFlags(flags);
        } else {
            addError(208);
        }
    }
    const float flatness = state->getFlatness();
    // Both ends are allowed: 0 and 100 pass, 100.5 does not.
    if (flatness < 0.0f || flatness > 100.0f) {
        if (fixMode) state->setSetFlags(flags & ~unsigned(GS_Flatness));
        else addError(209);
    }
    const int count = state->getExtGStateCount();
    for (int i = 0; i < count; ++i) {
        QXPtr<QXPDFEditExtGState> extGState = state->getExtGState(i);
        if (!extGState) continue;
        if (int r = checkExtGStateUse(element, state, extGState.get())) return r;
        // The usage value 3 joins the fill bit 1 and the stroke bit 2, since an ExtGState is not
        // tied to either.
        if (int r = checkResource(page, ResourceCategory::ExtGState, nameText(extGState->getResourceName()), context,
                                  3, element))
            return r;
    }
    return 0;
}

// Records in usage which device colours the colour relies on, then has its colour space checked as
// a resource by the call at the end. Cases that break early, such as a malformed Separation array,
// still reach that call. usageBits is 1 for fill and 2 for stroke.
int QXPDFFixdUpPDF::checkColor(QXPDFEditPage* page, QXPDFEditColor* colour, ContentContext* context, int usageBits) {
    QXPDFEditColorSpace* space = colour->getColorSpace();
    if (!space) return 0;
    std::string name = nameText(space->getResourceName());
    switch (space->getColorSpaceName().getEnum()) {
    case QXPDFNameEnum::ICCBased:
        // An ICC profile with four components is counted as CMYK, and fill and stroke are noted
        // separately.
        if (space->getNumComps() == 4) {
            if (usageBits == 1) usage.fillIsICCBasedCMYK = true;
            if (usageBits == 2) usage.strokeIsICCBasedCMYK = true;
        }
        break;
    case QXPDFNameEnum::DeviceCMYK:
        usage.usesDeviceCMYK = true;
        if (ownDefaultCMYK(context)) usage.usesDeviceCMYKWithDefault = true;
        // A device space is not itself a named resource, so the final check looks for the default
        // space that would replace it. Gray and RGB below do the same.
        name = "DefaultCMYK";
        break;
    case QXPDFNameEnum::DeviceGray:
        usage.usesDeviceGray = true;
        name = "DefaultGray";
        break;
    case QXPDFNameEnum::DeviceRGB:
        usage.usesDeviceRGB = true;
        name = "DefaultRGB";
        break;
    case QXPDFNameEnum::DeviceN:
    case QXPDFNameEnum::Separation: {
        QXPtr<QXPDFObject> array = space->getResource();
        // When the space does not carry its array, the definition is looked up by its resource
        // name.
        if (!array || !array->isArray()) array = lookupResource(context, "ColorSpace", name);
        // A Separation or DeviceN array holds the family, the colorant names, the alternate space
        // and the tint transform, so fewer than four entries cannot be examined.
        if (!array || !array->isArray() || array->getArraySize() < 4) break;
        QXPtr<QXPDFObject> alternate = array->getArrayItem(2);
        // Only an alternate given as a plain name can be a device space; one given as an array
        // sets no flags here.
        if (alternate && alternate->isName()) {
            switch (alternate->getPDFName().getEnum()) {
            case QXPDFNameEnum::DeviceRGB: usage.alternateUsesDeviceRGB = true; break;
            case QXPDFNameEnum::DeviceGray: usage.alternateUsesDeviceGray = true; break;
            case QXPDFNameEnum::DeviceCMYK:
                usage.alternateUsesDeviceCMYK = true;
                // DefaultCMYK also replaces a DeviceCMYK alternate. If it is ICCBased, the fill or
                // stroke counts as ICC-based CMYK just as if the colour had used that space
                // directly.
                if (QXPtr<QXPDFObject> def = ownDefaultCMYK(context)) {
                    usage.usesDeviceCMYKWithDefault = true;
                    QXPtr<QXPDFObject> first = def->isArray() ? def->getArrayItem(0) : nullptr;
                    if (first && first->isName() && first->getPDFName() == QXPDFNameEnum::ICCBased) {
                        if (usageBits == 1) usage.fillIsICCBasedCMYK = true;
                        if (usageBits == 2) usage.strokeIsICCBasedCMYK = true;
                    }
                }
                break;
            default: break;
            }
        }
        if (space->getColorSpaceName() == QXPDFNameEnum::DeviceN) checkDeviceNColorants(array.get(), colour, context);
        else checkSeparation(array.get(), colour, context, QXPDFName());
        break;
    }
    case QXPDFNameEnum::Indexed:
        // The palette's colours belong to the base space, so that is what counts as used. The name
        // stays that of the Indexed space for the final check.
        switch (space->getBaseColorSpaceName().getEnum()) {
        case QXPDFNameEnum::DeviceCMYK: usage.usesDeviceCMYK = true; break;
        case QXPDFNameEnum::DeviceGray: usage.usesDeviceGray = true; break;
        case QXPDFNameEnum::DeviceRGB: usage.usesDeviceRGB = true; break;
        default: break;
        }
        break;
    case QXPDFNameEnum::Pattern: {
        QXPDFEditColorValue* value = colour->getColorValue();
        // Without a colour value the name is empty, and lookupResource() then returns null, so
        // neither pattern branch runs.
        const std::string patternName = value ? nameText(value->getResourceName()) : std::string();
        if (int r = checkResource(page, ResourceCategory::Pattern, patternName, context, usageBits, nullptr)) return r;
        QXPtr<QXPDFObject> pattern = lookupResource(context, "Pattern", patternName);
        if (pattern && pattern->isStream()) {
            // A tiling pattern: its own content is walked, and written back by fix runs.
            QXPtr<QXPDFObject> dict = pattern->getStreamDictionary();
            QXPtr<QXPDFObject> resources = resourcesOf(*dict, fixMode);
            // The pattern gets a context of its own, filled from its own dictionary and resources.
            // Nothing is copied from the caller's context, so names in the pattern's content are
            // not resolved against the surrounding page or form.
            ContentContext inner;
            inner.kind = ContentKind::Pattern;
            inner.ownerDictionary = dict;
            inner.resources = resources;
            if (int r = walkStreamContent(page, pattern.get(), &inner, true)) return r;
        } else if (pattern && pattern->isDictionary()) {
            // A shading pattern: its shading's device colour counts as used.
            QXPtr<QXPDFObject> shading = pattern->getKey(QXPDFName("Shading"));
            const std::string family = nameOf(shading.get(), "ColorSpace");
            if (family == "DeviceCMYK") usage.usesDeviceCMYK = true;
            else if (family == "DeviceRGB") usage.usesDeviceRGB = true;
            else if (family == "DeviceGray") usage.usesDeviceGray = true;
            // A shading in DeviceRGB leads to a check of DefaultRGB, as a plain DeviceRGB colour
            // does. Any other family leaves the name empty.
            const std::string def = family == "DeviceCMYK"   ? "DefaultCMYK"
                                    : family == "DeviceRGB"  ? "DefaultRGB"
                                    : family == "DeviceGray" ? "DefaultGray"
                                                             : "";
            if (int r = checkResource(page, ResourceCategory::ColorSpace, def, context, 8, nullptr)) return r;
        }
        break;
    }
    default: break;
    }
    // For a pattern colour this comes after the pattern itself was checked, and concerns the
    // resource name of the Pattern colour space.
    return checkResource(page, ResourceCategory::ColorSpace, name, context, usageBits, nullptr);
}

} // namespace QXPDFFixUpNS
