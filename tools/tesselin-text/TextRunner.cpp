/*
 * Takes a PDF from command-line words to plain text. parseArguments fills the options; runText
 * then reads the whole input into memory, has the converter write its analysis as files into a
 * temporary folder, loads those files back through their catalog and hands the document to
 * writeDocumentText. Failures travel as a status number with a message, and where the converter
 * gives only a code, the PDF may be opened again to find the reason. The temporary folder must
 * outlive both the conversion and the reading back, so it belongs to the whole run.
 */
#include "TextRunner.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include <lorvex/QXPDFXMLReader.h>
#include <qxpdf/QXPDF.h>
#include <qxpdf/QXPDFTypes.h>
#include <tesselin/KOLT_Converter.h>

#include "TextWriter.h"

namespace TesselinText {

namespace fs = std::filesystem;
using namespace KOLT_ANALYZER;

namespace {

// Images are not read: only the text matters here. Invisible texts stay (OCR text layers).
constexpr int kConversionOptions = KOLT_OPT_TEXT_ONLY;

// A page number from 1 to INT_MAX, the whole of `s`.
bool pageNumber(std::string_view s, int& page) {
    // from_chars takes no leading blanks or plus sign and stops where the digits end, so the end
    // check refuses "12x". The wide type lets 2147483648 be parsed and then refused by the range
    // check.
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 || v > 0x7fffffff)
        return false;
    page = static_cast<int>(v);
    return true;
}

// "N", "FROM-TO" or "FROM-" (to the end).
bool pageRange(std::string_view s, TextOptions& o) {
    const size_t dash = s.find('-');
    // A lone number is a range of one page: "5" gives first 5 and last 5.
    if (dash == std::string_view::npos) {
        if (!pageNumber(s, o.firstPage))
            return false;
        o.lastPage = o.firstPage;
        return true;
    }
    if (!pageNumber(s.substr(0, dash), o.firstPage))
        return false;
    // Zero stays when nothing follows the dash, and it also clears an end left by an earlier
    // --pages. So "2-" gives 2 and 0, "3-2" fails because 2 is less than 3, and "2-5-7" fails
    // because "5-7" is not wholly a number.
    o.lastPage = 0;
    const std::string_view to = s.substr(dash + 1);
    return to.empty() || (pageNumber(to, o.lastPage) && o.lastPage >= o.firstPage);
}

// A private folder for the file set, removed with everything in it on destruction.
class WorkFolder {
public:
    WorkFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp fills in the six X characters in place, so the string holds the real name once
        // it succeeds. An empty TMPDIR counts as unset.
        std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/tesselin-text-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
        else
            why = pattern.substr(0, pattern.size() - 6) + "…: " + std::strerror(errno);
    }
    ~WorkFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    // With two owners, the first one destroyed would remove the folder under the other.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Stays empty when the folder could not be made, which is what runText tests.
    fs::path path;
    std::string why; // when it could not be made
};

// Why the analyser could not read the PDF, which it tells only by a code: the PDF layer's own
// reading of the bytes, with the password given.
std::string readFailure(const std::string& pdf, const std::optional<std::string>& password) {
    std::istringstream in(pdf);
    const QXCommonNS::QXPtr<QXPDFNS::QXPDF> doc = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
    int r = doc->begin(in);
    if (r == QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED) {
        if (!password) return "a password is needed (--password)";
        // The result replaces the one from begin, so a failure other than a wrong password falls
        // through to the general reason below.
        r = doc->setPassword(icu::UnicodeString::fromUTF8(*password));
        if (r == QXPDFNS::QXPDF_ERR_PASSWORD_WRONG) return "the password was not accepted";
    }
    if (r != 0) {
        const char* reason = QXPDFNS::openFailureReason(r);
        return reason ? reason : "the PDF cannot be read (error " + std::to_string(r) + ")";
    }
    if (!doc->isContentCopyingAllowed(true)) return "its permissions forbid copying its text (give the owner password with --password)";
    // Here the PDF has opened and allows copying, so the cause lies past opening.
    return "a page cannot be read, or the analysis failed on it";
}

