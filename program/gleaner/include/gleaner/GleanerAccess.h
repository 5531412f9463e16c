// The free accessors through which the program reaches the one extraction model.
#pragma once

#include "gleaner_export.h"

#include <QString>

#include "gleaner/CGleanerAppData.h"
#include "gleaner/GleanerTypes.h"

namespace Tallowin {

GLEANER_EXPORT CGleanerAppData& GetGleanerAppData();
GLEANER_EXPORT CGleanerTemplate& GetGleanerTemplate();
GLEANER_EXPORT CGleanerOption& GetGleanerOption();
GLEANER_EXPORT CGleanerColor& GetGleanerColor();
// The colours of the model's area types (CGleanerColor::GetColor, SetColor).
GLEANER_EXPORT COLORREF GetAreaTypeColor(int areaType);
GLEANER_EXPORT void SetAreaTypeColor(int areaType, COLORREF color);
GLEANER_EXPORT int GetPageDataCount();
// The page at index, or the template's default page for any index outside the list.
GLEANER_EXPORT CGleanerPage& GetPageData(int index);
// The current page, or the default page when there are no pages.
GLEANER_EXPORT CGleanerPage& GetCurrentPageData();
// The page's first extraction range, else the whole page; empty with no document.
// A negative index means the current page.
GLEANER_EXPORT GleanerRect GetExtractRect(int pageIndex);
// The page's first exclusion range, else empty.
GLEANER_EXPORT GleanerRect GetExcludeRect(int pageIndex);

// The same for the template given, without the global host: an index outside its pages (negative
// ones included) gives its default page, whose ranges are empty.
GLEANER_EXPORT CGleanerPage& GetPageData(CGleanerTemplate& gleanerTemplate, int index);
GLEANER_EXPORT const CGleanerPage& GetPageData(const CGleanerTemplate& gleanerTemplate, int index);
GLEANER_EXPORT GleanerRect GetExtractRect(const CGleanerTemplate& gleanerTemplate, int pageIndex);
GLEANER_EXPORT GleanerRect GetExcludeRect(const CGleanerTemplate& gleanerTemplate, int pageIndex);

// pdf_name with its extension replaced by extension (appended when it has none);
// a null extension leaves the name as it is.
GLEANER_EXPORT QString GetPdfNameWithExtension(const QString& extension);
// The same for the model given, without the global host.
GLEANER_EXPORT QString GetPdfNameWithExtension(const CGleanerAppData& data, const QString& extension);

} // namespace Tallowin
