// The folder and names of one file set: a new UUID-named folder that a conversion writes into
// (and that this object removes, and nothing else), a conversion's set kept in memory, or an
// existing set named by its catalog. Files of the set are opened only inside the set's folder
// (or memory).
#pragma once

#include <istream>
#include <memory>

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {
class KOLT_MemoryFiles;
class KOLT_WalkedPdf;
} // namespace KOLT_ANALYZER
namespace QXPDFNS {
class QXPDFParse;
}

namespace QXCommonNS {
class QXXmlRecording;
}

namespace QXPDFXMLReaderNS {

class TemporaryXml {
public:
    enum class Storage {
        Folder,
        Memory
    };

    // Folder: makes a new UUID-named folder under the system temporary folder; tempPath stays
    // empty when none can be made (a conversion then fails with the output-folder error).
    // Memory: a conversion keeps its files in memory, its XML files as recordings to load
    // without parsing text; no folder is made and paths stay empty.
    explicit TemporaryXml(Storage storage = Storage::Folder);
    // Removes the folder this object made.
    virtual ~TemporaryXml();
    TemporaryXml(const TemporaryXml&) = delete;
    TemporaryXml& operator=(const TemporaryXml&) = delete;

    const icu::UnicodeString& getTempPath() const { return tempPath; }
    const icu::UnicodeString& getFolder() const { return folder; }
    const icu::UnicodeString& getBaseName() const { return baseName; }
    void setTargetBoxType(int box) { targetBoxType = box; }
    // The analyser writes the frames of images and figures only (KOLT_SetPicturesOnly).
    void setPicturesOnly(bool on) { picturesOnly = on; }

    // folder + baseName + "_catalog.xml" for a conversion; the catalog file itself for a set
    // named by setCatalogFile; empty for a set in memory.
    icu::UnicodeString getCatalogPath() const;
    // A new stream the caller deletes; null when the file cannot be opened.
    std::istream* openCatalog() const;
    // A new stream on the set's file href; null when href leaves the set's folder (absolute,
    // "..", a link pointing elsewhere), names no regular file, or cannot be opened.
    std::istream* openFile(const icu::UnicodeString& href) const;
    // The recording of the catalog or of the file href of a set in memory; null for a set in
    // a folder and for a name the set does not hold as a recording.
    std::shared_ptr<const QXCommonNS::QXXmlRecording> recordedCatalog() const;
    std::shared_ptr<const QXCommonNS::QXXmlRecording> recordedFile(const icu::UnicodeString& href) const;
    // The full path of href under the same rules as openFile; empty when it breaks them, and
    // for a set in memory.
    icu::UnicodeString resolveFile(const icu::UnicodeString& href) const;
    // Points the object at an existing set: its folder is the catalog file's folder and its
    // base name the file name without "_catalog.xml" (without its extension when it does not
    // end so). The set's folder is only read, never removed.
    void setCatalogFile(const icu::UnicodeString& catalogPath);
    // Runs the analyser into tempPath on the PDF of the stream, or of parsed when it is not null
    // (with walked, when not null, keeping or replaying its walk); throws XML2DOCError for no
    // PDF (100) and for any result other than 0 (the result as code).
    void convert(std::istream* pdf, int option, const icu::UnicodeString& password,
                 std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf> walked = nullptr,
                 std::shared_ptr<QXPDFNS::QXPDFParse> parsed = nullptr);
    // Removes the folder this object made (idempotent).
    void removeFolder();

private:
    [[noreturn]] static void throwOpenError(int code);
    [[noreturn]] static void throwConvertError(int code);

    icu::UnicodeString tempPath;
    icu::UnicodeString folder;
    icu::UnicodeString baseName{u"pdf2tmp"};
    int targetBoxType = 0;
    bool picturesOnly = false;
    // The catalog file named by setCatalogFile; empty for a conversion.
    icu::UnicodeString catalogFile;
    // The set of a conversion kept in memory; null for a set in a folder.
    std::shared_ptr<KOLT_ANALYZER::KOLT_MemoryFiles> memory;
};

} // namespace QXPDFXMLReaderNS
