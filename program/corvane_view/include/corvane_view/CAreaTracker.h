// The on-screen handle of one area of the current page: a copy of the area, its live rectangle
// (display units, without the page offsets), drawing of its frame, label, handles and
// paragraph-break marker, and hit testing of its border, handles and table dividers.
#pragma once

#include "corvane_view_export.h"

#include <array>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "gleaner/CGleanerArea.h"
#include "gleaner/GleanerTypes.h"
#include "corvane_view/ViewTransform.h"

class QPainter;

namespace CorvaneView {

// The colours of the area colour indexes 0 to 14.
struct CORVANE_VIEW_EXPORT TrackerPalette {
    std::array<QColor, 15> colors;
    QColor Color(int index) const { return index >= 0 && index < 15 ? colors[size_t(index)] : colors[0]; }
};

// Hit codes: handles 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 top, 5 right,
// 6 bottom, 7 left; 8 the area (its border); −1 nothing.
enum TrackerHit : int {
    HitNothing = -1,
    HitTopLeft = 0,
    HitTopRight = 1,
    HitBottomRight = 2,
    HitBottomLeft = 3,
    HitTop = 4,
    HitRight = 5,
    HitBottom = 6,
    HitLeft = 7,
    HitMiddle = 8,
};

// Divider-hit kinds kept in the area while a table's divider is pointed at.
inline constexpr int DividerColumn = 9;
inline constexpr int DividerRow = 10;

class CORVANE_VIEW_EXPORT CAreaTracker {
public:
    static constexpr int handleSize = 8;    // pixels
    static constexpr int minTrackSize = 16; // pixels: twice the handle size

    explicit CAreaTracker(const Tallowin::CGleanerArea& area);
    // A copy carries the source's live rectangle in its area.
    CAreaTracker(const CAreaTracker& other);
    CAreaTracker& operator=(const CAreaTracker& other) = default;

    Tallowin::GleanerRect m_rect;  // live rectangle
    Tallowin::CGleanerArea m_area; // the area as last stored
    QSize m_sizeLabel;             // label box last drawn, display units

    // The colour index: the area type, 14 for a table.
    int ColorIndex() const;
    bool IsTable() const { return m_area.area_type == Tallowin::GleanerAreaNormal && m_area.is_table; }

    // Drawing in view pixels (the painter maps view pixels to the window).
    void DrawFrame(QPainter& painter, const CViewTransform& t, const TrackerPalette& palette) const;
    void DrawSelected(QPainter& painter, const CViewTransform& t, const TrackerPalette& palette, bool spaceHeld) const;
    void DrawBreakMarker(QPainter& painter, const CViewTransform& t) const;
    void DrawLabel(QPainter& painter, const CViewTransform& t, const TrackerPalette& palette);
    // "T:3", "H2", "G:5", "7"; empty when the area has neither id nor output order.
    QString LabelText() const;

    // The hit code at a client point. On a border of a table that is the one selected area
    // (soleSelected), a divider within 4 pixels answers 5 (column) or 6 (row) and is recorded in
    // the area's divider-hit fields.
    int HitTestArea(QPoint client, const CViewTransform& t, bool soleSelected);
    // The handles drawn and hit: corners always, top and bottom for areas wider than 28 display
    // units, left and right for those higher than 28.
    unsigned HandleMask() const;
    // A handle's square around a client rectangle.
    static QRect HandleRect(const Tallowin::GleanerRect& r, int handle);
    // The framework's hit test of a client rectangle: handles, then the area itself.
    int HandleHit(const Tallowin::GleanerRect& clientRect, QPoint p) const;
    // Where divider index of the list lies in a scaled rectangle, limited to it.
    int DividerPosition(const Tallowin::GleanerRect& scaled, int index, bool column, double scale) const;
    // The cursor shape of a hit code.
    static Qt::CursorShape CursorForHit(int code);

    static bool IsSameArea(const Tallowin::CGleanerArea& a, const Tallowin::CGleanerArea& b);
};

} // namespace CorvaneView
