// Opens the input as a PDF with the OCR plug-in and runs its page tests on the first pages:
// whether a page draws only pictures, and whether its text is all invisible. A refusal is an
// error, never an exception of another kind or a crash.
#include <cstdint>
#include <sstream>
#include <string>

#include "vistrel/QXOCRIRIS.h"

using namespace QXOCRIRISNS;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    QXOCRIRIS ocr;
    QXOIRError error;
    ocr.OIR_OpenPdf(in, error);
    if (error.getErrorCode() != OIR_NOERROR) return 0;
    for (int page = 1; page <= 4; ++page) {
        try {
            ocr.OIR_IsImagePage(page, error);
            ocr.OIR_IsInvisibleTextPage(page, error);
        } catch (const QXOIRError&) {
        }
    }
    return 0;
}
