// The document's metadata as the rules see it: the Info dictionary as typed fields
// (QXPDFDocumentInfo), the XMP packet as a DOM with the properties the rules compare
// (QXPDFMetadataInfo), and the store that reads, repairs and writes both (MetadataStore).
//
// The XMP packet is untrusted XML: it is parsed without DTD, entities or network, and a packet
// that does not parse counts as absent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXDocument.h"
#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFFixUpNS {

// A date of the Info dictionary (D:YYYYMMDDHHmmSSOHH'mm').
class QXPDFDate {
public:
    QXPDFDate() = default;
    explicit QXPDFDate(const std::string& text);
    bool isValidDate() const { return m_valid; }
    // The same instant in the XMP form (YYYY-MM-DDThh:mm:ss+hh:mm), with only the parts the
    // date gives; empty for an invalid date.
    icu::UnicodeString toMetadataString() const;
    // The XMP form of a date read back into the PDF form; empty when it does not parse.
    static std::string fromMetadataString(const icu::UnicodeString& xmp);
    const std::string& text() const { return m_text; }
    // The same instant (time zones taken into account; missing parts count as their least
    // value). Two dates without a zone compare as they are.
    bool sameInstant(const QXPDFDate& other) const;

private:
    std::string m_text;
    bool m_valid = false;
    int m_parts = 0; // 1 year ... 6 seconds
    int m_year = 0, m_month = 1, m_day = 1, m_hour = 0, m_minute = 0, m_second = 0;
    char m_tz = 0; // 0 none, 'Z', '+', '-'
    int m_tzHour = 0, m_tzMinute = 0;
};

// Fields of the Info dictionary; the masks select fields for modifyDocumentInfo.
enum DocumentInfoField : uint32_t {
    InfoTitle = 0x01,
    InfoAuthor = 0x02,
    InfoSubject = 0x04,
    InfoKeywords = 0x08,
    InfoCreator = 0x10,
    InfoProducer = 0x20,
    InfoCreationDate = 0x40,
    InfoModDate = 0x80,
    InfoTrapped = 0x100,
};

// Fields of the XMP packet removable by removeMetadataInfo.
enum MetadataField : uint32_t {
    MetadataThumbnails = 0x008, // xmp:Thumbnails
    MetadataTrapped = 0x800,    // pdf:Trapped
};

class QXPDFDocumentInfo {
public:
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> dictionary;
    icu::UnicodeString title, author, subject, keywords, creator, producer;
    QXPDFDate creationDate, modDate;

    icu::UnicodeString* textField(uint32_t field);
};

struct LangText {
    icu::UnicodeString text;
    icu::UnicodeString lang;
    bool operator==(const LangText&) const = default;
};

class QXPDFMetadataInfo {
public:
    std::vector<LangText> titles;
    std::vector<icu::UnicodeString> authors;
    std::vector<LangText> descriptions;
    icu::UnicodeString creatorTool, producer, keywords, createDate, modifyDate;
    icu::UnicodeString pdfxVersion, pdfxConformance;
    int pdfaPart = 0;
    icu::UnicodeString pdfaConformance;

    bool operator==(const QXPDFMetadataInfo&) const = default;
};

// Reads the properties the rules compare from a parsed packet.
QXPDFMetadataInfo readMetadataInfo(const QXCommonNS::QXDocument& packet);
// The rdf:RDF element of a packet (the root, or x:xmpmeta's child); null when there is none.
QXCommonNS::QXPtr<QXCommonNS::QXElement> findRdfRoot(const QXCommonNS::QXDocument& packet);
// Parses packet bytes; null when they are not well-formed XML or are refused.
QXCommonNS::QXPtr<QXCommonNS::QXDocument> parsePacket(const std::string& bytes);
// The packet as bytes: the XML without its declaration between an xpacket header and trailer,
// with padding.
std::string serializePacket(const QXCommonNS::QXDocument& packet);

class MetadataStore {
public:
    explicit MetadataStore(QXCommonNS::QXPtr<QXPDFNS::QXPDF> document);
    ~MetadataStore();

    // The Info dictionary as typed fields; null when the document has none.
    QXPDFDocumentInfo* getDocumentInfo();
    // Writes the selected fields of `info` into the Info dictionary and the same values into
    // the XMP packet.
    void modifyDocumentInfo(QXPDFDocumentInfo* info, uint32_t mask);
    void removeDocumentInfo(uint32_t mask);

    // The XMP record; null when the catalog has no metadata stream or it does not parse.
    // Changes made to the record are written by recreateMetadata.
    QXPDFMetadataInfo* getMetadataInfo();
    // Replaces the packet and writes it as the catalog's metadata stream.
    void setMetadata(QXCommonNS::QXPtr<QXCommonNS::QXDocument> packet);
    void removeMetadataInfo(uint32_t mask);
    void removePDFXInfo();
    // Writes the record into the packet (made from the Info dictionary when there is none)
    // and the packet into the catalog.
    void recreateMetadata();
    // Writes the PDF/A identification: 0 1a, 1 1b, 2 2a, 3 2b, 4 2u, 5 3a, 6 3b, 7 3u.
    void setPDFAInfo(int type);
    // Withdraws the PDF/A identification written by setPDFAInfo.
    void removePDFAInfo();
    // The catalog has a signature field or XFA form: its metadata is then left alone.
    bool isSignaturedPDF() const;
    bool hasXFA() const;
    // While held, a packet written waits to become the catalog's metadata stream until the hold
    // ends (making a new object makes QPDF read every object of the file).
    void holdStream(bool hold);
    // The packet waiting to become the metadata stream; null when none waits.
    const std::string* heldPacket() const { return m_heldBytes ? &*m_heldBytes : nullptr; }

private:
    void load();
    void writeStream();
    void writeStream(const std::string& bytes);
    void syncRecordToPacket();

    QXCommonNS::QXPtr<QXPDFNS::QXPDF> m_document;
    bool m_loaded = false;
    QXCommonNS::QXPtr<QXCommonNS::QXDocument> m_packet;
    std::unique_ptr<QXPDFMetadataInfo> m_record;   // as the rules see and change it
    std::unique_ptr<QXPDFMetadataInfo> m_original; // as read from the packet
    std::unique_ptr<QXPDFDocumentInfo> m_info;
    bool m_infoLoaded = false;
    bool m_held = false;
    std::optional<std::string> m_heldBytes; // the last packet written while held
};

} // namespace QXPDFFixUpNS
