#include "XObjectEntries.h"

#include <exception>

namespace QXPDFEditNS {

namespace {

constexpr int kMaxTreeDepth = 64;

// The page's /Resources, found on the page or on its ancestors.
QPDFObjectHandle resourcesOf(QPDFObjectHandle owner, bool ownerIsPage) {
    QPDFObjectHandle node = owner.isStream() ? owner.getDict() : owner;
    for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
        QPDFObjectHandle r = node.getKey("/Resources");
        if (r.isDictionary() || !ownerIsPage) return r;
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

} // namespace

bool XObjectEntries::contains(QPDFObjectHandle owner, bool ownerIsPage, const std::string& name) {
    try {
        QPDFObjectHandle res = resourcesOf(owner, ownerIsPage);
        if (!res.isDictionary()) return false;
        QPDFObjectHandle xobjects = res.getKey("/XObject");
        return xobjects.isDictionary() && xobjects.hasKey("/" + name);
    } catch (std::exception&) {
        return false;
    }
}

bool XObjectEntries::erase(QPDFObjectHandle owner, bool ownerIsPage, const std::string& name) {
    try {
        if (!(owner.isDictionary() || owner.isStream()) || !contains(owner, ownerIsPage, name)) return false;
        QPDFObjectHandle dict = owner.isStream() ? owner.getDict() : owner;
        // Private copies of /Resources and /XObject: either may be shared with other pages or
        // forms (indirect, inherited, or a direct dictionary shared by a copied stream).
        QPDFObjectHandle res = resourcesOf(owner, ownerIsPage).shallowCopy();
        dict.replaceKey("/Resources", res);
        QPDFObjectHandle xobjects = res.getKey("/XObject").shallowCopy();
        res.replaceKey("/XObject", xobjects);
        xobjects.removeKey("/" + name);
        if (xobjects.getKeys().empty()) res.removeKey("/XObject");
        return true;
    } catch (std::exception&) {
        return false;
    }
}

} // namespace QXPDFEditNS
