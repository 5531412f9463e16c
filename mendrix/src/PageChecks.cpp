// The entries of a page dictionary (thumbnails, marked-content metadata, transparency groups,
// page metadata, resources, presentation steps, additional actions) and the text-to-Unicode
// rule of the A and U levels.
#include <unicode/unistr.h>

#include "LevelClasses.h"
#include "Metadata.h"
#include "StreamUtil.h"
#include "WalkUtil.h"
#include "qxcommon/QXDocument.h"
#include "qxpdf/QXPDFFont.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditTextItem.h"

#include <qpdf/QPDFObjectHandle.hh>
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;

namespace {

// Stores a stream's decoded data in place without filters; false when it cannot be decoded.
bool storeDecoded(QXPDFObject& stream) {
    std::string data;
    if (!stream.getStreamData(data)) return false;
    try {
        QPDFObjectHandle h = stream.getHandle();
        h.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        h.getDict().removeKey("/DecodeParms");
        return true;
    } catch (std::exception&) {
        return false;
    }
}

} // namespace

int QXPDFFixdUpPDF::checkPage(QXPDFObject* page) {
    // The thumbnail and its colour table: LZW data is decoded and stored again (the image as
    // Flate-compressed samples, the table as plain bytes); what cannot be stays reported.
    bool lzw = false, unrepaired = false;
    QXPtr<QXPDFObject> thumb = page->getKey(QXPDFName("Thumb"));
    if (thumb && thumb->isStream()) {
        if (hasLZWFilter(*thumb)) {
            lzw = true;
            if (fixMode && !reencodeImageStream(*thumb)) unrepaired = true;
        }
        QXPtr<QXPDFObject> space = thumb->getKey(QXPDFName("ColorSpace"));
        if (space && space->isArray() && space->getArraySize() > 0) {
            QXPtr<QXPDFObject> lookup = space->getArrayItem(space->getArraySize() - 1);
            if (lookup && lookup->isStream() && hasLZWFilter(*lookup)) {
                lzw = true;
                if (fixMode && !storeDecoded(*lookup)) unrepaired = true;
            }
        }
    }
    if (lzw && (!fixMode || unrepaired)) addError(221);

    // The metadata of marked-content property lists.
    QXPtr<QXPDFObject> resources = page->getKey(QXPDFName("Resources"));
    QXPtr<QXPDFObject> properties = entryOf(resources.get(), "Properties");
    if (properties && properties->isDictionary()) {
        for (const QXPDFName& key : properties->getKeys()) {
            QXPtr<QXPDFObject> list = properties->getKey(key);
            QXPtr<QXPDFObject> stream = entryOf(list.get(), "Metadata");
            if (!stream || !stream->isStream()) continue;
            std::string bytes;
            if (!stream->getStreamData(bytes)) continue;
            QXPtr<QXCommonNS::QXDocument> packet = parsePacket(bytes);
            if (!packet) continue;
            checkXMPProperties(packet.get());
            if (fixMode)
                if (QXPtr<QXPDFObject> made = newStream(*document, serializePacket(*packet))) {
                    made->setKey(QXPDFName("Type"), *QXPDFObject::newName(QXPDFName("Metadata")));
                    made->setKey(QXPDFName("Subtype"), *QXPDFObject::newName(QXPDFName("XML")));
                    list->setKey(QXPDFName("Metadata"), *made);
                }
        }
    }
    return 0;
}

int QXPDFFixdUpPDFA_1::checkPage(QXPDFObject* page) {
    QXPDFFixdUpPDF::checkPage(page);
    QXPtr<QXPDFObject> group = page->getKey(QXPDFName("Group"));
    if (group && group->isDictionary()) {
        pageHasTransparencyGroup = true;
        if (nameOf(group.get(), "S") == "Transparency") {
            if (fixMode) page->eraseEntry(QXPDFName("Group"));
            else addError(249);
        }
    }
    QXPtr<QXPDFObject> metadata = page->getKey(QXPDFName("Metadata"));
    if (metadata && metadata->isStream()) {
        QXPtr<QXPDFObject> filter = metadata->getKey(QXPDFName("Filter"));
        if (filter && !filter->isNull()) {
            if (fixMode) page->eraseEntry(QXPDFName("Metadata"));
            else addError(605);
        }
    }
    return 0;
}

int QXPDFFixdUpPDFA_2::checkPage(QXPDFObject* page) {
    QXPDFFixdUpPDF::checkPage(page);
    if (!page->hasKey(QXPDFName("Resources")) && !page->hasKey(QXPDFName("Contents")) && !inheritedResources) {
        if (fixMode) page->setKey(QXPDFName("Resources"), *QXPDFObject::newDictionary());
        else addError(201);
    }
    noteTransparencyGroup(*page);
    QXPtr<QXPDFObject> steps = page->getKey(QXPDFName("PresSteps"));
    if (steps && !steps->isNull()) {
        if (fixMode) page->eraseEntry(QXPDFName("PresSteps"));
        else addError(1001);
    }
    QXPtr<QXPDFObject> actions = page->getKey(QXPDFName("AA"));
    if (actions) {
        if (fixMode) page->eraseEntry(QXPDFName("AA"));
        else if (actions->isDictionary() && actions->getDictionarySize() > 0) addError(517);
    }
    return 0;
}

void QXPDFFixdUpPDF::checkUnicode(QXPDFEditTextItem* item) {
    // A code mapped to U+0000, to the byte-order mark or to a noncharacter is not mapped to
    // text either, nor is a code of a symbolic font whose program names no character for it.
    icu::UnicodeString text;
    bool mapped = item->getText(text);
    for (char16_t unmapped : {u'\u0000', u'\uFEFF', u'\uFFFE', u'\uFFFF'})
        if (mapped && text.indexOf(unmapped) >= 0) mapped = false;
    QXPtr<QXPDFEditNS::QXPDFEditFont> font = item->getFont();
    QXPDFNS::QXPDFFont* pdfFont = font ? font->getQXPDFFont() : nullptr;
    if (mapped && pdfFont && pdfFont->getType() != QXPDFNS::QXPDFFontType::Type0)
        for (unsigned char code : item->getString())
            if (pdfFont->isUnicodeGuessed(code)) {
                mapped = false;
                break;
            }
    if (!mapped) addError(276);
    // Levels 2 and 3 A: text in the private use areas needs an /ActualText around it.
    if (mapped && isTaggedLevel() && !isLevel1() && actualTextDepth == 0) {
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            const UChar32 c = text.char32At(i);
            if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD)) {
                addError(278);
                break;
            }
        }
    }
}

// The B levels have no text-to-Unicode rule; the A and U levels keep the base's.
void QXPDFFixdUpPDFA_1B::checkUnicode(QXPDFEditTextItem*) {}
void QXPDFFixdUpPDFA_1A::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_2B::checkUnicode(QXPDFEditTextItem*) {}
void QXPDFFixdUpPDFA_2A::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_2U::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_3B::checkUnicode(QXPDFEditTextItem*) {}
void QXPDFFixdUpPDFA_3A::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_3U::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }

} // namespace QXPDFFixUpNS
