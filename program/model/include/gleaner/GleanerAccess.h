// The free accessors through which the program reaches the one extraction model. Each comes in
// two forms: one on the host its caller passes in, and one without, a thin adapter that reaches
// the default host (GetGleanerHost).
#pragma once

#include "corvane_model_export.h"

#include <QString>

#include "CGleanerAppData.h"
#include "GleanerTypes.h"

namespace Tallowin {

class CGleanerHost;

// The same as below, on the host given.
CORVANE_MODEL_EXPORT CGleanerPage& GetCurrentPageData(CGleanerHost& host);
CORVANE_MODEL_EXPORT GleanerRect GetExtractRect(CGleanerHost& host, int pageIndex);
CORVANE_MODEL_EXPORT GleanerRect GetExcludeRect(CGleanerHost& host, int pageIndex);

CORVANE_MODEL_EXPORT CGleanerAppData& GetGleanerAppData();
CORVANE_MODEL_EXPORT CGleanerTemplate& GetGleanerTemplate();
CORVANE_MODEL_EXPORT CGleanerOption& GetGleanerOption();
CORVANE_MODEL_EXPORT CGleanerColor& GetGleanerColor();
// The colours of the model's area types (CGleanerColor::GetColor, SetColor).
CORVANE_MODEL_EXPORT COLORREF GetAreaTypeColor(int areaType);
CORVANE_MODEL_EXPORT void SetAreaTypeColor(int areaType, COLORREF color);
CORVANE_MODEL_EXPORT int GetPageDataCount();
// The page at index, or the template's default page for any index outside the list.
CORVANE_MODEL_EXPORT CGleanerPage& GetPageData(int index);
// The current page, or the default page when there are no pages.
CORVANE_MODEL_EXPORT CGleanerPage& GetCurrentPageData();
// The page's first extraction range, else the whole page; empty with no document.
// A negative index means the current page.
CORVANE_MODEL_EXPORT GleanerRect GetExtractRect(int pageIndex);
// The page's first exclusion range, else empty.
CORVANE_MODEL_EXPORT GleanerRect GetExcludeRect(int pageIndex);

// The same for the template given, without the global host: an index outside its pages (negative
// ones included) gives its default page, whose ranges are empty.
CORVANE_MODEL_EXPORT CGleanerPage& GetPageData(CGleanerTemplate& gleanerTemplate, int index);
CORVANE_MODEL_EXPORT const CGleanerPage& GetPageData(const CGleanerTemplate& gleanerTemplate, int index);
CORVANE_MODEL_EXPORT GleanerRect GetExtractRect(const CGleanerTemplate& gleanerTemplate, int pageIndex);
CORVANE_MODEL_EXPORT GleanerRect GetExcludeRect(const CGleanerTemplate& gleanerTemplate, int pageIndex);

// pdf_name with its extension replaced by extension (appended when it has none);
// a null extension leaves the name as it is.
CORVANE_MODEL_EXPORT QString GetPdfNameWithExtension(const QString& extension);
// The same for the model given, without the global host.
CORVANE_MODEL_EXPORT QString GetPdfNameWithExtension(const CGleanerAppData& data, const QString& extension);

} // namespace Tallowin
