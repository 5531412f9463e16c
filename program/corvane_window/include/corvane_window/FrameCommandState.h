// When the main window's own commands can run and what they show: the enable and check rules
// of the document, page, zoom and rotation commands, the texts of the status-bar panes and the
// captions of the recent-file items. Pure functions of a snapshot of the program's state, so
// the window asks them on every update and the tests ask them directly.
#pragma once

#include "corvane_window_export.h"

#include <optional>

#include <QPoint>
#include <QString>
#include <QStringList>

namespace Corvane {

struct CORVANE_WINDOW_EXPORT FrameState {
    int pageCount = 0;   // pages of the open document (0: none open)
    int currentPage = 0; // zero-based
    int toolMode = 2;    // the view's tool; 14 is manual output order
    bool modified = false;
    int recentFileCount = 0;
    bool exportAllowed = false; // text areas in the export range (the export commands' check)
    int fitMode = 0;            // 0 zoom percent, 1 whole page, 2 page width
    int zoom = 100;
    int pageRotate = 0;          // the current page's user rotation in quarter turns
    bool pageHasAnyArea = false; // the current page has an area of any kind
    bool pagePaneVisible = true;
    bool statusBarVisible = true;
};

struct CORVANE_WINDOW_EXPORT FrameCommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const FrameCommandState&) const = default;
};

// The state of a command of the main window; nullopt when the command is not the window's
// (the view's tools and edits).
CORVANE_WINDOW_EXPORT std::optional<FrameCommandState> GetFrameCommandState(int command, const FrameState& state);

// The caption of recent file n (1 to 9) of files, empty when it is not shown: the folder cut to
// 30 characters, "...", the name and extension.
CORVANE_WINDOW_EXPORT QString RecentFileCaption(const QStringList& files, int n);

// The status-bar panes' texts; empty after the prefix while no document is open.
CORVANE_WINDOW_EXPORT QString PagePaneText(const FrameState& state);
CORVANE_WINDOW_EXPORT QString DpiPaneText(int textDpi);
// Millimetres of a page drawn widthPixels × heightPixels at the zoom and screen resolution.
CORVANE_WINDOW_EXPORT QString SizePaneText(const FrameState& state, int widthPixels, int heightPixels, int screenDpi);
CORVANE_WINDOW_EXPORT QString ZoomPaneText(const FrameState& state);
// mouse: the position on the page in screen pixels (negative left of or above it); null while
// the mouse is outside the view.
CORVANE_WINDOW_EXPORT QString PositionPaneText(const FrameState& state, const QPoint* mouse, int screenDpi);
// Screen pixels at zoom and screenDpi in millimetres, rounded half up.
CORVANE_WINDOW_EXPORT int PixelsToMillimetres(int pixels, int zoom, int screenDpi);

} // namespace Corvane
