// The tagged structure of the A levels: every structure type is a standard one or mapped to one
// through the role map (without a cycle), and every /Lang is a language identifier.
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "LevelClasses.h"
#include "qxpdf/QXPDFQPDF.h"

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

} // namespace

void QXPDFFixdUpPDF::checkTaggedStructure(QXPDFObject* catalog) {
    QPDFObjectHandle root = catalog->getHandle();
    if (!root.isDictionary()) return;
    bool badType = false, badLanguage = badLang(root);
    QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
    if (tree.isDictionary()) {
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
