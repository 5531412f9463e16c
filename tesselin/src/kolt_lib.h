// The conversion context: every setting of a conversion, the page source, the page model
// that is reused for every page, the registries of fonts, styles, areas and output files, and
// the document and page pipelines that drive one conversion.
#pragma once

#include <array>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qxcommon/QXRCObject.h>
#include <qxcommon/QXXmlSerializer.h>

#include "kolt_areasetting.h"
#include "kolt_budget.h"
#include "kolt_component.h"
#include "kolt_font.h"
#include "kolt_page.h"
#include "kolt_pagesource.h"
#include "kolt_style.h"
#include "kolt_writer_page.h"
#include "tesselin/KOLT_Converter.h"
#include "tesselin/KOLT_MemoryFiles.h"
#include "tesselin/KOLT_WalkedPdf.h"

namespace KOLT_ANALYZER {

// The stages of the page pipeline (ConvertPage), in their order.
enum class KOLT_PageStage : int {
    MarkTextInRegions,     // unless options 0x80 or 0x200
    DetectTables,          // unless option 0x8, when the page has texts (tolerance 3)
    ValidateTables,        // as DetectTables
    DetectDividingRules,   // when the page has fewer than 11 rule objects
    AssignTextsToCells,    // when the page has texts
    CellParagraphs,        // with cells and tables: cell lines and paragraphs, then FinishTables
    MarkTableRuleSegments, // unless option 0x80
    GroupFigures,
    BuildTextLines,
    BuildParagraphs,  // with lines: paragraphs, text backgrounds, text box borders (0x40)
    DetectTextFrames, // with paragraphs, tables or lines set apart
    BuildSections,
    Relayout, // the second layout pass, when switched on and its test holds
    AdjustSections,
    BuildHeaderFooterBoxes, // in band mode
    ExportFigures,          // unless option 0x80
    ConvertNestedTables,    // false ends the page with 19
    WritePage,              // the page into the document file
};

class CKOLT_Lib;
// Told of each stage of the page pipeline just before it runs, with the page as the stages
// before it left it: what tests and benchmarks see of a conversion.
using KOLT_StageObserver = std::function<void(KOLT_PageStage, CKOLT_Lib&, CKOLT_Page&)>;

class CKOLT_Lib {
public:
    // A null source takes the page walker of this build.
    explicit CKOLT_Lib(std::unique_ptr<KOLT_PageSource> source = nullptr);
    ~CKOLT_Lib();
    CKOLT_Lib(const CKOLT_Lib&) = delete;
    CKOLT_Lib& operator=(const CKOLT_Lib&) = delete;

    // Settings.
    void SetOutFolder(const icu::UnicodeString& folder);
    // The file set goes into files instead of the output folder (null: the folder again).
    void SetOutMemory(std::shared_ptr<KOLT_MemoryFiles> files) { m_memory = std::move(files); }
    bool InMemory() const { return m_memory != nullptr; }
    // The document file keeps the pages, sections and picture frames only: texts and tables
    // are analysed as usual but not written, and the style file lists no style.
    void SetPicturesOnly(bool on) { m_picturesOnly = on; }
    bool PicturesOnly() const { return m_picturesOnly; }
    // Also the prefix of page image and figure file names.
    void SetBaseName(const icu::UnicodeString& name);
    void SetSettingFile(const icu::UnicodeString& path) { m_settingFile = path; }
    void SetPassword(const icu::UnicodeString& password) { m_password = password; }
    void SetOptions(int options) { m_options = options; }
    void SetTargetBox(int box) { m_targetBox = box >= 1 && box <= 5 ? box : 0; }
    void SetStartPage(int page);
    void SetEndPage(int page);
    void SetListener(KOLT_ProcessingPageNoListener* listener) { m_listener = listener; }
    void SetStageObserver(KOLT_StageObserver observer) { m_stageObserver = std::move(observer); }
    // The walk of the PDF is kept in walked, or played back from it when a conversion of the
    // same PDF kept it before (tesselin/KOLT_WalkedPdf.h). Not during a conversion.
    void SetWalkedPdf(std::shared_ptr<KOLT_WalkedPdf> walked);
    // The second layout pass is off unless switched on here.
    void SetSecondLayoutPass(bool on) { m_secondLayoutPass = on; }

