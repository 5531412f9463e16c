// A page source that keeps what another source walks (KOLT_WalkedPdf) and plays it back to a
// later conversion of the same PDF; what it does not hold is asked of the other source.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kolt_pagesource.h"
#include "kolt_walked_text.h"
#include "tesselin/KOLT_WalkedPdf.h"

namespace KOLT_ANALYZER {

// The walker's mask bits of inline images and image XObjects: the only bits in which the
// conversion options' masks differ.
constexpr unsigned KOLT_MASK_INLINE_IMAGE = 0x1000;
constexpr unsigned KOLT_MASK_IMAGE_XOBJECT = 0x4000;

struct KOLT_WalkedImage {
    CQXPW_Image record;
    std::vector<unsigned char> bytes; // the record's data while it is played back
};

// A form entered by the walk: no record, only the answer.
struct KOLT_WalkedForm {};

// Images and graphics are held apart: their records are larger than a kept text and would
// widen every item.
using KOLT_WalkedItem = std::variant<KOLT_WalkedText, std::unique_ptr<CQXPW_Graphic>,
                                     std::unique_ptr<KOLT_WalkedImage>, KOLT_WalkedForm>;

// The image an item holds; null for any other item.
inline const KOLT_WalkedImage* KOLT_ImageOf(const KOLT_WalkedItem& item) {
    const auto* image = std::get_if<std::unique_ptr<KOLT_WalkedImage>>(&item);
    return image ? image->get() : nullptr;
}

struct KOLT_WalkedPage {
    int begun = 0;
    double width = 0;
    double height = 0;
    int rotate = 0;
    unsigned mask = 0; // what the walk read
    // A deque: a page's records are large and many, and a vector moves them all as it grows.
    std::deque<KOLT_WalkedItem> items;
    int ended = 0;
    bool whole = false; // walked to its end with one mask
};

struct KOLT_WalkedEmbedded {
    int result = 0;
    icu::UnicodeString name;
    icu::UnicodeString typeName;
    bool hasData = false;
    std::string bytes;
};

struct KOLT_WalkedPdf::Data {
    bool withImages = true;
    bool kept = false;     // a whole conversion was recorded: play back from here on
    bool unusable = false; // the walk needed a password: never played back
    int passwordFlags = 0;
    bool copyProtected = false;
    int pageCount = 0;
    bool hasInfo = false;
    CQXPW_DocInfo info;
    // Keyed by page box and page number.
    std::map<std::pair<int, int>, KOLT_WalkedPage> pages;
    std::optional<int> threadCount;
    std::map<int, CQXPW_Thread> threads;
    std::optional<int> outlineCount;
    std::map<int, std::optional<CQXPW_Outline>> outlines;
    std::optional<int> metadataResult;
    std::string metadata;
    bool hasMetadata = false;
    std::optional<int> embeddedCount;
    std::map<int, KOLT_WalkedEmbedded> embedded;
};

class KOLT_WalkedPageSource : public KOLT_PageSource {
public:
    KOLT_WalkedPageSource(std::unique_ptr<KOLT_PageSource> walker, std::shared_ptr<KOLT_WalkedPdf> walked);

    int OpenPdfFile(std::istream& in, int& passwordFlags) override;
    int OpenParsedPdf(const std::shared_ptr<QXPDFNS::QXPDFParse>& pdf, int& passwordFlags) override;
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
    // Opens m_in: played back when the kept walk holds it, else walked (and kept).
    int Open(int& passwordFlags);
    // Whether this conversion plays back (decided when the PDF is opened).
    bool Playing() const { return m_playing; }
    // The walker with the PDF open; null when it cannot be opened. Playing back, it is opened
    // only for what the kept walk lacks.
    KOLT_PageSource* Walker();
    // Whether a kept item reaches a conversion that asked for mask.
    static bool Passes(const KOLT_WalkedItem& item, unsigned mask);
    // The walk of the current page from the walker, kept when recording.
    int WalkerContents(unsigned mask);

    std::unique_ptr<KOLT_PageSource> m_walker;
    std::shared_ptr<KOLT_WalkedPdf> m_walked;
    KOLT_WalkedPdf::Data& m_data;
    KOLT_PdfInput m_in; // the PDF of this conversion
    bool m_playing = false;
    bool m_walkerOpen = false;
    bool m_walkerFailed = false;
    bool m_ignorePagination = false;
    int m_box = 0;
    // The page being walked: played back (m_played) or from the walker (m_recording, when kept).
    const KOLT_WalkedPage* m_played = nullptr;
    size_t m_next = 0; // the next kept item; 0 until the page's walk has begun
    int m_pageNo = 0;
    KOLT_WalkedPage* m_recording = nullptr;
    // The shared parts of the last text kept.
    std::shared_ptr<const CQXPW_Text> m_lastCommon;
    CQXPW_Text m_text;
    CQXPW_Graphic m_graphic;
    CQXPW_Image m_image;
};

} // namespace KOLT_ANALYZER
