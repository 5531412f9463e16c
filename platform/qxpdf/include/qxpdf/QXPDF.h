// A PDF document opened through QPDF.
//
// Opening: begin() or beginMemory() read the whole file into memory and open it with QPDF,
// letting QPDF repair damaged cross-reference data. Results: 0 opened; 2049 a user password is
// needed (then setPassword/setOwnerPassword reopen it, 0 when accepted); any other value a
// failure (QXPDFResult). Nothing throws across this interface. Passwords are kept only in
// memory, only as long as the document is open, and never reported.
#pragma once

#include "qxpdf_export.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFObjectStreams.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {

class QXPDFPage;
class QXPDFFont;
class QXPDFParse;

// Files above this size are refused (QXPDF_ERR_TOO_LARGE).
constexpr size_t QXPDF_MAX_FILE_SIZE = size_t(2) << 30;

// An outline item. Items are walked by getFirstChild and getNext; a walk that comes back to an
// item it has visited, goes deeper than 64 levels or past 100000 items ends (null).
class QXPDF_EXPORT QXPDFOutlineItem : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFOutlineItem, QXCommonNS::QXRCObject, 0x51D00080)
public:
    struct Walk; // visited set and counters shared by the items of one walk (internal)
    QXPDFOutlineItem(std::shared_ptr<QXPDFDocData> doc, QXPDFHandle item, std::shared_ptr<Walk> walk, int depth);
    ~QXPDFOutlineItem() override;

    bool isRoot() const { return m_depth == 0; }
    icu::UnicodeString getTitle() const;
    QXCommonNS::QXPtr<QXPDFOutlineItem> getFirstChild() const;
    QXCommonNS::QXPtr<QXPDFOutlineItem> getNext() const;
    // The number of direct children (counted by walking them, bounded as above).
    int getChildCount() const;
    // /Dest (a name, string or explicit array) and /A (an action dictionary); null when absent.
    QXCommonNS::QXPtr<QXPDFObject> getDestination() const;
    QXCommonNS::QXPtr<QXPDFObject> getAction() const;
    QXCommonNS::QXPtr<QXPDFObject> getQXPDFObject() const;

private:
    std::shared_ptr<QXPDFDocData> m_doc;
    QXPDFHandle m_item;
    std::shared_ptr<Walk> m_walk;
    int m_depth = 0;
};

// The entries of a name tree (keys in tree order), read once with bounded depth and size.
class QXPDF_EXPORT QXPDFNameTree : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFNameTree, QXCommonNS::QXRCObject, 0x51D00081)
public:
    QXPDFNameTree(std::shared_ptr<QXPDFDocData> doc, const QXPDFHandle& root);
    ~QXPDFNameTree() override;
    int getCount() const { return static_cast<int>(m_entries.size()); }
    // The key's bytes and as text; null / empty when index is out of range.
    std::string getKeyBytes(int index) const;
    icu::UnicodeString getKey(int index) const;
    QXCommonNS::QXPtr<QXPDFObject> getValue(int index) const;
    QXCommonNS::QXPtr<QXPDFObject> lookup(std::string_view key) const;

private:
    std::shared_ptr<QXPDFDocData> m_doc;
    std::vector<std::pair<std::string, QXPDFHandle>> m_entries;
};

// A file specification (embedded files).
class QXPDF_EXPORT QXPDFFileSpec : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFFileSpec, QXCommonNS::QXRCObject, 0x51D00082)
public:
    explicit QXPDFFileSpec(const QXPDFObject& fileSpec);
    // /UF, else /F, else /DOS, /Mac, /Unix (as text); for a string specification the string.
    icu::UnicodeString getFileName() const;
    icu::UnicodeString getDescription() const;
    // The embedded file stream's decoded data (/EF /UF, else /EF /F); false when none.
    bool getEmbeddedFile(QXPDFBuffer& out) const;
    QXCommonNS::QXPtr<QXPDFObject> getQXPDFObject() const;

private:
    QXPDFObject m_fileSpec;
};

