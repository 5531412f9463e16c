// The application's undo list and view history: records in order with a count of
// those currently undone (or gone back through). Recording drops the undone ones.
#pragma once

#include "gleaner_export.h"

#include <vector>

#include "gleaner/CDataDiff.h"
#include "gleaner/CViewDiff.h"

namespace Tallowin {

class GLEANER_EXPORT CUndoList {
public:
    static constexpr size_t kDefaultLimit = 100;

    // Drops the undone records and appends a new empty one, dropping the oldest ones beyond
    // the limit; the pointer stays valid until the list changes. The caller fills it at once
    // (SavePageBefore).
    CDataDiff* AddUndoRecord();
    // The most records kept (at least 1); the oldest beyond it go at once.
    void SetLimit(size_t limit);
    size_t limit() const { return m_limit; }
    bool CanUndo() const { return m_undone < m_records.size(); }
    bool CanRedo() const { return m_undone != 0; }
    // Callers check CanUndo/CanRedo first; answers whether the record had a before
    // (after) page, that is whether the current page changed.
    bool Undo(CGleanerPage& currentPage, CGleanerTemplate& tmpl);
    bool Redo(CGleanerPage& currentPage, CGleanerTemplate& tmpl);
    void Clear();
    size_t size() const { return m_records.size(); }
    size_t undoneCount() const { return m_undone; }

private:
    void dropOldest(size_t keep);

    std::vector<CDataDiff> m_records;
    size_t m_undone = 0;
    size_t m_limit = kDefaultLimit;
};

class GLEANER_EXPORT CViewHistory {
public:
    // Drops the entries gone back through and appends one holding present as its before state.
    void AddViewHistory(const CViewData& present);
    bool CanGoBack() const { return m_back < m_records.size(); }
    bool CanGoForward() const { return m_back != 0; }
    // The state to show when going back from present (callers check CanGoBack first).
    CViewData GoBack(const CViewData& present);
    // The state to show when going forward (callers check CanGoForward first).
    CViewData GoForward();
    void Clear();
    size_t size() const { return m_records.size(); }

private:
    std::vector<CViewDiff> m_records;
    size_t m_back = 0;
};

} // namespace Tallowin
