/*
 * Carries document information into a PDF's XMP metadata packet and edits that packet in place.
 * MetadataStore parses the packet on first use into a document tree and a flat record, and keeps a
 * second copy of the record as the state the tree already holds. Value changes go into the record;
 * syncRecordToPacket() compares the two copies and rewrites just the properties that differ, so
 * foreign content in the packet survives. writeStream() then puts the serialized packet into the
 * catalog, or keeps the bytes while output is held. QXPDFDate converts dates between PDF and XMP
 * notation.
 */
#include "Metadata.h"

#include <cstdio>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "XmpNames.h"
#include "qxcommon/QXAttr.h"
#include "qxcommon/QXCharacterData.h"
#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlNames.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXCommonNS::QXDocument;
using QXCommonNS::QXElement;
using QXCommonNS::QXNode;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFObject;
using icu::UnicodeString;

namespace {

// Reads exactly n decimal digits at pos. On failure out keeps its old value, so the date parser
// can try an optional field without disturbing it.
bool digits(const std::string& s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

UnicodeString u16(const char16_t* s) { return UnicodeString(s); }

// A whole decimal number; 0 for anything else.
int toInt(UnicodeString text) {
    std::string s;
    text.trim().toUTF8String(s);
    // Six digits at most keep the sum far below the int limit. The 0 returned for bad text equals
    // the value that stands for no PDF/A part in the record.
    if (s.empty() || s.size() > 6) return 0;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Compares the namespace and local name, not the prefix, so a packet may bind the RDF namespace to
// another prefix here.
bool isRdf(const QXNode& n, const char16_t* local) {
    return n.getNodeType() == QXNode::ELEMENT_NODE && n.getNamespaceURI().toString() == xmpns::RDF &&
           n.getLocalName().toString() == local;
}

// The rdf:li texts of a container element (rdf:Alt, rdf:Seq, rdf:Bag), or its own text when it
// holds no container.
std::vector<LangText> listItems(const QXElement& property) {
    std::vector<LangText> out;
    // The first child element is taken as the container whatever its name; just the rdf:li
    // elements inside it count.
    QXPtr<QXElement> container = property.getFirstChildElement();
    if (!container) {
        UnicodeString text = property.getInnerText();
        if (!text.isEmpty()) out.push_back({text, {}});
        return out;
    }
    for (QXPtr<QXElement> li = container->getFirstChildElement(); li; li = li->getNextSiblingElement()) {
        if (!isRdf(*li, u"li")) continue;
        LangText item;
        item.text = li->getInnerText();
        QXCommonNS::QXValue lang = li->getAttributeNS(u16(xmpns::XML), UnicodeString(u"lang"));
        // An item without xml:lang keeps an empty language, and addList() later leaves the
        // attribute out for it.
        if (!lang.isNull()) item.lang = lang.toString();
        out.push_back(item);
    }
    return out;
}

// Names one XMP property. Lookup goes by ns and local; prefix is used just for writing new
// elements.
struct PropertyRef {
    const char16_t* ns;
    const char16_t* prefix;
    const char16_t* local;
};

constexpr PropertyRef kTitle{xmpns::DC, u"dc", u"title"};
constexpr PropertyRef kCreator{xmpns::DC, u"dc", u"creator"};
constexpr PropertyRef kDescription{xmpns::DC, u"dc", u"description"};
constexpr PropertyRef kCreatorTool{xmpns::XMP, u"xmp", u"CreatorTool"};
constexpr PropertyRef kCreateDate{xmpns::XMP, u"xmp", u"CreateDate"};
constexpr PropertyRef kModifyDate{xmpns::XMP, u"xmp", u"ModifyDate"};
constexpr PropertyRef kThumbnails{xmpns::XMP, u"xmp", u"Thumbnails"};
constexpr PropertyRef kProducer{xmpns::PDF, u"pdf", u"Producer"};
constexpr PropertyRef kKeywords{xmpns::PDF, u"pdf", u"Keywords"};
constexpr PropertyRef kTrapped{xmpns::PDF, u"pdf", u"Trapped"};
constexpr PropertyRef kPart{xmpns::PDFAID, u"pdfaid", u"part"};
constexpr PropertyRef kConformance{xmpns::PDFAID, u"pdfaid", u"conformance"};
constexpr PropertyRef kPdfxVersion{xmpns::PDFX, u"pdfx", u"GTS_PDFXVersion"};
constexpr PropertyRef kPdfxConformance{xmpns::PDFX, u"pdfx", u"GTS_PDFXConformance"};
// Has the same local name as kPdfxVersion in another namespace. Both are read into pdfxVersion, so
// code that removes the version has to remove both.
constexpr PropertyRef kPdfxidVersion{xmpns::PDFXID, u"pdfxid", u"GTS_PDFXVersion"};

bool matches(const QXNode& n, const PropertyRef& p) {
    return n.getNamespaceURI().toString() == p.ns && n.getLocalName().toString() == p.local;
}

// Collects the rdf:Description elements directly under the RDF root; the list is empty when there
// is no root. Properties may be spread over several of them, which is why readers and removers
// walk the whole list.
std::vector<QXPtr<QXElement>> descriptions(const QXDocument& packet) {
    std::vector<QXPtr<QXElement>> out;
    QXPtr<QXElement> rdf = findRdfRoot(packet);
    if (!rdf) return out;
    for (QXPtr<QXElement> d = rdf->getFirstChildElement(); d; d = d->getNextSiblingElement())
        if (isRdf(*d, u"Description")) out.push_back(d);
    return out;
}

// Removes every occurrence of a property, as attribute or as element.
void removeProperty(const QXDocument& packet, const PropertyRef& p) {
    for (const auto& d : descriptions(packet)) {
        while (d->removeAttributeNS(u16(p.ns), u16(p.local))) {
        }
        for (QXPtr<QXElement> c = d->getFirstChildElement(); c;) {
            // The next sibling is fetched first, because a removed child no longer leads to it.
            QXPtr<QXElement> next = c->getNextSiblingElement();
            if (matches(*c, p)) d->removeChild(QXPtr<QXNode>(c));
            c = next;
        }
    }
}

// Builds new property elements into fresh rdf:Description elements, one per namespace.
class PacketWriter {
public:
    explicit PacketWriter(QXDocument& packet) : m_packet(packet) {
        // rdf:about is copied from the first existing Description, so that new ones describe the
        // same resource. With no Description or no such attribute it stays empty.
        auto ds = descriptions(packet);
        if (!ds.empty()) {
            QXCommonNS::QXValue about = ds.front()->getAttributeNS(u16(xmpns::RDF), UnicodeString(u"about"));
            if (!about.isNull()) m_about = about.toString();
        }
    }

    // Appends an empty property element and returns it for filling; null when the packet has no
    // RDF root, in which case addText() and addList() do nothing.
    QXPtr<QXElement> add(const PropertyRef& p) {
        QXPtr<QXElement> d = description(p);
        if (!d) return nullptr;
        QXPtr<QXElement> e = m_packet.createElementNS(u16(p.ns), UnicodeString(p.prefix) + u":" + p.local);
        if (e) d->appendChild(QXPtr<QXNode>(e));
        return e;
    }

    void addText(const PropertyRef& p, const UnicodeString& text) {
        if (QXPtr<QXElement> e = add(p)) e->appendChild(QXPtr<QXNode>(m_packet.createTextNode(text)));
    }

    void addList(const PropertyRef& p, const char16_t* containerName, const std::vector<LangText>& items) {
        QXPtr<QXElement> e = add(p);
        if (!e) return;
        QXPtr<QXElement> container = m_packet.createElementNS(u16(xmpns::RDF), UnicodeString(u"rdf:") + containerName);
        e->appendChild(QXPtr<QXNode>(container));
        for (const auto& item : items) {
            QXPtr<QXElement> li = m_packet.createElementNS(u16(xmpns::RDF), UnicodeString(u"rdf:li"));
            if (!item.lang.isEmpty()) li->setAttributeNS(u16(xmpns::XML), UnicodeString(u"xml:lang"), item.lang);
            li->appendChild(QXPtr<QXNode>(m_packet.createTextNode(item.text)));
            container->appendChild(QXPtr<QXNode>(li));
        }
    }

private:
    QXPtr<QXElement> description(const PropertyRef& p) {
        // This compares the pointers, not the text. Properties share a Description when their
        // PropertyRef uses the same xmpns constant; an equal string at another address would get a
        // Description of its own.
        for (auto& [ns, d] : m_made)
            if (ns == p.ns) return d;
        QXPtr<QXElement> rdf = findRdfRoot(m_packet);
        if (!rdf) return nullptr;
        QXPtr<QXElement> d = m_packet.createElementNS(u16(xmpns::RDF), UnicodeString(u"rdf:Description"));
        d->setAttributeNS(u16(xmpns::RDF), UnicodeString(u"rdf:about"), m_about);
        // Declares the property's prefix on the new Description, so that names such as dc:title
        // are bound when the packet is saved and parsed again.
        d->setAttribute(UnicodeString(u"xmlns:") + p.prefix, u16(p.ns));
        rdf->appendChild(QXPtr<QXNode>(d));
        m_made.emplace_back(p.ns, d);
        return d;
    }

    QXDocument& m_packet;
    UnicodeString m_about;
    std::vector<std::pair<const char16_t*, QXPtr<QXElement>>> m_made;
};

QXPtr<QXDocument> newPacket() {
    // The prefixes x and rdf matter here: findRdfRoot() recognises the document element by prefix
    // and local name.
    static const char* skeleton =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"></rdf:RDF></x:xmpmeta>";
    return parsePacket(skeleton);
}

QPDFObjectHandle catalogHandle(QXPDFNS::QXPDF& doc) {
    QXPtr<QXPDFObject> c = doc.getCatalog();
    return c ? qpdfHandle(c->getHandle()) : QPDFObjectHandle::newNull();
}

} // namespace

// ---- dates ----

QXPDFDate::QXPDFDate(const std::string& raw) : m_text(raw) {
    std::string s = raw;
    size_t pos = 0;
    if (s.compare(0, 2, "D:") == 0) pos = 2;
    if (!digits(s, pos, 4, m_year)) return;
    pos += 4;
    m_parts = 1;
    int* fields[] = {&m_month, &m_day, &m_hour, &m_minute, &m_second};
    const int lo[] = {1, 1, 0, 0, 0}, hi[] = {12, 31, 23, 59, 59};
    for (int i = 0; i < 5; ++i) {
        int v = 0;
        // Two digits missing here ends the field list and leaves the rest to the zone parser,
        // whereas digits outside their range, such as month 13, refuse the date.
        if (!digits(s, pos, 2, v)) break;
        if (v < lo[i] || v > hi[i]) return;
        *fields[i] = v;
        pos += 2;
        // Counts the fields found, from 1 for the year alone to 6 with seconds; toMetadataString()
        // writes no finer than this.
        ++m_parts;
    }
    if (pos < s.size()) {
        char c = s[pos];
        if (c == 'Z' || c == 'z') {
            m_tz = 'Z';
            ++pos;
            // "Z00'00'" is written by some producers.
            if (digits(s, pos, 2, m_tzHour)) pos += 2;
            if (pos < s.size() && s[pos] == '\'') ++pos;
            if (digits(s, pos, 2, m_tzMinute)) pos += 2;
            if (pos < s.size() && s[pos] == '\'') ++pos;
            // Digits after Z are skipped over but carry no offset, so they are set back to zero.
            m_tzHour = m_tzMinute = 0;
        } else if (c == '+' || c == '-') {
            m_tz = c;
            ++pos;
            if (!digits(s, pos, 2, m_tzHour) || m_tzHour > 23) return;
            pos += 2;
            if (pos < s.size() && s[pos] == '\'') ++pos;
            // The zone's minutes are optional: +09, +09' and +09'00' are all accepted.
            if (digits(s, pos, 2, m_tzMinute)) {
                if (m_tzMinute > 59) return;
                pos += 2;
            }
            if (pos < s.size() && s[pos] == '\'') ++pos;
        } else {
            return;
        }
    }
    // Trailing characters, even a space, make the date invalid.
    m_valid = pos == s.size();
}

// Gives the XMP form with the precision of the source: a date with year and month becomes YYYY-MM.
// An invalid date gives an empty string, which syncRecordToPacket() takes as a property to leave
// out.
UnicodeString QXPDFDate::toMetadataString() const {
    if (!m_valid) return {};
    char buf[64];
    std::string out;
    std::snprintf(buf, sizeof buf, "%04d", m_year);
    out = buf;
    if (m_parts >= 2) {
        std::snprintf(buf, sizeof buf, "-%02d", m_month);
        out += buf;
    }
    if (m_parts >= 3) {
        std::snprintf(buf, sizeof buf, "-%02d", m_day);
        out += buf;
    }
    if (m_parts >= 4) {
        // XMP has no form with the hour alone, so the minute is written along with it even when
        // the source gave none.
        std::snprintf(buf, sizeof buf, "T%02d:%02d", m_hour, m_minute);
        out += buf;
        if (m_parts >= 6) {
            std::snprintf(buf, sizeof buf, ":%02d", m_second);
            out += buf;
        }
        // The zone is written just together with a time, as XMP has no place for it after a bare
        // date.
        if (m_tz == 'Z') {
            out += "Z";
        } else if (m_tz) {
            std::snprintf(buf, sizeof buf, "%c%02d:%02d", m_tz, m_tzHour, m_tzMinute);
            out += buf;
        }
    }
    return UnicodeString::fromUTF8(out);
}

namespace {
// Days since the start of 1970 in the Gregorian calendar. Years are counted from March, so the
// leap day falls at the end. For the first day of 1970, y becomes 1969, era 4, yoe 369, doy 306
// and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Years below zero are shifted by 399 so that the division rounds down, which keeps yoe within
    // 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}
} // namespace

bool QXPDFDate::sameInstant(const QXPDFDate& o) const {
    if (!m_valid || !o.m_valid) return false;
    auto seconds = [](const QXPDFDate& d) {
        long long s = daysFromCivil(d.m_year, unsigned(d.m_month), unsigned(d.m_day)) * 86400LL + d.m_hour * 3600LL +
                      d.m_minute * 60LL + d.m_second;
        // A zone ahead of UTC is subtracted: 12:00+09:00 and 03:00Z give the same seconds. A date
        // without a zone is counted as UTC. An invalid date equals nothing, not even another
        // invalid one.
        long long offset = (d.m_tzHour * 60LL + d.m_tzMinute) * 60LL;
        if (d.m_tz == '+') s -= offset;
        if (d.m_tz == '-') s += offset;
        return s;
    };
    return seconds(*this) == seconds(o);
}

// Turns an XMP date into PDF notation by dropping the separators: a time of T12:30:15.25+09:00
// ends up as 123015+09'00'. Field ranges are not tested. Text that is not used up completely gives
// an empty string.
std::string QXPDFDate::fromMetadataString(const UnicodeString& xmp) {
    std::string s;
    xmp.toUTF8String(s);
    std::string out = "D:";
    int v = 0;
    size_t pos = 0;
    if (!digits(s, 0, 4, v)) return {};
    out += s.substr(0, 4);
    pos = 4;
    const char seps[] = {'-', '-', 'T', ':', ':'};
    for (char sep : seps) {
        // Stops at the first separator that does not fit, so a shorter date keeps its precision
        // and a zone is left for the code below.
        if (pos >= s.size() || s[pos] != sep || !digits(s, pos + 1, 2, v)) break;
        out += s.substr(pos + 1, 2);
        pos += 3;
    }
    // Fractions of a second are dropped.
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    }
    if (pos < s.size()) {
        if (s[pos] == 'Z') {
            out += "Z";
            ++pos;
        } else if ((s[pos] == '+' || s[pos] == '-') && digits(s, pos + 1, 2, v) && pos + 3 < s.size() &&
                   s[pos + 3] == ':' && digits(s, pos + 4, 2, v)) {
            out += s[pos];
            out += s.substr(pos + 1, 2) + "'" + s.substr(pos + 4, 2) + "'";
            pos += 6;
        }
    }
    return pos == s.size() ? out : std::string();
}

// ---- records ----

UnicodeString* QXPDFDocumentInfo::textField(uint32_t field) {
    switch (field) {
    case InfoTitle: return &title;
    case InfoAuthor: return &author;
    case InfoSubject: return &subject;
    case InfoKeywords: return &keywords;
    case InfoCreator: return &creator;
    case InfoProducer: return &producer;
    default: return nullptr;
    }
}

// Accepts rdf:RDF as the document element or inside x:xmpmeta. The document element is told by its
// prefix and local name, the inner one by its local name alone.
QXPtr<QXElement> findRdfRoot(const QXDocument& packet) {
    QXPtr<QXElement> root = packet.getDocumentElement();
    if (!root) return nullptr;
    if (root->getPrefix().toString() == u"rdf" && root->getLocalName().toString() == u"RDF") return root;
    if (root->getPrefix().toString() == u"x" && root->getLocalName().toString() == u"xmpmeta") {
        for (QXPtr<QXElement> c = root->getFirstChildElement(); c; c = c->getNextSiblingElement())
            if (c->getLocalName().toString() == u"RDF") return c;
    }
    return nullptr;
}

// Reads properties in both XMP notations, as attributes of a Description and as child elements.
// Single values are overwritten by later finds, so an element wins over an attribute on the same
// Description, while titles, descriptions and authors accumulate.
QXPDFMetadataInfo readMetadataInfo(const QXDocument& packet) {
    QXPDFMetadataInfo r;
    for (const auto& d : descriptions(packet)) {
        for (const auto& a : d->getAttributes()) {
            const UnicodeString& v = a->getValue();
            if (matches(*a, kCreatorTool)) r.creatorTool = v;
            else if (matches(*a, kCreateDate)) r.createDate = v;
            else if (matches(*a, kModifyDate)) r.modifyDate = v;
            else if (matches(*a, kProducer)) r.producer = v;
            else if (matches(*a, kKeywords)) r.keywords = v;
            else if (matches(*a, kPart)) r.pdfaPart = toInt(v);
            else if (matches(*a, kConformance)) r.pdfaConformance = v;
            else if (matches(*a, kPdfxVersion) || matches(*a, kPdfxidVersion)) r.pdfxVersion = v;
            else if (matches(*a, kPdfxConformance)) r.pdfxConformance = v;
            else if (matches(*a, kTitle)) r.titles.push_back({v, {}});
            else if (matches(*a, kDescription)) r.descriptions.push_back({v, {}});
            else if (matches(*a, kCreator)) r.authors.push_back(v);
        }
        for (QXPtr<QXElement> c = d->getFirstChildElement(); c; c = c->getNextSiblingElement()) {
            if (matches(*c, kTitle)) {
                for (auto& i : listItems(*c)) r.titles.push_back(i);
            } else if (matches(*c, kDescription)) {
                for (auto& i : listItems(*c)) r.descriptions.push_back(i);
            } else if (matches(*c, kCreator)) {
                for (auto& i : listItems(*c)) r.authors.push_back(i.text);
            } else if (matches(*c, kCreatorTool)) {
                r.creatorTool = c->getInnerText();
            } else if (matches(*c, kCreateDate)) {
                r.createDate = c->getInnerText();
            } else if (matches(*c, kModifyDate)) {
                r.modifyDate = c->getInnerText();
            } else if (matches(*c, kProducer)) {
                r.producer = c->getInnerText();
            } else if (matches(*c, kKeywords)) {
                r.keywords = c->getInnerText();
            } else if (matches(*c, kPart)) {
                r.pdfaPart = toInt(c->getInnerText());
            } else if (matches(*c, kConformance)) {
                r.pdfaConformance = c->getInnerText();
            } else if (matches(*c, kPdfxVersion) || matches(*c, kPdfxidVersion)) {
                // Either schema fills the one field, so the record does not tell which of them
                // carried the version.
                r.pdfxVersion = c->getInnerText();
            } else if (matches(*c, kPdfxConformance)) {
                r.pdfxConformance = c->getInnerText();
            }
        }
    }
    return r;
}

// A packet in UTF-16 or UTF-32 (told by its byte-order mark or its first "<"), as UTF-8 without
// an encoding declaration.
std::string asUtf8(const std::string& bytes) {
    // Past the end this gives 0x100, which equals no byte, so short input needs no separate length
    // tests.
    auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    const char* encoding = nullptr;
    // The UTF-32 tests have to come before the UTF-16 ones: FF FE 00 00 also begins with the
    // UTF-16LE mark FF FE, and "<" 00 00 00 also begins like UTF-16LE.
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) encoding = "UTF-32BE";
    else if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) encoding = "UTF-32LE";
    else if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == '<') encoding = "UTF-32BE";
    else if (at(0) == '<' && at(1) == 0 && at(2) == 0 && at(3) == 0) encoding = "UTF-32LE";
    else if (at(0) == 0xFE && at(1) == 0xFF) encoding = "UTF-16BE";
    else if (at(0) == 0xFF && at(1) == 0xFE) encoding = "UTF-16LE";
    else if (at(0) == 0 && at(1) == '<') encoding = "UTF-16BE";
    else if (at(0) == '<' && at(1) == 0) encoding = "UTF-16LE";
    if (!encoding) return bytes;
    icu::UnicodeString text(bytes.data(), int32_t(bytes.size()), encoding);
    if (text.startsWith(icu::UnicodeString(u"\uFEFF"))) text.remove(0, 1);
    // A declaration naming the old encoding would contradict the UTF-8 bytes handed to the parser.
    if (text.startsWith(icu::UnicodeString(u"<?xml"))) {
        int32_t end = text.indexOf(icu::UnicodeString(u"?>"));
        if (end >= 0) text.remove(0, end + 2);
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Returns null for bytes that do not parse or hold no element, instead of throwing; load() then
// treats the document as having no packet.
QXPtr<QXDocument> parsePacket(const std::string& raw) {
    try {
        const std::string bytes = asUtf8(raw);
        QXPtr<QXDocument> doc = QXCommonNS::makeQX<QXDocument>();
        doc->loadFromMemory(bytes.data(), bytes.size());
        // The packet wrapper is written anew on output.
        for (QXPtr<QXNode> n = doc->getFirstChild(); n;) {
            // Taken before the possible removal, which would cut the node off from its sibling.
            QXPtr<QXNode> next = n->getNextSibling();
            if (n->getNodeType() == QXNode::PROCESSING_INSTRUCTION_NODE && n->getNodeName().toString() == u"xpacket")
                doc->removeChild(n);
            n = next;
        }
        if (!doc->getDocumentElement()) return nullptr;
        return doc;
    } catch (std::exception&) {
        return nullptr;
    }
}

std::string serializePacket(const QXDocument& packet) {
    std::ostringstream xml;
    packet.save(xml);
    std::string body = xml.str();
    // Drop the XML declaration.
    if (body.compare(0, 5, "<?xml") == 0) {
        // The declaration has to go because the xpacket header comes first in the output and XML
        // allows a declaration only at the very start.
        size_t end = body.find("?>");
        body = end == std::string::npos ? std::string() : body.substr(end + 2);
    }
    while (!body.empty() && (body.front() == '\n' || body.front() == '\r')) body.erase(0, 1);
    std::string out = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    out += body;
    out += "\n";
    // Adds 2020 bytes of white space, 20 lines of 101, which XMP customarily provides so that
    // other tools can edit the packet in place; end="w" marks it as writable.
    for (int i = 0; i < 20; ++i) out += std::string(100, ' ') + "\n";
    out += "<?xpacket end=\"w\"?>";
    return out;
}

// ---- store ----

MetadataStore::MetadataStore(QXPtr<QXPDFNS::QXPDF> document) : m_document(std::move(document)) {}
MetadataStore::~MetadataStore() = default;

void MetadataStore::load() {
    if (m_loaded) return;
    // Set before the work is done, so that a missing or unreadable packet is tried once and
    // m_record then stays null.
    m_loaded = true;
    QXPDFNS::QXPDFBuffer buffer;
    if (!m_document || !m_document->getMetadata(buffer)) return;
    m_packet = parsePacket(buffer.bytes());
    if (!m_packet) return;
    m_record = std::make_unique<QXPDFMetadataInfo>(readMetadataInfo(*m_packet));
    // The snapshot against which syncRecordToPacket() finds changes; it has to match the tree
    // whenever the tree is replaced.
    m_original = std::make_unique<QXPDFMetadataInfo>(*m_record);
}

// Reads the dictionary once and returns the store's own object, or null when the document has
// none. Entries that are not strings are read as empty.
QXPDFDocumentInfo* MetadataStore::getDocumentInfo() {
    if (!m_infoLoaded) {
        m_infoLoaded = true;
        QXPtr<QXPDFObject> dict = m_document ? m_document->getDocumentInfo() : nullptr;
        if (dict) {
            m_info = std::make_unique<QXPDFDocumentInfo>();
            m_info->dictionary = dict;
            auto read = [&](const char* key) {
                QXPtr<QXPDFObject> v = dict->getKey(QXPDFName(key));
                return v && v->isString() ? v->getTextString() : UnicodeString();
            };
            m_info->title = read("Title");
            m_info->author = read("Author");
            m_info->subject = read("Subject");
            m_info->keywords = read("Keywords");
            m_info->creator = read("Creator");
            m_info->producer = read("Producer");
            QXPtr<QXPDFObject> cd = dict->getKey(QXPDFName("CreationDate"));
            if (cd && cd->isString()) m_info->creationDate = QXPDFDate(cd->getStringBytes());
            QXPtr<QXPDFObject> md = dict->getKey(QXPDFName("ModDate"));
            if (md && md->isString()) m_info->modDate = QXPDFDate(md->getStringBytes());
        }
    }
    return m_info.get();
}

// Writes the fields chosen by mask into both the dictionary and the packet. The values come from
// info, which the caller fills beforehand; a null info, one without a dictionary, or a zero mask
// changes nothing.
void MetadataStore::modifyDocumentInfo(QXPDFDocumentInfo* info, uint32_t mask) {
    if (!info || !info->dictionary || !mask) return;
    load();
    if (!m_packet) {
        m_packet = newPacket();
        // With both records empty, each value set below counts as a change and so reaches the new
        // packet.
        m_record = std::make_unique<QXPDFMetadataInfo>();
        m_original = std::make_unique<QXPDFMetadataInfo>();
    }
    QXPDFMetadataInfo& r = *m_record;
    static const std::pair<uint32_t, const char*> textKeys[] = {
        {InfoTitle, "Title"},
        {InfoAuthor, "Author"},
        {InfoSubject, "Subject"},
        {InfoKeywords, "Keywords"},
        {InfoCreator, "Creator"},
        {InfoProducer, "Producer"},
    };
    for (const auto& [bit, key] : textKeys) {
        if (!(mask & bit)) continue;
        // The pointer is not null here, since textField() has a case for each bit in textKeys.
        const UnicodeString& value = *info->textField(bit);
        info->dictionary->setKey(QXPDFName(key), *QXPDFObject::newTextString(value));
        switch (bit) {
        case InfoTitle: {
            bool found = false;
            for (const auto& t : r.titles) found = found || t.text == value;
            // If one language version already has this text, the list is kept along with its
            // translations. Otherwise they would belong to an older title, so a single x-default
            // entry replaces them.
            if (!found) r.titles = {{value, UnicodeString(u"x-default")}};
            break;
        }
        case InfoAuthor: r.authors = {value}; break;
        case InfoSubject: {
            bool found = false;
            for (const auto& t : r.descriptions) found = found || t.text == value;
            if (!found) r.descriptions = {{value, UnicodeString(u"x-default")}};
            break;
        }
        case InfoKeywords: r.keywords = value; break;
        case InfoCreator: r.creatorTool = value; break;
        case InfoProducer: r.producer = value; break;
        }
    }
    // The dictionary gets the date's original text and the packet its XMP form. An invalid date is
    // skipped in both places.
    if ((mask & InfoCreationDate) && info->creationDate.isValidDate()) {
        info->dictionary->setKey(QXPDFName("CreationDate"), *QXPDFObject::newString(info->creationDate.text()));
        r.createDate = info->creationDate.toMetadataString();
    }
    if ((mask & InfoModDate) && info->modDate.isValidDate()) {
        info->dictionary->setKey(QXPDFName("ModDate"), *QXPDFObject::newString(info->modDate.text()));
        r.modifyDate = info->modDate.toMetadataString();
    }
    syncRecordToPacket();
    writeStream();
}

void MetadataStore::removeDocumentInfo(uint32_t mask) {
    QXPDFDocumentInfo* info = getDocumentInfo();
    if (!info || !info->dictionary) return;
    // InfoTrapped is the one bit acted on; other bits are ignored.
    if (mask & InfoTrapped) info->dictionary->eraseEntry(QXPDFName("Trapped"));
}

QXPDFMetadataInfo* MetadataStore::getMetadataInfo() {
    load();
    return m_record.get();
}

void MetadataStore::setMetadata(QXPtr<QXDocument> packet) {
    if (!packet) return;
    // Keeps a later load() from replacing this packet with the one stored in the document.
    m_loaded = true;
    m_packet = std::move(packet);
    m_record = std::make_unique<QXPDFMetadataInfo>(readMetadataInfo(*m_packet));
    m_original = std::make_unique<QXPDFMetadataInfo>(*m_record);
    writeStream();
}

// Changes the tree but writes no stream. Thumbnails and Trapped have no field in the record, so
// they are removed directly; the result reaches the PDF with the next call that writes.
void MetadataStore::removeMetadataInfo(uint32_t mask) {
    load();
    if (!m_packet) return;
    if (mask & MetadataThumbnails) removeProperty(*m_packet, kThumbnails);
    if (mask & MetadataTrapped) removeProperty(*m_packet, kTrapped);
}

void MetadataStore::removePDFXInfo() {
    load();
    if (!m_record) return;
    m_record->pdfxVersion.remove();
    m_record->pdfxConformance.remove();
    // Every form of the identification goes, whichever schema carried it.
    removeProperty(*m_packet, kPdfxVersion);
    removeProperty(*m_packet, kPdfxidVersion);
    removeProperty(*m_packet, kPdfxConformance);
    // The snapshot is cleared as well, so that the next sync sees no difference. As with
    // removeMetadataInfo(), writing the stream is left to a later call.
    m_original->pdfxVersion.remove();
    m_original->pdfxConformance.remove();
}

// Rewrites the metadata stream. An existing packet keeps its content and just gets pending
// changes; the document information is consulted when there is no packet to start from.
void MetadataStore::recreateMetadata() {
    load();
    if (!m_packet) {
        m_packet = newPacket();
        m_original = std::make_unique<QXPDFMetadataInfo>();
        m_record = std::make_unique<QXPDFMetadataInfo>();
        if (QXPDFDocumentInfo* info = getDocumentInfo()) {
            QXPDFMetadataInfo& r = *m_record;
            if (!info->title.isEmpty()) r.titles = {{info->title, UnicodeString(u"x-default")}};
            if (!info->author.isEmpty()) r.authors = {info->author};
            if (!info->subject.isEmpty()) r.descriptions = {{info->subject, UnicodeString(u"x-default")}};
            r.keywords = info->keywords;
            r.creatorTool = info->creator;
            r.producer = info->producer;
            // A missing or invalid date gives an empty string, and the property is then not
            // written.
            r.createDate = info->creationDate.toMetadataString();
            r.modifyDate = info->modDate.toMetadataString();
        }
    }
    syncRecordToPacket();
    writeStream();
}

// type indexes the table in the order used by the setIdentification() methods of the level
// classes: 4 gives part 2 with conformance U. Reordering the rows would label documents with the
// wrong level.
void MetadataStore::setPDFAInfo(int type) {
    static const struct {
        int part;
        const char16_t* conformance;
    } levels[] = {
        {1, u"A"},
        {1, u"B"},
        {2, u"A"},
        {2, u"B"},
        {2, u"U"},
        {3, u"A"},
        {3, u"B"},
        {3, u"U"},
    };
    if (type < 0 || type > 7) return;
    load();
    // Builds a packet from the document information first, so that a document without metadata
    // gets its title and dates along with the identification.
    if (!m_packet) recreateMetadata();
    if (!m_record) return;
    m_record->pdfaPart = levels[type].part;
    m_record->pdfaConformance = UnicodeString(levels[type].conformance);
    syncRecordToPacket();
    writeStream();
}

void MetadataStore::removePDFAInfo() {
    load();
    // Returns early when there is no identification, which leaves the existing stream untouched.
    if (!m_record || (m_record->pdfaPart == 0 && m_record->pdfaConformance.isEmpty())) return;
    m_record->pdfaPart = 0;
    m_record->pdfaConformance.remove();
    syncRecordToPacket();
    writeStream();
}

bool MetadataStore::isSignaturedPDF() const {
    if (!m_document) return false;
    try {
        QPDFObjectHandle form = catalogHandle(*m_document).getKey("/AcroForm");
        if (!form.isDictionary()) return false;
        QPDFObjectHandle flags = form.getKey("/SigFlags");
        // Bit 1 of /SigFlags says that the document contains signatures: a value of 3 or 1 gives
        // true, 2 gives false.
        return flags.isInteger() && (flags.getIntValue() & 1);
    } catch (std::exception&) {
        return false;
    }
}

bool MetadataStore::hasXFA() const {
    if (!m_document) return false;
    try {
        QPDFObjectHandle form = catalogHandle(*m_document).getKey("/AcroForm");
        // A /XFA entry that resolves to null counts as absent.
        return form.isDictionary() && form.hasKey("/XFA") && !form.getKey("/XFA").isNull();
    } catch (std::exception&) {
        return false;
    }
}

// Brings the tree up to date with the record. A changed property is first removed in all its forms
// and then added again unless it is now empty; removal must come first, because it would also take
// out the element just added.
void MetadataStore::syncRecordToPacket() {
    if (!m_packet || !m_record || !m_original) return;
    QXPDFMetadataInfo& r = *m_record;
    QXPDFMetadataInfo& o = *m_original;
    // Created before the removals and shared by the additions below, so new properties of one
    // namespace end up in one Description.
    PacketWriter w(*m_packet);
    auto text = [&](const PropertyRef& p, const UnicodeString& now, const UnicodeString& was) {
        if (now == was) return;
        removeProperty(*m_packet, p);
        if (!now.isEmpty()) w.addText(p, now);
    };
    if (r.titles != o.titles) {
        removeProperty(*m_packet, kTitle);
        if (!r.titles.empty()) w.addList(kTitle, u"Alt", r.titles);
    }
    if (r.authors != o.authors) {
        removeProperty(*m_packet, kCreator);
        std::vector<LangText> items;
        // Authors carry no language, so their rdf:li elements get no xml:lang.
        for (const auto& a : r.authors) items.push_back({a, {}});
        if (!items.empty()) w.addList(kCreator, u"Seq", items);
    }
    if (r.descriptions != o.descriptions) {
        removeProperty(*m_packet, kDescription);
        if (!r.descriptions.empty()) w.addList(kDescription, u"Alt", r.descriptions);
    }
    text(kCreatorTool, r.creatorTool, o.creatorTool);
    text(kProducer, r.producer, o.producer);
    text(kKeywords, r.keywords, o.keywords);
    text(kCreateDate, r.createDate, o.createDate);
    text(kModifyDate, r.modifyDate, o.modifyDate);
    // The two PDF/X fields are handled as a pair: a change to one rewrites both, and the version
    // moves to the pdfx schema even if it was read from pdfxid.
    if (r.pdfxVersion != o.pdfxVersion || r.pdfxConformance != o.pdfxConformance) {
        removeProperty(*m_packet, kPdfxVersion);
        removeProperty(*m_packet, kPdfxidVersion);
        removeProperty(*m_packet, kPdfxConformance);
        if (!r.pdfxVersion.isEmpty()) w.addText(kPdfxVersion, r.pdfxVersion);
        if (!r.pdfxConformance.isEmpty()) w.addText(kPdfxConformance, r.pdfxConformance);
    }
    if (r.pdfaPart != o.pdfaPart || r.pdfaConformance != o.pdfaConformance) {
        removeProperty(*m_packet, kPart);
        removeProperty(*m_packet, kConformance);
        if (r.pdfaPart > 0) w.addText(kPart, UnicodeString::fromUTF8(std::to_string(r.pdfaPart)));
        if (!r.pdfaConformance.isEmpty()) w.addText(kConformance, r.pdfaConformance);
    }
    *m_original = r;
}

// While held, writeStream() stores its bytes instead of touching the document, and a later call
// replaces them. Releasing writes just the last packet, so a series of changes makes one stream;
// with nothing stored, releasing does nothing.
void MetadataStore::holdStream(bool hold) {
    m_held = hold;
    if (hold || !m_heldBytes) return;
    const std::string bytes = std::move(*m_heldBytes);
    m_heldBytes.reset();
    writeStream(bytes);
}

void MetadataStore::writeStream() {
    if (!m_packet || !m_document || !QXPDFNS::qpdfOf(*m_document)) return;
    // Serialized now even when held, so tree changes made after this call are not in the held
    // bytes.
    std::string bytes = serializePacket(*m_packet);
    if (m_held) {
        m_heldBytes = std::move(bytes);
        return;
    }
    writeStream(bytes);
}

void MetadataStore::writeStream(const std::string& bytes) {
    if (!m_document || !QXPDFNS::qpdfOf(*m_document)) return;
    QPDF& qpdf = *QXPDFNS::qpdfOf(*m_document);
    QPDFObjectHandle root = qpdf.getRoot();
    // A new stream object is made for each write and takes the place of the old one in the
    // catalog, so handles to the former stream do not see the new packet.
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf, bytes);
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    root.replaceKey("/Metadata", stream);
}

} // namespace QXPDFFixUpNS
