// The resources a content uses: resolved in the content's own or inherited resources, judged
// (images, forms, PostScript, ExtGStates, special colour spaces, default colour spaces) and, in
// fix runs, copied into the content's own resources, repaired and, after the walk, pruned.
#include "ContentContext.h"
#include "ObjectIndex.h"
#include "QXPDFFixdUpPDF.h"
#include "StreamUtil.h"
#include "WalkUtil.h"
#include "quillet/QXPDFEditElement.h"
#include "quillet/QXPDFEditPage.h"

#include <qpdf/QPDF.hh>
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;

namespace {

// The category dictionary of a resources dictionary; null when absent or not a dictionary.
QXPtr<QXPDFObject> categoryOf(const QXPDFObject* resources, ResourceCategory category) {
    QXPtr<QXPDFObject> d = entryOf(resources, categoryKey(category));
    return d && d->isDictionary() ? d : nullptr;
}

// dict[key], made an empty dictionary first when missing.
QXPtr<QXPDFObject> ensureDictionary(QXPDFObject* dict, const char* key) {
    QXPtr<QXPDFObject> d = dict->getKey(QXPDFName(key));
    // A value of another type counts as missing and is overwritten.
    if (d && d->isDictionary()) return d;
    dict->setKey(QXPDFName(key), *QXPDFObject::newDictionary());
    return dict->getKey(QXPDFName(key));
}

} // namespace

