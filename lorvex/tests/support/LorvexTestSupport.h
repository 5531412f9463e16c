// Helpers for the reader's tests: PDF-XML texts with the namespace filled in, elements parsed
// from such a text, and file sets written into a private folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlRecording.h>
#include <testsupport/TempDir.h>

#include "XmlDocument.h"

namespace lorvex_test {

inline constexpr std::string_view kNamespace = "http://www.corvane.org/names/PDF/QXPDFXML";

// Replaces every "$NS" with the declaration of the "qxp" prefix.
inline std::string pdfxml(std::string_view text) {
    std::string out(text);
    const std::string decl = "xmlns:qxp=\"" + std::string(kNamespace) + "\"";
    for (size_t at = out.find("$NS"); at != std::string::npos; at = out.find("$NS", at + decl.size()))
        out.replace(at, 3, decl);
    return out;
}

// The root element of a PDF-XML text ("$NS" filled in), kept alive with its document.
class Parsed {
public:
    explicit Parsed(std::string_view text) {
        std::istringstream in(pdfxml(text));
        doc.loadXml(&in);
        element = doc.root();
    }
    QXPDFXMLReaderNS::XmlElement* root() const { return element ? &*element : nullptr; }
    QXPDFXMLReaderNS::XmlElement* operator->() const { return root(); }
    operator QXPDFXMLReaderNS::XmlElement*() const { return root(); }

private:
    QXPDFXMLReaderNS::BaseXmlDocument doc;
    mutable std::optional<QXPDFXMLReaderNS::XmlElement> element;
};

// A PDF-XML text ("$NS" filled in) recorded through a serializer's calls, as a conversion in
// memory hands its files to the reader.
inline std::shared_ptr<const QXCommonNS::QXXmlRecording> recordedText(std::string_view text) {
    const std::string xml = pdfxml(text);
    auto document = QXCommonNS::makeQX<QXCommonNS::QXDocument>();
    document->loadFromMemory(xml.data(), xml.size());
    auto recording = std::make_shared<QXCommonNS::QXXmlRecording>();
    const QXCommonNS::QXPtr<QXCommonNS::QXXmlSerializer> recorder = recording->createRecorder();
    if (!recorder->startDocument() || !recorder->writeNode(*document) || !recorder->endDocument())
        throw std::runtime_error("not recorded: " + recorder->getErrorMessage());
    return recording;
}

// The model of one file read from its text and from its recording.
template <class Doc>
struct ReadBothWays {
    explicit ReadBothWays(std::string_view text) {
        std::istringstream in(pdfxml(text));
        parsed.loadXml(&in);
        parsed.parseAll();
        recorded.loadXml(recordedText(text));
        recorded.parseAll();
    }
    Doc parsed;
    Doc recorded;
};

struct CatalogEntry {
    std::string href;
    std::string fileType;
    std::string id;
};

inline std::string catalogXml(const std::vector<CatalogEntry>& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><qxp:contents $NS>";
    for (const CatalogEntry& e : entries)
        text += "<qxp:content qxp:href=\"" + e.href + "\" qxp:file-type=\"" + e.fileType + "\" qxp:id=\"" + e.id +
                "\"/>";
    return pdfxml(text + "</qxp:contents>");
}

inline const char* const kMinimalStyles = "<qxp:styles $NS/>";
inline const char* const kMinimalDocument = "<qxp:document $NS qxp:page-count=\"0\"/>";

// A file set in a private folder: files written as given ("$NS" filled in).
class FileSet {
public:
    std::filesystem::path write(std::string_view name, std::string_view text) const {
        return dir.write(name, pdfxml(text));
    }
    std::filesystem::path catalog(const std::vector<CatalogEntry>& entries, std::string_view name = "set_catalog.xml") const {
        return dir.write(name, catalogXml(entries));
    }
    // A set of catalog, style and document files, the document as given.
    std::filesystem::path standard(std::string_view document, std::string_view styles = kMinimalStyles) const {
        write("set.xml", document);
        write("set_style.xml", styles);
        return catalog({{"set.xml", "DOCUMENT", "f0"}, {"set_style.xml", "STYLE", "f1"}});
    }
    const std::filesystem::path& path() const { return dir.path(); }

private:
    testsupport::TempDir dir;
};

inline icu::UnicodeString U(std::string_view utf8) {
    return QXCommonNS::fromUTF8(utf8);
}

inline std::string S(const icu::UnicodeString& text) {
    return QXCommonNS::toUTF8(text);
}

inline icu::UnicodeString UP(const std::filesystem::path& path) {
    return QXCommonNS::fromUTF8(path.native());
}

} // namespace lorvex_test
