// The page walker's facade.
//
// Opens one PDF and walks the content of one page at a time, handing out one record per text
// run, painted path or image (pathwen/QXPWRecords.h), plus the document's information,
// metadata, embedded files, article threads and outline.
//
// The facade holds only its session (pathwen/QXPDFExplorerSession.h): every call works on the
// session's document state, which OpenPdfFile creates and ClosePdfFile destroys. One document is
// open per session and its calls come one after another; no locks are taken. An explorer made
// without a session works on the calling thread's own session.
//
// Results are ints, never exceptions: 0 success, 2049 a password is needed (or copying is
// forbidden), -1 an exception inside the walker, other values the PDF layer's codes.
//
// Typical use:
//   QXPDFExplorerSession session;
//   QXPDFExplorer x(session);
//   int flags = 0;
//   if (x.OpenPdfFile(in, flags, 0) == 0) {
//       for (int p = 1; p <= x.GetPageCount(); ++p) {
//           x.SetTargetBoxType(QXPW_CropBox);
//           x.BeginPage(p);
//           for (int r; (r = x.LoadContents()) != QXPW_ContentEnd;) { ... x.GetText() ... }
//           x.EndPage();
//       }
//   }
//   x.ClosePdfFile();
#pragma once

#include "pathwen_export.h"

#include <istream>
#include <memory>

#include <unicode/unistr.h>

#include "pathwen/QXPDFExplorerSession.h"
#include "pathwen/QXPWRecords.h"

namespace QXPDFNS {
class QXPDFParse;
}

class PATHWEN_EXPORT QXPDFExplorer {
public:
    // The mask of LoadContents() without argument: q Q cm, path painting, clipping, text showing,
    // shading, inline images, image and form XObjects, marked content.
    static constexpr unsigned DefaultContentMask = 0x1D91A;

    // Works on the calling thread's session.
    QXPDFExplorer() = default;
    // Works on `session`, which must outlive the explorer.
    explicit QXPDFExplorer(QXPDFExplorerSession& session) : m_session(&session) {}
    ~QXPDFExplorer() = default;

    // ---- document
    // Opens the document read from `in` (a document still open is closed first). passwordFlags:
    // bit 0 an owner password is present, bit 1 a user password is present or needed. Result 0,
    // 2049 (a user password is needed, or an owner password forbids copying), or a failure code.
    // The third argument has no effect. ClosePdfFile must follow whatever the result.
    int OpenPdfFile(std::istream& in, int& passwordFlags, int unused = 0);
    // The same for the PDF a parse handle holds (qxpdf/QXPDFParse.h): the parse a reader before
    // left in it is taken instead of parsing the bytes again, and ClosePdfFile gives it back.
    int OpenPdfFile(std::shared_ptr<QXPDFNS::QXPDFParse> pdf, int& passwordFlags);
    // kind 1: the owner password; any other kind: the user password. 0 when accepted.
    int SetPassword(int kind, const icu::UnicodeString& password);
    bool IsCopyProtected();
    // 100 to 107 for PDF 1.0 to 1.7; 0 for any other version.
    unsigned GetPdfVersion();
    int GetPageCount();
    // Text runs carry the clipping paths in force.
    void setIsClippingText(bool on);
    // Stored only; paths inside /Pagination artifacts are always passed over.
    void setIgnorePagination(bool on);
    int ClosePdfFile();

    // ---- page set-up (the box takes effect at the next BeginPage)
    void SetTargetBoxType(TargetBoxType box);
    void SetTargetBoxType(int box) { SetTargetBoxType(static_cast<TargetBoxType>(box)); }
    // 0, or -1 when the page cannot be selected or its content cannot be started.
    int BeginPage(int pageNo);
    int EndPage();
    int GetRotate();       // 0, 90, 180 or 270
    double GetPageWidth(); // target box, rotation applied
    double GetPageHeight();
    double GetMediaWidth(); // media box, rotation applied
    double GetMediaHeight();

    // ---- content walk: call until it returns QXPW_ContentEnd
    ContentType LoadContents(unsigned mask);
    ContentType LoadContents() { return LoadContents(DefaultContentMask); }
    // The current records (valid until the next walker call); never null.
    CQXPW_Text* GetText();
    CQXPW_Graphic* GetGraphic();
    CQXPW_Image* GetImage();
    // True when the last page walk met damaged content, a resource limit or an internal error
    // (the records handed out are still good). Reset by BeginPage.
    bool HasWalkError();

    // ---- document-level queries
    CQXPW_DocInfo* GetDocumentInfo();
    // The XMP metadata stream; 0 and `data` untouched when there is none. The bytes stay valid
    // until the next walker call.
    int GetMetaData(unsigned char** data);
    int GetMetaData(const unsigned char** data);
    int GetEmbeddedFileCount();
    // Entry i of the embedded files: its name in the name tree, the file name of its
    // specification and its bytes (valid until the next walker call). 0 and nothing touched when
    // i is out of range; 0 with the names set when the entry holds no data.
    int GetEmbeddedFile(int i, icu::UnicodeString& name, icu::UnicodeString& attachedName, unsigned char** data);
    int GetEmbeddedFile(int i, icu::UnicodeString& name, icu::UnicodeString& attachedName,
                        const unsigned char** data);
    int GetThreadsCount();
    CQXPW_Thread GetThread(int i);
    // Rebuilds the outline table; its size, the root included (0 without an outline).
    int GetOutlineCount();
    // Entry i of the table; null when i is not in it.
    CQXPW_Outline* GetOutline(int i);

private:
    Pathwen::SessionState& held();

    QXPDFExplorerSession* m_session = nullptr;
};
