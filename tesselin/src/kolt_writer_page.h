// The page level of the PDF-XML document file: one page element per converted page, with its
// running header and footer and its sections.
#pragma once

#include <set>

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

class CKOLT_Page;

// What the writer keeps while it writes one page.
struct KOLT_PageWriteState {
    int currentTableId = -1; // the table and row being written
    int currentRowId = -1;
    bool firstParagraphMark = false;   // the first paragraph of the page's first section is next
    std::set<int> inlineImagesWritten; // each inline image stands once, at its first text
    // However far apart a hostile page puts its paragraphs, the spacers standing for the space
    // between them stay within this bound.
    int spacersLeft = 100000;
};

// The page element of the page just analysed; always true (the serializer keeps failures
// until the document ends).
bool KOLT_WritePage(CKOLT_Page& page, QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns);
// The header or footer element with its band frame; true.
bool KOLT_WriteHeaderFooter(CKOLT_Page& page, bool header, QXCommonNS::QXXmlSerializer& w,
                            const icu::UnicodeString& ns);
// The frame and paragraph of a band (box in single precision) with the band's lines.
void KOLT_WriteBandFrame(CKOLT_Page& page, bool header, QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns,
                         const KOLT_Box& band);
// The frames of the page objects that stand outside the column flow.
void KOLT_WriteFloatingObjects(CKOLT_Page& page, QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns);
// A section-column element; next is the following column's box, or null for the last one.
void KOLT_WriteSectionColumn(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, bool vertical,
                             const KOLT_Box& column, const KOLT_Box* next);

} // namespace KOLT_ANALYZER
