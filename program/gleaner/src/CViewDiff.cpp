/*
 * Holds a view before and after a change, each optional. The after state is captured by Undo, so
 * Redo has no effect until an Undo has run.
 */
#include "gleaner/CViewDiff.h"

namespace Tallowin {

namespace {
std::unique_ptr<CViewData> copyOf(const std::unique_ptr<CViewData>& p) {
    return p ? std::make_unique<CViewData>(*p) : nullptr;
}
void assign(std::unique_ptr<CViewData>& target, const CViewData& state) {
    if (target) *target = state;
    else target = std::make_unique<CViewData>(state);
}
} // namespace

CViewDiff::CViewDiff(const CViewDiff& other) : m_before(copyOf(other.m_before)), m_after(copyOf(other.m_after)) {}

CViewDiff& CViewDiff::operator=(const CViewDiff& other) {
    // The deep copy is made first and then moved in; this relies on a move assignment, since
    // otherwise the line would call itself.
    if (this != &other) *this = CViewDiff(other);
    return *this;
}

void CViewDiff::SaveBefore(const CViewData& state) { assign(m_before, state); }

void CViewDiff::Undo(CViewData& state) {
    if (!m_before) return;
    // The present state must be saved before the next line overwrites it.
    assign(m_after, state);
    state = *m_before;
}

void CViewDiff::Redo(CViewData& state) {
    if (m_after) state = *m_after;
}

} // namespace Tallowin
