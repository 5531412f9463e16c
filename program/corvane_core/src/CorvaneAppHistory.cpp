// The undo list, the view history and the area operations on whole pages.
#include "corvane_core/CCorvaneApp.h"


using Tallowin::CGleanerPage;

// The record is returned still to be filled: the caller saves the state before its change into it,
// as PrepareRecognition does.
Tallowin::CDataDiff* CCorvaneApp::AddUndoRecord() { return m_undo.AddUndoRecord(); }

// Works on the current page and the template, so the page shown decides where the record is
// applied.
bool CCorvaneApp::Undo() { return m_undo.Undo(m_document.Page(m_currentPage), m_document.Data().gleaner_template); }

bool CCorvaneApp::Redo() { return m_undo.Redo(m_document.Page(m_currentPage), m_document.Data().gleaner_template); }

void CCorvaneApp::AddViewHistory() {
    m_viewHistory.AddViewHistory(Tallowin::CViewData(m_currentPage, m_zoom, m_fitMode));
}

void CCorvaneApp::GoBack() {
    // The view being left is passed along with the request; GoForward passes none.
    const Tallowin::CViewData state = m_viewHistory.GoBack(Tallowin::CViewData(m_currentPage, m_zoom, m_fitMode));
    // Zoom and fit mode are set before the page changes, so SetCurrentPage already finds the
    // restored values.
    m_zoom = state.zoom;
    m_fitMode = state.fit_mode;
    SetCurrentPage(state.page, false);
}

void CCorvaneApp::GoForward() {
    const Tallowin::CViewData state = m_viewHistory.GoForward();
    m_zoom = state.zoom;
    m_fitMode = state.fit_mode;
    SetCurrentPage(state.page, false);
}

// Without allKinds only text and image areas count: a page with nothing but a break area gives
// false, and true with allKinds. ClearPageAreas splits the kinds in the same way.
bool CCorvaneApp::PageHasAreas(bool allKinds, const CGleanerPage& page) const {
    if (!page.text_areas.isEmpty() || !page.image_areas.isEmpty()) return true;
    if (!allKinds) return false;
    return !page.break_areas.isEmpty() || !page.range_areas.isEmpty() || !page.exclude_areas.isEmpty();
}

bool CCorvaneApp::AnyPageHasAreas(bool allKinds) const {
    for (const CGleanerPage& page : m_document.Data().gleaner_template.pages)
        if (PageHasAreas(allKinds, page)) return true;
    return false;
}

void CCorvaneApp::ClearPageAreas(bool allKinds, CGleanerPage& page) {
    page.text_areas.clear();
    page.image_areas.clear();
    if (!allKinds) return;
    page.break_areas.clear();
    page.range_areas.clear();
    page.exclude_areas.clear();
}

void CCorvaneApp::ClearAllPageAreas(bool allKinds) {
    for (CGleanerPage& page : m_document.Data().gleaner_template.pages) ClearPageAreas(allKinds, page);
}
