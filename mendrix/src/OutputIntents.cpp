// Output intents: the PDF/A intents in the catalog are checked, compared with the colour the
// document uses, and in fix runs an intent is made from the caller's profile, invalid or
// superseded intents go, and the findings the repair settles are withdrawn.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>

#include "LevelClasses.h"
#include "StreamUtil.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// 64 shifted left by 20 bits is 67108864 bytes, the largest profile createOutputIntent reads.
constexpr std::streamoff kMaxProfileSize = std::streamoff(64) << 20;

// The position is the index in the array as it was read, used for erasing later; the object number
// tells whether two intents share one profile stream.
struct Accepted {
    int position;
    int objectNumber;
};

} // namespace

// The steps depend on their order: the colour flags are settled first, then the intents are sorted
// into accepted and rejected, and only then is a finding reported or an intent made. Check runs
// stop after step 4. Findings go through addError; the return value is 0 on every path.
int QXPDFFixdUpPDF::checkOutputIntents(QXPDFObject* catalog) {
    // 1: does anything need an intent?
    bool noneNeeded = false, fromMaskedImages = false;
    UsageFlags& u = usage;
    if (!u.usesDeviceRGB && !u.usesDeviceCMYK && !u.usesDeviceGray && !u.alternateUsesDeviceRGB &&
        !u.alternateUsesDeviceCMYK && !u.alternateUsesDeviceGray && !(pageHasTransparencyGroup && pageGroupHasColorSpace)) {
        if (!u.maskedImageHas3Components && !u.maskedImageHas4Components && !u.maskedImageHas1Component) {
            noneNeeded = true;
        } else {
            // Masked images count only when nothing else needs an intent. Their flags are then
            // copied into the shared usage, so the decisions below treat them as device colour;
            // fromMaskedImages remembers the difference.
            u.usesDeviceRGB = u.maskedImageHas3Components;
            u.usesDeviceCMYK = u.maskedImageHas4Components;
            u.usesDeviceGray = u.maskedImageHas1Component;
            fromMaskedImages = true;
        }
    }

    // 2: the PDF/A intents present.
    std::set<int> rejected;
    // A list rather than a set, because step 5 withdraws one finding for each entry and the same
    // code can occur several times.
    std::vector<int> rejectedCodes;
    std::map<int, Accepted> accepted;
    QXPtr<QXPDFObject> intents = catalog->getKey(QXPDFName("OutputIntents"));
    const int count = intents && intents->isArray() ? intents->getArraySize() : 0;
    for (int i = 0; i < count; ++i) {
        // The position is kept for step 6 and the code for step 5; the finding is reported at once
        // and stays if nothing is purged.
        auto reject = [&](int code) {
            rejected.insert(i);
            rejectedCodes.push_back(code);
            addError(code);
        };
        QXPtr<QXPDFObject> intent = intents->getArrayItem(i);
        if (!intent || !intent->isDictionary() || intent->isStream()) continue;
        QXPtr<QXPDFObject> type = intent->getKey(QXPDFName("Type"));
        // A missing /Type is tolerated, while a different one makes the entry no output intent.
        // Entries skipped here or for their /S are neither counted nor erased.
        if (type && !(type->isName() && type->getPDFName() == QXPDFName("OutputIntent"))) continue;
        QXPtr<QXPDFObject> s = intent->getKey(QXPDFName("S"));
        if (!s || !s->isName() || s->getPDFName() != QXPDFName("GTS_PDFA1")) continue;
        QXPtr<QXPDFObject> profile = intent->getKey(QXPDFName("DestOutputProfile"));
        if (!profile) {
            reject(231);
            continue;
        }
        const int objectNumber = profile->getObjectId().objectNumber;
        if (!profile->isStream()) {
            reject(231);
            continue;
        }
        const bool lzw = hasLZWFilter(*profile);
        // Stays 0 when the profile stream has no integer /N. The variable is passed to
        // checkICCProfile by pointer, and what it holds afterwards is the key into accepted.
        int components = 0;
        QXPtr<QXPDFObject> n = profile->getKey(QXPDFName("N"));
        if (n && n->isInteger()) {
            components = int(n->getInteger());
            if (components != 1 && components != 3 && components != 4) {
                reject(243);
                continue;
            }
        }
        std::string data;
        if (!profile->getStreamData(data) || data.empty()) {
            reject(231);
            continue;
        }
        cmsHPROFILE p = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
        if (!p) {
            reject(231);
            continue;
        }
        int r = checkICCProfile(p, &components);
        cmsCloseProfile(p);
        // The results 238 to 242 become the codes 243 to 247, so a result of 238 shares its code
        // with a bad /N above.
        if (r >= 238 && r <= 242) {
            reject(r + 5);
            continue;
        }
        if (lzw) replaceWithoutFilter(*document, *intent, "DestOutputProfile", *profile);
        // The first intent for a component count wins and later ones are rejected with 229. A
        // later one with a different profile object also gets 230, which is noted by hand because
        // its position is already in rejected.
        auto found = accepted.find(components);
        if (found != accepted.end()) {
            reject(229);
            if (found->second.objectNumber != objectNumber) {
                addError(230);
                rejectedCodes.push_back(230);
            }
        } else {
            accepted[components] = {i, objectNumber};
        }
    }
    const bool hasRGB = accepted.count(3), hasCMYK = accepted.count(4), hasGray = accepted.count(1);

    // 3: an empty array goes.
    if (fixMode && intents && intents->isArray() && intents->getArraySize() == 0)
        catalog->eraseEntry(QXPDFName("OutputIntents"));
    // The empty array is already gone, but rejected intents and their findings stay as they are.
    if (noneNeeded) return 0;

    // 4: decide.
    const bool needRGB = u.usesDeviceRGB || u.alternateUsesDeviceRGB;
    // There is no such flag for gray: once any intent is accepted, device gray asks for nothing
    // more. It matters only in the branches without an intent.
    const bool needCMYK = u.usesDeviceCMYK || u.alternateUsesDeviceCMYK;
    // Use in a group takes the place of the plain finding, so 236 and 232 never come together from
    // one call; the alternate-space finding 234 is independent of both.
    auto rgbFindings = [&] {
        if (u.groupUsesDeviceRGB)
            addError(236);
        else if (u.usesDeviceRGB)
            addError(232);
        if (u.alternateUsesDeviceRGB) addError(234);
    };
    auto cmykFindings = [&] {
        if (u.groupUsesDeviceCMYK)
            addError(237);
        else if (u.usesDeviceCMYK)
            addError(233);
        if (u.alternateUsesDeviceCMYK) addError(235);
    };

    if (!fixMode) {
        if (hasRGB && hasCMYK) {
        } else if (hasRGB) {
            if (needCMYK && !u.usesDeviceCMYKWithDefault) cmykFindings();
        } else if (hasCMYK) {
            // No test for need is made here, since rgbFindings looks at the flags itself and adds
            // nothing when they are clear.
            rgbFindings();
        } else if (hasGray) {
            if (needRGB && needCMYK) {
            } else if (needRGB) {
                rgbFindings();
            } else if (needCMYK) {
                cmykFindings();
            }
        } else {
            // Without an accepted intent the findings name no colour family: 227 for direct use,
            // 228 for alternate spaces. Need that comes from masked images alone does not give
            // 227.
            if (!fromMaskedImages && (u.usesDeviceRGB || u.usesDeviceCMYK || u.usesDeviceGray)) addError(227);
            if (u.alternateUsesDeviceRGB || u.alternateUsesDeviceCMYK || u.alternateUsesDeviceGray) addError(228);
        }
        return 0;
    }

    bool dropRGB = false, dropCMYK = false, dropGray = false;
    // Cleared when a needed intent could not be made; the old intents and their findings then both
    // stay.
    bool purge = true;
    // On success the caller's drop flag marks the accepted intent that the new one supersedes. On
    // failure 22 says that no intent was made, and the colour findings follow if asked for.
    auto createRGBOr = [&](bool& drop, bool findings) {
        if (createOutputIntentRGB(catalog)) {
            drop = true;
            return true;
        }
        addError(22);
        if (findings) rgbFindings();
        purge = false;
        return false;
    };
    auto createCMYKOr = [&](bool& drop) {
        if (createOutputIntentCMYK(catalog)) {
            drop = true;
            return true;
        }
        // Code 23 is left out when defaultCMYKFailed is already set; the colour findings are added
        // either way.
        if (!defaultCMYKFailed) addError(23);
        cmykFindings();
        purge = false;
        return false;
    };
    if (hasRGB && hasCMYK) {
    } else if (hasRGB) {
        // An RGB intent is kept as long as RGB is needed, even beside CMYK. Only a document that
        // needs CMYK alone gets a CMYK intent in its place.
        if (!needRGB && needCMYK) createCMYKOr(dropRGB);
    } else if (hasCMYK) {
        if (needRGB) {
            createRGBOr(dropCMYK, true);
        } else if (needCMYK && defaultCMYKFailed) {
            removeAllErrors(25);
        }
    } else if (hasGray) {
        if (needRGB)
            createRGBOr(dropGray, true);
        else if (needCMYK)
            createCMYKOr(dropGray);
    } else {
        // RGB or gray need is served first, with an RGB profile; a CMYK intent is made only when
        // CMYK is the sole need.
        if (u.usesDeviceRGB || u.usesDeviceGray || u.alternateUsesDeviceRGB || u.alternateUsesDeviceGray) {
            if (!createOutputIntentRGB(catalog)) {
                addError(22);
                if (u.usesDeviceRGB || u.usesDeviceGray) addError(227);
                if (u.alternateUsesDeviceRGB || u.alternateUsesDeviceGray) addError(228);
                purge = false;
            }
        } else if (needCMYK) {
            if (createOutputIntentCMYK(catalog)) {
                if (defaultCMYKFailed) removeAllErrors(25);
            } else {
                if (!defaultCMYKFailed) addError(23);
                if (u.usesDeviceCMYK) addError(227);
                if (u.alternateUsesDeviceCMYK) addError(228);
                purge = false;
            }
        }
    }
    if (!purge) return 0;

    // 5: withdraw the findings of the intents that go.
    std::vector<int> codes = rejectedCodes;
    // Each entry of codes removes one finding, the earliest with that code, and is then used up.
    // With {231, 229, 231} two findings 231 and one 229 go, and any further 231 stays.
    for (auto it = errors.begin(); it != errors.end() && !codes.empty();) {
        auto c = std::find(codes.begin(), codes.end(), it->code);
        if (c != codes.end()) {
            codes.erase(c);
            it = errors.erase(it);
        } else {
            ++it;
        }
    }
    // 6: erase them, the highest position first (new intents were appended after them).
    if (dropRGB && hasRGB) rejected.insert(accepted[3].position);
    if (dropCMYK && hasCMYK) rejected.insert(accepted[4].position);
    if (dropGray && hasGray) rejected.insert(accepted[1].position);
    // Read again because createOutputIntent may have put a new array into the catalog. With an
    // accepted RGB intent at 0, a rejected one at 1 and a new CMYK intent at 2, erasing 1 and then
    // 0 leaves just the new one.
    QXPtr<QXPDFObject> array = catalog->getKey(QXPDFName("OutputIntents"));
    if (array && array->isArray())
        for (auto it = rejected.rbegin(); it != rejected.rend(); ++it) array->eraseArrayItem(*it);
    return 0;
}

