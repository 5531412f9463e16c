// View states (page, zoom, fit mode) and the view-history step between two of them.
#pragma once

#include "gleaner_export.h"

#include <memory>

namespace Tallowin {

class GLEANER_EXPORT CViewData {
public:
    int page = 0;
    int zoom = 0;
    int fit_mode = 0;

    CViewData() = default;
    CViewData(int p, int z, int f) : page(p), zoom(z), fit_mode(f) {}
    CViewData(const CViewData&) = default;
    CViewData& operator=(const CViewData&) = default;
    virtual ~CViewData() = default;
    bool operator==(const CViewData& o) const { return page == o.page && zoom == o.zoom && fit_mode == o.fit_mode; }
};

class GLEANER_EXPORT CViewDiff {
public:
    CViewDiff() = default;
    CViewDiff(const CViewDiff& other);
    CViewDiff& operator=(const CViewDiff& other);
    CViewDiff(CViewDiff&&) noexcept = default;
    CViewDiff& operator=(CViewDiff&&) noexcept = default;
    virtual ~CViewDiff() = default;

    virtual void SaveBefore(const CViewData& state);
    // Keeps state as the after state and hands back the before state in it.
    virtual void Undo(CViewData& state);
    // Hands back the after state, when there is one.
    virtual void Redo(CViewData& state);

    bool HasBefore() const { return m_before != nullptr; }
    bool HasAfter() const { return m_after != nullptr; }

private:
    std::unique_ptr<CViewData> m_before;
    std::unique_ptr<CViewData> m_after;
};

} // namespace Tallowin
