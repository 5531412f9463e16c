/*
 * Works out which window commands are enabled or checked and formats the status bar and recent
 * file texts. All of it is computed from the arguments, so an answer is only as current as the
 * FrameState handed in. GetFrameCommandState returns nullopt for a command it has no rule for,
 * which lets a caller tell that case from a disabled command. The size and position texts share
 * one conversion from zoomed pixels to millimetres. The page, size, zoom and position texts shrink
 * to their bare label while no document is open.
 */
#include "corvane_window/FrameCommandState.h"

#include <QPoint>

#include "corvane_frame/CommandIds.h"

namespace Corvane {

namespace {
// The toolMode during manual output ordering; rules built on notManual or docCommand switch their
// commands off while it is set.
constexpr int kManualOrderTool = 14;
}

std::optional<FrameCommandState> GetFrameCommandState(int command, const FrameState& s) {
    const bool pages = s.pageCount > 0;
    const bool notManual = s.toolMode != kManualOrderTool;
    const bool docCommand = pages && notManual;
    auto enabled = [](bool on) { return FrameCommandState{on, false}; };
    // The mark needs a page as well, or a pageRotate of 0 would check ID_ROTATE_0 with no document
    // open. A disabled command can still be checked, as the current rotation is in manual order.
    auto checked = [pages](bool on, bool check) { return FrameCommandState{on, pages && check}; };
    switch (command) {
    case ID_FILE_OPEN_DOCUMENT:
    case ID_FILE_EXIT:
    case ID_APP_OPTIONS:
    case ID_APP_VERSION: return enabled(notManual);
    case ID_APP_HELP:
    case ID_APP_MANUAL: return enabled(true);
    case ID_FILE_SAVE_INFO: return enabled(docCommand && s.modified);
    case ID_FILE_SAVE_INFO_AS:
    case ID_FILE_CLOSE_DOCUMENT:
    case ID_RECOGNIZE_AUTO:
    case ID_RECOGNIZE_ANALYZE:
    case ID_RECOGNIZE_RANGE:
    case ID_OUTPUT_ORDER_MENU:
    case ID_SAVE_PAGE_RANGE:
    case ID_PAGE_FIRST:
    case ID_PAGE_PREV:
    case ID_PAGE_NEXT:
    case ID_PAGE_LAST:
    case ID_ROTATE_MENU:
    case ID_PAGE_OFFSET_X:
    case ID_PAGE_OFFSET_Y:
    case ID_TEMPLATE_OPEN:
    case ID_TEMPLATE_SAVE: return enabled(docCommand);
    case ID_FILE_MRU_CLEAR: return enabled(s.recentFileCount > 0 && notManual);
    case ID_SAVE_FORMAT_MENU:
    case ID_SAVE_HTML:
    case ID_SAVE_TEXT:
    case ID_SAVE_TAGGED_PDF: return enabled(notManual && s.exportAllowed);
    case ID_PAGE_NUMBER: return enabled(false);
    case ID_ZOOM_OUT:
    case ID_ZOOM_IN:
    case ID_ZOOM_COMBO: return enabled(pages);
    // 1 and 2 are the modes OnZoomFitPage and OnZoomFitWidth set; the 0 of a preset zoom checks
    // neither.
    case ID_ZOOM_FIT_PAGE: return checked(pages, s.fitMode == 1);
    case ID_ZOOM_FIT_WIDTH: return checked(pages, s.fitMode == 2);
    // These two bypass the checked helper, so their marks follow the panes even without a
    // document.
    case ID_VIEW_THUMBNAIL: return FrameCommandState{notManual, s.pagePaneVisible};
    case ID_VIEW_STATUS_BAR: return FrameCommandState{notManual, s.statusBarVisible};
    case ID_ROTATE_0: return checked(docCommand, s.pageRotate == 0);
    case ID_ROTATE_RIGHT90: return checked(docCommand, s.pageRotate == 1);
    case ID_ROTATE_180: return checked(docCommand, s.pageRotate == 2);
    case ID_ROTATE_LEFT90: return checked(docCommand, s.pageRotate == 3);
    case ID_APPLY_OTHER_PAGES: return enabled(s.pageCount >= 2 && s.pageHasAnyArea && notManual);
    case ID_COLOR_BODY:
    case ID_COLOR_TABLE:
    case ID_COLOR_IMAGE:
    case ID_COLOR_HEADING1:
    case ID_COLOR_HEADING2:
    case ID_COLOR_HEADING3:
    case ID_COLOR_HEADING4:
    case ID_COLOR_HEADING5:
    case ID_COLOR_HEADING6:
    case ID_COLOR_NUMBER:
    case ID_COLOR_EXTRACT_RANGE:
    case ID_COLOR_EXCLUDE_RANGE:
    case ID_COLOR_HIGHLIGHT:
    case ID_COLOR_ORDER_SELECT: return enabled(notManual);
    case ID_INDICATOR_PAGE:
    case ID_INDICATOR_DPI:
    case ID_INDICATOR_SIZE:
    case ID_INDICATOR_ZOOM:
    case ID_INDICATOR_POSITION: return enabled(true);
    default:
        // Relies on the nine ids being consecutive. With two recent files ID_FILE_MRU2 gives 1 < 2
        // and is enabled, ID_FILE_MRU3 gives 2 < 2 and is not.
        if (command >= ID_FILE_MRU1 && command <= ID_FILE_MRU9)
            return enabled(command - ID_FILE_MRU1 < s.recentFileCount && notManual);
        return std::nullopt;
    }
}

QString RecentFileCaption(const QStringList& files, int n) {
    if (n < 1 || n > files.size()) return QString();
    const QString& path = files.at(n - 1);
    // Without a slash this is -1, so the folder is empty and the whole path counts as the file
    // name.
    const int slash = int(path.lastIndexOf(u'/'));
    QString folder = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    if (folder.size() > 30) folder.truncate(30);
    QString caption = folder + QStringLiteral("...") + file;
    // Comes after the split, so a backslash never separates folder from file above.
    caption.replace(u'\\', u'/');
    return caption;
}

// Takes pixels as drawn at zoom percent: 1587 pixels at 200 % and 96 dpi are 1587 * 25.4 * 100 /
// 200 / 96 = 209.9, shown as 210. A zoom or dpi of zero or less gives 0 instead of a division by
// zero.
int PixelsToMillimetres(int pixels, int zoom, int screenDpi) {
    if (zoom <= 0 || screenDpi <= 0) return 0;
    // Half up, then toward zero; values left of or above the page stay negative.
    return int(pixels * 25.4 * 100.0 / zoom / screenDpi + 0.5);
}

QString PagePaneText(const FrameState& s) {
    const QString prefix = QStringLiteral("ページ ");
    if (s.pageCount <= 0) return prefix;
    return prefix + QStringLiteral("%1 / %2").arg(s.currentPage + 1).arg(s.pageCount);
}

QString DpiPaneText(int textDpi) { return QStringLiteral("%1 dpi").arg(textDpi); }

QString SizePaneText(const FrameState& s, int widthPixels, int heightPixels, int screenDpi) {
    const QString prefix = QStringLiteral("サイズ ");
    if (s.pageCount <= 0) return prefix;
    return prefix + QStringLiteral("%1 x %2 mm")
                        .arg(PixelsToMillimetres(widthPixels, s.zoom, screenDpi))
                        .arg(PixelsToMillimetres(heightPixels, s.zoom, screenDpi));
}

QString ZoomPaneText(const FrameState& s) {
    const QString prefix = QStringLiteral("倍率 ");
    if (s.pageCount <= 0) return prefix;
    return prefix + QStringLiteral("%1 %").arg(s.zoom);
}

QString PositionPaneText(const FrameState& s, const QPoint* mouse, int screenDpi) {
    const QString prefix = QStringLiteral("位置 ");
    if (s.pageCount <= 0 || !mouse) return prefix;
    return prefix + QStringLiteral("x:%1 y:%2 mm")
                        .arg(PixelsToMillimetres(mouse->x(), s.zoom, screenDpi))
                        .arg(PixelsToMillimetres(mouse->y(), s.zoom, screenDpi));
}

} // namespace Corvane
