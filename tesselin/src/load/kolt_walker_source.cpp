// The page source backed by the page walker (QXPDFExplorer).
#include <pathwen/QXPDFExplorer.h>

#include "kolt_pagesource.h"

namespace KOLT_ANALYZER {

namespace {

// Passes each call straight to one QXPDFExplorer and returns its answer as it comes. The class
// holds no page or document state of its own, and pointers are handed on without a copy, so the
// order of calls and how long a returned record can be used are settled by the explorer.
class KOLT_ExplorerPageSource : public KOLT_PageSource {
public:
    // Both ways of opening use the explorer's OpenPdfFile: a stream takes the overload with a
    // third argument, here 0, a parsed PDF the one without.
    int OpenPdfFile(std::istream& in, int& passwordFlags) override { return m_x.OpenPdfFile(in, passwordFlags, 0); }
    int OpenParsedPdf(const std::shared_ptr<QXPDFNS::QXPDFParse>& pdf, int& passwordFlags) override {
        return m_x.OpenPdfFile(pdf, passwordFlags);
    }
    int SetPassword(int kind, const icu::UnicodeString& password) override { return m_x.SetPassword(kind, password); }
    bool IsCopyProtected() override { return m_x.IsCopyProtected(); }
    int GetPageCount() override { return m_x.GetPageCount(); }
    void SetIgnorePagination(bool ignore) override { m_x.setIgnorePagination(ignore); }
    const CQXPW_DocInfo* GetDocumentInfo() override { return m_x.GetDocumentInfo(); }
    void SetTargetBoxType(int box) override { m_x.SetTargetBoxType(box); }
    int BeginPage(int pageNo) override { return m_x.BeginPage(pageNo); }
    double GetPageWidth() override { return m_x.GetPageWidth(); }
    double GetPageHeight() override { return m_x.GetPageHeight(); }
    int GetRotate() override { return m_x.GetRotate(); }
    int LoadContents(unsigned mask) override { return m_x.LoadContents(mask); }
    CQXPW_Text* GetText() override { return m_x.GetText(); }
    CQXPW_Graphic* GetGraphic() override { return m_x.GetGraphic(); }
    CQXPW_Image* GetImage() override { return m_x.GetImage(); }
    int EndPage() override { return m_x.EndPage(); }
    int GetThreadsCount() override { return m_x.GetThreadsCount(); }
    CQXPW_Thread GetThread(int index) override { return m_x.GetThread(index); }
    int GetOutlineCount() override { return m_x.GetOutlineCount(); }
    const CQXPW_Outline* GetOutline(int index) override { return m_x.GetOutline(index); }
    int GetMetaData(const unsigned char** data) override { return m_x.GetMetaData(data); }
    int GetEmbeddedFileCount() override { return m_x.GetEmbeddedFileCount(); }
    int GetEmbeddedFile(int index, icu::UnicodeString& name, icu::UnicodeString& typeName,
                        const unsigned char** data) override {
        return m_x.GetEmbeddedFile(index, name, typeName, data);
    }
    int ClosePdfFile() override { return m_x.ClosePdfFile(); }

private:
    // Must stay above m_x: members are built in the order they are declared, and m_x is built from
    // the session. On destruction m_x goes first, while the session still exists.
    QXPDFExplorerSession m_session; // the document is this conversion's alone
    QXPDFExplorer m_x{m_session};
};

} // namespace

// The class is local to this file, so callers get it only through the base interface. Each call
// makes a new object with its own session.
std::unique_ptr<KOLT_PageSource> KOLT_CreateWalkerPageSource() {
    return std::make_unique<KOLT_ExplorerPageSource>();
}

} // namespace KOLT_ANALYZER
