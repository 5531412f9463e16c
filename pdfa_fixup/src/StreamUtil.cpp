/*
 * Finds streams whose dictionary names the LZW filter, and replaces a stream with one that holds
 * its decoded data. The search only reads; the replacement builds a new stream in the same
 * document and hangs it under the owner's key.
 */
#include "StreamUtil.h"

#include <qpdf/QPDF.hh>

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

bool hasLZWFilter(const QXPDFNS::QXPDFObject& stream) {
    if (!stream.isStream()) return false;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> dict = stream.getStreamDictionary();
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> filter = dict ? dict->getKey(QXPDFName("Filter")) : nullptr;
    if (!filter) return false;
    if (filter->isName()) return filter->getPDFName() == QXPDFNS::QXPDFNameEnum::LZWDecode;
    // Several filters form an array, and LZW may stand at any place in it.
    for (int i = 0; i < filter->getArraySize(); ++i) {
        auto f = filter->getArrayItem(i);
        if (f && f->isName() && f->getPDFName() == QXPDFNS::QXPDFNameEnum::LZWDecode) return true;
    }
    return false;
}

bool replaceWithoutFilter(QXPDFNS::QXPDF& document, QXPDFNS::QXPDFObject& owner, const std::string& key,
                          const QXPDFNS::QXPDFObject& stream) {
    std::string data;
    QPDF* qpdf = document.getQPDF();
    // Returns before anything is changed, so the owner keeps its old stream.
    if (!qpdf || !stream.getStreamData(data)) return false;
    QPDFObjectHandle made = QPDFObjectHandle::newStream(qpdf, data);
    QPDFObjectHandle oldDict = QPDFObjectHandle(stream.getHandle()).getDict();
    QPDFObjectHandle newDict = made.getDict();
    for (const auto& k : oldDict.getKeys()) {
        // Both entries describe the encoded bytes, not the new data.
        if (k == "/Filter" || k == "/Length") continue;
        newDict.replaceKey(k, oldDict.getKey(k).shallowCopy());
    }
    // The key comes without its slash.
    QPDFObjectHandle(owner.getHandle()).replaceKey("/" + key, made);
    return true;
}

} // namespace QXPDFFixUpNS
