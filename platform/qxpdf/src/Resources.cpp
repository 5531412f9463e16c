/*
 * Looks up page attributes along the chain of parents and manages the named entries of resource
 * dictionaries. addEntry() is the one function here that changes a document: it finds the
 * resources in force, copies the levels the owner does not hold directly, picks a name with
 * newName() if the proposed one is taken, and attaches the copies last. Lookups go through one
 * category dictionary per resource type, with images and forms sharing one.
 */
#include "Resources.h"

#include <set>

#include "PdfUtil.h"

namespace QXPDFNS::resources {

QPDFObjectHandle inherited(QPDFObjectHandle page, const char* key, bool inheritable) {
    QPDFObjectHandle node = page;
    std::set<QPDFObjGen> seen;
    for (int depth = 0; depth < 64 && util::isDict(node); ++depth) {
        QPDFObjectHandle v = util::get(node, key);
        // A value that throws when examined counts as absent, and the walk goes on to the parent.
        try {
            if (!v.isNull()) return v;
        } catch (std::exception&) {
        }
        if (!inheritable) break;
        QPDFObjGen og = util::objGen(node);
        // Meeting an indirect node twice means the parents form a loop. Direct nodes have no
        // identity to remember, so the depth limit bounds those.
        if (og.isIndirect() && !seen.insert(og).second) break;
        node = util::get(node, "Parent");
    }
    return QPDFObjectHandle::newNull();
}

bool inheritedRect(QPDFObjectHandle page, const char* key, QXPDFRect& out) {
    QPDFObjectHandle node = page;
    std::set<QPDFObjGen> seen;
    for (int depth = 0; depth < 64 && util::isDict(node); ++depth) {
        QXPDFRect r;
        if (util::rect(util::get(node, key), r) && !r.isEmpty()) {
            r.normalize();
            out = r;
            return true;
        }
        QPDFObjGen og = util::objGen(node);
        if (og.isIndirect() && !seen.insert(og).second) break;
        node = util::get(node, "Parent");
    }
    return false;
}

const char* categoryKey(QXPDFResourceType type) {
    switch (type) {
    case QXPDFResourceExtGState: return "ExtGState";
    case QXPDFResourceColorSpace: return "ColorSpace";
    case QXPDFResourcePattern: return "Pattern";
    case QXPDFResourceImage:
    case QXPDFResourceForm: return "XObject";
    case QXPDFResourceFont: return "Font";
    case QXPDFResourceShading: return "Shading";
    case QXPDFResourceProperties: return "Properties";
    }
    return "XObject";
}

const char* namePrefix(QXPDFResourceType type) {
    switch (type) {
    case QXPDFResourceExtGState: return "GS";
    case QXPDFResourceColorSpace: return "CS";
    case QXPDFResourcePattern: return "P";
    case QXPDFResourceImage: return "Im";
    case QXPDFResourceForm: return "Fm";
    case QXPDFResourceFont: return "F";
    case QXPDFResourceShading: return "Sh";
    case QXPDFResourceProperties: return "MC";
    }
    return "R";
}

std::string newName(QPDFObjectHandle resources, QXPDFResourceType type) {
    QPDFObjectHandle category = util::get(resources, categoryKey(type));
    // With Im1 and Im3 present the result is Im2. An empty string means that no number below the
    // limit was free.
    for (int i = 1; i < 1000000; ++i) {
        std::string name = std::string(namePrefix(type)) + std::to_string(i);
        if (util::get(category, name).isNull()) return name;
    }
    return {};
}

std::string findEntry(QPDFObjectHandle resources, QXPDFResourceType type, QPDFObjectHandle object) {
    QPDFObjectHandle category = util::get(resources, categoryKey(type));
    if (!util::isDict(category)) return {};
    try {
        QPDFObjGen og = object.getObjGen();
        for (const auto& key : category.getKeys()) {
            QPDFObjectHandle v = category.getKey(key);
            // An indirect object matches by identity, a direct one by value and then just against
            // direct entries. The returned name loses its leading slash.
            if (og.isIndirect() ? v.getObjGen() == og : (!v.getObjGen().isIndirect() && util::sameValue(v, object)))
                return key.substr(1);
        }
    } catch (std::exception&) {
    }
    return {};
}

std::string addEntry(QPDFObjectHandle owner, bool ownerIsPage, QXPDFResourceType type, const std::string& proposed,
                     QPDFObjectHandle object) {
    try {
        QPDFObjectHandle dict = owner.isStream() ? owner.getDict() : owner;
        QPDFObjectHandle res = ownerIsPage ? inherited(owner, "Resources") : util::get(owner, "Resources");
        // The owner's own, direct /Resources: changed in place once it is, copied once before.
        QPDFObjectHandle held = dict.getKey("/Resources");
        const bool ownRes = held.isDictionary() && !held.isIndirect();
        // The copy is shallow: its category dictionaries are still the ones the source uses, which
        // is why they get a check of their own below.
        QPDFObjectHandle own = ownRes ? held : util::isDict(res) ? res.shallowCopy()
                                                                 : QPDFObjectHandle::newDictionary();
        const char* key = categoryKey(type);
        QPDFObjectHandle category = util::get(own, key);
        // A category counts as the owner's own only inside resources that were already its own. In
        // a fresh shallow copy it still belongs to the source, so writing there would change other
        // pages.
        const bool ownCat = ownRes && category.isDictionary() && !own.getKey(std::string("/") + key).isIndirect();
        QPDFObjectHandle ownCategory = ownCat                   ? category
                                       : util::isDict(category) ? category.shallowCopy()
                                                                : QPDFObjectHandle::newDictionary();
        std::string name = proposed;
        if (!name.empty()) {
            QPDFObjectHandle existing = util::get(ownCategory, name);
            // A direct object has no identity to compare, so a taken name always leads to a new
            // one for it.
            bool same = !existing.isNull() && object.getObjGen().isIndirect() && existing.getObjGen() == object.getObjGen();
            if (!existing.isNull() && !same) name.clear();
        }
        if (name.empty()) name = newName(own, type);
        // Nothing has been written to the owner up to here, so giving up leaves it unchanged.
        if (name.empty()) return {};
        ownCategory.replaceKey("/" + name, object);
        // Handles to dictionaries refer to shared data: levels already owned were changed in
        // place, and just the new copies need attaching.
        if (!ownCat) own.replaceKey(std::string("/") + key, ownCategory);
        if (!ownRes) dict.replaceKey("/Resources", own);
        return name;
    } catch (std::exception&) {
        return {};
    }
}

} // namespace QXPDFNS::resources