    // What one page may cost; past it the page fails with KOLT_PAGE_ERROR.
    void SetPageLimits(const KOLT_PageLimits& limits) { m_budget.SetLimits(limits); }
    KOLT_PageBudget& Budget() { return m_budget; }

    // Conversion.
    int GetPageCount(std::istream* pdf);
    int Convert(const KOLT_PdfInput& pdf);
    int Convert(std::istream* pdf) { return Convert(KOLT_PdfInput{pdf, nullptr}); }
    int ConvertPage(int pageNo);
    int ConvertPageWithinBudget(int pageNo);
    int LoadPage(int pageNo);

    // What the page model and the passes use of the context.
    int Options() const { return m_options; }
    int NextSerial() { return m_serialCounter++; }
    int NextLargeObjectKey() { return m_largeObjectCounter++; }
    int NextWholePageFigureKey() { return m_wholePageFigureCounter++; }
    bool IsRelayout() const { return m_relayout; }
    const icu::UnicodeString& ImagePrefix() const { return m_imagePrefix; }
    const icu::UnicodeString& OutFolder() const { return m_outFolder; }
    const icu::UnicodeString& BaseName() const { return m_baseName; }
    const icu::UnicodeString& NamespaceUri() const;
    const KOLT_AreaSet& Areas() const { return m_areas; }
    KOLT_AreaSet& Areas() { return m_areas; }
    bool PassesAreaFilter(int pageNo, const KOLT_Box& box) const {
        return m_areas.PassesAreaFilter(pageNo, box);
    }
    std::vector<CKOLT_Component>& Files() { return m_files; }
    const std::map<int, std::unique_ptr<CKOLT_Font>>& Fonts() const { return m_fonts; }
    std::map<int, std::unique_ptr<CKOLT_Style>>& Styles() { return m_styles; }
    CKOLT_Page& Page() { return m_page; }
    KOLT_PageSource* Source() { return m_source.get(); }
    QXCommonNS::QXXmlSerializer* DocumentWriter() { return m_documentWriter.get(); }
    // The PDF-XML writer's state on the page it writes.
    KOLT_PageWriteState& PageWriteState() { return m_pageWriteState; }
    int PageCount() const { return m_pageCount; }
    const std::array<icu::UnicodeString, 8>& DocumentInfo() const { return m_docInfo; }
    bool VerticalPageSeen() const { return m_verticalPageSeen; }
    bool FirstSection() const { return m_firstSection; }
    void SetFirstSection(bool first) { m_firstSection = first; }

    // Draws a clipped image as a figure (taking a serial number for it); false when the image
    // cannot be drawn, in which case it is loaded as a raster image file.
    bool ExportImageAsFigure(CKOLT_Page& page, const CQXPW_Image& image);

    // Fonts: registers the run's font and writes its index into the run's fontKey.
    void RegisterFont(CQXPW_Text& run);
    void CreateStandardStyles();
    // Tables: the id of a registered style equal to style, or of a copy registered as "s<id>".
    int FindOrAddStyle(const CKOLT_Style& style);

    // Frames, sections and columns: whether the second layout pass runs for the page, and
    // the pass itself (the pipeline sets and clears the re-layout flag around it).
    bool NeedsRelayout();
    void Relayout();
    // Frames, sections and columns: the bands the cross-page header and footer detection
    // found (-1: none); every page takes them.
    void SetHeaderFooterBands(double header, double footer) {
        m_headerBand = header;
        m_footerBand = footer;
    }
    // Frames, sections and columns: begins the page in the source with the chosen box and
    // sets the page model's size, boxes and tolerances; the source's answer (0 when begun).
    int BeginPageGeometry(int pageNo);
    // The operator categories a page walk asks for: without image drawing in text-only mode.
    unsigned ContentMask() const { return (m_options & KOLT_OPT_TEXT_ONLY) ? 0x811A : 0xD11A; }