class QXPDF_EXPORT QXPDF : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDF, QXCommonNS::QXRCObject, 0x51D00090)
public:
    explicit QXPDF(QXPDFErrorListener listener = nullptr, void* userData = nullptr);
    ~QXPDF() override;
    // Also for the reports of a document already open.
    void setErrorListener(QXPDFErrorListener listener, void* userData);

    // ICC profiles of the output RGB and input CMYK devices, kept for callers that convert
    // colours with them (getters below); the streams must live until the document is closed.
    // This layer's own colour values (QXPDFColor) use the usual device formulas.
    void setOutputDeviceRGBColorProfile(std::istream* profile);
    void setInputDeviceCMYKColorProfile(std::istream* profile);
    std::istream* getOutputDeviceRGBColorProfile() const { return m_rgbProfile; }
    std::istream* getInputDeviceCMYKColorProfile() const { return m_cmykProfile; }

    // Opens from a stream (read to its end, or `length` bytes when not negative). `repair` lets
    // QPDF reconstruct damaged cross-reference data.
    int begin(std::istream& in, bool repair = true, long long length = -1,
              const icu::UnicodeString& password = icu::UnicodeString());
    // For readers that look at some pages and write, if at all, through QPDF: a file that packs
    // more than kSpreadStreamObjects objects into one object stream is then read from its spread
    // bytes (qxpdf/QXPDFObjectStreams.h), each object when it is first needed, instead of the
    // whole stream at once. getSourceBytes stays the file as read. Set before begin.
    void setSpreadLargeObjectStreams(bool on, int minObjects = kSpreadStreamObjects) {
        m_spreadLarge = on;
        m_spreadMinObjects = minObjects;
    }
    // The open document is read from spread bytes: writers put its objects into object streams
    // again (output does), or the file they write is many times the size of the one read.
    bool isReadSpread() const;
    // Opens from bytes in memory (copied).
    int beginMemory(const void* data, size_t size, const icu::UnicodeString& password = icu::UnicodeString(),
                    bool repair = true);
    void close();
    bool isOpen() const;
    // Opens the bytes pdf holds, taking the parse a reader before left in it instead of parsing
    // them again; close gives the parse back (qxpdf/QXPDFParse.h). For a reader that changes the
    // document only through this layer, if at all. Results as beginMemory.
    int begin(std::shared_ptr<QXPDFParse> pdf, bool repair = true);

    // Reopen with a password: setPassword tries it as user or owner password, setOwnerPassword
    // as the owner password only. 0 when accepted (QXPDF_ERR_PASSWORD_WRONG otherwise).
    int setPassword(const icu::UnicodeString& password);
    int setOwnerPassword(const icu::UnicodeString& password);

    bool isEncrypted() const;
    // An owner password other than the user password is set (so permissions apply).
    bool hasOwnerPassword() const;
    // Opening needs a user password.
    bool hasUserPassword() const;
    QXPDFPasswordMatch getPasswordMatched() const;
    // Content copying is allowed by the permissions; with ownerOverrides, also whenever the
    // owner password opened the document.
    bool isContentCopyingAllowed(bool ownerOverrides = true) const;

    // 100 to 107 for PDF 1.0 to 1.7, 200 for PDF 2.0 (the header, raised by a later /Version in
    // the catalog); 0 when unknown.
    unsigned getPDFVersion() const;
    int getPageCount() const;
    // Page n (1-based); null when n is out of range.
    QXCommonNS::QXPtr<QXPDFPage> getPage(int n) const;
    // The 1-based number of the page with that object number (and generation when >= 0); 0 when none.
    int getPageNumber(int objectNumber, int generation = -1) const;

    QXCommonNS::QXPtr<QXPDFObject> getTrailer() const;
    QXCommonNS::QXPtr<QXPDFObject> getCatalog() const;
    // The /Info dictionary; null when absent.
    QXCommonNS::QXPtr<QXPDFObject> getDocumentInfo() const;
    // The catalog's /Metadata stream decoded; false when absent.
    bool getMetadata(QXPDFBuffer& out) const;
    // The outline's root item (its children are the top-level entries); null without outline.
    QXCommonNS::QXPtr<QXPDFOutlineItem> getDocumentOutline() const;
    // A named destination (name or string) through the catalog's /Dests and the /Dests name
    // tree; the explicit destination array (a dictionary's /D taken), null when unknown.
    QXCommonNS::QXPtr<QXPDFObject> resolveNamedDestination(const QXPDFObject& name) const;
    // A name tree of the catalog's /Names (EmbeddedFiles, Dests, JavaScript ...); null when absent.
    QXCommonNS::QXPtr<QXPDFNameTree> getNameTree(const QXPDFName& which) const;

    // dict[key] / array[index] with references resolved; null when absent or of the wrong type.
    QXCommonNS::QXPtr<QXPDFObject> lookupDictionary(const QXPDFObject& dict, const QXPDFName& key) const;
    QXCommonNS::QXPtr<QXPDFObject> lookupArray(const QXPDFObject& array, int index) const;
    QXCommonNS::QXPtr<QXPDFObject> getObjectByObjectID(const QXPDFObjectIdPair& id) const;
    // Makes a direct object indirect in this document.
    QXCommonNS::QXPtr<QXPDFObject> makeIndirect(const QXPDFObject& object);
    // The font of a font dictionary, cached per document.
    QXCommonNS::QXPtr<QXPDFFont> getFont(const QXPDFObject& fontDict, const QXPDFName& resourceName = QXPDFName()) const;

    // Writes the document (with its changes) to a stream; the encryption of the file is kept.
    // What is written is sound even where the file read was damaged.
    int output(std::ostream& out);
    // True when reading the open document met damage (QPDF warned and repaired it): a byte
    // copy of the file would carry the damage where output does not.
    bool wasRepaired() const;

    // The bytes of the file as read (null when none is open), for checks of its raw syntax.
    std::shared_ptr<const std::string> getSourceBytes() const { return m_bytes; }

    // The last failure code of begin/setPassword/output.
    int getLastError() const { return m_lastError; }

    // For code that works on QPDF directly (qpdfOf in qxpdf/QXPDFQPDF.h).
    const std::shared_ptr<QXPDFDocData>& getDocData() const { return m_doc; }

private:
    int open(const icu::UnicodeString& password, bool ownerOnly);
    // Replaces doc, just opened, by a reading of its spread bytes when it has any.
    void readSpread(std::shared_ptr<QXPDFDocData>& doc);

    QXPDFErrorListener m_listener = nullptr;
    void* m_userData = nullptr;
    std::istream* m_rgbProfile = nullptr;
    std::istream* m_cmykProfile = nullptr;
    std::shared_ptr<const std::string> m_bytes; // the file, kept for reopening with a password
    bool m_repair = true;
    bool m_spreadLarge = false;
    int m_spreadMinObjects = kSpreadStreamObjects;
    std::shared_ptr<QXPDFParse> m_parse; // where the bytes came from, when from a handle
    std::shared_ptr<QXPDFDocData> m_doc;
    bool m_needsUserPassword = false;
    bool m_ownerPasswordSet = false;
    int m_lastError = 0;
};

} // namespace QXPDFNS
