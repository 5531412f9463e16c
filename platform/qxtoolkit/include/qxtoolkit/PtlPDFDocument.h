// A PDF document of the toolkit: load with a password, page boxes and rotation, copies of
// pages from other documents, encryption facts, version, save.
//
// Failures throw PtlException (PtlException.h); nothing else leaves these calls. Loading reads
// the whole input into memory (at most 2 GiB) and lets QPDF repair damaged cross-reference
// data. Lengths are millimetres (1 pt = 25.4 / 72 mm); rotations are degrees 0, 90, 180, 270.
// One document is used by one thread at a time; threads that share one (the program's document
// and its renderer) take its useLock() around every use.
#pragma once

#include "qxtoolkit_export.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "qxtoolkit/PtlException.h"
#include "qxtoolkit/PtlParam.h"

class QPDF;
class QPDFObjectHandle;

namespace QXToolkitNS {

// Inputs above this size are refused (PTL_ERR_TOO_LARGE).
constexpr int64_t PTL_MAX_INPUT_SIZE = int64_t(2) << 30;

struct PtlDocData; // the shared state of one document (internal)

// A rectangle in millimetres in PDF orientation: top is above bottom (top >= bottom).
class QXTOOLKIT_EXPORT PtlRect {
public:
    PtlRect() = default;
    PtlRect(double left, double bottom, double right, double top)
        : m_left(left), m_bottom(bottom), m_right(right), m_top(top) {}
    double getLeft() const { return m_left; }
    double getBottom() const { return m_bottom; }
    double getRight() const { return m_right; }
    double getTop() const { return m_top; }
    double getWidth() const { return m_right - m_left; }
    double getHeight() const { return m_top - m_bottom; }

private:
    double m_left = 0, m_bottom = 0, m_right = 0, m_top = 0;
};

struct QXTOOLKIT_EXPORT PtlSize {
    double width = 0; // millimetres
    double height = 0;
};

// A page of a document. A light handle: copies refer to the same page, and keep its document
// alive.
class QXTOOLKIT_EXPORT PtlPage {
public:
    PtlPage(std::shared_ptr<PtlDocData> doc, int index);

    int getIndex() const { return m_index; } // zero-based
    // The crop box (inherited, clipped to the media box; the media box when absent), unrotated.
    PtlRect getCropBox() const;
    // The media box (inherited; US Letter when absent or unusable), unrotated.
    PtlRect getMediaBox() const;
    // The media box's width and height.
    PtlSize getSize() const;
    // The page's /Rotate (inherited) as 0, 90, 180 or 270; any value that is not a multiple of
    // 90 reads as 0, as viewers show it.
    int getRotateNative() const;
    // Stores /Rotate on the page. Any multiple of 90 (negative too) is accepted and stored as
    // 0, 90, 180 or 270; another value throws PTL_ERR_ARGUMENT.
    void setRotate(int degrees);

    // For the text extraction and the renderer: the document and the page's object.
    QPDF& getQPDF() const;
    QPDFObjectHandle getObject() const;
    const std::shared_ptr<PtlDocData>& getDocData() const { return m_doc; }

private:
    std::shared_ptr<PtlDocData> m_doc;
    int m_index;
};

// Flags of PtlPages::append.
enum PtlAppendFlags : int {
    PTL_APPEND_ALLOW_SIGNED = 1, // copy from a signed document too (for private renderings)
    // For copies read back in this process only (never written out for the user): the copy's
    // fonts name their source fonts, so documents opened from copies of the same source
    // document read each font once (QXPDFNS::QXPDFFontShare).
    PTL_APPEND_SHARE_FONTS = 2,
};

class QXTOOLKIT_EXPORT PtlPages {
public:
    // The annotations of a page a copy looks at: the first ones only, as each one read stays in
    // memory while its document is open. What draws a page from a copy draws no other; Poppler
    // draws no page of more (Debian 12's refuses it).
    static constexpr int kMaxAnnotationsRead = 10000;
    // Those of them a copy keeps at most.
    static constexpr int kMaxAnnotationsKept = 1000;

