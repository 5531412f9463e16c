/*
 * Inspects streams through the QXPDF wrappers and rewrites them through the QPDF handles
 * underneath. Two ways of rewriting exist: replaceWithoutFilter and newStream create a new stream
 * object, while reencodeImageStream changes the data inside the existing one. The latter uses
 * flateCompress when an image comes back as raw samples. Failures are reported by false or null.
 */
#include "StreamUtil.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>

#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

bool hasLZWFilter(const QXPDFNS::QXPDFObject& stream) {
    if (!stream.isStream()) return false;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> dict = stream.getStreamDictionary();
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> filter = dict ? dict->getKey(QXPDFName("Filter")) : nullptr;
    if (!filter) return false;
    if (filter->isName()) return filter->getPDFName() == QXPDFNS::QXPDFNameEnum::LZWDecode;
    // Any position counts: [/ASCII85Decode /LZWDecode] matches at i = 1.
    for (int i = 0; i < filter->getArraySize(); ++i) {
        auto f = filter->getArrayItem(i);
        if (f && f->isName() && f->getPDFName() == QXPDFNS::QXPDFNameEnum::LZWDecode) return true;
    }
    return false;
}

bool replaceWithoutFilter(QXPDFNS::QXPDF& document, QXPDFNS::QXPDFObject& owner, const std::string& key,
                          const QXPDFNS::QXPDFObject& stream) {
    std::string data;
    QPDF* qpdf = QXPDFNS::qpdfOf(document);
    // Decoding comes before any object is made, so a failure here leaves the owner as it was.
    if (!qpdf || !stream.getStreamData(data)) return false;
    QPDFObjectHandle made = QPDFObjectHandle::newStream(qpdf, data);
    QPDFObjectHandle oldDict = QPDFObjectHandle(stream.getHandle()).getDict();
    QPDFObjectHandle newDict = made.getDict();
    for (const auto& k : oldDict.getKeys()) {
        // Both entries describe the old encoded bytes and would be wrong for the decoded data.
        if (k == "/Filter" || k == "/Length") continue;
        newDict.replaceKey(k, oldDict.getKey(k).shallowCopy());
    }
    // The key comes without its slash. Only this owner is redirected; other references to the old
    // stream still reach the old object.
    QPDFObjectHandle(owner.getHandle()).replaceKey("/" + key, made);
    return true;
}

QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> newStream(QXPDFNS::QXPDF& document, const std::string& data) {
    QPDF* qpdf = QXPDFNS::qpdfOf(document);
    if (!qpdf) return nullptr;
    try {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(qpdf, data);
        return QXCommonNS::makeQX<QXPDFNS::QXPDFObject>(document.getDocData(), stream);
    } catch (std::exception&) {
        return nullptr;
    }
}

std::string flateCompress(std::string_view data) {
    std::string out;
    Pl_String sink("flate out", nullptr, out);
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Deflate holds back output until it is finished; without this call the result would be cut
    // short.
    flate.finish();
    return out;
}

bool reencodeImageStream(QXPDFNS::QXPDFObject& stream) {
    if (!stream.isStream()) return false;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFImage> image = QXPDFNS::QXPDFImage::fromXObject(stream, nullptr);
    if (!image) return false;
    std::string data;
    QXPDFNS::QXPDFImageDataKind kind = image->getResultStream(data);
    const char* filter = nullptr;
    // Raw samples have had their filters undone, so old parameters such as a predictor must not be
    // applied again. JPXDecode takes no parameters.
    bool keepParms = true;
    switch (kind) {
    case QXPDFNS::QXPDFImageDataKind::Raw:
        filter = "/FlateDecode";
        keepParms = false;
        data = flateCompress(data);
        break;
    // For example, [/ASCII85Decode /DCTDecode] yields JPEG bytes, stored under /DCTDecode alone.
    case QXPDFNS::QXPDFImageDataKind::JPEG: filter = "/DCTDecode"; break;
    case QXPDFNS::QXPDFImageDataKind::JPX:
        filter = "/JPXDecode";
        keepParms = false;
        break;
    case QXPDFNS::QXPDFImageDataKind::JBIG2: filter = "/JBIG2Decode"; break;
    case QXPDFNS::QXPDFImageDataKind::CCITT: filter = "/CCITTFaxDecode"; break;
    default: return false;
    }
    QPDFObjectHandle parms = QPDFObjectHandle::newNull();
    if (keepParms) {
        QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> p = image->getDecodeParms();
        if (p && p->isDictionary()) parms = QPDFObjectHandle(p->getHandle()).shallowCopy();
    }
    try {
        QPDFObjectHandle h = stream.getHandle();
        h.replaceStreamData(data, QPDFObjectHandle::newName(filter), parms);
        // Stale parameters left here would be applied to data they no longer describe.
        if (parms.isNull()) h.getDict().removeKey("/DecodeParms");
    } catch (std::exception&) {
        return false;
    }
    return true;
}

} // namespace QXPDFFixUpNS
