#include "ReaderNameTable.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace QXPDFXMLReaderNS {

using QXCommonNS::QXName;

namespace {

const char16_t* const kTexts[] = {
    u"",
    QXPDFXML::kNamespaceUri,
    QXPDFXML::kPrefix,
    QXPDFXML::kExtensionPrefix,
#define READER_NAME_TEXT(id, text) text,
    QXPDFXML_NUMBERED_NAMES(READER_NAME_TEXT)
#undef READER_NAME_TEXT
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == ReaderNameTable::SIZE);

struct Table {
    std::vector<icu::UnicodeString> texts;
    std::vector<QXName> names;
    // Atom of an interned text to its first id.
    std::unordered_map<uint32_t, NameId> ids;
    // The same by text, so that looking up a value read from a file interns nothing.
    std::map<icu::UnicodeString, NameId> idsByText;

    Table() {
        QXCommonNS::QXNameTable::addRefSharedNameTable();
        texts.reserve(ReaderNameTable::SIZE);
        names.reserve(ReaderNameTable::SIZE);
        for (NameId id = 0; id < ReaderNameTable::SIZE; ++id) {
            texts.emplace_back(kTexts[id]);
            names.emplace_back(texts.back());
            if (id > 0) {
                ids.emplace(names.back().getAtom(), id);
                idsByText.emplace(texts.back(), id);
            }
        }
    }
};

const Table& table() {
    static const Table t;
    return t;
}

// Built when the library is loaded, so later lookups only read it.
[[maybe_unused]] const Table& kLoaded = table();

const icu::UnicodeString kEmpty;

} // namespace

const icu::UnicodeString& ReaderNameTable::text(NameId id) {
    if (id < 0 || id >= SIZE)
        return kEmpty;
    return table().texts[static_cast<size_t>(id)];
}

QXName ReaderNameTable::name(NameId id) {
    if (id < 0 || id >= SIZE)
        return QXName();
    return table().names[static_cast<size_t>(id)];
}

NameId ReaderNameTable::idOf(const QXName& name) {
    if (name.isEmpty())
        return N_NONE;
    const auto& ids = table().ids;
    const auto it = ids.find(name.getAtom());
    return it == ids.end() ? N_NONE : it->second;
}

NameId ReaderNameTable::idOf(const icu::UnicodeString& text) {
    const auto& ids = table().idsByText;
    const auto it = ids.find(text);
    return it == ids.end() ? N_NONE : it->second;
}

NameId ReaderNameTable::idOf(const QXCommonNS::QXValue& value) {
    return idOf(value.getStringValue());
}

} // namespace QXPDFXMLReaderNS