    explicit PtlPages(std::shared_ptr<PtlDocData> doc) : m_doc(std::move(doc)) {}
    int getCount() const;
    // Throws PTL_ERR_ARGUMENT when index is not a page of the document.
    PtlPage get(int index) const;
    // Appends a copy of a page of another document (or of this one). The copy takes the
    // page's inherited attributes (resources, boxes, rotation) along; annotations that may show
    // something stay (see kMaxAnnotationsRead), but their links to other pages, form fields and
    // threads are cut. A page of a digitally signed document throws PTL_ERR_SIGNED unless flags
    // hold PTL_APPEND_ALLOW_SIGNED.
    void append(const PtlPage& page, int flags = 0);
    // Writes what a new document holding append(get(index), PTL_APPEND_SHARE_FONTS) with that
    // page turned by quarterTurns more quarter turns would save, for readers in this process.
    // The copies go through one document kept with this one for a run of copies, so the
    // objects pages share (fonts, their widths and descriptors) are copied once per run, not
    // once per page; a copy holds only its page's objects all the same. Throws as get, append
    // and save do.
    void writeCopy(int index, int quarterTurns, PtlParamOutput& output);

private:
    std::shared_ptr<PtlDocData> m_doc;
};

class QXTOOLKIT_EXPORT PtlDocProperty {
public:
    explicit PtlDocProperty(std::shared_ptr<PtlDocData> doc) : m_doc(std::move(doc)) {}
    // 100 + minor for PDF 1.x (103 to 107 for 1.3 to 1.7), 200 + minor for 2.x; the higher
    // of the header and the catalog's /Version. 0 when neither can be read.
    int getVersion() const;

private:
    std::shared_ptr<PtlDocData> m_doc;
};

// Encryption of a loaded document.
class QXTOOLKIT_EXPORT PtlEncrypt {
public:
    enum FilterType : int {
        FilterUnknown = 0,
        FilterStandard = 1,
        FilterPublicKey = 2
    };
    virtual ~PtlEncrypt() = default;
    virtual int getFilterType() const = 0;
};

class QXTOOLKIT_EXPORT PtlEncryptStandard : public PtlEncrypt {
public:
    PtlEncryptStandard(bool ownerPassword, int revision, unsigned permissions)
        : m_ownerPassword(ownerPassword), m_revision(revision), m_permissions(permissions) {}
    int getFilterType() const override { return FilterStandard; }
    // An owner password is set that differs from the user password.
    bool hasOwnerPassword() const { return m_ownerPassword; }
    int getRevision() const { return m_revision; }
    unsigned getPermissions() const { return m_permissions; } // the /P bits

private:
    bool m_ownerPassword;
    int m_revision;
    unsigned m_permissions;
};

class QXTOOLKIT_EXPORT PtlEncryptOther : public PtlEncrypt {
public:
    explicit PtlEncryptOther(int type) : m_type(type) {}
    int getFilterType() const override { return m_type; }

private:
    int m_type;
};

class QXTOOLKIT_EXPORT PtlPDFDocument {
public:
    // An empty new document: no pages, unencrypted; saved as PDF 1.3 or the highest version of
    // the documents its pages were copied from.
    PtlPDFDocument();
    ~PtlPDFDocument();
    PtlPDFDocument(const PtlPDFDocument&) = delete;
    PtlPDFDocument& operator=(const PtlPDFDocument&) = delete;

    // The password the next load tries, as user or owner password.
    void setPassword(const PtlParamString& password);
    // Replaces the document by the PDF read from input. The password refusals are 110 to 112.
    void load(PtlParamInput& input);
    // The same for the PDF's bytes, read where they are (no copy) and kept while loaded.
    void load(std::shared_ptr<const std::string> bytes);
    // The bytes the document was loaded from, as read (its changes since are not in them);
    // null for a new document.
    std::shared_ptr<const std::string> getLoadedBytes() const;
    // Writes the document with its pages as they are now. A loaded encrypted document keeps its
    // encryption; a new one is written unencrypted.
    void save(PtlParamOutput& output);

    PtlPages& getPages() { return m_pages; }
    const PtlPages& getPages() const { return m_pages; }
    int getPageCount() const { return m_pages.getCount(); }
    bool isEncrypted() const;
    // Null when the document is not encrypted.
    const PtlEncrypt* getEncrypt() const;
    // True when the document is not encrypted or the password in use is the owner password.
    bool hasOwnerAuthority() const;
    // True when the document carries a digital signature, whose pages are not copied
    // (PTL_ERR_SIGNED): tells that refusal from a page that cannot be copied.
    bool isDigitallySigned() const;
    PtlDocProperty getDocProperty() const { return PtlDocProperty(m_doc); }

    const std::shared_ptr<PtlDocData>& getDocData() const { return m_doc; }

    // Held by each thread of those that share the document, for the whole of a use (whatever
    // it made of the document's, pages and objects, gone by its end). Not taken by the calls
    // above. While it is held nothing else is waited for (no other lock, no renderer call):
    // a renderer reading the document takes it under its own lock.
    std::recursive_mutex& useLock() const { return m_useLock; }

private:
    void reset();

    std::shared_ptr<PtlDocData> m_doc;
    PtlPages m_pages;
    PtlParamString m_password;
    std::unique_ptr<PtlEncrypt> m_encrypt;
    mutable std::recursive_mutex m_useLock;
};

} // namespace QXToolkitNS
