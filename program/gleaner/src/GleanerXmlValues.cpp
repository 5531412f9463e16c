/*
 * Turns attribute text into checked values and back, and opens, walks and closes the XML files
 * that hold them. Reading goes one of two ways: loadXmlRoot parses the whole file into a tree,
 * while openXmlPull stops at the root's start tag and leaves the caller to go on with nextEvent,
 * readStartTag, readElementTree or skipElement. Writing starts with openXmlFile and has to finish
 * with closeXmlFile, whose result tells whether the document was completed. Files that cannot be
 * opened or parsed throw CGleanerFileError as Unreadable; values and element counts beyond their
 * limits throw it as Refused.
 */
#include "GleanerXmlValues.h"

#include <cerrno>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <QFileInfo>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXParser.h>
#include <qxcommon/QXXmlException.h>
#include <qxcommon/QXUri.h>
#include <qxcommon/QXXmlUtil.h>

#include "gleaner/GleanerKeys.h"
#include "gleaner/GleanerMessages.h"
#include "gleaner/GleanerXml.h"

using namespace QXCommonNS;

namespace Tallowin::detail {

icu::UnicodeString ustr(const QString& s) {
    // The length is passed along, so a U+0000 inside the text does not end it early.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

// The key must be null-terminated and keep to ICU's invariant characters, a subset of ASCII; other
// text has to go through ustr.
icu::UnicodeString ukey(const char* key) { return icu::UnicodeString(key, -1, icu::UnicodeString::kInvariant); }

QString qstr(const icu::UnicodeString& s) {
    // getBuffer() promises no terminating null, so the length must come with it.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.getBuffer()), s.length());
}

const QXName& keyName(const char* key) {
    // Keys are the constants of GleanerKeys.h: their addresses tell them apart. A memo of
    // constants: a key's name is the same for every document, and one memo a thread takes no lock.
    thread_local std::unordered_map<const char*, QXName> names;
    auto it = names.find(key);
    // The lookup compares addresses, not letters, so a reused buffer would get the name of its
    // earlier text. References into an unordered_map survive a rehash, which keeps names handed
    // out earlier valid while new keys are added.
    if (it == names.end()) it = names.emplace(key, QXName(key)).first;
    return it->second;
}

bool nameIs(const QXNode& node, const char* key) {
    // The type is tested first, so a node of another kind never matches, whatever its name.
    return node.getNodeType() == QXNode::ELEMENT_NODE && node.getNodeName() == keyName(key);
}

QXValue attributeOf(const QXElement& element, const char* key) { return element.getAttribute(keyName(key)); }

QXValue attributeOf(const QXXmlParser& parser, const char* key) {
    const QXName& name = keyName(key);
    // An attribute of the same name that lies in a namespace is passed over, and the search goes
    // on.
    for (int i = 0; i < parser.getAttributeCount(); ++i)
        if (parser.getAttributeName(i) == name && parser.getAttributeNamespace(i).isEmpty())
            return QXValue(parser.getAttributeValueAt(i));
    return QXValue::NULL_VALUE;
}

bool isPresent(const QXValue& v) { return !v.isNull(); }

QString textOf(const QXValue& v) { return v.isEmpty() ? QString() : qstr(v.getStringValue()); }

double numberOf(const QXValue& v, const char* key, double min, double max) {
    // Text of blanks alone becomes empty here and so reads as 0, like an absent attribute.
    const QString text = textOf(v).trimmed();
    double d = 0.0;
    if (!text.isEmpty()) {
        const QXValue parsed = QXParser::parse(ustr(text));
        if (!parsed.isNumber())
            throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"%1 が数値ではありません: %2").arg(key, text.left(40)));
        d = parsed.getDoubleValue();
    }
    // The 0 of an empty text is checked too: with min 1 an absent attribute is refused. isfinite
    // is needed because NaN compares false with both limits and would slip through.
    if (!std::isfinite(d) || d < min || d > max)
        throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"%1 が範囲外です: %2").arg(key, text.left(40)));
    return d;
}

