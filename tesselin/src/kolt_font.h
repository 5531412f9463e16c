// Fonts of a conversion and the tests on font and encoding names.
#pragma once

#include <pathwen/QXPWRecords.h>

#include "kolt_obj.h"

namespace KOLT_ANALYZER {

class CKOLT_Font : public CKOLT_Obj {
public:
    // A temporary font (index -1) whose name the caller sets before testing it.
    CKOLT_Font() = default;
    CKOLT_Font(int index, icu::UnicodeString name, const CQXPW_FontInfo* info);

    // Whether the name is one of the fourteen standard PDF fonts; such a font's language
    // becomes "English".
    bool MarkStandardFont();

    int index = -1;
    CQXPW_FontInfo fontInfo;
    icu::UnicodeString fontName;   // the name the font is registered under
    icu::UnicodeString outputName; // the name written for it
    icu::UnicodeString language;
    bool italic = false;
    bool bold = false;
};

bool KOLT_IsStandardEncoding(const icu::UnicodeString& encoding);
bool KOLT_IsShiftJisCMap(const icu::UnicodeString& encoding);
// UniJIS-UTF16-H, -V or the plain name: two bytes a code, four for a surrogate pair.
bool KOLT_IsUniJisUtf16CMap(const icu::UnicodeString& encoding);

} // namespace KOLT_ANALYZER
