// What area text extraction needs of the OCR of pages: the characters recognised on a page
// image in which the PDF's own text is hidden, in reading order.
#pragma once

#include "corvane_docsvc_export.h"

#include <QList>

#include "gleaner/GleanerTypes.h"

struct CORVANE_DOCSVC_EXPORT OcrCharEntry {
    int page = 0;              // zero-based page
    int dpi = 0;               // text_dpi of the recognition
    bool hasChar = false;      // false only in the one entry of a page where nothing was recognised
    char16_t ch = 0;           // the first UTF-16 unit of the character
    Tallowin::GleanerRect box; // in pixels of the page image: display units
    int rotation = 0;          // page_rotate of the recognised image (quarter turns)
};

class CORVANE_DOCSVC_EXPORT COcrCharSource {
public:
    virtual ~COcrCharSource() = default;
    // Recognises the page at the current text_dpi and rotation unless that has been done.
    // Throws when the page image or the recognition fails.
    virtual void EnsureOcrChars(int page) = 0;
    // The page's entries, in reading order.
    virtual QList<OcrCharEntry> GetOcrChars(int page) const = 0;
};
