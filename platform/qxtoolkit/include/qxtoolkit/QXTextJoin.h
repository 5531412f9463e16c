// Where extracted pieces of text meet: scripts set without spaces between their words, and
// whether a space belongs where one piece goes on from another (a line end inside a paragraph,
// or a text area that continues the paragraph of the one before).
#pragma once

#include "qxtoolkit_export.h"

#include <string>
#include <string_view>

namespace QXToolkitNS {

// Ideographs, kana, bopomofo, CJK symbols and punctuation, full-width and half-width forms:
// text that sets no spaces between its words. Hangul sets spaces and is not counted.
QXTOOLKIT_EXPORT bool isSpacelessScript(char32_t cp);

// True when a space belongs between text ending with before and text going on with after:
// not when either is empty or has white space on that side, not when either side is spaceless
// script, and not after a hyphen that breaks a word going on in after ("adip-" + "iscing",
// "well-" + "known": the hyphen stays and no space is put in).
QXTOOLKIT_EXPORT bool spaceAtJoin(std::u16string_view before, std::u16string_view after);

// True when before ends with a hyphen breaking a word and then white space, as text layers of
// scanned pages often write line ends ("dan- " + "gerous"): that white space is no word space.
QXTOOLKIT_EXPORT bool spaceBreaksHyphenatedWord(std::u16string_view before, std::u16string_view after);

// Where before ends with a hyphen breaking a word that after goes on with (white space after
// the hyphen allowed): the word's letters on either side of the hyphen ("adip" and "iscing");
// false, and both empty, elsewhere.
QXTOOLKIT_EXPORT bool hyphenBrokenWord(std::u16string_view before, std::u16string_view after, std::u16string& head,
                                       std::u16string& tail);

// The hyphens that break a word at a line end or join the parts of a compound: hyphen-minus,
// soft hyphen, hyphen and non-breaking hyphen.
QXTOOLKIT_EXPORT bool isWordHyphen(char32_t cp);

// A word's letters and digits case-folded, the form in which words are compared.
QXTOOLKIT_EXPORT std::u16string foldedWord(std::u16string_view word);

} // namespace QXToolkitNS
