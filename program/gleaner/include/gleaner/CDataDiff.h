// One undo step: copies of the pages an edit is about to change and, once undone,
// of the same pages as they were before the undo, so it can be redone.
#pragma once

#include "gleaner_export.h"

#include <map>
#include <memory>

#include "gleaner/CGleanerPage.h"
#include "gleaner/CGleanerTemplate.h"

namespace Tallowin {

class GLEANER_EXPORT CDataDiff {
public:
    CDataDiff() = default;
    CDataDiff(const CDataDiff& other);
    CDataDiff& operator=(const CDataDiff& other);
    CDataDiff(CDataDiff&&) noexcept = default;
    CDataDiff& operator=(CDataDiff&&) noexcept = default;
    virtual ~CDataDiff() = default;

    virtual void SaveBefore(const CGleanerPage& page);
    virtual void SavePageBefore(int pageIndex, const CGleanerPage& page);
    // Restores the before copies (the current page, then the template's pages by
    // index), keeping the present state as after copies. Answers whether the record
    // held a before page. An index outside the template raises std::out_of_range
    // after the lower indexes have been restored.
    virtual bool Undo(CGleanerPage& currentPage, CGleanerTemplate& tmpl);
    // Restores the after copies. Answers whether the record held an after page.
    virtual bool Redo(CGleanerPage& currentPage, CGleanerTemplate& tmpl);

    bool HasBeforePage() const { return m_before != nullptr; }
    bool HasAfterPage() const { return m_after != nullptr; }
    const std::map<int, CGleanerPage>& BeforePages() const { return m_beforePages; }
    const std::map<int, CGleanerPage>& AfterPages() const { return m_afterPages; }

private:
    std::unique_ptr<CGleanerPage> m_before;
    std::unique_ptr<CGleanerPage> m_after;
    std::map<int, CGleanerPage> m_beforePages;
    std::map<int, CGleanerPage> m_afterPages;
};

} // namespace Tallowin
