// The pages of vertical Japanese with horizontal lines among it that the OCR tests read, on the
// plug-in's path and the program's alike.
#pragma once

#include "testsupport_export.h"

#include <string>
#include <vector>

#include "testsupport/MixedDirectionPage.h"

namespace testsupport {

struct TESTSUPPORT_EXPORT MixedDirectionSample {
    std::string name;
    MixedDirectionPage page;
};

// A gazette (a header of date and number, a Latin heading set at the tier's right over four
// columns, a Japanese one over two) and a manual (headings from the tiers' left, far from the
// columns they head).
TESTSUPPORT_EXPORT std::vector<MixedDirectionSample> mixedDirectionSamples();

} // namespace testsupport
