/*
 * Answers questions about the whole document from the object passed in and keeps nothing between
 * calls. Missing entries and entries of an unexpected type give empty results, not errors.
 * Attachments are listed by taking embeddedFileCount() and calling embeddedFile() with 0 up to
 * that count less one; both look up the same name tree.
 */
#include "DocumentQueries.h"

#include <qxpdf/QXPDFText.h>

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;
using QXCommonNS::QXPtr;

namespace {

// A value that is not a string counts as missing.
icu::UnicodeString textOf(const QXPDFNS::QXPDFObject& dict, const char* key) {
    QXPtr<QXPDFNS::QXPDFObject> v = dict.getKey(QXPDFNS::QXPDFName(key));
    return v && v->isString() ? v->getTextString() : icu::UnicodeString();
}

// The conversion gets the string's raw bytes, not its decoded text.
icu::UnicodeString dateOf(const QXPDFNS::QXPDFObject& dict, const char* key) {
    QXPtr<QXPDFNS::QXPDFObject> v = dict.getKey(QXPDFNS::QXPDFName(key));
    if (!v || !v->isString()) return {};
    return icu::UnicodeString::fromUTF8(QXPDFNS::QXPDFDate::toMetadataString(v->getStringBytes()));
}

} // namespace

void DocumentQueries::readInfo(const QXPDFNS::QXPDF& pdf, CQXPW_DocInfo& info) {
    QXPtr<QXPDFNS::QXPDFObject> dict = pdf.getDocumentInfo();
    if (!dict || !dict->isDictionary()) return;
    info.title = textOf(*dict, "Title");
    info.author = textOf(*dict, "Author");
    info.subject = textOf(*dict, "Subject");
    info.keywords = textOf(*dict, "Keywords");
    info.creator = textOf(*dict, "Creator");
    info.producer = textOf(*dict, "Producer");
    info.creationDate = dateOf(*dict, "CreationDate");
    info.modDate = dateOf(*dict, "ModDate");
    // The fields above are assigned in any case, but this one just for a name or a boolean, so an
    // old value has to go first.
    info.trapped.remove();
    if (QXPtr<QXPDFNS::QXPDFObject> t = dict->getKey(QXPDFNS::QXPDFName("Trapped"))) {
        if (t->isName()) info.trapped = t->getPDFName().toString();
        else if (t->isBoolean()) info.trapped = t->getBool() ? u"True" : u"False";
    }
}

QXPtr<QXPDFNS::QXPDFBuffer> DocumentQueries::metadata(const QXPDFNS::QXPDF& pdf) {
    auto buffer = QXCommonNS::makeQX<QXPDFNS::QXPDFBuffer>();
    if (!pdf.getMetadata(*buffer)) return nullptr;
    return buffer;
}

int DocumentQueries::embeddedFileCount(const QXPDFNS::QXPDF& pdf) {
    QXPtr<QXPDFNS::QXPDFNameTree> tree = pdf.getNameTree(QXPDFNameEnum::EmbeddedFiles);
    return tree ? tree->getCount() : 0;
}

bool DocumentQueries::embeddedFile(const QXPDFNS::QXPDF& pdf, int i, icu::UnicodeString& name,
                                   icu::UnicodeString& attachedName, QXPtr<QXPDFNS::QXPDFBuffer>& data) {
    QXPtr<QXPDFNS::QXPDFNameTree> tree = pdf.getNameTree(QXPDFNameEnum::EmbeddedFiles);
    if (!tree || i < 0 || i >= tree->getCount()) return false;
    name = tree->getKey(i);
    // Cleared before the value is looked at: an entry without a value still returns true, with its
    // key alone, and must not show the previous entry's file.
    attachedName.remove();
    data.reset();
    QXPtr<QXPDFNS::QXPDFObject> value = tree->getValue(i);
    if (!value) return true;
    QXPDFNS::QXPDFFileSpec fileSpec(*value);
    attachedName = fileSpec.getFileName();
    auto buffer = QXCommonNS::makeQX<QXPDFNS::QXPDFBuffer>();
    // A failed read leaves `data` null, while the names stay set.
    if (fileSpec.getEmbeddedFile(*buffer)) data = buffer;
    return true;
}

} // namespace Pathwen
