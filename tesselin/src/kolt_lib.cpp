#include "kolt_lib.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlUtil.h>

#include "kolt_const.h"
#include "kolt_error.h"
#include "kolt_file.h"
#include "kolt_hfband.h"
#include "load/kolt_walked_source.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using namespace QXCommonNS;

// Closes the walker's document on every way out of a conversion.
class KOLT_PdfGuard {
public:
    explicit KOLT_PdfGuard(CKOLT_Lib& lib) : m_lib(lib) {}
    ~KOLT_PdfGuard() {
        if (m_lib.m_pdfOpen && m_lib.m_source) {
            m_lib.m_pdfOpen = false;
            m_lib.m_source->ClosePdfFile();
        }
    }
    KOLT_PdfGuard(const KOLT_PdfGuard&) = delete;
    KOLT_PdfGuard& operator=(const KOLT_PdfGuard&) = delete;

private:
    CKOLT_Lib& m_lib;
};

CKOLT_Lib::CKOLT_Lib(std::unique_ptr<KOLT_PageSource> source) : m_source(std::move(source)) {
    if (!m_source)
        m_source = KOLT_CreateWalkerPageSource();
    m_page.context = this;
}

CKOLT_Lib::~CKOLT_Lib() {
    if (m_pdfOpen && m_source)
        m_source->ClosePdfFile();
}

const icu::UnicodeString& CKOLT_Lib::NamespaceUri() const {
    return KOLT_NAMESPACE_URI;
}

void CKOLT_Lib::SetOutFolder(const icu::UnicodeString& folder) {
    m_outFolder = folder;
    if (!m_outFolder.isEmpty() && !m_outFolder.endsWith(u"/"))
        m_outFolder.append(u'/');
}

void CKOLT_Lib::SetBaseName(const icu::UnicodeString& name) {
    m_baseName = name;
    m_imagePrefix = m_figurePrefix = name + u"_";
}

void CKOLT_Lib::SetWalkedPdf(std::shared_ptr<KOLT_WalkedPdf> walked) {
    if (walked)
        m_source = std::make_unique<KOLT_WalkedPageSource>(std::move(m_source), std::move(walked));
}

void CKOLT_Lib::SetStartPage(int page) {
    m_pageRange.resize(2, 0);
    m_pageRange[0] = page;
    m_pageRangeSet = true;
}

void CKOLT_Lib::SetEndPage(int page) {
    m_pageRange.resize(2, 0);
    m_pageRange[1] = page;
    m_pageRangeSet = true;
}

void CKOLT_Lib::BeginStage(KOLT_PageStage stage) {
    // The page's own file is never left half written: its writer runs whatever the budget.
    if (stage != KOLT_PageStage::WritePage)
        m_budget.Check(true);
    if (m_stageObserver)
        m_stageObserver(stage, *this, m_page);
}

bool CKOLT_Lib::ExportImageAsFigure(CKOLT_Page& page, const CQXPW_Image& image) {
    NextSerial();
    // An image whose bytes cannot be drawn stays a raster image file.
    return page.ExportImageFigure(image);
}