// Looks the name up in the content's own resources, then in the inherited ones, judges or repairs
// the entry by category, and marks the name used for the later pruning. Findings go out through
// addError and the usage flags; each return path yields 0, the recursive calls for default colour
// spaces included.
int QXPDFFixdUpPDF::checkResource(QXPDFEditPage* page, ResourceCategory category, const std::string& name,
                                  ContentContext* context, int usageBits, QXPDFEditElement* element) {
    if (name.empty()) return 0;
    // These colour space names stand for themselves and need no resource entry.
    if (name == "DeviceCMYK" || name == "DeviceGray" || name == "DeviceRGB" || name == "Pattern") return 0;
    // A name is judged once per content; without this test each use would raise its errors again.
    if (context->isUsed(category, name)) return 0;

    // A content whose own resources are the very dictionary it inherits: its own entry goes and
    // is rebuilt below with what it uses. Judged once per content: comparing direct dictionaries
    // means writing both out.
    const bool compare = !context->resourcesCompared;
    context->resourcesCompared = true;
    if (compare && context->inheritedResources && context->resources &&
        context->inheritedResources->isSameObject(*context->resources)) {
        // Only the owner's entry goes. The dictionary stays reachable as inheritedResources, and
        // the entries in use are copied back from it one by one.
        if (fixMode && context->ownerDictionary) context->ownerDictionary->eraseEntry(QXPDFName("Resources"));
        // From here the content counts as having no resources: check runs report that for a page,
        // fix runs build a new dictionary when the first inherited entry is found.
        context->resources = nullptr;
    }

    QXPtr<QXPDFObject> own = categoryOf(context->resources.get(), category);
    QXPtr<QXPDFObject> inherited;
    QXPtr<QXPDFObject> entry = own ? own->getKey(QXPDFName(name)) : nullptr;
    // The content's own entry wins. inherited stays null when it does, which the PostScript case
    // at the end relies on.
    if (!entry && context->inheritedResources) {
        inherited = categoryOf(context->inheritedResources.get(), category);
        entry = inherited ? inherited->getKey(QXPDFName(name)) : nullptr;
        if (entry) {
            if (!fixMode) {
                if (!context->resources && context->kind == ContentKind::Page) reportMissingResources();
                // own is null when the whole category is missing, so a form or glyph that has the
                // category but lacks just this name is not reported.
                if (!own && (context->kind == ContentKind::Form || context->kind == ContentKind::Glyph))
                    reportInheritedResources();
            } else {
                // Without an owner dictionary there is nowhere to attach new resources; the copy
                // is then skipped and the inherited entry is still judged.
                if (!context->resources && context->ownerDictionary) {
                    context->resources = ensureDictionary(context->ownerDictionary.get(), "Resources");
                }
                if (context->resources) {
                    // own now names the dictionary that receives the copy, so the PostScript case
                    // below removes the entry here and leaves the inherited dictionary alone.
                    own = ensureDictionary(context->resources.get(), categoryKey(category));
                    // Indirect entries stay references; direct ones are copied.
                    QPDFObjectHandle h = QPDFObjectHandle(inherited->getHandle()).getKey("/" + name);
                    QPDFObjectHandle(own->getHandle()).replaceKey("/" + name, h.isIndirect() ? h : h.shallowCopy());
                }
            }
        }
    }

    if (!entry) {
        // A missing DefaultCMYK is made on demand in fix runs, except for appearances. The name is
        // not marked used, so the next use comes back and finds the new entry.
        if (name == "DefaultCMYK") {
            if (fixMode && context->kind != ContentKind::Appearance) {
                if (!context->resources && context->ownerDictionary)
                    context->resources = ensureDictionary(context->ownerDictionary.get(), "Resources");
                // After one failure the flag stops further attempts, so error 25 is added once and
                // not for every content that uses CMYK.
                if (context->resources && !defaultCMYKFailed) {
                    QXPtr<QXPDFObject> spaces = ensureDictionary(context->resources.get(), "ColorSpace");
                    if (createDefaultCMYK(spaces.get())) {
                        // With a default space in place DeviceCMYK no longer counts as used. Bit 1
                        // of usageBits stands for fill and bit 2 for stroke, so 3 sets both flags.
                        usage.usesDeviceCMYK = false;
                        if (usageBits & 1) usage.fillIsICCBasedCMYK = true;
                        if (usageBits & 2) usage.strokeIsICCBasedCMYK = true;
                    } else {
                        addError(25);
                        defaultCMYKFailed = true;
                    }
                }
            }
            return 0;
        }
        // Both defaults are optional: their absence is no finding, and the device usage flag stays
        // as the caller set it.
        if (name == "DefaultGray" || name == "DefaultRGB") return 0;
        // Marking a name that resolves nowhere spares its later uses the same lookup.
        context->markUsed(category, name);
        return 0;
    }

    switch (category) {
    case ResourceCategory::ColorSpace: {
        // The three default spaces return before markUsed. Every use therefore gets here again and
        // can clear the device flag that its caller has just set.
        if (name == "DefaultCMYK") {
            usage.usesDeviceCMYK = false;
            QXPtr<QXPDFObject> first = entry->isArray() ? entry->getArrayItem(0) : nullptr;
            // Only an ICCBased default sets the fill and stroke flags. A call from an image (4) or
            // a shading (8) carries neither bit and sets none.
            if (first && first->isName() && first->getPDFName().getText() == "ICCBased") {
                if (usageBits & 1) usage.fillIsICCBasedCMYK = true;
                if (usageBits & 2) usage.strokeIsICCBasedCMYK = true;
            }
            return 0;
        }
        if (name == "DefaultGray") {
            usage.usesDeviceGray = false;
            return 0;
        }
        if (name == "DefaultRGB") {
            usage.usesDeviceRGB = false;
            return 0;
        }
        if (entry->isArray() && entry->getArraySize() > 0) {
            const std::string family = entry->getArrayItem(0)->getPDFName().getText();
            if (family == "DeviceN") checkDeviceNColorSpace(entry.get());
            else if (family == "Separation") checkSeparationColorSpace(entry.get());
        }
        break;
    }
    case ResourceCategory::ExtGState:
        checkSoftMask(entry.get(), element);
        checkExtGStateDictionary(entry.get());
        break;
    case ResourceCategory::Shading: {
        // Only a colour space given as a plain name is matched against the device families here;
        // other spaces leave def null and need no default.
        const std::string family = nameOf(entry.get(), "ColorSpace");
        const char* def = nullptr;
        if (family == "DeviceCMYK") {
            usage.usesDeviceCMYK = true;
            def = "DefaultCMYK";
        } else if (family == "DeviceGray") {
            usage.usesDeviceGray = true;
            def = "DefaultGray";
        } else if (family == "DeviceRGB") {
            usage.usesDeviceRGB = true;
            def = "DefaultRGB";
        }
        // This has to follow the flags set above, because the lookup clears the flag again when
        // the default space exists or, for CMYK in a fix run, can be made.
        if (def)
            if (int r = checkResource(page, ResourceCategory::ColorSpace, def, context, 8, nullptr)) return r;
        break;
    }
    case ResourceCategory::XObject: {
        const std::string subtype = nameOf(entry.get(), "Subtype");
        if (subtype == "Form") {
            // This key and the ones after it follow one pattern: a fix run erases the key from the
            // form itself, a check run adds the error and changes nothing.
            if (entry->hasKey(QXPDFName("OPI"))) {
                if (fixMode) entry->eraseEntry(QXPDFName("OPI"));
                else addError(217);
            }
            if (nameOf(entry.get(), "Subtype2") == "PS") {
                if (fixMode) entry->eraseEntry(QXPDFName("Subtype2"));
                else addError(219);
            }
            if (entry->hasKey(QXPDFName("PS"))) {
                if (fixMode) entry->eraseEntry(QXPDFName("PS"));
                else addError(219);
            }
            if (entry->hasKey(QXPDFName("Ref"))) {
                if (fixMode) entry->eraseEntry(QXPDFName("Ref"));
                else addError(220);
            }
        } else if (subtype == "Image") {
            QXPtr<QXPDFObject> image = entry;
            QXPtr<QXPDFObject> filter = image->getKey(QXPDFName("Filter"));
            // fixMode is tested last, so mustReplaceImageFilter is called in check runs too;
            // moving fixMode to the front would end that.
            if (filter && mustReplaceImageFilter(filter.get()) && fixMode) {
                const int number = image->getObjectId().objectNumber;
                // Keyed by object number, so an image that several pages use is encoded again only
                // once.
                if (!replacedImages.count(number)) {
                    // The data is re-stored in place: every page and form that uses the image
                    // sees it, and its mask, decode array and colour space stay.
                    if (reencodeImageStream(*image)) {
                        // Recorded on success only: after a failure the next content that uses the
                        // image tries again.
                        replacedImages.emplace(number, number);
                        QXPtr<QXPDFObject> now = image->getKey(QXPDFName("Filter"));
                        // The filter is read afresh, since one that still needs replacing is an
                        // error even after a successful call: 222 if it names JPXDecode, otherwise
                        // 221.
                        if (now && mustReplaceImageFilter(now.get())) addError(holdsName(now.get(), "JPXDecode") ? 222 : 221);
                    } else {
                        // The data was not stored again, so the old filter picks the code: 221 if
                        // it names LZWDecode, otherwise 222.
                        addError(holdsName(filter.get(), "LZWDecode") ? 221 : 222);
                    }
                }
            }
            QXPtr<QXPDFObject> space = image->getKey(QXPDFName("ColorSpace"));
            std::string family;
            if (space && space->isName()) {
                family = space->getPDFName().getText();
            } else if (space && space->isArray() && space->getArraySize() > 1 &&
                       space->getArrayItem(0)->getPDFName().getText() == "Indexed") {
                // An indexed image is judged by its base space: [/Indexed /DeviceRGB 255 ...]
                // counts as DeviceRGB.
                QXPtr<QXPDFObject> base = space->getArrayItem(1);
                if (base && base->isName()) family = base->getPDFName().getText();
            }
            std::string def;
            if (family == "DeviceCMYK") {
                usage.usesDeviceCMYK = true;
                def = "DefaultCMYK";
            } else if (family == "DeviceGray") {
                usage.usesDeviceGray = true;
                def = "DefaultGray";
            } else if (family == "DeviceRGB") {
                usage.usesDeviceRGB = true;
                def = "DefaultRGB";
            }
            // For an image in no device space def is empty, and the call returns at its first
            // test. Otherwise it may clear the usage flag set above, so it has to come after it.
            if (int r = checkResource(page, ResourceCategory::ColorSpace, def, context, 4, nullptr)) return r;
            if (image->hasKey(QXPDFName("Alternates"))) {
                if (fixMode) image->eraseEntry(QXPDFName("Alternates"));
                else addError(216);
            }
            if (image->hasKey(QXPDFName("OPI"))) {
                if (fixMode) image->eraseEntry(QXPDFName("OPI"));
                else addError(217);
            }
            // Fix runs drop the key whatever its value, as absence means false. Check runs accept
            // an explicit false and report true or a value that is not a boolean.
            if (QXPtr<QXPDFObject> interpolate = image->getKey(QXPDFName("Interpolate"))) {
                if (fixMode) image->eraseEntry(QXPDFName("Interpolate"));
                else if (!interpolate->isBoolean() || interpolate->isTrue()) addError(218);
            }
            if (QXPtr<QXPDFObject> intent = image->getKey(QXPDFName("Intent"))) {
                // A valid rendering intent stays in both modes; only a wrong name or type is
                // erased or reported.
                const bool valid = intent->isName() && isValidIntent(intent->getPDFName().getText());
                if (!valid) {
                    if (fixMode) image->eraseEntry(QXPDFName("Intent"));
                    else addError(208);
                }
            }
            checkSoftMask(image.get(), element);
        } else if (subtype == "PS") {
            // A PostScript XObject is removed by dropping its name from the resources. The
            // inherited dictionary loses it only when there was neither a resources dictionary nor
            // an owner to copy it into.
            if (fixMode) {
                if (own && own->hasKey(QXPDFName(name))) own->eraseEntry(QXPDFName(name));
                else if (inherited) inherited->eraseEntry(QXPDFName(name));
            } else {
                addError(219);
            }
        }
        break;
    }
    default: break;
    }
    // The mark does two jobs: later uses return at once, and pruneCategory keeps the entry.
    context->markUsed(category, name);
    return 0;
}

