// A build without the page walker has no page source of its own: conversions through
// KOLT_Converter then fail to open their PDF (result 3). Callers can still hand the context a
// source of their own.
#include "kolt_pagesource.h"

namespace KOLT_ANALYZER {

std::unique_ptr<KOLT_PageSource> KOLT_CreateWalkerPageSource()
{
    return nullptr;
}

} // namespace KOLT_ANALYZER
