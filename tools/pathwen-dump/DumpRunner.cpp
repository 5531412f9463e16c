#include "DumpRunner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>


#include <pathwen/QXPDFExplorer.h>
#include <qxpdf/QXPDFTypes.h>

#include "RecordFormatter.h"

namespace PathwenDump {

namespace {

bool parseInt(std::string_view s, long long& out, int base = 10) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parsePages(std::string_view s, DumpOptions& o) {
    const size_t dash = s.find('-');
    long long a = 0, b = 0;
    if (dash == std::string_view::npos) {
        if (!parseInt(s, a) || a < 1 || a > 0x7fffffff) return false;
        o.firstPage = o.lastPage = static_cast<int>(a);
        return true;
    }
    if (!parseInt(s.substr(0, dash), a) || a < 1 || a > 0x7fffffff) return false;
    const std::string_view rest = s.substr(dash + 1);
    if (rest.empty()) b = 0;
    else if (!parseInt(rest, b) || b < a || b > 0x7fffffff) return false;
    o.firstPage = static_cast<int>(a);
    o.lastPage = static_cast<int>(b);
    return true;
}

bool parseMask(std::string_view s, unsigned& mask) {
    long long v = 0;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (!parseInt(hex ? s.substr(2) : s, v, hex ? 16 : 10) || v < 0 || v > 0xFFFFFFFFLL) return false;
    mask = static_cast<unsigned>(v);
    return true;
}

// Why the walker could not open the document, from the PDF layer's code.
std::string openFailure(int code) {
    if (code == -1) return "the walker failed while reading it";
    const char* reason = QXPDFNS::openFailureReason(code);
    return reason ? reason : "error " + std::to_string(code);
}

// "cannot write the output", with the system's reason when it gave one.
std::string writeFailure(int error) {
    return "cannot write the output" + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

// Closes the walker's document whatever way the dump ends.
struct DocumentGuard {
    QXPDFExplorer& x;
    ~DocumentGuard() { x.ClosePdfFile(); }
};

} // namespace

bool parseArguments(const std::vector<std::string>& args, DumpOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--password") {
            if (!hasValue) return error = "--password needs a value", false;
            o.password = args[++i];
        } else if (a == "--pages") {
            if (!hasValue || !parsePages(args[++i], o)) return error = "--pages needs FROM-TO or N", false;
        } else if (a == "--mask") {
            if (!hasValue || !parseMask(args[++i], o.mask)) return error = "--mask needs a number", false;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return error = "unknown option " + a, false;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return error = "more than one file given", false;
        }
    }
    if (o.file.empty()) return error = "no PDF file given", false;
    return true;
}

int runDump(std::istream& in, const DumpOptions& o, std::ostream& out, std::string& error) {
    QXPDFExplorerSession session;
    QXPDFExplorer x(session);
    DocumentGuard guard{x};
    int flags = 0;
    int r = x.OpenPdfFile(in, flags, 0);
    if (r == 2049 && (flags & 2)) {
        // A user password is needed (owner passwords open the document too).
        if (!o.password) return error = "a password is needed (--password)", 3;
        r = x.SetPassword(2, icu::UnicodeString::fromUTF8(*o.password));
        if (r == QXPDFNS::QXPDF_ERR_PASSWORD_WRONG) return error = "the password was not accepted", 3;
        if (r != 0) return error = "cannot open the PDF with the password: " + openFailure(r), 3;
    } else if (r != 0 && r != 2049) {
        return error = "cannot open the PDF: " + openFailure(r), 2;
    }
    // 2049 without bit 1: the document is open but its owner password forbids copying. This is
    // a diagnostic dump, so it goes on; the docinfo line says so.

    const int pages = x.GetPageCount();
    if (pages > 0 && o.firstPage > pages) return error = "the document has only " + std::to_string(pages) + " page(s)", 4;
    const int last = o.lastPage == 0 ? pages : std::min(o.lastPage, pages);
    for (int p = o.firstPage; p <= last; ++p) {
        x.SetTargetBoxType(QXPW_CropBox);
        if (x.BeginPage(p) != 0) return error = "page " + std::to_string(p) + " cannot be read: its page object or its content is missing or damaged", 4;
        for (;;) {
            const ContentType t = x.LoadContents(o.mask);
            if (t == QXPW_ContentEnd) break;
            std::string line;
            if (t == QXPW_ContentText) line = RecordFormatter::text(*x.GetText());
            else if (t == QXPW_ContentGraphic) line = RecordFormatter::graphic(*x.GetGraphic());
            else if (t == QXPW_ContentImage) line = RecordFormatter::image(*x.GetImage());
            else continue;
            // errno is read right after the write that failed, before anything else can set it;
            // the rest of the document is not walked for an output that takes nothing.
            errno = 0;
            out << line << '\n';
            if (!out) return error = writeFailure(errno), 5;
        }
        x.EndPage();
    }

    out << RecordFormatter::docInfo(*x.GetDocumentInfo(), pages, x.GetPdfVersion(), x.IsCopyProtected()) << '\n';
    const int outlines = x.GetOutlineCount();
    for (int i = 0; i < outlines; ++i)
        if (const CQXPW_Outline* e = x.GetOutline(i)) out << RecordFormatter::outline(*e) << '\n';
    const int threads = x.GetThreadsCount();
    for (int i = 0; i < threads; ++i) out << RecordFormatter::thread(x.GetThread(i)) << '\n';
    const int files = x.GetEmbeddedFileCount();
    for (int i = 0; i < files; ++i) {
        icu::UnicodeString name, fileName;
        const unsigned char* data = nullptr;
        const int size = x.GetEmbeddedFile(i, name, fileName, &data);
        out << RecordFormatter::embedded(i, name, fileName, size) << '\n';
    }
    errno = 0;
    out.flush();
    if (!out) return error = writeFailure(errno), 5;
    return 0;
}

} // namespace PathwenDump
