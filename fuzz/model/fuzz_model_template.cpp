// Reads the input as a template file (.tvor). A read that fails changes nothing; a template
// that was read writes out and reads back to the same options, colours and pages (table
// dividers rounded to the six significant digits the file keeps).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ModelFuzzHost.h"
#include "gleaner/CGleanerTemplate.h"

using namespace Tallowin;

namespace {

[[noreturn]] void fault(const char* what, const QString& why = {}) {
    std::fprintf(stderr, "%s %s\n", what, why.toUtf8().constData());
    std::abort();
}

void expectSame(const CGleanerTemplate& a, const CGleanerTemplate& b, const char* when) {
    if (!(a.option == b.option)) fault("options differ", when);
    if (!(a.color == b.color)) fault("colours differ", when);
    if (a.pages.size() != b.pages.size()) fault("page counts differ", when);
    for (qsizetype i = 0; i < a.pages.size(); ++i)
        if (!a.pages[i].SameStoredData(b.pages[i])) fault("a page differs", QStringLiteral("%1: page %2").arg(when).arg(i));
}

// A divider as it comes back from the file.
float rounded(float d) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, double(d), std::chars_format::general, 6).ptr;
    double back = 0;
    std::from_chars(buffer, end, back);
    return float(back);
}

void roundDividers(CGleanerTemplate& t) {
    for (CGleanerPage& page : t.pages)
        for (int i = 0; i < CGleanerPage::areaListCount; ++i)
            for (CGleanerArea& area : *page.AreaLists(i)) {
                for (float& d : area.table.x) d = rounded(d);
                for (float& d : area.table.y) d = rounded(d);
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& host = CorvaneFuzz::ModelFuzzHost::instance();
    if (!host.writeFile("input.tvor", data, size)) fault("cannot write the input file");

    CGleanerTemplate untouched;
    CGleanerTemplate read;
    QString why;
    if (!read.ReadTemplateXml(host.path("input.tvor"), &why)) {
        if (why.isEmpty()) fault("a refused template without a reason");
        expectSame(read, untouched, "after a refused read");
        return 0;
    }
    if (!read.WriteTemplateXml(host.path("written.tvor"))) fault("a template that was read cannot be written");
    CGleanerTemplate again;
    if (!again.ReadTemplateXml(host.path("written.tvor"), &why)) fault("a written template is refused:", why);
    roundDividers(read);
    expectSame(read, again, "after writing and reading again");
    return 0;
}
