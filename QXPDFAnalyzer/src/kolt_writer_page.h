// The page level of the PDF-XML document file: one page element per converted page, with its
// running header and footer and its sections.
#pragma once

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

class CKOLT_Page;

// The page element of the page just analysed; always true (the serializer keeps failures
// until the document ends).
bool KOLT_WritePage(CKOLT_Page& page, QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns);
// The header or footer element with its band frame; true.
bool KOLT_WriteHeaderFooter(CKOLT_Page& page, bool header, QXCommonNS::QXXmlSerializer& w,
                            const icu::UnicodeString& ns);
// The frame and paragraph of a band (box in single precision) with the band's lines.
void KOLT_WriteBandFrame(CKOLT_Page& page, bool header, QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns,
                         const KOLT_Box& band);
// A section-column element; next is the following column's box, or null for the last one.
void KOLT_WriteSectionColumn(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, bool vertical,
                             const KOLT_Box& column, const KOLT_Box* next);

} // namespace KOLT_ANALYZER
