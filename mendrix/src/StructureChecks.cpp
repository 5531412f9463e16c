// The tagged structure of the A levels: every structure type is a standard one or mapped to one
// through the role map (without a cycle), and every /Lang, of structure elements and of
// marked content, is a language identifier. Marked content also says whether the text it
// encloses has an /ActualText, itself or through its structure element.
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFNumberTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "ContentContext.h"
#include "LevelClasses.h"
#include "WalkUtil.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditMCContainer.h"

namespace QXPDFFixUpNS {

namespace {

constexpr size_t kMaxElements = 1000000;

bool isStandardType(const std::string& type) {
    static const std::set<std::string> standard = {
        "/Document", "/Part", "/Art", "/Sect", "/Div", "/BlockQuote", "/Caption", "/TOC", "/TOCI", "/Index",
        "/NonStruct", "/Private", "/P", "/H", "/H1", "/H2", "/H3", "/H4", "/H5", "/H6", "/L", "/LI", "/Lbl",
        "/LBody", "/Table", "/TR", "/TH", "/TD", "/THead", "/TBody", "/TFoot", "/Span", "/Quote", "/Note",
        "/Reference", "/BibEntry", "/Code", "/Link", "/Annot", "/Ruby", "/RB", "/RT", "/RP", "/Warichu", "/WT",
        "/WP", "/Figure", "/Formula", "/Form"};
    return standard.count(type) > 0;
}

// A type reaches a standard type through the role map, without passing a type twice.
bool mapsToStandard(std::string type, QPDFObjectHandle roleMap) {
    std::set<std::string> seen;
    while (!isStandardType(type)) {
        if (!seen.insert(type).second || !roleMap.isDictionary()) return false;
        QPDFObjectHandle next = roleMap.getKey(type);
        if (!next.isName()) return false;
        type = next.getName();
    }
    return true;
}

// A language identifier: a primary tag of 1 to 8 ASCII letters, then subtags of 1 to 8 letters
// or digits, joined by hyphens. The empty text means unknown and is allowed.
bool isLanguageTag(const std::string& text) {
    if (text.empty()) return true;
    size_t start = 0;
    bool primary = true;
    while (true) {
        size_t end = text.find('-', start);
        if (end == std::string::npos) end = text.size();
        const size_t n = end - start;
        if (n < 1 || n > 8) return false;
        for (size_t i = start; i < end; ++i) {
            const char c = text[i];
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            if (!letter && (primary || !digit)) return false;
        }
        if (end == text.size()) return true;
        primary = false;
        start = end + 1;
    }
}

bool badLang(QPDFObjectHandle dict) {
    QPDFObjectHandle lang = dict.getKey("/Lang");
    return lang.isString() && !isLanguageTag(lang.getUTF8Value());
}

// The structure element a marked-content identifier belongs to, through the parent tree entry
// of the page or form that holds the content; null when there is none.
QPDFObjectHandle structElementOf(QPDFObjectHandle parentTree, QPDFObjectHandle owner, long long mcid) {
    if (!parentTree.isDictionary() || !owner.isDictionary() || mcid < 0) return QPDFObjectHandle();
    QPDFObjectHandle key = owner.getKey("/StructParents");
    QPDF* pdf = parentTree.getOwningQPDF();
    if (!key.isInteger() || !pdf) return QPDFObjectHandle();
    try {
        QPDFNumberTreeObjectHelper tree(parentTree, *pdf, false);
        QPDFObjectHandle elements;
        if (!tree.findObject(key.getIntValue(), elements) || !elements.isArray()) return QPDFObjectHandle();
        if (mcid >= elements.getArrayNItems()) return QPDFObjectHandle();
        return elements.getArrayItem(int(mcid));
    } catch (std::exception&) {
        return QPDFObjectHandle();
    }
}

// An /ActualText on the element or on one of its ancestors covers everything beneath it.
bool hasActualText(QPDFObjectHandle element) {
    std::set<QPDFObjGen> seen;
    for (int depth = 0; depth < 256 && element.isDictionary(); ++depth) {
        if (element.hasKey("/ActualText")) return true;
        if (element.isIndirect() && !seen.insert(element.getObjGen()).second) break;
        element = element.getKey("/P");
    }
    return false;
}

} // namespace

bool QXPDFFixdUpPDF::checkMarkedContent(QXPDFEditNS::QXPDFEditMCContainer* container, ContentContext* context) {
    if (!container->hasProperties()) return false;
    QXPtr<QXPDFObject> properties;
    const std::string name = nameText(container->getPropertiesName());
    if (!name.empty()) {
        for (const QXPtr<QXPDFObject>& resources : {context->resources, context->inheritedResources}) {
            QXPtr<QXPDFObject> lists = entryOf(resources.get(), "Properties");
            if ((properties = entryOf(lists.get(), name.c_str()))) break;
        }
    } else {
        properties = container->getProperties();
    }
    if (!properties || !properties->isDictionary()) return false;
    QPDFObjectHandle list = properties->getHandle();
    if (badLang(list)) addError(704);
    if (list.hasKey("/ActualText")) return true;
    QPDFObjectHandle mcid = list.getKey("/MCID");
    if (!mcid.isInteger() || !context->ownerDictionary) return false;
    QPDFObjectHandle owner = context->ownerDictionary->getHandle();
    if (owner.isStream()) owner = owner.getDict();
    return hasActualText(structElementOf(parentTree, owner, mcid.getIntValue()));
}

void QXPDFFixdUpPDF::checkTaggedStructure(QXPDFObject* catalog) {
    QPDFObjectHandle root = catalog->getHandle();
    if (!root.isDictionary()) return;
    bool badType = false, badLanguage = badLang(root);
    QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
    if (tree.isDictionary()) {
        parentTree = tree.getKey("/ParentTree");
        QPDFObjectHandle roleMap = tree.getKey("/RoleMap");
        std::vector<QPDFObjectHandle> stack{tree.getKey("/K")};
        std::set<QPDFObjGen> seen;
        size_t visited = 0;
        while (!stack.empty() && ++visited < kMaxElements) {
            QPDFObjectHandle node = stack.back();
            stack.pop_back();
            if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
            if (node.isArray()) {
                for (int i = node.getArrayNItems() - 1; i >= 0; --i) stack.push_back(node.getArrayItem(i));
                continue;
            }
            if (!node.isDictionary()) continue;
            // Marked-content and object references are leaves.
            QPDFObjectHandle type = node.getKey("/Type");
            if (type.isNameAndEquals("/MCR") || type.isNameAndEquals("/OBJR")) continue;
            QPDFObjectHandle s = node.getKey("/S");
            if (s.isName() && !mapsToStandard(s.getName(), roleMap)) badType = true;
            badLanguage = badLanguage || badLang(node);
            stack.push_back(node.getKey("/K"));
        }
    }
    if (badType) addError(703);
    if (badLanguage) addError(704);
}

} // namespace QXPDFFixUpNS
