// The Info dictionary against the XMP metadata (level 1): validate runs report each entry that
// disagrees; fix runs write Info's values into both.
#include "LevelClasses.h"
#include "Metadata.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;
using icu::UnicodeString;

int QXPDFFixdUpPDF::checkDocumentInfo() { return 0; }

namespace {

enum class Rule {
    AnyEntry,
    EveryEntry,
    Equal
};

bool agrees(Rule rule, const UnicodeString& value, const std::vector<UnicodeString>& entries) {
    switch (rule) {
    case Rule::AnyEntry:
        for (const auto& e : entries)
            if (e == value) return true;
        return false;
    case Rule::EveryEntry:
        for (const auto& e : entries)
            if (e != value) return false;
        return true;
    case Rule::Equal: return !entries.empty() && entries.front() == value;
    }
    return false;
}

std::vector<UnicodeString> texts(const std::vector<LangText>& items) {
    std::vector<UnicodeString> out;
    for (const auto& i : items) out.push_back(i.text);
    return out;
}

// The Info date and the XMP date name the same instant (the texts may differ in precision and
// in how a zero offset is written).
bool sameDate(const QXPDFDate& info, const UnicodeString& xmp) {
    if (info.toMetadataString() == xmp) return true;
    const std::string pdf = QXPDFDate::fromMetadataString(xmp);
    return !pdf.empty() && info.sameInstant(QXPDFDate(pdf));
}

} // namespace

int QXPDFFixdUpPDFA_1::checkDocumentInfo() {
    QXPDFDocumentInfo* info = metadata->getDocumentInfo();
    if (!info) return 0;
    QXPDFMetadataInfo* record = metadata->getMetadataInfo();
    uint32_t mask = 0;

    struct Entry {
        const char* key;
        uint32_t bit;
        int code;
        Rule rule;
    };
    const Entry entries[] = {
        {"Title", InfoTitle, 121, Rule::AnyEntry},
        {"Author", InfoAuthor, 122, Rule::EveryEntry},
        {"Subject", InfoSubject, 123, Rule::AnyEntry},
        {"Keywords", InfoKeywords, 124, Rule::Equal},
        {"Creator", InfoCreator, 125, Rule::Equal},
        {"Producer", InfoProducer, 126, Rule::Equal},
    };
    for (const Entry& e : entries) {
        QXPtr<QXPDFObject> value = info->dictionary->getKey(QXPDFName(e.key));
        if (!value) continue;
        std::vector<UnicodeString> xmp;
        if (record) {
            switch (e.bit) {
            case InfoTitle: xmp = texts(record->titles); break;
            case InfoAuthor: xmp = record->authors; break;
            case InfoSubject: xmp = texts(record->descriptions); break;
            case InfoKeywords: xmp = {record->keywords}; break;
            case InfoCreator: xmp = {record->creatorTool}; break;
            case InfoProducer: xmp = {record->producer}; break;
            }
        }
        if (!value->isString()) {
            if (!fixMode) {
                if (record) addError(e.code);
                continue;
            }
            // The value is taken from the metadata.
            UnicodeString* field = info->textField(e.bit);
            if (e.bit == InfoTitle || e.bit == InfoAuthor || e.bit == InfoSubject) {
                if (xmp.empty()) continue;
                *field = xmp.front();
            } else {
                if (!record) continue;
                *field = xmp.front();
            }
            mask |= e.bit;
            continue;
        }
        const UnicodeString& text = *info->textField(e.bit);
        bool same = record ? agrees(e.rule, text, xmp) : e.bit == InfoAuthor;
        if (same) continue;
        if (fixMode)
            mask |= e.bit;
        else if (record)
            addError(e.code);
    }
    if (info->dictionary->hasKey(QXPDFName("CreationDate")) && info->creationDate.isValidDate()) {
        if (!record || !sameDate(info->creationDate, record->createDate)) {
            if (fixMode)
                mask |= InfoCreationDate;
            else if (record)
                addError(127);
        }
    }
    // A fix run writes the Info date into the metadata too: a repaired file whose dates disagree
    // would fail its own level.
    if (info->dictionary->hasKey(QXPDFName("ModDate")) && info->modDate.isValidDate() &&
        (!record || !sameDate(info->modDate, record->modifyDate))) {
        if (fixMode)
            mask |= InfoModDate;
        else if (record)
            addError(128);
    }
    if (mask) metadata->modifyDocumentInfo(info, mask);
    return 0;
}

} // namespace QXPDFFixUpNS
