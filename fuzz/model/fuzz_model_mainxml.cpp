// Reads the input as a package's information file (main.xml). A read that fails changes
// nothing; what was read writes out and reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ModelFuzzHost.h"
#include "gleaner/CGleanerAppData.h"

using namespace Tallowin;

namespace {

[[noreturn]] void fault(const char* what, const QString& why = {}) {
    std::fprintf(stderr, "%s %s\n", what, why.toUtf8().constData());
    std::abort();
}

// The round trip and the refused-read check cover just these three fields; a field added to the
// data is not checked until it is compared here.
bool same(const CGleanerAppData& a, const CGleanerAppData& b) {
    return a.pdf_path == b.pdf_path && a.pdf_name == b.pdf_name && a.text_encoding == b.text_encoding;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& host = CorvaneFuzz::ModelFuzzHost::instance();
    if (!host.writeFile("main.xml", data, size)) fault("cannot write the input file");

    CGleanerAppData read, untouched;
    // Both start with the same name that is not empty, so a refused read that clears or replaces
    // it is noticed.
    read.pdf_name = untouched.pdf_name = QStringLiteral("before");
    QString why;
    if (!read.ReadMainXml(host.path("main.xml"), &why)) {
        if (why.isEmpty()) fault("a refused information file without a reason");
        if (!same(read, untouched)) fault("a refused read changed the values");
        return 0;
    }
    // A slash anywhere or the exact name ".." is refused; a name such as "a..b" passes.
    if (read.pdf_name.contains(u'/') || read.pdf_name == QLatin1String("..")) fault("an unsafe document name was taken:", read.pdf_name);
    if (!read.WriteMainXml(host.path("written.xml"))) fault("values that were read cannot be written");
    // Starts from a fresh object, so a value that WriteMainXml leaves out shows up as a difference
    // instead of surviving from the first read.
    CGleanerAppData again;
    if (!again.ReadMainXml(host.path("written.xml"), &why)) fault("a written information file is refused:", why);
    if (!same(read, again)) fault("values differ after writing and reading again");
    return 0;
}