std::string conversionMessage(int result, const std::string& pdf, const std::optional<std::string>& password) {
    switch (result) {
    case KOLT_PASSWORD_ERROR:
    case KOLT_DOCUMENT_OPEN_ERROR:
    case KOLT_PDF_READ_ERROR: return readFailure(pdf, password);
    case KOLT_OUTFOLDER_ERROR: return "cannot make a temporary folder";
    case KOLT_DOCUMENT_WRITE_ERROR: return "cannot write the analysed pages to the temporary folder";
    case KOLT_PAGE_ERROR: return "a page went past its time or memory budget";
    default: return "the analysis failed (error " + std::to_string(result) + ")";
    }
}

} // namespace

bool parseArguments(const std::vector<std::string>& args, TextOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool last = i + 1 >= args.size();
        if (a == "--password") {
            if (last)
                return error = "--password needs a value", false;
            // The next word is the value even if it starts with a dash; the increment keeps the
            // loop from reading it again as an option.
            o.password = args[++i];
        } else if (a == "--pages") {
            if (last || !pageRange(args[++i], o))
                return error = "--pages needs FROM-TO or N", false;
        } else if (a == "--bands") {
            o.bands = true;
        } else if (a == "--boxes") {
            // A lone "-" is too short to count as an option and becomes the file name.
            o.boxes = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return error = "unknown option " + a, false;
        } else if (!o.file.empty()) {
            return error = "more than one file given", false;
        } else {
            o.file = a;
        }
    }
    if (o.file.empty())
        return error = "no PDF file given", false;
    return true;
}

int runText(std::istream& in, const TextOptions& o, std::ostream& out, std::string& error) {
    // Kept as bytes because the page count, the conversion and readFailure each need a stream that
    // starts at the beginning.
    std::string pdf;
    try {
        pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        // A stream that cannot be read (a folder, an I/O error) throws from its buffer.
        return error = std::string("cannot read the PDF: ") + e.what(), 2;
    }
    // The iterators read the buffer directly and leave the stream's state alone, so this catches a
    // stream that had already failed when it was passed in.
    if (!in.good() && !in.eof())
        return error = "cannot read the PDF", 2;

    WorkFolder folder;
    if (folder.path.empty())
        return error = "cannot make a temporary folder: " + folder.why, 5;
    {
        KOLT_Converter converter;
        converter.KOLT_SetOutFolder(icu::UnicodeString::fromUTF8(folder.path.string()));
        converter.KOLT_SetBaseName(u"doc");
        int result = KOLT_NO_ERROR;
        try {
            std::istringstream counted(pdf);
            // A count of zero or less is not judged here: the run goes on, and the converter's
            // code decides the message.
            const int pages = converter.KOLT_GetPageCount(&counted);
            if (pages > 0 && o.firstPage > pages)
                return error = "the document has only " + std::to_string(pages) + " page(s)", 4;
            if (o.password)
                result = converter.KOLT_SetPassword(icu::UnicodeString::fromUTF8(*o.password));
            if (result == KOLT_NO_ERROR) {
                converter.KOLT_SetConversionOption(kConversionOptions | (o.bands ? KOLT_OPT_HEADER_FOOTER : 0));
                converter.KOLT_SetStartPage(o.firstPage);
                converter.KOLT_SetEndPage(o.lastPage);
                std::istringstream source(pdf);
                result = converter.KOLT_Convert(&source);
            }
        } catch (const std::exception&) {
            // The converter answers its own failures with codes; what it lets through (no
            // memory, a stream that throws) fails the run the same way.
            result = KOLT_OTHER_ERROR;
        }
        // The message is set first, then the comma yields the status: 3 for a password error, 2
        // for the rest.
        if (result != KOLT_NO_ERROR)
            return error = conversionMessage(result, pdf, o.password), result == KOLT_PASSWORD_ERROR ? 3 : 2;
    }

    QXPDFXMLReaderNS::QXPDFXMLReader reader;
    try {
        // The name builds on the base name "doc" set above, so the two must change together.
        reader.loadCatalogXML((folder.path / "doc_catalog.xml").c_str());
    } catch (const QXPDFXMLReaderNS::XML2DOCError& e) {
        return error = "cannot read the analysed pages back: " + e.getMessage(), 2;
    }
    std::ostringstream text;
    writeDocumentText(reader.getDocument(), text, o.boxes);
    // Cleared so that an older error is not given as the cause. The flush brings out a failure
    // still hidden by buffering before the stream is tested.
    errno = 0;
    out << text.str();
    out.flush();
    if (!out)
        return error = "cannot write the text" + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()), 74;
    return 0;
}

} // namespace TesselinText
