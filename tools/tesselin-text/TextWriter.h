// The text of an analysed document in reading order: every page ends with a form-feed line,
// paragraphs are one line of output per text line and end with a blank line, a table is written
// row by row with its cells apart by tabs. Text boxes, which the file lists ahead of the page's
// flow, are read where they stand in it.
#pragma once

#include <ostream>

namespace QXPDFXMLReaderNS {
class QxpDocument;
}

namespace TesselinText {

// With `boxes`, a line in brackets before each band, section and frame gives its kind and
// rectangle (for looking into the order of a page).
void writeDocumentText(const QXPDFXMLReaderNS::QxpDocument& document, std::ostream& out, bool boxes = false);

} // namespace TesselinText
