// One finding of a PDF/A check or repair: a numbered code with its English and Japanese text.
#pragma once

#include "mendrix_export.h"

#include <cstdint>

#include <unicode/unistr.h>

namespace QXPDFFixUpNS {

struct MENDRIX_EXPORT FixUpError {
    int32_t code = 0;
    icu::UnicodeString englishMessage;
    icu::UnicodeString japaneseMessage;
    // Byte offset in the file of the object the finding is about; -1 when it is not known.
    int64_t offset = -1;
};

} // namespace QXPDFFixUpNS
