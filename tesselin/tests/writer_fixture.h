// Helpers of the PDF-XML writer tests: a conversion over a scripted document into a private
// folder, files read back as text with the namespace declaration folded to "$NS", and XML
// written into a string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlUtil.h>

#include "ScriptedPageSource.h"
#include "kolt_const.h"
#include "kolt_lib.h"

namespace KOLT_WRITER_TEST {

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An XML text without its declaration and final line end, the namespace declaration of the
// "qxp" prefix replaced by "$NS".
inline std::string Fold(std::string text) {
    if (text.rfind("<?xml", 0) == 0) {
        const size_t end = text.find("?>");
        text.erase(0, end == std::string::npos ? text.size() : end + 2);
    }
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
        text.erase(0, 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::string decl = "xmlns:qxp=\"" + QXCommonNS::toUTF8(KOLT_NAMESPACE_URI) + "\"";
    for (size_t at = text.find(decl); at != std::string::npos; at = text.find(decl, at))
        text.replace(at, decl.size(), "$NS");
    return text;
}

// XML written by f into a string, inside a root element "t" that declares the prefix; the
// text between the root's tags is returned.
inline std::string Written(const std::function<void(QXCommonNS::QXXmlSerializer&, const icu::UnicodeString&)>& f) {
    std::ostringstream out;
    auto w = QXCommonNS::QXXmlUtil::createXmlSerializer();
    w->setOutput(out, u"UTF-8");
    w->declarePrefix(KOLT_NAMESPACE_PREFIX, KOLT_NAMESPACE_URI);
    w->startElement(KOLT_NAMESPACE_URI, u"t", KOLT_NAMESPACE_PREFIX);
    f(*w, KOLT_NAMESPACE_URI);
    w->endElement(KOLT_NAMESPACE_URI, u"t");
    EXPECT_TRUE(w->endDocument()) << w->getErrorMessage();
    std::string text = Fold(out.str());
    const std::string open = "<qxp:t $NS>";
    if (text.rfind(open, 0) == 0 && text.size() >= open.size() + 8)
        return text.substr(open.size(), text.size() - open.size() - 8);
    return text == "<qxp:t $NS/>" ? std::string() : text;
}

using CatalogEntries = std::vector<std::tuple<std::string, std::string, std::string>>;

class WriterConversion {
public:
    explicit WriterConversion(ScriptedDocument doc, int options = 0)
        : lib(std::make_unique<ScriptedPageSource>(std::move(doc), log)) {
        lib.SetOutFolder(dir.UPath() + u"/out");
        lib.SetBaseName(u"doc");
        lib.SetOptions(options);
    }
    std::filesystem::path Out(const std::string& name = "") const {
        return std::filesystem::path(dir.Path()) / "out" / name;
    }
    int Convert() {
        std::istringstream in("%PDF-1.7");
        return lib.Convert(&in);
    }
    std::string File(const std::string& name) const { return Fold(ReadBytes(Out(name))); }
    // (href, file-type, id) of every catalog entry.
    CatalogEntries Catalog() const {
        CatalogEntries entries;
        std::ifstream in(Out("doc_catalog.xml"), std::ios::binary);
        auto parser = QXCommonNS::QXXmlUtil::createXmlParser();
        parser->setInput(&in);
        const icu::UnicodeString& ns = KOLT_NAMESPACE_URI;
        for (int e = parser->next(); e != QXCommonNS::QXXmlParser::END_DOCUMENT; e = parser->next()) {
            if (e != QXCommonNS::QXXmlParser::START_TAG || parser->getName().toString() != u"content")
                continue;
            auto attr = [&](const char16_t* n) {
                return QXCommonNS::toUTF8(parser->getAttributeValue(ns, icu::UnicodeString(n)));
            };
            entries.emplace_back(attr(u"href"), attr(u"file-type"), attr(u"id"));
        }
        return entries;
    }

    std::shared_ptr<ScriptedLog> log = std::make_shared<ScriptedLog>();
    TempDir dir;
    CKOLT_Lib lib;
};

inline ScriptedDocument OnePage(std::vector<ScriptedItem> items = {}) {
    ScriptedDocument doc;
    ScriptedPage page;
    page.items = std::move(items);
    doc.pages.push_back(page);
    return doc;
}

} // namespace KOLT_WRITER_TEST
