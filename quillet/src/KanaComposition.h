// A kana followed by a combining (semi-)voiced sound mark, as fonts often map one glyph to the
// pair, composed into the one precomposed character.
#pragma once

#include <unicode/unistr.h>

namespace QXPDFEditNS {

struct KanaComposition {
    // A text of exactly two UTF-16 units that form such a pair becomes one unit; any other text
    // is returned unchanged.
    static icu::UnicodeString compose(const icu::UnicodeString& text);
};

} // namespace QXPDFEditNS