    // Output files (names made here are always plain names inside the output folder).
    icu::UnicodeString RegisterImageFile(int imageKind);
    icu::UnicodeString RegisterFigureFile(int fileType);
    // Where the output file at path (the output folder and a name) goes: a serializer writing
    // it (recording it when the memory set records XML; null when it cannot be opened), the
    // whole content, its removal and its size; the memory set's entry of that name when the
    // set is kept in memory.
    QXCommonNS::QXPtr<QXCommonNS::QXXmlSerializer> OpenXmlOutput(const icu::UnicodeString& path);
    bool WriteOutFile(const icu::UnicodeString& path, const void* data, size_t size);
    void RemoveOutFile(const icu::UnicodeString& path);
    uint64_t OutFileSize(const icu::UnicodeString& path) const;
    // The memory entry's stream, newly emptied; null when the set goes into the folder.
    std::ostream* CreateMemoryFile(const icu::UnicodeString& path);
    // Index of the first output file whose full path is fullPath, 0 when none.
    int FindFileIndex(const icu::UnicodeString& fullPath) const;
    // Marks an output file as referenced, so that the catalog lists it.
    void MarkFileListed(int index);
    // Writes the catalog and removes the files nothing referenced; false when the catalog
    // cannot be written.
    bool WriteCatalogFile();

    // PDF-XML writer: the files of the set beside the document file, and the attributes of the
    // document's root element. A file that cannot be written throws KOLT_DOCUMENT_WRITE_ERROR.
    void WriteDocumentInfo();
    void WriteStyleFile();
    void WriteXmpFile();
    void WriteEmbeddedFiles();
    void WriteArticleFile();
    void WriteOutlineFile();
    void WriteDestination(QXCommonNS::QXXmlSerializer& w, const CQXPW_Outline& entry);
    // Registers a file of the set that goes into the catalog; its index.
    int RegisterListedFile(int fileType, const icu::UnicodeString& name, const icu::UnicodeString& typeText = {});

private:
    // The memory set's name of an output path: the path without the output folder.
    icu::UnicodeString MemoryName(const icu::UnicodeString& path) const;
    int OpenPdf(const KOLT_PdfInput& in);
    int ReadAreaSettingFile();
    bool StartDocument();
    bool EndDocument();
    void ResetAfterConversion();
    void ClosePdf();
    // Checks the page's budget (but for the writer, which runs whatever the budget) and tells
    // the observer.
    void BeginStage(KOLT_PageStage stage);
    // Lines, paragraphs and text frames, in both layout passes.
    void BuildLinesParagraphsAndFrames();
    int ConvertPages();

    // Settings.
    KOLT_ProcessingPageNoListener* m_listener = nullptr;
    icu::UnicodeString m_password;
    icu::UnicodeString m_settingFile;
    bool m_pageRangeSet = false;
    std::vector<int> m_pageRange;
    std::unique_ptr<KOLT_PageSource> m_source;
    KOLT_PageBudget m_budget;
    bool m_pageBegun = false; // between the source's BeginPage and EndPage
    int m_options = 0;
    int m_targetBox = 0;
    icu::UnicodeString m_outFolder;
    std::shared_ptr<KOLT_MemoryFiles> m_memory;
    bool m_picturesOnly = false;
    icu::UnicodeString m_baseName;

    // State of the running conversion.
    bool m_relayout = false;
    bool m_pdfOpen = false;
    icu::UnicodeString m_imagePrefix;
    icu::UnicodeString m_figurePrefix;
    icu::UnicodeString m_documentPath;
    icu::UnicodeString m_catalogPath;
    QXCommonNS::QXPtr<QXCommonNS::QXXmlSerializer> m_documentWriter;
    KOLT_PageWriteState m_pageWriteState;
    int m_fileCounter = 0;
    std::array<icu::UnicodeString, 8> m_docInfo;
    int m_pageCount = 0;
    int m_currentPage = -1;
    CKOLT_Page m_page;
    bool m_verticalPageSeen = false;
    bool m_firstSection = true;
    int m_serialCounter = 0;
    int m_largeObjectCounter = -20000;
    int m_wholePageFigureCounter = -30000;
    double m_headerBand = 0;
    double m_footerBand = 0;
    std::vector<CKOLT_Component> m_files;
    std::map<int, std::unique_ptr<CKOLT_Style>> m_styles;
    // The styles' ids by their hash, so that a page of many styles finds its own in a few
    // comparisons; rebuilt whenever it does not cover every style.
    std::unordered_multimap<size_t, int> m_styleIndex;
    std::map<int, std::unique_ptr<CKOLT_Font>> m_fonts;
    KOLT_AreaSet m_areas;

    KOLT_StageObserver m_stageObserver;
    bool m_secondLayoutPass = false;

    friend class KOLT_PdfGuard;
};

} // namespace KOLT_ANALYZER
