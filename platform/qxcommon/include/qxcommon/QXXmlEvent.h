// What a parser of an XML text reports, one event at a time: element starts (with their
// namespace declarations and attributes) and ends, text, comments and processing instructions.
#pragma once

#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXName.h"

namespace QXCommonNS {

struct QXXmlEventAttribute {
    QXName namespaceURI;
    QXName prefix;
    QXName localName;
    icu::UnicodeString value;
};

struct QXXmlEventDeclaration {
    QXName prefix; // empty for the default namespace
    icu::UnicodeString uri;
};

struct QXXmlEvent {
    enum Kind {
        StartElement,
        EndElement,
        Text,
        Comment,
        ProcessingInstruction
    };
    Kind kind = Text;
    QXName namespaceURI;
    QXName prefix;
    QXName localName; // the target of a processing instruction
    std::vector<QXXmlEventDeclaration> declarations;
    std::vector<QXXmlEventAttribute> attributes;
    icu::UnicodeString text; // text, comment, processing-instruction data
    int line = 0;
};

} // namespace QXCommonNS
