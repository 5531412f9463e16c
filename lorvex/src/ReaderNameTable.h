// The fixed vocabulary of PDF-XML: 197 texts, each with a NameId, so that element names are
// compared as integers. Entry 0 is the empty text and stands for any name outside the table.
#pragma once

#include <cstdint>

#include <unicode/unistr.h>

#include <qxcommon/QXName.h>
#include <qxcommon/QXValue.h>
#include <tesselin/PDFXMLVocabulary.h>

namespace QXPDFXMLReaderNS {

using NameId = int32_t;

enum ReaderNameIds : NameId {
    N_NONE = 0,
    N_NAMESPACE = 1,
    N_PREFIX_QXP = 2,
    N_PREFIX_QXPX = 3,
#define READER_NAME_ID(id, text) id,
    QXPDFXML_NUMBERED_NAMES(READER_NAME_ID)
#undef READER_NAME_ID
    N_COUNT,
};
static_assert(N_COUNT == 197);

class ReaderNameTable {
public:
    static constexpr int SIZE = N_COUNT;

    // The text of an id; empty for an id outside the table.
    static const icu::UnicodeString& text(NameId id);
    // The interned name of an id's text.
    static QXCommonNS::QXName name(NameId id);
    // The id of a text; the first id when a text stands in the table more than once; 0 when
    // the text is not in the table.
    static NameId idOf(const QXCommonNS::QXName& name);
    static NameId idOf(const icu::UnicodeString& text);
    static NameId idOf(const QXCommonNS::QXValue& value);
};

} // namespace QXPDFXMLReaderNS
