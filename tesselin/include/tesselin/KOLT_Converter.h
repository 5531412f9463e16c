// Tesselin, the layout analyser: converts the pages of a PDF into a PDF-XML file set.
//
// A caller builds a KOLT_Converter, sets an output folder (or a memory set), a base name and
// optionally an area-setting file, a password, options, a page box, a page range and a
// listener, then calls KOLT_Convert once with the PDF as a stream.
//
// Errors: results are KOLT_ERROR values; nothing throws across this interface (a failure
// inside a page or the document becomes its result code).
#pragma once

#include "tesselin_export.h"

#include <istream>
#include <memory>

#include <unicode/unistr.h>

#include "qxcommon/QXError.h"

namespace QXCommonNS {
class QXCustomStreamController;
}
namespace QXPDFNS {
class QXPDFParse;
}

namespace KOLT_ANALYZER {

// Results of KOLT_Convert and KOLT_SetPassword.
enum KOLT_ERROR : int {
    KOLT_NO_ERROR = 0,
    KOLT_DOCUMENT_OPEN_ERROR = 1,
    KOLT_PASSWORD_ERROR = 2, // password missing or rejected, or copying forbidden
    KOLT_PDF_READ_ERROR = 3, // unreadable PDF, a page that cannot be begun, an internal failure
    KOLT_PAGE_ERROR = 4,
    KOLT_SECTION_ERROR = 5,
    KOLT_FRAME_ERROR = 6,
    KOLT_PARAGRAPH_ERROR = 7,
    KOLT_TEXTLINE_ERROR = 8,
    KOLT_TEXT_ERROR = 9,
    KOLT_FONT_ERROR = 10,
    KOLT_GRAPHIC_ERROR = 11,
    KOLT_TABLE_ERROR = 12,
    KOLT_ROW_ERROR = 13,
    KOLT_SVG_ERROR = 14,
    KOLT_DOCUMENT_WRITE_ERROR = 15, // an output file could not be written
    KOLT_OUTFOLDER_ERROR = 16,      // the output folder cannot be created
    KOLT_CANCELED = 18,
    KOLT_OTHER_ERROR = 19, // e.g. a malformed area-setting file
};

// The kind of failure a KOLT_ERROR value stands for: a model object that could not be made is
// a limit (memory), a file that cannot be written is output, KOLT_CANCELED is cancelled.
TESSELIN_EXPORT QXCommonNS::QXErrorCategory KOLT_ErrorCategory(int result);

// Option bits of KOLT_SetConversionOption.
enum KOLT_ConversionOption : int {
    KOLT_OPT_GLYPH_TEXTS = 0x1,     // every glyph of a run becomes a text of its own
    KOLT_OPT_CHARACTER_CODES = 0x2, // runs carry their character codes
    KOLT_OPT_NO_TABLES = 0x8,
    KOLT_OPT_ONE_SECTION = 0x10,  // the whole page is one section
    KOLT_OPT_TEXT_BORDERS = 0x40, // boxes stroked around texts become their borders
    KOLT_OPT_TEXT_ONLY = 0x80,    // images are not read, figures not written
    KOLT_OPT_CELL_PARAGRAPHS = 0x100,
    KOLT_OPT_NO_TEXT_IN_FIGURES = 0x200,
    KOLT_OPT_RASTER_IMAGES = 0x400, // every image becomes a raster image file
    KOLT_OPT_EMF_FIGURES = 0x800,   // figures as EMF instead of SVG
    KOLT_OPT_SOURCE_ROTATION = 0x2000,
    KOLT_OPT_DROP_INVISIBLE = 0x8000,     // texts drawn invisibly are dropped
    KOLT_OPT_HEADER_FOOTER = 0x10000,     // cross-page header and footer detection
    KOLT_OPT_FILLED_RECT_RULES = 0x40000, // large filled rectangles give their sides as rules
    KOLT_OPT_RELATIVE_TOLERANCES = 0x80000,
};

// Progress and cancel interface; the converter calls it before each page and never owns it.
class TESSELIN_EXPORT KOLT_ProcessingPageNoListener {
public:
    KOLT_ProcessingPageNoListener() = default;
    KOLT_ProcessingPageNoListener(const KOLT_ProcessingPageNoListener&) = default;
    KOLT_ProcessingPageNoListener& operator=(const KOLT_ProcessingPageNoListener&) = default;
    virtual ~KOLT_ProcessingPageNoListener() = default;

    virtual void setProcessingPageNo(int pageNo) {}
    // Sets cancel to true to stop the conversion; leaving it alone never cancels.
    virtual void isCancel(bool& cancel) {}
};

class CKOLT_Lib;
class KOLT_MemoryFiles;
class KOLT_WalkedPdf;

class TESSELIN_EXPORT KOLT_Converter {
public:
    KOLT_Converter();
    ~KOLT_Converter();
    // A converter owns its conversion context: it cannot be copied.
    KOLT_Converter(const KOLT_Converter&) = delete;
    KOLT_Converter& operator=(const KOLT_Converter&) = delete;

    void KOLT_SetOutFolder(icu::UnicodeString folder);
    // The file set goes into files (emptied when the conversion starts) instead of the output
    // folder, which is then neither made nor written (tesselin/KOLT_MemoryFiles.h). Null: the
    // folder again.
    void KOLT_SetOutMemory(std::shared_ptr<KOLT_MemoryFiles> files);
    // The document file keeps the pages, sections and the frames of images and figures only:
    // text and table frames are analysed as usual but left out, for a caller that only asks
    // where the pictures are. In memory its figure files are then named in the file set but
    // not kept: each drawing is still made and checked, so the same figures come out.
    void KOLT_SetPicturesOnly(bool on);
    void KOLT_SetBaseName(icu::UnicodeString name);
    void KOLT_SetSettingFile(icu::UnicodeString path);
    int KOLT_SetPassword(icu::UnicodeString password);
    void KOLT_SetConversionOption(int options);
    // 1 media, 3 trim, 4 bleed, 5 art box; anything else the crop box.
    void KOLT_SetTargetBoxType(int box);
    void KOLT_SetStartPage(int page);
    void KOLT_SetEndPage(int page);
    void KOLT_SetProcessingPageNoListener(KOLT_ProcessingPageNoListener* listener);
    // Keeps the walk of the PDF in walked, or reads it back from there when an earlier
    // conversion of the same PDF kept it (tesselin/KOLT_WalkedPdf.h). Set before KOLT_Convert.
    void KOLT_SetWalkedPdf(std::shared_ptr<KOLT_WalkedPdf> walked);

    // The page count of a PDF, 0 when it cannot be opened.
    int KOLT_GetPageCount(std::istream* pdf);
    int KOLT_GetPageCount(QXCommonNS::QXCustomStreamController* controller);
    int KOLT_Convert(std::istream* pdf);
    int KOLT_Convert(QXCommonNS::QXCustomStreamController* controller);
    // Converts the PDF a parse handle holds (qxpdf/QXPDFParse.h): the walker takes the parse a
    // reader before left in it instead of parsing the bytes again, and gives it back after.
    int KOLT_Convert(std::shared_ptr<QXPDFNS::QXPDFParse> pdf);

    static const char* KOLT_GetProductName();
    static const char* KOLT_GetReleaseNo();
    static const char* KOLT_GetPlatform();
    static const char* KOLT_GetCopyright();

private:
    std::unique_ptr<CKOLT_Lib> m_lib;
};

} // namespace KOLT_ANALYZER