int intOf(const QXValue& v, const char* key, int min, int max) {
    // Truncation toward zero (12.9 reads 12, −3.7 reads −3), then the range.
    const double d = std::trunc(numberOf(v, key, -1e300, 1e300));
    // The limits apply to the truncated number: with max 100, 100.9 becomes 100 and passes, while
    // 101 is refused. The test must precede the cast, since converting a double that int cannot
    // hold is undefined.
    if (d < min || d > max)
        throw CGleanerFileError(CGleanerFileError::Refused, QStringLiteral(u"%1 が範囲外です: %2").arg(key, textOf(v).left(40)));
    return int(d);
}

void writeText(QXXmlSerializer& s, const char* key, const QString& value) { s.attribute({}, ukey(key), ustr(value)); }
void writeInt(QXXmlSerializer& s, const char* key, long long value) { writeText(s, key, QString::number(value)); }
// Every value but 0 is written as 1, so a 2 does not survive a round trip.
void writeFlag(QXXmlSerializer& s, const char* key, int value) { writeText(s, key, value ? "1" : "0"); }
void writeKeyword(QXXmlSerializer& s, const char* key, const char* keyword) { s.attribute({}, ukey(key), ukey(keyword)); }
void startElement(QXXmlSerializer& s, const char* key) { s.startElement({}, ukey(key)); }
void endElement(QXXmlSerializer& s, const char* key) { s.endElement({}, ukey(key)); }

QXPtr<QXXmlSerializer> openXmlFile(const QString& path) {
    QXPtr<QXXmlSerializer> s = QXXmlUtil::createXmlSerializer();
    s->setIndentation(ukey(Key::empty));
    s->setOutput(ustr(path), ukey(Key::empty), ukey(Key::empty));
    s->startDocument({}, {});
    s->characters(ukey(Key::newline));
    return s;
}

bool closeXmlFile(QXXmlSerializer& s, const QString& path, QString* why) {
    s.characters(ukey(Key::newline));
    // The write helpers return nothing, so the caller has to look at this result to learn whether
    // the file was written.
    if (s.endDocument()) return true;
    if (why) {
        const QFileInfo target(path);
        *why = target.isDir() ? FileErrorText(EISDIR) : FolderWriteProblem(target.absolutePath());
        // The more telling reasons come first: path is itself a folder, then a problem of its
        // folder. Only when that check returns no text does the serializer's message stand in.
        if (why->isEmpty()) *why = QString::fromStdString(s.getErrorMessage());
    }
    return false;
}

namespace {

// Why an XML file that is to be read cannot be: missing, a folder, closed to this user.
[[noreturn]] void refuseUnreadable(const QString& path) {
    const QString problem = FileReadProblem(path);
    if (!QFileInfo::exists(path)) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"ファイル %1 がありません。").arg(path));
    // The problem text can be empty, as when openXmlPull finds the file readable but the parser
    // does not accept it; the message then ends without a reason.
    throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"ファイル %1 を開けません。").arg(path) +
                                                               (problem.isEmpty() ? QString() : u' ' + problem));
}

} // namespace

QXPtr<QXElement> loadXmlRoot(const QString& path, qint64 maxSize) {
    const QFileInfo info(path);
    if (!FileReadProblem(path).isEmpty()) refuseUnreadable(path);
    // Checked before load, which would otherwise build the tree of an oversized file in memory. A
    // file of exactly maxSize bytes is accepted.
    if (info.size() > maxSize) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"ファイル %1 が大きすぎます。").arg(path));
    auto doc = makeQX<QXDocument>();
    try {
        doc->load(ustr(path));
    } catch (const QXXmlException& e) {
        throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません: %1").arg(QString::fromUtf8(e.what())));
    }
    QXPtr<QXElement> root = doc->getDocumentElement();
    if (!root) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"ルート要素がありません。"));
    return root;
}

