// The checks the export commands make before they write anything: text areas that overlap (their
// text would be written twice) and whether the output page range holds any text area. Both look
// at the pages of the export page range that the document has; currentPage (zero-based) is the
// page the range means when the options ask for the current page only.
#pragma once

#include "corvane_export_export.h"

#include <QString>

#include "gleaner/CGleanerTemplate.h"

namespace ExportChecks {

// True when two text areas of one page of the output range overlap (table areas, and an area
// with itself, aside; rectangles that only touch do not overlap); description then names the
// first such pair, lowest page first, then the list order of each:
// CorvaneText::kOverlapDescription. Otherwise false, description unchanged.
CORVANE_EXPORT_EXPORT bool CheckOverlappingAreas(const Tallowin::CGleanerTemplate& model, int currentPage, QString& description);

// True when a page of the output range has a text area (image areas do not count).
CORVANE_EXPORT_EXPORT bool HasTextAreasInOutputRange(const Tallowin::CGleanerTemplate& model, int currentPage);

} // namespace ExportChecks
