// Analyses the input as a PDF the way page recognition does: the text run, then the image run
// on the walk the first one kept, each written in memory and read back into the element model.
// A refused document is fine; a crash, a sanitizer report or a hang is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <lorvex/QXPDFXMLReader.h>
#include <lorvex/XML2DOCError.h>
#include <tesselin/KOLT_WalkedPdf.h>

namespace {

// The option sets of the two recognition runs.
constexpr int kTextRun = 0x0290;
constexpr int kImageRun = 0x8218;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string pdf(reinterpret_cast<const char*>(data), size);
    auto walked = std::make_shared<KOLT_ANALYZER::KOLT_WalkedPdf>();
    for (const int options : {kTextRun, kImageRun}) {
        QXPDFXMLReaderNS::QXPDFXMLReader reader;
        reader.setOption(options);
        reader.setTargetOption(0);
        reader.setInMemory(true);
        reader.setWalkedPdf(walked);
        std::istringstream in(pdf);
        try {
            reader.open(&in);
        } catch (const QXPDFXMLReaderNS::XML2DOCError&) {
            return 0;
        }
        (void)walked->DrawsOnlyText(1);
        (void)walked->DrawsOnlyRulesWithin(1, {0, 0, 612, 792}, {{72, 72, 540, 400}, {72, 420, 540, 720}});
        std::vector<KOLT_ANALYZER::KOLT_WalkedPdf::Box> beside;
        (void)walked->PaintsRulesBesideDecoration(1, {0, 0, 612, 792}, {{72, 72, 540, 400}}, beside);
        (void)walked->DrawsOnlyRules(1, {72, 72, 540, 400});
    }
    return 0;
}