int CKOLT_Lib::OpenPdf(const KOLT_PdfInput& in) {
    if (!m_source)
        KOLT_THROW(KOLT_OTHER_ERROR);
    int flags = 0;
    m_pdfOpen = true; // the walker keeps its document state whatever the open answers
    const int opened = m_source->OpenPdfInput(in, flags);
    if (opened == KOLT_SOURCE_PASSWORD_NEEDED) {
        if (m_password.isEmpty())
            return KOLT_PASSWORD_ERROR;
        if (m_source->SetPassword(flags == 1 ? 1 : 2, m_password) != 0)
            return KOLT_PASSWORD_ERROR;
    } else if (opened != 0) {
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
    if (m_source->IsCopyProtected())
        return KOLT_PASSWORD_ERROR;
    return KOLT_NO_ERROR;
}

void CKOLT_Lib::ClosePdf() {
    if (!m_pdfOpen || !m_source)
        return;
    m_pdfOpen = false;
    if (m_source->ClosePdfFile() != 0)
        KOLT_THROW(KOLT_PDF_READ_ERROR);
}

int CKOLT_Lib::GetPageCount(std::istream* pdf) {
    if (!pdf)
        return 0;
    KOLT_PdfGuard guard(*this);
    try {
        if (OpenPdf(KOLT_PdfInput{pdf, nullptr}) != KOLT_NO_ERROR)
            return 0;
        const int count = m_source->GetPageCount();
        ClosePdf();
        return count > 0 ? count : 0;
    } catch (const std::exception&) { // the analyser's own error included
        return 0;
    }
}

int CKOLT_Lib::ReadAreaSettingFile() {
    if (m_settingFile.isEmpty())
        return KOLT_NO_ERROR;
    std::ifstream in(KOLT_ToPath(m_settingFile), std::ios::binary);
    if (!in)
        return KOLT_NO_ERROR; // a file that cannot be opened is passed over
    std::vector<std::unique_ptr<CKOLT_Area>> areas;
    std::string message;
    if (!KOLT_ReadAreaSettingFile(in, areas, message))
        return KOLT_OTHER_ERROR;
    for (auto& area : areas) {
        if (area->type == KOLT_AREA_IMAGE || area->type == KOLT_AREA_INLINE_IMAGE) {
            area->fileIndex = static_cast<int>(m_files.size());
            m_files.emplace_back(area->fileIndex, 1, area->imageType, area->imageFile, icu::UnicodeString());
        }
        m_areas.Add(std::move(area));
    }
    return KOLT_NO_ERROR;
}

bool CKOLT_Lib::StartDocument() {
    m_pageCount = std::max(m_source->GetPageCount(), 0);
    m_source->SetIgnorePagination(true);
    if (const CQXPW_DocInfo* info = m_source->GetDocumentInfo()) {
        m_docInfo = {info->title, info->author, info->subject, info->keywords,
                     info->creator, info->producer, info->creationDate, info->modDate};
    }
    m_page.context = this;
    m_imagePrefix = m_baseName + u"_";
    m_figurePrefix = m_baseName + u"_";
    m_styles.clear();
    m_styleIndex.clear();
    m_fonts.clear();
    CreateStandardStyles();

    m_documentWriter = OpenXmlOutput(m_documentPath);
    const icu::UnicodeString& ns = KOLT_NAMESPACE_URI;
    if (!m_documentWriter || !m_documentWriter->startDocument(u"UTF-8") ||
        !m_documentWriter->declarePrefix(KOLT_NAMESPACE_PREFIX, ns) ||
        !m_documentWriter->startElement(ns, QXPDFXML::E_document, KOLT_NAMESPACE_PREFIX))
        return false;
    WriteDocumentInfo();
    WriteArticleFile();
    WriteOutlineFile();
    return true;
}

bool CKOLT_Lib::EndDocument() {
    bool allStandard = true;
    for (const auto& [index, font] : m_fonts)
        if (!KOLT_IsStandardEncoding(font->fontInfo.encoding))
            allStandard = false;
    auto standardText = m_styles.find(1);
    if (allStandard && standardText != m_styles.end()) {
        standardText->second->fontName = KOLT_FONT_TIMES_NEW_ROMAN;
        standardText->second->encoding = KOLT_ENCODING_WIN_ANSI;
    }
    const bool documentWritten = m_documentWriter->endElement(KOLT_NAMESPACE_URI, QXPDFXML::E_document) &&
                                 m_documentWriter->endDocument();
    m_documentWriter.reset();
    if (!documentWritten)
        return false;
    WriteStyleFile();
    WriteXmpFile();
    WriteEmbeddedFiles();
    if (!WriteCatalogFile())
        return false;
    ClosePdf();
    return true;
}

int CKOLT_Lib::ConvertPages() {
    int first = 1;
    int last = m_pageCount;
    if (m_pageRangeSet && m_pageRange.size() == 2) {
        first = std::max(m_pageRange[0], 1);
        last = m_pageRange[1];
        if (last == 0 || last > m_pageCount)
            last = m_pageCount;
        else if (last < first)
            last = first;
    }
    // A failed page is reported even when later pages succeed: the first failure stays.
    int result = KOLT_NO_ERROR;
    for (int n = first; n <= last; ++n) {
        if (n < 1 || n > m_pageCount)
            continue;
        const int r = ConvertPage(n);
        if (r == KOLT_CANCELED)
            return KOLT_CANCELED;
        if (result == KOLT_NO_ERROR)
            result = r;
    }
    return result;
}

int CKOLT_Lib::Convert(const KOLT_PdfInput& pdf) {
    if (!pdf)
        return KOLT_PDF_READ_ERROR;
    int result = KOLT_NO_ERROR;
    {
        KOLT_PdfGuard guard(*this);
        try {
            if (m_memory) {
                // EMF figures are written only as files.
                if (m_options & KOLT_OPT_EMF_FIGURES)
                    return KOLT_OUTFOLDER_ERROR;
                m_memory->Clear();
            } else {
                const std::string folder = toUTF8(m_outFolder);
                if (folder.empty())
                    return KOLT_OUTFOLDER_ERROR;
                if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
                    return KOLT_OUTFOLDER_ERROR;
                struct stat st {};
                if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return KOLT_OUTFOLDER_ERROR;
            }

            const icu::UnicodeString documentName = m_baseName + KOLT_EXT_XML;
            m_files.emplace_back(static_cast<int>(m_files.size()), 1, KOLT_FILE_DOCUMENT, documentName,
                                 icu::UnicodeString());
            m_documentPath = m_outFolder + documentName;

            result = ReadAreaSettingFile();
            if (result == KOLT_NO_ERROR)
                result = OpenPdf(pdf);
            if (result == KOLT_NO_ERROR) {
                if (!StartDocument()) {
                    result = KOLT_DOCUMENT_WRITE_ERROR;
                } else {
                    if ((m_options & KOLT_OPT_HEADER_FOOTER) && !(m_options & KOLT_OPT_ONE_SECTION)) {
                        KOLT_HeaderFooterDetector detector(*this);
                        detector.DetectHeaderFooterBands();
                        SetHeaderFooterBands(detector.HeaderBand(), detector.FooterBand());
                    }
                    result = ConvertPages();
                    if (!EndDocument())
                        result = KOLT_DOCUMENT_WRITE_ERROR;
                }
            }
        } catch (const CKOLT_ANALYZER_Error& e) {
            // Files that cannot be written say so: the document set (15), a figure file (14).
            result = e.code == KOLT_DOCUMENT_WRITE_ERROR || e.code == KOLT_SVG_ERROR ? e.code : KOLT_PDF_READ_ERROR;
        } catch (const std::exception&) {
            result = KOLT_PDF_READ_ERROR;
        }
    }
    ResetAfterConversion();
    return result;
}

void CKOLT_Lib::ResetAfterConversion() {
    m_documentWriter.reset();
    m_page.Clear();
    m_fonts.clear();
    m_styles.clear();
    m_styleIndex.clear();
    m_areas.Clear();
    m_files.clear();
    m_fileCounter = 0;
    m_serialCounter = 0;
    m_largeObjectCounter = -20000;
    m_wholePageFigureCounter = -30000;
    m_currentPage = -1;
    m_pageCount = 0;
    m_verticalPageSeen = false;
    m_firstSection = true;
    m_relayout = false;
    m_docInfo = {};
}

} // namespace KOLT_ANALYZER