// Must run after the content has been walked, because whatever checkResource has not marked by
// then is erased.
void QXPDFFixdUpPDF::pruneResources(QXPDFObject* resources, ContentContext* context) {
    if (!fixMode || !resources) return;
    // A dictionary that more than one page, form, pattern, font or appearance names is never
    // pruned: one owner's walk does not know what the others use.
    const int32_t number = resources->getObjectId().objectNumber;
    // Number 0 means a direct dictionary, which has a single holder, so the tests for sharing are
    // skipped.
    if (number != 0) {
        // This is the worker's own inheritedResources, not the one in the context.
        if (inheritedResources && resources->isSameObject(*inheritedResources)) return;
        if (!resourceOwnersCounted) countResourceOwners();
        auto it = resourceSharers.find(number);
        // A dictionary missing from the count is kept as well, since its owners are unknown.
        if (it == resourceSharers.end() || it->second > 0) return;
    }
    // ColorSpace is left out, so unused colour spaces stay, and with them the default spaces,
    // which checkResource does not mark.
    for (ResourceCategory c : {ResourceCategory::XObject, ResourceCategory::Font, ResourceCategory::ExtGState,
                               ResourceCategory::Pattern, ResourceCategory::Shading})
        pruneCategory(resources, c, context);
}

void QXPDFFixdUpPDF::pruneCategory(QXPDFObject* resources, ResourceCategory category, ContentContext* context) {
    QXPtr<QXPDFObject> dict = categoryOf(resources, category);
    // Without a dictionary for the category there is nothing to prune here, and the context is
    // told to pass its used names on to its parent.
    if (!dict) {
        context->passUsedToParent(category);
        return;
    }
    for (const QXPDFName& key : dict->getKeys())
        if (!context->isUsed(category, key.getText())) dict->eraseEntry(key);
    // A category emptied by the loop goes too, so no empty dictionary is left behind.
    if (dict->getDictionarySize() == 0) resources->eraseEntry(QXPDFName(categoryKey(category)));
}

void QXPDFFixdUpPDF::countResourceOwners() {
    // For every indirect /Resources dictionary: how many objects other than the first name it.
    resourceOwnersCounted = true;
    resourceSharers.clear();
    QPDF* qpdf = document ? QXPDFNS::qpdfOf(*document) : nullptr;
    // The map then stays empty, and pruneResources keeps every indirect dictionary.
    if (!qpdf) return;
    ObjectIndex index;
    index.rebuild(*qpdf);
    for (int i = 0; i < index.getObjectCount(); ++i) {
        QPDFObjectHandle h = qpdf->getObjectByObjGen(index.getObjectByIndex(i));
        // Streams are looked at through their dictionaries, so that forms and patterns count as
        // owners as well as pages.
        QPDFObjectHandle d = h.isStream() ? h.getDict() : h;
        if (!d.isDictionary()) continue;
        QPDFObjectHandle r = d.getKey("/Resources");
        if (!r.isIndirect()) continue;
        // The first owner stores 0 and each further one adds 1: three pages naming the same
        // dictionary give 2, and any value above 0 blocks pruning.
        auto [it, inserted] = resourceSharers.emplace(r.getObjectID(), 0);
        if (!inserted) ++it->second;
    }
}

} // namespace QXPDFFixUpNS
