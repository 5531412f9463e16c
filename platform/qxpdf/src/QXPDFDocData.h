// The shared state of one open document: the QPDF object, its pages and the font cache.
// Every object handed out for the document keeps this alive through a shared_ptr; the caches
// in here hold nothing that points back to it (fonts keep QPDF handles and a weak_ptr only).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFTypes.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS {

class QXPDFFont;

class QXPDFDocData : public std::enable_shared_from_this<QXPDFDocData> {
public:
    QXPDFDocData(std::shared_ptr<const std::string> bytes, QXPDFErrorListener listener, void* userData);
    ~QXPDFDocData();

    QPDF& qpdf() { return *m_qpdf; }
    const std::shared_ptr<const std::string>& bytes() const { return m_bytes; }
    // Opened and read so far without a warning or report, and not encrypted.
    bool readCleanly();
    // Changed through this layer (objects set, made indirect, contents written, resources
    // entered): a parse that changed is not handed to another reader (QXPDFParse).
    void markChanged() { m_changed = true; }
    bool changed() const { return m_changed; }

    // Page handles in document order, and the 1-based number of a page object.
    const std::vector<QPDFObjectHandle>& pages() const { return m_pages; }
    int pageNumberOf(QPDFObjGen og) const;
    int pageNumberOfObject(int objectNumber) const;
    void loadPages();

    // The cached font of a font dictionary (by object id; direct dictionaries are not cached).
    QXCommonNS::QXPtr<QXPDFFont> font(const QPDFObjectHandle& dict, const std::string& resourceName);

    // Hands QPDF's warnings to the listener (a bounded number) and clears them. True when the
    // listener asked to give up.
    bool drainWarnings();
    // A warning or report came while reading: QPDF repaired what it read.
    bool warned();
    // One report of this layer; true when the listener asked to give up.
    bool report(int code, const std::string& message);
    void setListener(QXPDFErrorListener listener, void* userData) {
        m_listener = listener;
        m_userData = userData;
    }

private:
    std::shared_ptr<const std::string> m_bytes; // the file; QPDF reads it in place
    std::unique_ptr<QPDF> m_qpdf;
    QXPDFErrorListener m_listener;
    void* m_userData;
    int m_reports = 0;
    bool m_warned = false; // a warning or report came, whether or not a listener took it
    bool m_changed = false;
    std::vector<QPDFObjectHandle> m_pages;
    std::map<QPDFObjGen, int> m_pageNumbers;
    std::map<QPDFObjGen, QXCommonNS::QXPtr<QXPDFFont>> m_fonts;
};

// A change of an object of a document (when it has one) is a change of the document.
inline void markChanged(const std::shared_ptr<QXPDFDocData>& doc) {
    if (doc) doc->markChanged();
}

} // namespace QXPDFNS
