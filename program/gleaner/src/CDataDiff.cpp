/*
 * Keeps page copies from before a change and swaps them back in. The after copies are taken by
 * Undo itself, so Redo has nothing to restore until Undo has run. The current page and the
 * template's pages, keyed by index, are saved separately.
 */
#include "gleaner/CDataDiff.h"

#include <stdexcept>

namespace Tallowin {

namespace {
CGleanerPage& templatePage(CGleanerTemplate& tmpl, int index) {
    // Throws instead of falling back to the default page, which an undo would otherwise overwrite.
    if (index < 0 || index >= tmpl.pages.size()) throw std::out_of_range("undo record names a page that does not exist");
    return tmpl.pages[index];
}

std::unique_ptr<CGleanerPage> copyOf(const std::unique_ptr<CGleanerPage>& p) {
    return p ? std::make_unique<CGleanerPage>(*p) : nullptr;
}
} // namespace

CDataDiff::CDataDiff(const CDataDiff& other)
    : m_before(copyOf(other.m_before)),
      m_after(copyOf(other.m_after)),
      m_beforePages(other.m_beforePages),
      m_afterPages(other.m_afterPages) {}

CDataDiff& CDataDiff::operator=(const CDataDiff& other) {
    // Needs the class's move assignment; without one, this line would call itself endlessly.
    if (this != &other) *this = CDataDiff(other);
    return *this;
}

void CDataDiff::SaveBefore(const CGleanerPage& page) {
    if (m_before) *m_before = page;
    else m_before = std::make_unique<CGleanerPage>(page);
}

void CDataDiff::SavePageBefore(int pageIndex, const CGleanerPage& page) { m_beforePages[pageIndex] = page; }

bool CDataDiff::Undo(CGleanerPage& currentPage, CGleanerTemplate& tmpl) {
    if (m_before) {
        // Must come before currentPage is overwritten, or the state that Redo restores is lost.
        if (m_after) *m_after = currentPage;
        else m_after = std::make_unique<CGleanerPage>(currentPage);
        currentPage = *m_before;
    }
    for (const auto& [index, before] : m_beforePages) {
        CGleanerPage& page = templatePage(tmpl, index);
        m_afterPages[index] = page;
        page = before;
    }
    return m_before != nullptr;
}

bool CDataDiff::Redo(CGleanerPage& currentPage, CGleanerTemplate& tmpl) {
    if (m_after) currentPage = *m_after;
    for (const auto& [index, after] : m_afterPages) templatePage(tmpl, index) = after;
    return m_after != nullptr;
}

} // namespace Tallowin
