/*
 * Turns a command id into an icon: the id picks a drawing name, the name becomes a resource path,
 * and the SVG found there is painted at a fixed set of pixel sizes. The ribbon is given the lookup
 * as a callback, so it asks for icons by command id. An id without a drawing, or a drawing that
 * cannot be read, ends as a null QIcon and not as an error. No finished icon is kept here, so each
 * request parses and paints its drawing again.
 */
#include "corvane_frame/CommandIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "brasken/CRVRibbonBar.h"
#include "corvane_frame/CommandIds.h"

namespace Corvane {

namespace {

// The drawing of each command (program/corvane_res/icons/commands/NAME.svg).
const QHash<int, const char*>& drawings() {
    // Filled on the first call and shared by later ones, with the thread-safe start that a local
    // static has. The names carry no folder or extension because CommandIcon adds both. A command
    // without a row here simply gets no icon.
    static const QHash<int, const char*> names = {
        {ID_FILE_OPEN_DOCUMENT, "open"},
        {ID_FILE_SAVE_INFO, "save"},
        {ID_FILE_SAVE_INFO_AS, "save-as"},
        {ID_FILE_CLOSE_DOCUMENT, "close"},
        {ID_FILE_MENU, "file-menu"},
        {ID_APP_OPTIONS, "options"},
        {ID_APP_HELP, "help"},
        {ID_APP_VERSION, "version"},
        {ID_FILE_EXIT, "exit"},
        {ID_FILE_MRU_MENU, "recent"},
        {ID_FILE_MRU1, "recent-1"},
        {ID_FILE_MRU2, "recent-2"},
        {ID_FILE_MRU3, "recent-3"},
        {ID_FILE_MRU4, "recent-4"},
        {ID_FILE_MRU5, "recent-5"},
        {ID_FILE_MRU6, "recent-6"},
        {ID_FILE_MRU7, "recent-7"},
        {ID_FILE_MRU8, "recent-8"},
        {ID_FILE_MRU9, "recent-9"},
        {ID_FILE_MRU_CLEAR, "recent-clear"},
        {ID_TOOL_SELECT, "select"},
        {ID_TOOL_HAND, "hand"},
        {ID_TOOL_ZOOM, "zoom"},
        {ID_VIEW_BACK, "back"},
        {ID_VIEW_FORWARD, "forward"},
        {ID_EDIT_PASTE, "paste"},
        {ID_EDIT_CUT, "cut"},
        {ID_EDIT_COPY, "copy"},
        {ID_EDIT_CLEAR, "delete"},
        {ID_EDIT_SELECT_ALL, "select-all"},
        {ID_EDIT_UNDO, "undo"},
        {ID_EDIT_REDO, "redo"},
        {ID_RECOGNIZE_AUTO, "recognize-auto"},
        {ID_RECOGNIZE_ANALYZE, "recognize-analyze"},
        {ID_RECOGNIZE_OCR, "recognize-ocr"},
        {ID_RECOGNIZE_RANGE, "recognize-range"},
        {ID_AREA_BODY, "area-body"},
        {ID_AREA_HEADING_MENU, "area-heading"},
        {ID_AREA_HEADING1, "heading-1"},
        {ID_AREA_HEADING2, "heading-2"},
        {ID_AREA_HEADING3, "heading-3"},
        {ID_AREA_HEADING4, "heading-4"},
        {ID_AREA_HEADING5, "heading-5"},
        {ID_AREA_HEADING6, "heading-6"},
        {ID_AREA_BREAK, "area-break"},
        {ID_AREA_IMAGE, "area-image"},
        {ID_IMAGE_FORMAT_MENU, "image-format"},
        {ID_IMAGE_FORMAT_PNG, "image-png"},
        {ID_IMAGE_FORMAT_JPEG, "image-jpeg"},
        {ID_IMAGE_FORMAT_SVG, "image-svg"},
        {ID_IMAGE_SAVE_TEXT, "image-text"},
        {ID_OUTPUT_ORDER_MENU, "output-order"},
        // The output order's drawing, each with a mark of its own.
        {ID_OUTPUT_ORDER_AUTO, "output-order-auto"},
        {ID_OUTPUT_ORDER_MANUAL, "output-order-manual"},
        {ID_OMISSION_CHECK, "omission-check"},
        {ID_CHECK_RESULT, "check-result"},
        {ID_SAVE_FORMAT_MENU, "save-text-menu"},
        {ID_SAVE_HTML, "save-html"},
        {ID_SAVE_TEXT, "save-text"},
        {ID_SAVE_PAGE_RANGE, "page-range"},
        {ID_SAVE_TAGGED_PDF, "tagged-pdf"},
        {ID_VIEW_THUMBNAIL, "thumbnails"},
        {ID_VIEW_STATUS_BAR, "status-bar"},
        {ID_PAGE_FIRST, "page-first"},
        {ID_PAGE_PREV, "page-prev"},
        {ID_PAGE_NEXT, "page-next"},
        {ID_PAGE_LAST, "page-last"},
        {ID_PAGE_NUMBER, "page-number"},
        {ID_ZOOM_OUT, "zoom-out"},
        {ID_ZOOM_IN, "zoom-in"},
        {ID_ZOOM_FIT_PAGE, "zoom-fit-page"},
        {ID_ZOOM_FIT_WIDTH, "zoom-fit-width"},
        {ID_ZOOM_COMBO, "zoom-factor"},
        {ID_COLOR_BODY, "color-body"},
        {ID_COLOR_TABLE, "color-table"},
        {ID_COLOR_IMAGE, "color-image"},
        {ID_COLOR_HEADING1, "color-heading-1"},
        {ID_COLOR_HEADING2, "color-heading-2"},
        {ID_COLOR_HEADING3, "color-heading-3"},
        {ID_COLOR_HEADING4, "color-heading-4"},
        {ID_COLOR_HEADING5, "color-heading-5"},
        {ID_COLOR_HEADING6, "color-heading-6"},
        {ID_COLOR_NUMBER, "color-number"},
        {ID_COLOR_EXTRACT_RANGE, "color-extract"},
        {ID_COLOR_EXCLUDE_RANGE, "color-exclude"},
        {ID_COLOR_HIGHLIGHT, "color-highlight"},
        {ID_COLOR_ORDER_SELECT, "color-order"},
        {ID_AREA_EXTRACT_RANGE, "extract-range"},
        {ID_AREA_EXCLUDE_RANGE, "exclude-range"},
        {ID_ROTATE_MENU, "rotate"},
        {ID_ROTATE_0, "rotate-0"},
        {ID_ROTATE_RIGHT90, "rotate-right"},
        {ID_ROTATE_LEFT90, "rotate-left"},
        {ID_ROTATE_180, "rotate-180"},
        {ID_APPLY_OTHER_PAGES, "apply-pages"},
        {ID_PAGE_OFFSET_X, "offset-x"},
        {ID_PAGE_OFFSET_Y, "offset-y"},
        {ID_TEMPLATE_OPEN, "template-open"},
        {ID_TEMPLATE_SAVE, "template-save"},
    };
    return names;
}

// Drawn once per size: the icon engine then only picks the nearest pixmap, which keeps the
// drawings sharp at the sizes they were made for.
QIcon render(const QString& file) {
    // Parsed once; the same renderer then serves all the sizes in the loop.
    QSvgRenderer svg(file);
    // A missing or malformed drawing gives the same null icon as an unknown id, so a caller can
    // test isNull() for both.
    if (!svg.isValid()) return QIcon();
    QIcon icon;
    // Device pixels, always square. A size that is not listed is served from one of these pixmaps,
    // so a new icon size in the ribbon needs its own number here to stay sharp.
    for (int size : {16, 20, 24, 32, 40, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new QPixmap has undefined contents and a drawing need not cover the whole square, so
        // without this the gaps would show garbage.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // The drawing is fitted to the full square; one with another aspect ratio would be
        // stretched.
        svg.render(&p, QRectF(0, 0, size, size));
        // Painting has to be over before the icon takes its share of the pixmap's data.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon CommandIcon(int id) {
    // QHash::value gives a null pointer for an id that is not in the table. ID_FILE_OPEN_DOCUMENT
    // gives "open" and so ":/corvane/icons/open.svg", where ":/" leads into Qt's resources.
    const char* name = drawings().value(id);
    return name ? render(QStringLiteral(":/corvane/icons/%1.svg").arg(QLatin1String(name))) : QIcon();
}

// Passes the function itself, not a set of icons. Being a free function, it has no object that
// must outlive the ribbon.
void LoadCommandIcons(CRVRibbonBar& ribbon) { ribbon.SetIconProvider(&CommandIcon); }

} // namespace Corvane