// Only what precedes the root has been parsed on return. Malformed XML further on shows up later,
// as the caller pulls events, whereas loadXmlRoot reports it at once.
QXPtr<QXXmlParser> openXmlPull(const QString& path, qint64 maxSize) {
    const QFileInfo info(path);
    if (!FileReadProblem(path).isEmpty()) refuseUnreadable(path);
    if (info.size() > maxSize) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"ファイル %1 が大きすぎます。").arg(path));
    QXPtr<QXXmlParser> parser = QXXmlUtil::createXmlParser();
    if (!parser || !parser->setInput(QXUri(ustr(path)))) refuseUnreadable(path);
    // Passes over whatever stands before the root, such as comments.
    for (;;) {
        const int event = nextEvent(*parser);
        if (event == QXXmlParser::START_TAG) return parser;
        if (event == QXXmlParser::END_DOCUMENT) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"ルート要素がありません。"));
    }
}

int nextEvent(QXXmlParser& parser) {
    try {
        return parser.next();
    } catch (const QXXmlException& e) {
        throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません: %1").arg(QString::fromUtf8(e.what())));
    }
}

QXPtr<QXElement> readStartTag(QXXmlParser& parser, QXDocument& document) {
    QXPtr<QXElement> element = document.createElementNS(parser.getNamespace(), parser.getPrefix(), parser.getName());
    if (!element) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません。"));
    for (int i = 0; i < parser.getAttributeCount(); ++i) {
        const QXName ns = parser.getAttributeNamespace(i);
        const icu::UnicodeString name = parser.getAttributeName(i).toString();
        // Kept apart so that a plain attribute stays without a namespace, as attributeOf looks it
        // up.
        if (ns.isEmpty()) element->setAttribute(name, parser.getAttributeValueAt(i));
        else element->setAttributeNS(ns.toString(), name, parser.getAttributeValueAt(i));
    }
    return element;
}

QXPtr<QXElement> readElementTree(QXXmlParser& parser, QXDocument& document, long long maxElements,
                                 const char* countedKey, long long maxCounted, const QString& tooMany) {
    const QXName counted = countedKey ? QXName(countedKey) : QXName();
    long long elements = 0, countedSeen = 0;
    // The elements whose end tag has not come yet, outermost first; new nodes are hung on the last
    // one.
    std::vector<QXPtr<QXElement>> open;
    QXPtr<QXElement> top;
    // Starts with the event the parser already stands on. Pulling a new one first would lose the
    // top element and its attributes.
    int event = parser.getEventType();
    for (;;) {
        if (event == QXXmlParser::START_TAG) {
            // The top element counts too: with maxElements 3, it and two more are read and the
            // fourth throws. Counting comes before the node is made, so the limit also bounds the
            // memory used.
            if (++elements > maxElements) throw CGleanerFileError(CGleanerFileError::Refused, tooMany);
            if (countedKey && parser.getName() == counted && ++countedSeen > maxCounted)
                throw CGleanerFileError(CGleanerFileError::Refused, tooMany);
            QXPtr<QXElement> element = readStartTag(parser, document);
            if (open.empty()) top = element;
            else open.back()->appendChild(element);
            open.push_back(element);
        } else if (event == QXXmlParser::END_TAG) {
            // Relies on the parser having stood on a start tag at the call, which guarantees an
            // open element here.
            open.pop_back();
            if (open.empty()) return top;
        } else if (event == QXXmlParser::TEXT) {
            if (!open.empty()) open.back()->appendChild(document.createTextNode(parser.getText()));
        } else if (event == QXXmlParser::END_DOCUMENT) {
            throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません。"));
        }
        event = nextEvent(parser);
    }
}

void skipElement(QXXmlParser& parser) {
    // An end tag reports the depth of its start tag. Skipping an element at depth 2 therefore
    // passes the end tags at depth 3 and below, even those of the same name.
    const int depth = parser.getDepth();
    for (;;) {
        const int event = nextEvent(parser);
        if (event == QXXmlParser::END_TAG && parser.getDepth() == depth) return;
        if (event == QXXmlParser::END_DOCUMENT) throw CGleanerFileError(CGleanerFileError::Unreadable, QStringLiteral(u"XML として正しくありません。"));
    }
}

} // namespace Tallowin::detail
