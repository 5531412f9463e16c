// Small helpers of the content walk and its checks.
#pragma once

#include <string>

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFFixUpNS {

// A resource name as UTF-8 text (empty for no name).
inline std::string nameText(const QXCommonNS::QXName& name) {
    std::string out;
    if (!name.isEmpty()) name.toString().toUTF8String(out);
    return out;
}

// dict[key] when dict is a dictionary (or a stream's dictionary) and has the key; else null.
inline QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> entryOf(const QXPDFNS::QXPDFObject* dict, const char* key) {
    if (!dict || !dict->isDictionary()) return nullptr;
    return dict->getKey(QXPDFNS::QXPDFName(key));
}

// The name value of dict[key]; empty when absent or not a name.
inline std::string nameOf(const QXPDFNS::QXPDFObject* dict, const char* key) {
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> v = entryOf(dict, key);
    return v && v->isName() ? v->getPDFName().getText() : std::string();
}

// A value that is the name, or an array holding it.
inline bool holdsName(const QXPDFNS::QXPDFObject* value, const char* name) {
    if (!value) return false;
    if (value->isName()) return value->getPDFName().getText() == name;
    for (int i = 0; i < value->getArraySize(); ++i) {
        QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> v = value->getArrayItem(i);
        if (v && v->isName() && v->getPDFName().getText() == name) return true;
    }
    return false;
}

// dict's /Resources when it is a dictionary; when it is not and create is set, a new empty one
// put in its place; else null.
inline QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> resourcesOf(QXPDFNS::QXPDFObject& dict, bool create) {
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> resources = dict.getKey(QXPDFNS::QXPDFName("Resources"));
    if (resources && resources->isDictionary()) return resources;
    if (!create) return nullptr;
    dict.setKey(QXPDFNS::QXPDFName("Resources"), *QXPDFNS::QXPDFObject::newDictionary());
    return dict.getKey(QXPDFNS::QXPDFName("Resources"));
}

// The four rendering intents PDF defines.
inline bool isValidIntent(const std::string& name) {
    return name == "AbsoluteColorimetric" || name == "Perceptual" || name == "RelativeColorimetric" ||
           name == "Saturation";
}

} // namespace QXPDFFixUpNS
