// Every object of the document: external stream data and LZW at every level, object streams and
// the size limits of dictionaries and arrays at level 1.
#include <cmath>
#include <cstdlib>

#include <qpdf/QPDFObjectHandle.hh>

#include "LevelClasses.h"
#include "StreamUtil.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// Direct containers nest at most this deep in the descent.
constexpr int kMaxDescent = 256;
// checkDictionary and checkArray share this count, so a dictionary in an array in a dictionary
// makes three levels. Being thread-local, it keeps runs on other threads out of the sum.
thread_local int t_descent = 0;

// The count goes up even when the limit is passed, and the destructor takes it down again on every
// return path, so the two stay balanced. The 256th level still gets ok, the 257th does not.
struct DescentGuard {
    bool ok;
    DescentGuard() : ok(++t_descent <= kMaxDescent) {}
    ~DescentGuard() { --t_descent; }
};

// The implementation limits of PDF/A-1 on one value, reported as the parser's numbers for them.
void checkLimits(QXPDFFixdUpPDF& worker, QPDFObjectHandle value) {
    int number = 0;
    if (value.isInteger()) {
        long long v = value.getIntValue();
        if (v > 2147483647LL) number = 1161;
        if (v < -2147483648LL) number = 1160;
    } else if (value.isReal()) {
        // The sign is dropped first, so -40000.5 gives 1163 just as 40000.5 does. Zero is exempt
        // from the lower bound.
        double v = std::fabs(std::atof(value.getRealValue().c_str()));
        if (v > 32767.0) number = 1163;
        else if (v != 0.0 && v < 1.175e-38) number = 1162;
    } else if (value.isString()) {
        // The limit counts bytes of the decoded string: 65535 pass, 65536 give 1164.
        if (value.getStringValue().size() > 65535) number = 1164;
    } else if (value.isName()) {
        if (value.getName().size() > 128) number = 1051; // the slash and 127 bytes
    }
    if (!number) return;
    QXPDFNS::QXPDFError e;
    e.code = number;
    QXPDFFixdUpPDF::onParserError(&worker, e);
}

} // namespace

// An indirect object is claimed in visitedObjects before its contents are looked at, so shared
// references are checked once and a reference cycle ends here. Direct objects all have number 0
// and are therefore never treated as visited.
int QXPDFFixdUpPDF::checkObject(QXPDFObject* object) {
    const int number = object->getObjectId().objectNumber;
    if (number != 0 && !visitedObjects.insert(number).second) return 0;
    if (object->isStream()) {
        QXPtr<QXPDFObject> dict = object->getStreamDictionary();
        if (dict->hasKey(QXPDFName("F"))) addError(224);
        if (dict->hasKey(QXPDFName("FFilter"))) addError(225);
        if (dict->hasKey(QXPDFName("FDecodeParms"))) addError(226);
        // The external-data keys above are still reported for a replaced stream; its filters and
        // dictionary are not examined.
        if (isReplacedStream(number)) return 0;
        if (hasLZWFilter(*object)) addError(221);
        checkDictionary(object);
    } else if (object->isDictionary()) {
        checkDictionary(object);
        // The page tree's boxes go once every page carries its own.
        if (erasePageTreeBoxes && object->hasKey(QXPDFName("Pages"))) {
            QXPtr<QXPDFObject> pages = object->getKey(QXPDFName("Pages"));
            if (pages && pages->isDictionary()) {
                pages->eraseEntry(QXPDFName("MediaBox"));
                pages->eraseEntry(QXPDFName("CropBox"));
            }
        }
    } else if (object->isArray()) {
        checkArray(object);
    }
    return 0;
}

bool QXPDFFixdUpPDF::isReplacedStream(int objectNumber) const {
    // Number 0 is shared by all direct objects and so cannot identify one.
    return objectNumber != 0 && (pageContentStreams.count(objectNumber) || replacedImages.count(objectNumber));
}

int QXPDFFixdUpPDF::checkDictionary(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDF::checkArray(QXPDFObject*) { return 0; }

int QXPDFFixdUpPDFA_1::checkObject(QXPDFObject* object) {
    QXPDFFixdUpPDF::checkObject(object);
    // Containers are left out because checkDictionary and checkArray test their members one by
    // one.
    if (!object->isDictionary() && !object->isArray()) checkLimits(*this, object->getHandle());
    if (!fixMode && object->isStream()) {
        QXPtr<QXPDFObject> type = object->getKey(QXPDFName("Type"));
        if (type && type->isName() && type->getPDFName() == QXPDFName("ObjStm")) addError(107);
    }
    return 0;
}

int QXPDFFixdUpPDFA_1::checkDictionary(QXPDFObject* object) {
    if (!object->isDictionary()) return 0;
    // 4095 entries pass; with 4096 the finding is added and the entries are not examined.
    if (object->getDictionarySize() > 4095) {
        addError(141);
        return 0;
    }
    DescentGuard guard;
    if (!guard.ok) return 0;
    QPDFObjectHandle dict = object->getHandle();
    // For a stream the keys and raw values come from its dictionary.
    if (dict.isStream()) dict = dict.getDict();
    for (const auto& key : dict.getKeys()) {
        // The key still has its slash here, and the bound equals the one in checkLimits, so a name
        // object is made only for keys that will be reported.
        if (key.size() > 128) checkLimits(*this, QPDFObjectHandle::newName(key));
        QPDFObjectHandle raw = dict.getKey(key);
        // An indirect value gets its limits tested when checkObject receives that object itself.
        if (!raw.isIndirect()) checkLimits(*this, raw);
        // QXPDFName takes the key without its slash: "/Kids" is looked up as "Kids".
        QXPtr<QXPDFObject> value = object->getKey(QXPDFName(key.substr(1)));
        if (value && !value->isStream() && (value->isDictionary() || value->isArray())) checkObject(value.get());
    }
    return 0;
}

int QXPDFFixdUpPDFA_1::checkArray(QXPDFObject* object) {
    if (!object->isArray()) return 0;
    const int size = object->getArraySize();
    // Same pattern as for dictionaries: 8191 items pass, 8192 give 142 and none of them is
    // visited.
    if (size > 8191) {
        addError(142);
        return 0;
    }
    DescentGuard guard;
    if (!guard.ok) return 0;
    QPDFObjectHandle array = object->getHandle();
    for (int i = 0; i < size; ++i) {
        QPDFObjectHandle raw = array.getArrayItem(i);
        if (!raw.isIndirect()) checkLimits(*this, raw);
        QXPtr<QXPDFObject> value = object->getArrayItem(i);
        if (value && !value->isStream() && (value->isDictionary() || value->isArray())) checkObject(value.get());
    }
    return 0;
}

} // namespace QXPDFFixUpNS