// A stream that is set takes precedence, and the URI is not tried when that stream fails. The
// stream opened from the URI is owned and closed here; a stream that was set is only borrowed.
bool QXPDFFixdUpPDF::createOutputIntentRGB(QXPDFObject* catalog) {
    if (rgbProfileStream) return createOutputIntent(catalog, rgbProfileStream, 3);
    if (rgbProfileUri.isEmpty()) return false;
    std::unique_ptr<std::istream> in(rgbProfileUri.getIStream());
    return in && createOutputIntent(catalog, in.get(), 3);
}

bool QXPDFFixdUpPDF::createOutputIntentCMYK(QXPDFObject* catalog) {
    if (cmykProfileStream) return createOutputIntent(catalog, cmykProfileStream, 4);
    if (cmykProfileUri.isEmpty()) return false;
    std::unique_ptr<std::istream> in(cmykProfileUri.getIStream());
    return in && createOutputIntent(catalog, in.get(), 4);
}

// Returns false with the catalog untouched if the profile is empty, too large, unreadable, unfit
// for the component count or without a description. The stream is rewound on each call, so it can
// serve several times.
bool QXPDFFixdUpPDF::createOutputIntent(QXPDFObject* catalog, std::istream* profile, int components) {
    // Everything is made and checked before anything goes into the catalog.
    profile->clear();
    profile->seekg(0, std::ios::end);
    std::streamoff size = profile->tellg();
    // A failed tellg gives -1 and is caught here together with an empty stream.
    if (size <= 0 || size > kMaxProfileSize) return false;
    profile->seekg(0, std::ios::beg);
    std::string data(size_t(size), '\0');
    profile->read(data.data(), size);
    if (profile->gcount() != size) return false;

    cmsHPROFILE p = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
    if (!p) return false;
    int count = components;
    // Stricter than for existing intents: any result other than 0 refuses the profile.
    if (checkICCProfile(p, &count) != 0) {
        cmsCloseProfile(p);
        return false;
    }
    // With no buffer the call returns the size needed, in bytes.
    cmsUInt32Number length = cmsGetProfileInfo(p, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length == 0) {
        cmsCloseProfile(p);
        return false;
    }
    // Bytes are turned into characters, plus one zeroed element as a terminator: with a 4-byte
    // wchar_t, 40 bytes give 11 elements.
    std::vector<wchar_t> wide(length / sizeof(wchar_t) + 1, 0);
    cmsGetProfileInfo(p, cmsInfoDescription, "en", "US", wide.data(), cmsUInt32Number(wide.size() * sizeof(wchar_t)));
    cmsCloseProfile(p);
    icu::UnicodeString description;
    for (wchar_t c : wide) {
        if (!c) break;
        description.append(UChar32(c));
    }

    QPDF& qpdf = *QXPDFNS::qpdfOf(*document);
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf, data);
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(components));
    QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
    intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
    intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
    intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newUnicodeString("Custom"));
    std::string utf8;
    description.toUTF8String(utf8);
    intent.replaceKey("/Info", QPDFObjectHandle::newUnicodeString(utf8));
    intent.replaceKey("/DestOutputProfile", stream);

    // Handles share the object they refer to, so the item appended below reaches the catalog's own
    // array.
    QPDFObjectHandle array = QPDFObjectHandle(catalog->getHandle()).getKey("/OutputIntents");
    // An /OutputIntents entry that is missing or not an array is replaced by a new array.
    if (!array.isArray()) {
        array = qpdf.makeIndirectObject(QPDFObjectHandle::newArray());
        QPDFObjectHandle(catalog->getHandle()).replaceKey("/OutputIntents", array);
    }
    // Appending at the end keeps the positions recorded by checkOutputIntents valid for its
    // erasing step.
    array.appendItem(qpdf.makeIndirectObject(intent));
    return true;
}

} // namespace QXPDFFixUpNS
