// A tree or an event stream written out as one line per node, so that two readings of the
// same XML can be compared as strings.
#pragma once

#include <string>

#include <qxcommon/QXNode.h>

namespace CorvaneFuzz {

struct XmlTreeText {
    // Elements (names, namespace, attributes in order) and text; comments and processing
    // instructions too when withMarkup is set. Attribute and text values are written escaped.
    static std::string ofTree(const QXCommonNS::QXNode& top, bool withMarkup);

    // The pieces, for writing the same lines from pull-parser events.
    static std::string startLine(int depth, const QXCommonNS::QXName& ns, const QXCommonNS::QXName& prefix,
                                 const QXCommonNS::QXName& local);
    static std::string attributeLine(int depth, const QXCommonNS::QXName& ns, const QXCommonNS::QXName& local,
                                     const icu::UnicodeString& value);
    static std::string textLine(int depth, const icu::UnicodeString& text);
    static std::string endLine(int depth);
};

} // namespace CorvaneFuzz
