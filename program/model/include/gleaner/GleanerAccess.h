// The free accessors through which the program reaches the one extraction model.
#pragma once

#include <QString>

#include "CGleanerAppData.h"
#include "GleanerTypes.h"

namespace Tallowin {

CGleanerAppData& GetGleanerAppData();
CGleanerTemplate& GetGleanerTemplate();
CGleanerOption& GetGleanerOption();
CGleanerColor& GetGleanerColor();
// The colours of the model's area types (CGleanerColor::GetColor, SetColor).
COLORREF GetAreaTypeColor(int areaType);
void SetAreaTypeColor(int areaType, COLORREF color);
int GetPageDataCount();
// The page at index, or the template's default page for any index outside the list.
CGleanerPage& GetPageData(int index);
// The current page, or the default page when there are no pages.
CGleanerPage& GetCurrentPageData();
// The page's first extraction range, else the whole page; empty with no document.
// A negative index means the current page.
GleanerRect GetExtractRect(int pageIndex);
// The page's first exclusion range, else empty.
GleanerRect GetExcludeRect(int pageIndex);

// The same for the template given, without the global host: an index outside its pages (negative
// ones included) gives its default page, whose ranges are empty.
CGleanerPage& GetPageData(CGleanerTemplate& gleanerTemplate, int index);
const CGleanerPage& GetPageData(const CGleanerTemplate& gleanerTemplate, int index);
GleanerRect GetExtractRect(const CGleanerTemplate& gleanerTemplate, int pageIndex);
GleanerRect GetExcludeRect(const CGleanerTemplate& gleanerTemplate, int pageIndex);

// pdf_name with its extension replaced by extension (appended when it has none);
// a null extension leaves the name as it is.
QString GetPdfNameWithExtension(const QString& extension);

} // namespace Tallowin
