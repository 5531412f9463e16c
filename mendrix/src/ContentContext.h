// What one walk over a content stream knows: the kind of content, where its resource names
// resolve, the dictionary that holds (or would hold) its /Resources, and the names the walk has
// checked, per resource category. Pruning keeps exactly the names marked used.
#pragma once

#include <array>
#include <set>
#include <string>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFFixUpNS {

enum class ContentKind : int {
    Page = 0,
    Form = 1,
    Pattern = 2,
    Glyph = 3,
    Appearance = 4
};

// The resource categories, in the order pruning and the used sets keep them.
enum class ResourceCategory : int {
    XObject = 0,
    Font,
    ExtGState,
    ColorSpace,
    Pattern,
    Shading,
    Count
};

const char* categoryKey(ResourceCategory category);

struct ContentContext {
    ContentKind kind = ContentKind::Page;
    ContentContext* parent = nullptr; // the content that draws the form (forms only)
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> inheritedResources;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> ownerDictionary;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> resources;
    std::array<std::set<std::string>, size_t(ResourceCategory::Count)> used;
    // Whether the resources were already compared with the inherited ones (checkResource).
    bool resourcesCompared = false;

    bool isUsed(ResourceCategory category, const std::string& name) const {
        return used[size_t(category)].count(name) != 0;
    }
    void markUsed(ResourceCategory category, const std::string& name) { used[size_t(category)].insert(name); }
    void passUsedToParent(ResourceCategory category) {
        if (!parent) return;
        parent->used[size_t(category)].insert(used[size_t(category)].begin(), used[size_t(category)].end());
    }
};

} // namespace QXPDFFixUpNS
