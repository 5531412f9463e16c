// Where the analyser's pages come from: the calls it makes of the page walker.
//
// The conversion context reads a PDF only through this interface. The walker-backed source
// forwards to QXPDFExplorer; tests feed hand-made records through their own source.
#pragma once

#include <istream>
#include <memory>

#include <unicode/unistr.h>

#include <pathwen/QXPWRecords.h>

namespace QXPDFNS {
class QXPDFParse;
}

namespace KOLT_ANALYZER {

// The PDF a conversion reads: a stream, or a parse handle (the bytes with the parse the reader
// before left in them, qxpdf/QXPDFParse.h).
struct KOLT_PdfInput {
    std::istream* stream = nullptr;
    std::shared_ptr<QXPDFNS::QXPDFParse> parsed;
    explicit operator bool() const { return stream || parsed; }
};

// OpenPdfFile's answer when a password is needed or copying is forbidden.
constexpr int KOLT_SOURCE_PASSWORD_NEEDED = 2049;

class KOLT_PageSource {
public:
    virtual ~KOLT_PageSource() = default;

    // 0 opened; KOLT_SOURCE_PASSWORD_NEEDED; other values fail.
    // passwordFlags: bit 0 an owner password is present, bit 1 a user password.
    // Whatever the result, ClosePdfFile must follow.
    virtual int OpenPdfFile(std::istream& in, int& passwordFlags) = 0;
    // The same from a parse handle; a source that cannot read one fails.
    virtual int OpenParsedPdf(const std::shared_ptr<QXPDFNS::QXPDFParse>& pdf, int& passwordFlags) { return -1; }
    // Opens pdf as one of the two above.
    int OpenPdfInput(const KOLT_PdfInput& pdf, int& passwordFlags) {
        return pdf.parsed ? OpenParsedPdf(pdf.parsed, passwordFlags) : OpenPdfFile(*pdf.stream, passwordFlags);
    }
    // kind 1 the owner password, any other kind the user password; 0 accepted.
    virtual int SetPassword(int kind, const icu::UnicodeString& password) = 0;
    virtual bool IsCopyProtected() = 0;
    virtual int GetPageCount() = 0;
    virtual void SetIgnorePagination(bool ignore) = 0;
    virtual const CQXPW_DocInfo* GetDocumentInfo() = 0;

    virtual void SetTargetBoxType(int box) = 0;
    // 0, or non-zero when the page content cannot be started.
    virtual int BeginPage(int pageNo) = 0;
    virtual double GetPageWidth() = 0;
    virtual double GetPageHeight() = 0;
    virtual int GetRotate() = 0;
    // The next item: 1 text, 2 graphic, 3 image, 100 other, 0 end of page.
    virtual int LoadContents(unsigned mask) = 0;
    virtual CQXPW_Text* GetText() = 0;
    virtual CQXPW_Graphic* GetGraphic() = 0;
    virtual CQXPW_Image* GetImage() = 0;
    virtual int EndPage() = 0;

    virtual int GetThreadsCount() = 0;
    virtual CQXPW_Thread GetThread(int index) = 0;
    virtual int GetOutlineCount() = 0;
    virtual const CQXPW_Outline* GetOutline(int index) = 0;
    virtual int GetMetaData(const unsigned char** data) = 0;
    virtual int GetEmbeddedFileCount() = 0;
    virtual int GetEmbeddedFile(int index, icu::UnicodeString& name, icu::UnicodeString& typeName,
                                const unsigned char** data) = 0;

    virtual int ClosePdfFile() = 0;
};

// The page walker of this build, or null when the build has none.
std::unique_ptr<KOLT_PageSource> KOLT_CreateWalkerPageSource();

} // namespace KOLT_ANALYZER
