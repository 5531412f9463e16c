// Walks the input with the pull parser over a memory stream, reading every attribute, and
// checks the events against the tree the document loader builds from the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXMemStream.h>
#include <qxcommon/QXXmlException.h>
#include <qxcommon/QXXmlUtil.h>

#include "XmlTreeText.h"

using namespace QXCommonNS;
using CorvaneFuzz::XmlTreeText;

namespace {

[[noreturn]] void fault(const char* what, const std::string& a = {}, const std::string& b = {}) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// The events as tree lines; false when the parser refused the input.
bool pullEvents(QXXmlParser& parser, std::string& out) {
    // Number of open elements, counted here independently of the parser so that getDepth can be
    // checked against it.
    int depth = 0;
    try {
        for (int event = parser.next(); event != QXXmlParser::END_DOCUMENT; event = parser.next()) {
            // fault aborts instead of throwing, so the catch below cannot mistake a failed check
            // for a refused input.
            if (parser.getEventType() != event) fault("getEventType differs from what next returned");
            switch (event) {
            case QXXmlParser::START_TAG: {
                // The count goes up before the comparison, so the root starts at depth 1. For
                // <a><b/></a> the start tags are at 1 and 2, and the end tags at 2 and 1.
                if (parser.getDepth() != ++depth) fault("depth at a start tag is off");
                out += XmlTreeText::startLine(depth, parser.getNamespace(), parser.getPrefix(), parser.getName());
                const int count = parser.getAttributeCount();
                if (count < 0) fault("negative attribute count");
                for (int i = 0; i < count; ++i) {
                    const QXName ns = parser.getAttributeNamespace(i), local = parser.getAttributeName(i);
                    const icu::UnicodeString value = parser.getAttributeValueAt(i);
                    if (local.isEmpty()) fault("an attribute without a name");
                    // A lookup by name finds the first attribute of that name.
                    int first = 0;
                    while (parser.getAttributeName(first) != local || parser.getAttributeNamespace(first) != ns) ++first;
                    // The search above needs no bound: attribute i matches itself, so it stops at
                    // i at the latest. Comparing with the first match rather than with value keeps
                    // the check valid should a name and namespace occur twice.
                    if (parser.getAttributeValue(ns, local) != parser.getAttributeValueAt(first))
                        fault("lookup by name gives another value");
                    out += XmlTreeText::attributeLine(depth, ns, local, value);
                }
                // Indexes just past either end must give an empty name, and the one past the last
                // an empty value, instead of reading outside the list.
                if (!parser.getAttributeName(count).isEmpty() || !parser.getAttributeName(-1).isEmpty() ||
                    !parser.getAttributeValueAt(count).isEmpty())
                    fault("an attribute outside the list");
                break;
            }
            case QXXmlParser::END_TAG:
                if (depth <= 0) fault("an end tag without a start tag");
                if (parser.getDepth() != depth) fault("depth at an end tag is off");
                // The line takes the depth of the element being closed, and only then does the
                // count drop, which matches the depth its start line was given.
                out += XmlTreeText::endLine(depth--);
                break;
            case QXXmlParser::TEXT:
                // White space before or after the root element must therefore not be reported as a
                // text event.
                if (depth <= 0) fault("text outside the root element");
                if (parser.getDepth() != depth) fault("depth at text is off");
                // The attributes of the last start tag must be gone by the time its text is
                // reported.
                if (parser.getAttributeCount() != 0) fault("attributes outside a start tag");
                out += XmlTreeText::textLine(depth, parser.getText());
                break;
            default:
                fault("unknown event");
            }
        }
    } catch (const QXXmlException&) {
        // A refusal must leave the parser at the end for good. These calls stand outside the try
        // block, so an exception from next here would leave the function and end the run as a
        // failure. The lines gathered so far stay in out, but the caller does not compare them
        // after a refusal.
        if (parser.getEventType() != QXXmlParser::END_DOCUMENT) fault("a refused input does not end the events");
        if (parser.next() != QXXmlParser::END_DOCUMENT) fault("events go on after a refusal");
        return false;
    }
    if (depth != 0) fault("elements left open at the end");
    // Asking again after the end must repeat the end, not restart or throw.
    if (parser.next() != QXXmlParser::END_DOCUMENT) fault("events go on after the end");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared before the parser, so it is destroyed after it and the pointer given to setInput
    // stays valid for the parser's whole life.
    QXMemStream in(data, static_cast<int64_t>(size));
    QXPtr<QXXmlParser> parser = QXXmlUtil::createXmlParser();
    if (!parser->setInput(&in)) fault("setInput refused a stream");
    if (parser->getEventType() != QXXmlParser::START_DOCUMENT) fault("no start of document");
    std::string events;
    const bool pulled = pullEvents(*parser, events);

    auto doc = makeQX<QXDocument>();
    bool loaded = true;
    try {
        doc->loadFromMemory(reinterpret_cast<const char*>(data), size);
    } catch (const QXXmlException&) {
        loaded = false;
    }
    // Both readers must agree on whether the input is well formed; if both refuse it, there is
    // nothing further to compare.
    if (pulled != loaded) fault(pulled ? "the loader refuses what the pull parser reads" : "the pull parser refuses what the loader reads");
    if (loaded) {
        // The two sides are compared as plain strings, so the lines pullEvents builds and those of
        // ofTree must keep exactly the same format and order.
        const std::string tree = XmlTreeText::ofTree(*doc, false);
        // Comments split text into pieces that the tree keeps as separate nodes too.
        if (tree != events) fault("pull events differ from the loaded tree", events, tree);
    }
    return 0;
}
