// ICC profiles: loading and checking a profile, the level's rules for output-intent profiles,
// and /DefaultCMYK colour spaces made from the caller's CMYK profile.
#include <memory>
#include <new>
#include <string>

#include <qpdf/QPDF.hh>

#include "LevelClasses.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// A profile larger than this is not read.
constexpr std::streamoff kMaxProfileSize = std::streamoff(64) << 20;

// The whole stream from its start; false when it cannot be read or is too large.
bool readAll(std::istream& in, std::string& out) {
    // Clears end-of-file and fail flags left by an earlier read. Without it the seek would fail
    // when the same stream is read again, as can happen when several dictionaries get a
    // /DefaultCMYK from one cmykProfileStream.
    in.clear();
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // A stream that cannot seek reports position -1, which the first test catches. The cap also
    // keeps the size within cmsUInt32Number, to which the callers cast it.
    if (size < 0 || size > kMaxProfileSize) return false;
    in.seekg(0, std::ios::beg);
    out.resize(size_t(size));
    if (size > 0) in.read(out.data(), size);
    return in.gcount() == size;
}

// Packs four characters with the first in the highest byte, as ICC signatures are compared: "RGB "
// gives 0x52474220. Shorter names need their trailing space, since the parameter takes exactly
// four characters and the terminator.
constexpr cmsUInt32Number sig(const char (&s)[5]) {
    return (cmsUInt32Number(uint8_t(s[0])) << 24) | (cmsUInt32Number(uint8_t(s[1])) << 16) |
           (cmsUInt32Number(uint8_t(s[2])) << 8) | cmsUInt32Number(uint8_t(s[3]));
}

bool acceptedColorSpace(cmsUInt32Number space) {
    static const cmsUInt32Number fixed[] = {
        sig("XYZ "),
        sig("Lab "),
        sig("Luv "),
        sig("YCbr"),
        sig("Yxy "),
        sig("RGB "),
        sig("GRAY"),
        sig("HSV "),
        sig("HLS "),
        sig("CMYK"),
        sig("CMY "),
        sig("LuvK"),
        sig("nmcl"),
    };
    for (cmsUInt32Number s : fixed)
        if (s == space) return true;
    // Multi-channel spaces have two spellings built around one hex digit: the digit 4 gives "MCH4"
    // and "4CLR".
    const char digits[] = "123456789ABCDEF";
    for (const char* d = digits; *d; ++d) {
        char mch[5] = {'M', 'C', 'H', *d, 0};
        char clr[5] = {*d, 'C', 'L', 'R', 0};
        if (space == sig(mch) || space == sig(clr)) return true;
    }
    return false;
}

} // namespace

int QXPDFFixdUpPDF::loadICCProfile(std::istream* stream, int components) {
    try {
        std::string data;
        if (!stream || !readAll(*stream, data) || data.empty()) return 41;
        cmsHPROFILE profile = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
        if (!profile) return 41;
        // The check gets a copy, so a count filled in for 0 is not handed back to the caller.
        int count = components;
        int r = checkICCColorSpace(profile, &count);
        cmsCloseProfile(profile);
        return r;
    } catch (std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to stay first for 90 to
        // be returned.
        return 90;
    } catch (std::exception&) {
        return 91;
    }
}

int QXPDFFixdUpPDF::checkICCColorSpace(cmsHPROFILE profile, int* components) {
    cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    int channels = int(cmsChannelsOf(space));
    if (channels != 1 && channels != 3 && channels != 4) return 238;
    // A count of 0 means not known yet and is filled in from the profile, even if the colour space
    // is then refused with 241. Any other count must agree: 4 expected with an RGB profile of 3
    // channels gives 238.
    if (*components == 0)
        *components = channels;
    else if (*components != channels)
        return 238;
    return acceptedColorSpace(space) ? 0 : 241;
}

namespace {

int checkLevelProfile(cmsHPROFILE profile, int* components, unsigned refusedMajor, int versionCode) {
    // The major version is the top byte: 0x04300000 gives 4, which level 1 refuses with 239 and
    // level 2 lets through, its limit being 5.
    const unsigned major = (cmsGetEncodedICCversion(profile) >> 24) & 0xFF;
    if (major >= refusedMajor) return versionCode;
    const cmsProfileClassSignature cls = cmsGetDeviceClass(profile);
    if (cls != cmsSigDisplayClass && cls != cmsSigOutputClass) return 242;
    return QXPDFFixdUpPDF::checkICCColorSpace(profile, components);
}

} // namespace

int QXPDFFixdUpPDF::checkICCProfile(cmsHPROFILE profile, int* components) {
    return checkICCColorSpace(profile, components);
}

int QXPDFFixdUpPDFA_1::checkICCProfile(cmsHPROFILE profile, int* components) {
    return checkLevelProfile(profile, components, 4, 239);
}

int QXPDFFixdUpPDFA_2::checkICCProfile(cmsHPROFILE profile, int* components) {
    return checkLevelProfile(profile, components, 5, 240);
}

bool QXPDFFixdUpPDF::createDefaultCMYK(QXPDFObject* colorSpaceDictionary) {
    // A stream set by the caller wins over the URI. The returns below for a missing or unopened
    // URI leave defaultCMYKCreated as it was.
    if (cmykProfileStream) return addDefaultCMYK(colorSpaceDictionary, cmykProfileStream);
    if (cmykProfileUri.isEmpty()) return false;
    std::unique_ptr<std::istream> in(cmykProfileUri.getIStream());
    if (!in) return false;
    try {
        return addDefaultCMYK(colorSpaceDictionary, in.get());
    } catch (std::bad_alloc&) {
        throw;
    } catch (std::exception&) {
        return false;
    }
}

bool QXPDFFixdUpPDF::addDefaultCMYK(QXPDFObject* colorSpaceDictionary, std::istream* profile) {
    // The colour space is made whole before it goes into the dictionary, so a profile that
    // cannot be read leaves the dictionary as it was.
    std::string data;
    bool ok = profile && readAll(*profile, data) && !data.empty();
    if (ok) {
        // Opened just to prove that the bytes parse as a profile; the bytes themselves go into the
        // PDF, so the handle is closed at once.
        cmsHPROFILE p = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
        ok = p != nullptr;
        if (p) cmsCloseProfile(p);
    }
    if (ok) {
        // One profile stream serves every /DefaultCMYK of the run made from the same bytes.
        QPDF& qpdf = *QXPDFNS::qpdfOf(*document);
        if (!defaultCMYKProfile.isStream() || defaultCMYKProfileBytes != data) {
            defaultCMYKProfile = QPDFObjectHandle::newStream(&qpdf, data);
            defaultCMYKProfile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
            defaultCMYKProfileBytes = data;
        }
        QPDFObjectHandle stream = defaultCMYKProfile;
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        array.appendItem(QPDFObjectHandle::newName("/ICCBased"));
        array.appendItem(stream);
        QPDFObjectHandle(colorSpaceDictionary->getHandle()).replaceKey("/DefaultCMYK", array);
    }
    // Holds the outcome of the latest call, so a failure after a success sets it back to false.
    defaultCMYKCreated = ok;
    return ok;
}

} // namespace QXPDFFixUpNS
