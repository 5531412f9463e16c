// Test helper: an SVG document parsed with libxml2 (no network, no entities) and queried by
// XPath, with the prefixes "s" for SVG and "x" for XLink.
#pragma once

#include <string>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace QXSvgTest {

// Owns the document and its XPath context, hence no copying. A text that does not parse leaves
// both null; the queries then still answer, with "" or -1.
class SvgProbe {
public:
    explicit SvgProbe(const std::string& text) {
        m_doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "figure.svg", nullptr, XML_PARSE_NONET);
        if (m_doc) {
            m_ctx = xmlXPathNewContext(m_doc);
            xmlXPathRegisterNs(m_ctx, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
            xmlXPathRegisterNs(m_ctx, BAD_CAST "x", BAD_CAST "http://www.w3.org/1999/xlink");
        }
    }
    ~SvgProbe() {
        // The context refers to the document, so it goes first.
        if (m_ctx)
            xmlXPathFreeContext(m_ctx);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    SvgProbe(const SvgProbe&) = delete;
    SvgProbe& operator=(const SvgProbe&) = delete;

    bool parsed() const { return m_doc != nullptr; }
    // Gives -1, not 0, for a text that did not parse, so a check for zero matches cannot pass on
    // broken XML.
    int count(const std::string& xpath) const { return static_cast<int>(number("count(" + xpath + ")")); }
    // XPath string() takes the first matching node in document order. A missing attribute and an
    // empty one both give "", so use count() to tell them apart.
    std::string str(const std::string& xpath) const {
        if (!m_ctx)
            return {};
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST("string(" + xpath + ")").c_str(), m_ctx);
        std::string s = r && r->stringval ? reinterpret_cast<const char*>(r->stringval) : "";
        xmlXPathFreeObject(r);
        return s;
    }
    double number(const std::string& xpath) const {
        if (!m_ctx)
            return -1;
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), m_ctx);
        const double v = r ? xmlXPathCastToNumber(r) : -1;
        xmlXPathFreeObject(r);
        return v;
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

} // namespace QXSvgTest
