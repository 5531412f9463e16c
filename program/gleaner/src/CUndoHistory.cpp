/*
 * Keeps two linear histories, one of data changes and one of views, each as a list of records plus
 * a count of how many of the newest are undone. Undo and back step that count up, redo and forward
 * step it down, and adding a record first discards the undone ones.
 */
#include "gleaner/CUndoHistory.h"

#include <algorithm>
#include <cstddef>

namespace Tallowin {

CDataDiff* CUndoList::AddUndoRecord() {
    m_records.resize(m_records.size() - m_undone);
    m_undone = 0;
    // Room is made before adding, so the list ends at m_limit records at most; SetLimit's minimum
    // of 1 keeps the subtraction from wrapping.
    dropOldest(m_limit - 1);
    m_records.emplace_back();
    return &m_records.back();
}

void CUndoList::SetLimit(size_t limit) {
    m_limit = std::max<size_t>(1, limit);
    dropOldest(m_limit);
}

void CUndoList::dropOldest(size_t keep) {
    if (m_records.size() <= keep) return;
    const size_t drop = m_records.size() - keep;
    m_records.erase(m_records.begin(), m_records.begin() + std::ptrdiff_t(drop));
    // Undone records are the newest; those dropped here were never undone unless all were.
    m_undone = std::min(m_undone, m_records.size());
}

bool CUndoList::Undo(CGleanerPage& currentPage, CGleanerTemplate& tmpl) {
    if (!CanUndo()) return false;
    // With 5 records and none undone this picks index 4 and the count becomes 1; Redo then finds
    // index 5 - 1 = 4 again.
    CDataDiff& record = m_records[m_records.size() - 1 - m_undone];
    ++m_undone;
    return record.Undo(currentPage, tmpl);
}

bool CUndoList::Redo(CGleanerPage& currentPage, CGleanerTemplate& tmpl) {
    if (!CanRedo()) return false;
    CDataDiff& record = m_records[m_records.size() - m_undone];
    --m_undone;
    return record.Redo(currentPage, tmpl);
}

void CUndoList::Clear() {
    m_records.clear();
    m_undone = 0;
}

void CViewHistory::AddViewHistory(const CViewData& present) {
    m_records.resize(m_records.size() - m_back);
    m_back = 0;
    m_records.emplace_back();
    m_records.back().SaveBefore(present);
}

CViewData CViewHistory::GoBack(const CViewData& present) {
    CViewData state = present;
    if (!CanGoBack()) return state;
    // Undo also stores the view being left in the record, which is what GoForward later returns.
    m_records[m_records.size() - 1 - m_back].Undo(state);
    ++m_back;
    return state;
}

CViewData CViewHistory::GoForward() {
    // With nothing ahead the caller gets a default view, whereas GoBack hands back the present
    // one.
    CViewData state;
    if (!CanGoForward()) return state;
    m_records[m_records.size() - m_back].Redo(state);
    --m_back;
    return state;
}

void CViewHistory::Clear() {
    m_records.clear();
    m_back = 0;
}

} // namespace Tallowin
