// Characters of an area: the text layer's runs cut into one character per UTF-16 unit with its
// box in display units, the writing direction they show, the small-text rule, and the merge
// with OCR characters in reading order.
#pragma once

#include <vector>

#include <QList>

#include "corvane_docsvc/OcrCharSource.h"
#include "gleaner/CGleanerPage.h"
#include "qxtoolkit/KeldTool_ExtractText.h"

namespace AreaChars {

struct PdfBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // PDF points, y up
};

struct Character {
    char16_t ch = 0;
    PdfBox pdf;
    Tallowin::GleanerRect box; // display units of the page, y down
    double height = 0;         // points, from the display box before it was cut to integers
};

// One character per UTF-16 unit of the runs: the toolkit's box of each unit where it gives
// them, else the run's quadrilateral cut in equal parts along x. textDpi: display units per inch.
std::vector<Character> fromRuns(const std::vector<QXToolkitNS::KeldTool_ExtractedText>& runs,
                                const Tallowin::CGleanerPage& page, const Tallowin::GleanerRectF& cropBox, int textDpi);

// True when the characters read top to bottom more often than left to right.
bool isVertical(const std::vector<Character>& chars);

// Drops characters of at most percent of the largest height (heights in whole points; nothing
// is dropped when all have one height or percent is 0), and then the spaces left at either end
// or doubled.
void dropSmallText(std::vector<Character>& chars, int percent);

// The OCR characters whose box lies in region by more than overlap of its area, then the small
// ones dropped by pixel height in the same way.
QList<OcrCharEntry> ocrInRegion(const QList<OcrCharEntry>& all, const Tallowin::GleanerRect& region, double overlap,
                                int percent);

struct Item {
    char16_t ch = 0;
    Tallowin::GleanerRect box;
};

// The text layer's characters with the OCR characters put in before the first character they
// precede in reading order; OCR characters after the last one follow at the end.
std::vector<Item> merge(const std::vector<Character>& chars, const QList<OcrCharEntry>& ocr, bool vertical);

// The area of the intersection over the area of box (0 for an empty box).
double coveredPart(const Tallowin::GleanerRect& box, const Tallowin::GleanerRect& other);

} // namespace AreaChars
