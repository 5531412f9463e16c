// vistrel-ocr: makes the image-only pages of a PDF searchable with the OCR plug-in.
//
//   vistrel-ocr IN.pdf OUT.pdf [--pages A-B] [--password P] [--language ja|en]
//
// --language en reads with the English model alone; ja (the default) reads Japanese with English.
//
// Exit status: 0 done, 1 the job failed, 2 bad arguments, 3 the OCR engine cannot start,
// 4 saved but a page could not be recognised (a page that cannot be drawn is left as it was, the
// others read), 130 interrupted (Ctrl+C stops before the next page and leaves OUT as it was).
// A picture beyond any page image is left out of its page's image and named on standard error;
// the rest of that page is read.
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxocr/OcrEngine.h"
#include "qxpdf/QXPDF.h"
#include "vistrel/QXOCRIRIS.h"

using namespace QXOCRIRISNS;

// Fontconfig keeps part of the configuration it parses to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

enum Exit {
    Ok = 0,
    JobFailed = 1,
    BadArguments = 2,
    NotStarted = 3,
    PageErrors = 4,
    Interrupted = 130
};

std::atomic<bool> g_interrupted{false};

void onInterrupt(int) { g_interrupted = true; }

bool keepGoing(std::pair<int32_t, int32_t>&) { return !g_interrupted; }

std::u16string utf16(const std::string& utf8) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8);
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

// What went wrong, for the codes whose own message names no reason.
std::string text(const QXOIRError& e) {
    switch (e.getErrorCode()) {
    case OIR_IMAGE_CREATE_FAILED: return "a page cannot be drawn for recognition (too large, or its content is broken)";
    case OIR_UNEXPECTED_EXCEPTION: return "a page's content cannot be read";
    case OIR_PDF_FATAL: return "the PDF's pages cannot be read";
    default: break;
    }
    std::string s;
    e.getErrorMessage().toUTF8String(s);
    return s;
}

// Why the plug-in could not open the file, which it does not tell: the PDF layer's reading of it.
std::string openFailure(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
    const char* reason = QXPDFNS::openFailureReason(in ? pdf->begin(in) : int(QXPDFNS::QXPDF_ERR_READ));
    return reason ? reason : "not a readable PDF";
}

// Why the output file was not written.
std::string outputFailure(const QXOIRError& e, const std::string& path) {
    if (e.getErrorCode() == OIR_CANT_REMOVE_FILE) return path + " exists and is not a regular file";
    const int error = int(e.getExtraValue());
    return "cannot write " + path + (error > 0 ? std::string(": ") + std::strerror(error) : std::string());
}

int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "vistrel-ocr: " << problem << '\n';
    std::cerr << "usage: vistrel-ocr IN.pdf OUT.pdf [--pages A-B] [--password P] [--language ja|en]\n";
    return BadArguments;
}

bool parsePages(const std::string& s, int& from, int& to) {
    const size_t dash = s.find('-');
    try {
        size_t used = 0;
        if (dash == std::string::npos) {
            from = to = std::stoi(s, &used);
            return used == s.size() && from >= 1;
        }
        from = std::stoi(s.substr(0, dash), &used);
        if (used != dash) return false;
        const std::string rest = s.substr(dash + 1);
        to = std::stoi(rest, &used);
        return used == rest.size() && from >= 1 && to >= from;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: vistrel-ocr IN.pdf OUT.pdf [--pages A-B] [--password P] [--language ja|en]\n";
        return Ok;
    }
    std::vector<std::string> files;
    std::string password;
    int from = 1, to = 0;
    int32_t language = OCROPT{}.language;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pages") {
            if (++i >= args.size() || !parsePages(args[i], from, to)) return usage("--pages takes A-B (1 <= A <= B)");
        } else if (args[i] == "--language") {
            if (++i >= args.size() || (args[i] != "ja" && args[i] != "en")) return usage("--language takes ja or en");
            language = args[i] == "en" ? 0 : 47;
        } else if (args[i] == "--password") {
            if (++i >= args.size()) return usage("--password takes a value");
            password = args[i];
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return usage("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return usage("give one input and one output file");
    std::error_code ec;
    if (std::filesystem::equivalent(files[0], files[1], ec)) return usage("the output may not be the input");

    if (QXOCRNS::OcrEngine::defaultDataPath().empty()) {
        std::cerr << "vistrel-ocr: no OCR language data is installed\n";
        return NotStarted;
    }
    std::signal(SIGINT, onInterrupt);

    QXOCRIRIS ocr;
    QXOIRError error;
    try {
        std::u16string pw = utf16(password), in = utf16(files[0]);
        ocr.setPdfPassword(pw, error);
        ocr.OIR_OpenPdf(in, error);
        if (error.getErrorCode() == OIR_CANT_CREATE_FSTREAM) {
            std::cerr << "vistrel-ocr: cannot read " << files[0] << '\n';
            return JobFailed;
        }
        if (error.getErrorCode() != OIR_NOERROR) {
            std::cerr << "vistrel-ocr: " << files[0] << ": " << openFailure(files[0]) << '\n';
            return JobFailed;
        }
        OCROPT options;
        options.pageRanges = {{from, to}};
        options.language = language;
        options.imagePath = in;
        // Pages scanned sideways or upside down are turned upright.
        options.rotateEnabled = true;
        ocr.OIR_SetOCROption(options, error);
        PDFOUTOPT output;
        // The page keeps what it draws: only an invisible text layer is added.
        output.replaceLines = false;
        output.pictures = false;
        output.tables = false;
        output.outputPath = utf16(files[1]);
        ocr.OIR_SetPdfOutOption(output, error);

        ocr.OIR_ImagePageAnalyze(keepGoing, error);
        if (error.getErrorCode() == OIR_CANCELLED) {
            std::cerr << "vistrel-ocr: interrupted; " << files[1] << " was not written\n";
            return Interrupted;
        }
        const bool pageFailed = error.getErrorCode() == OIR_ENGINE_ERROR;
        // The pages named above were left as they were; the others were read.
        const bool pageLeft = error.getErrorCode() == OIR_IMAGE_CREATE_FAILED;
        ocr.OIR_OutputPdf(error);
        if (pageFailed) {
            std::cerr << "vistrel-ocr: a page could not be recognised; the pages before it were saved\n";
            return PageErrors;
        }
        if (pageLeft) {
            std::cerr << "vistrel-ocr: " << files[1] << " written; the pages named above have no text layer\n";
            return PageErrors;
        }
        return Ok;
    } catch (const QXOIRError& e) {
        if (e.getErrorCode() == OIR_CANT_CREATE_OFSTREAM || e.getErrorCode() == OIR_CANT_REMOVE_FILE)
            std::cerr << "vistrel-ocr: " << outputFailure(e, files[1]) << '\n';
        else
            std::cerr << "vistrel-ocr: " << files[0] << ": " << text(e) << '\n';
        return JobFailed;
    } catch (const std::exception& e) {
        std::cerr << "vistrel-ocr: " << files[0] << ": " << e.what() << '\n';
        return JobFailed;
    }
}
