// A page source that plays hand-made walker records: documents without a PDF behind them,
// for the analyser's tests and benchmarks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kolt_lib.h"
#include "kolt_pagesource.h"

namespace KOLT_TEST {

struct ScriptedImage {
    CQXPW_Image record;
    std::vector<unsigned char> bytes; // the record's data points here while it is handed out
};

using ScriptedItem = std::variant<CQXPW_Text, CQXPW_Graphic, ScriptedImage>;

struct ScriptedPage {
    double width = 595;
    double height = 842;
    int rotate = 0;
    bool beginFails = false;
    std::vector<ScriptedItem> items;
};

struct ScriptedDocument {
    std::vector<ScriptedPage> pages;
    int openResult = 0;          // 2049 asks for a password
    int passwordFlags = 0;       // as the walker reports them
    icu::UnicodeString password; // accepted by SetPassword
    bool copyProtected = false;
    CQXPW_DocInfo info;
    // What the document holds beyond its pages.
    struct Embedded {
        icu::UnicodeString name;
        icu::UnicodeString type;
        std::string bytes;
    };
    std::vector<CQXPW_Thread> threads;
    std::vector<CQXPW_Outline> outlines; // index 0 is the root
    std::string metadata;
    std::vector<Embedded> embedded;
};

// What the analyser asked of the source.
struct ScriptedLog {
    int opens = 0;
    int closes = 0;
    int passwordsTried = 0;
    int lastPasswordKind = 0;
    std::vector<int> pagesBegun;
    int pagesEnded = 0;
    std::vector<unsigned> masks;
    int targetBox = -1;
    bool ignorePagination = false;
};

class ScriptedPageSource : public KOLT_ANALYZER::KOLT_PageSource {
public:
    ScriptedPageSource(ScriptedDocument doc, std::shared_ptr<ScriptedLog> log);

    int OpenPdfFile(std::istream& in, int& passwordFlags) override;
    int SetPassword(int kind, const icu::UnicodeString& password) override;
    bool IsCopyProtected() override;
    int GetPageCount() override;
    void SetIgnorePagination(bool ignore) override;
    const CQXPW_DocInfo* GetDocumentInfo() override;
    void SetTargetBoxType(int box) override;
    int BeginPage(int pageNo) override;
    double GetPageWidth() override;
    double GetPageHeight() override;
    int GetRotate() override;
    int LoadContents(unsigned mask) override;
    CQXPW_Text* GetText() override;
    CQXPW_Graphic* GetGraphic() override;
    CQXPW_Image* GetImage() override;
    int EndPage() override;
    int GetThreadsCount() override;
    CQXPW_Thread GetThread(int index) override;
    int GetOutlineCount() override;
    const CQXPW_Outline* GetOutline(int index) override;
    int GetMetaData(const unsigned char** data) override;
    int GetEmbeddedFileCount() override;
    int GetEmbeddedFile(int index, icu::UnicodeString& name, icu::UnicodeString& typeName,
                        const unsigned char** data) override;
    int ClosePdfFile() override;

private:
    ScriptedDocument m_doc;
    std::shared_ptr<ScriptedLog> m_log;
    int m_page = -1;
    size_t m_next = 0;
    CQXPW_Text m_text;
    CQXPW_Graphic m_graphic;
    CQXPW_Image m_image;
};

// Record builders with the walker's defaults and a few common settings.
CQXPW_Text MakeRun(const std::u16string& text, double x, double y, double size = 10,
                   const std::u16string& font = u"Helvetica");
CQXPW_Graphic MakeLine(double x1, double y1, double x2, double y2, double lineWidth = 1);
CQXPW_Graphic MakeRect(double x, double y, double w, double h, int paintType);
// A whole 1 x 1 PNG (one green pixel), which the SVG writer embeds and the EMF writer decodes.
std::vector<unsigned char> OnePixelPng();
ScriptedImage MakeImage(double x, double y, double w, double h, int objectNo, int kind = 2,
                        std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G'});

} // namespace KOLT_TEST

namespace KOLT_TEST {

// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    icu::UnicodeString UPath() const { return icu::UnicodeString::fromUTF8(m_path); }

private:
    std::string m_path;
};

// Has inspect see each page of the conversion as the pipeline hands it to the writer.
inline void InspectBeforeWriting(KOLT_ANALYZER::CKOLT_Lib& lib,
                                 std::function<void(KOLT_ANALYZER::CKOLT_Lib&, KOLT_ANALYZER::CKOLT_Page&)> inspect) {
    lib.SetStageObserver([inspect = std::move(inspect)](KOLT_ANALYZER::KOLT_PageStage stage,
                                                        KOLT_ANALYZER::CKOLT_Lib& l, KOLT_ANALYZER::CKOLT_Page& page) {
        if (stage == KOLT_ANALYZER::KOLT_PageStage::WritePage)
            inspect(l, page);
    });
}

} // namespace KOLT_TEST
