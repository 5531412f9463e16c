// The page source of this build. The page walker is not part of it yet: conversions through
// KOLT_Converter fail to open their PDF until it is.
#include "kolt_pagesource.h"

namespace KOLT_ANALYZER {

std::unique_ptr<KOLT_PageSource> KOLT_CreateWalkerPageSource()
{
    return nullptr;
}

} // namespace KOLT_ANALYZER
