/*
 * Shortcuts from the current host down to its application data, template, options, colours and
 * pages. The host is asked anew on each call, so a newly set host takes effect at once. Overloads
 * that take a template or application data work on that argument instead of the host's. The page
 * lookups end in the template's default page when the index does not exist, so they return a
 * reference in every case.
 */
#include "gleaner/GleanerAccess.h"

#include <utility>

#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerGeometry.h"

namespace Tallowin {

CGleanerAppData& GetGleanerAppData() { return GetGleanerHost().GetGleanerAppData(); }
CGleanerTemplate& GetGleanerTemplate() { return GetGleanerAppData().gleaner_template; }
CGleanerOption& GetGleanerOption() { return GetGleanerTemplate().option; }
CGleanerColor& GetGleanerColor() { return GetGleanerTemplate().color; }
COLORREF GetAreaTypeColor(int areaType) { return GetGleanerColor().GetColor(areaType); }
void SetAreaTypeColor(int areaType, COLORREF color) { GetGleanerColor().SetColor(areaType, color); }
int GetPageDataCount() { return int(GetGleanerTemplate().pages.size()); }

const CGleanerPage& GetPageData(const CGleanerTemplate& t, int index) {
    if (index >= 0 && index < t.pages.size()) return t.pages[index];
    return t.default_page;
}

CGleanerPage& GetPageData(CGleanerTemplate& t, int index) {
    return const_cast<CGleanerPage&>(GetPageData(std::as_const(t), index));
}

// A negative index here means the default page, unlike the overloads without a template, where it
// means the current page.
GleanerRect GetExtractRect(const CGleanerTemplate& t, int pageIndex) { return PageExtractRect(GetPageData(t, pageIndex)); }
GleanerRect GetExcludeRect(const CGleanerTemplate& t, int pageIndex) { return PageExcludeRect(GetPageData(t, pageIndex)); }

CGleanerPage& GetPageData(int index) { return GetPageData(GetGleanerTemplate(), index); }

CGleanerPage& GetCurrentPageData() {
    CGleanerTemplate& t = GetGleanerTemplate();
    // With no pages the host is not asked for a current page.
    if (t.pages.isEmpty()) return t.default_page;
    return GetPageData(GetGleanerHost().GetCurrentPage());
}

namespace {
// Steps 1 and 2 of both rectangle accessors: the page meant, or null with no document.
const CGleanerPage* pageFor(int pageIndex) {
    // A negative index stands for the current page. If the host's answer is negative too, there is
    // no page, and the callers return a default rectangle.
    if (pageIndex < 0) pageIndex = GetGleanerHost().GetCurrentPage();
    if (pageIndex < 0) return nullptr;
    return &GetPageData(pageIndex);
}
} // namespace

GleanerRect GetExtractRect(int pageIndex) {
    const CGleanerPage* page = pageFor(pageIndex);
    return page ? PageExtractRect(*page) : GleanerRect();
}

GleanerRect GetExcludeRect(int pageIndex) {
    const CGleanerPage* page = pageFor(pageIndex);
    return page ? PageExcludeRect(*page) : GleanerRect();
}

QString GetPdfNameWithExtension(const QString& extension) {
    return GetPdfNameWithExtension(GetGleanerAppData(), extension);
}

QString GetPdfNameWithExtension(const CGleanerAppData& data, const QString& extension) {
    const QString& name = data.pdf_name;
    // A null extension keeps the name whole, while an empty but non-null one strips the existing
    // extension.
    if (extension.isNull()) return name;
    // The extension starts at the last '.' of the file-name part.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    // A dot inside a folder name must not count: "a.b/c" with ".csv" gives "a.b/c.csv", and
    // "x.v2.pdf" gives "x.v2.csv".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > slash ? name.left(dot) : name;
    const QString result = stem + extension;
    // Past the Windows path length the name is left as it was.
    return result.size() >= 260 ? name : result;
}

} // namespace Tallowin
