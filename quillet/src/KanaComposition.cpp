/*
 * Replaces a kana and its combining sound mark with the single precomposed character by fixed
 * code-point offsets.
 */
#include "KanaComposition.h"

namespace QXPDFEditNS {

icu::UnicodeString KanaComposition::compose(const icu::UnicodeString& text) {
    if (text.length() != 2) return text;
    const char16_t u0 = text.charAt(0), u1 = text.charAt(1);
    char16_t composed = 0;
    if (u1 == 0x3099) { // combining voiced sound mark
        // U+304B with the mark becomes U+304C, the next code point.
        if ((u0 >= 0x304B && u0 <= 0x307A) || (u0 >= 0x30AB && u0 <= 0x30DA)) composed = u0 + 1;
        else if (u0 == 0x3046) composed = 0x3094;
        else if (u0 == 0x30A6) composed = 0x30F4;
        else if (u0 >= 0x30EF && u0 <= 0x30F2) composed = u0 + 8;
        else if (u0 == 0x309D) composed = 0x309E;
    } else if (u1 == 0x309A) { // combining semi-voiced sound mark
        // The offset is 2 because the voiced form lies between: U+306F gives U+3071.
        if ((u0 >= 0x306F && u0 <= 0x307A) || (u0 >= 0x30CF && u0 <= 0x30DA)) composed = u0 + 2;
    }
    return composed ? icu::UnicodeString(composed) : text;
}

} // namespace QXPDFEditNS
