/*
 * Draws one page area over the page picture and tells which part of it a mouse point touches. Each
 * tracker holds its own copy of the area plus m_rect, the rectangle that drawing and hit testing
 * go by, in display units. Drawing converts m_rect to view pixels and expects a painter already
 * moved by scroll and centring; hit testing converts it to client pixels. Both take handle squares
 * and divider positions from the same helpers, so what is seen is what can be grabbed.
 */
#include "corvane_view/CAreaTracker.h"

#include <cmath>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace CorvaneView {

namespace {

// Passes width and height, not two corners: a QRect built from corner points counts both as inside
// and would come out one pixel larger.
QRect ToQRect(const GleanerRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Swapped edges, such as left 50 with right 10, come back as 10 and 50. HandleRect and the edge
// strips of HitTestArea use left and right as given, so they need this first.
GleanerRect Normalized(GleanerRect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Win32 PtInRect: the right and bottom edges are outside.
bool Contains(const QRect& r, QPoint p) {
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

// Edges that only touch do not count: a rectangle ending at 10 and one starting at 10 do not meet.
bool Intersects(const QRect& a, const QRect& b) {
    return a.left() < b.left() + b.width() && b.left() < a.left() + a.width() && a.top() < b.top() + b.height() &&
           b.top() < a.top() + a.height();
}

// Right and bottom are exclusive: edges 2 and 5 give a width of 3, covering pixels 2, 3 and 4.
QRect FromEdges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// A thin dashed frame marks a text area whose use_edited_text is set; other areas get a solid
// frame 2 pixels wide. The miter join keeps the corners square.
QPen FramePen(const CGleanerArea& area, const QColor& color) {
    QPen pen(color);
    pen.setJoinStyle(Qt::MiterJoin);
    if (Tallowin::IsTextAreaType(area.area_type) && area.use_edited_text) {
        pen.setStyle(Qt::DashLine);
        pen.setWidth(1);
    } else {
        pen.setWidth(2);
    }
    return pen;
}

} // namespace

CAreaTracker::CAreaTracker(const CGleanerArea& area) : m_rect(area.rect), m_area(area) {}

// The copy's area takes the tracked rectangle, so m_rect and m_area.rect agree in it even where
// they had drifted apart in the source. The label size is not carried over; the next DrawLabel
// sets it.
CAreaTracker::CAreaTracker(const CAreaTracker& other) : m_rect(other.m_rect), m_area(other.m_area) {
    m_area.rect = other.m_rect;
}

int CAreaTracker::ColorIndex() const { return IsTable() ? Tallowin::GleanerAreaTable : m_area.area_type; }

// The rectangle plays no part, so an area is still recognised after a move; equal ids under
// different types are different areas.
bool CAreaTracker::IsSameArea(const CGleanerArea& a, const CGleanerArea& b) {
    return a.area_type == b.area_type && a.id == b.id;
}

// Dividers are stored in display units from the area's left or top edge, while scaled is already
// in pixels. With left 100, a divider at 10.3 and scale 1.5, 15.45 rounds to 15 and the line
// stands at 115. An index past the list reads as 0 and lands on the near edge.
int CAreaTracker::DividerPosition(const GleanerRect& scaled, int index, bool column, double scale) const {
    const QList<float>& list = column ? m_area.table.x : m_area.table.y;
    const double d = list.value(index);
    const int lo = column ? scaled.left : scaled.top;
    const int hi = column ? scaled.right : scaled.bottom;
    double pos = lo + std::floor(d * scale + 0.5);
    if (!(pos >= lo)) pos = lo; // also a divider that is not a number
    // Clamping comes before the cast, so a huge divider value cannot overflow int, and a line
    // never leaves the frame.
    if (pos > hi) pos = hi;
    return int(pos);
}

void CAreaTracker::DrawFrame(QPainter& painter, const CViewTransform& t, const TrackerPalette& palette) const {
    painter.save();
    const int index = ColorIndex();
    const QColor color = palette.Color(index);
    const GleanerRect r = Normalized(t.ToView(m_rect));
    painter.setPen(FramePen(m_area, color));
    if (index == Tallowin::GleanerAreaExclude) {
        // The raster operation ANDs the fill with the page: white gives 255 & 211 = 211 and black
        // stays 0, so text under an excluded range remains readable. The restore at the end puts
        // the normal mode back.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.setBrush(QColor(211, 211, 211));
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRect(ToQRect(r));
    if (index == Tallowin::GleanerAreaTable) {
        for (int i = 0; i < m_area.table.x.size(); ++i) {
            const int x = DividerPosition(r, i, true, t.scale);
            painter.drawLine(x, r.top, x, r.bottom);
        }
        for (int i = 0; i < m_area.table.y.size(); ++i) {
            const int y = DividerPosition(r, i, false, t.scale);
            painter.drawLine(r.left, y, r.right, y);
        }
    }
    painter.restore();
}

void CAreaTracker::DrawSelected(QPainter& painter, const CViewTransform& t, const TrackerPalette& palette,
                                bool spaceHeld) const {
    // While space is held DrawAreas leaves out its ordinary frames, so the complete frame is drawn
    // here; otherwise only the outline is, without exclusion tint or table dividers.
    if (spaceHeld) {
        DrawFrame(painter, t, palette);
    } else {
        painter.save();
        painter.setPen(FramePen(m_area, palette.Color(ColorIndex())));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToQRect(Normalized(t.ToView(m_rect))));
        painter.restore();
    }
    if (m_area.area_type == Tallowin::GleanerAreaBreak) return;
    painter.save();
    painter.setPen(QPen(palette.Color(ColorIndex()), 1));
    painter.setBrush(Qt::NoBrush);
    const GleanerRect r = Normalized(t.ToView(m_rect));
    const unsigned mask = HandleMask();
    for (int h = 0; h < 8; ++h) {
        if (!(mask & (1u << h))) continue;
        const QRect square = HandleRect(r, h);
        // A 1-pixel outline covers one pixel more than the rectangle's width and height; taking
        // one off keeps it within the square that HandleHit tests.
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void CAreaTracker::DrawBreakMarker(QPainter& painter, const CViewTransform& t) const {
    const GleanerRect r = Normalized(t.ToView(m_rect));
    QColor color = m_area.is_break ? QColor(255, 0, 0) : QColor(128, 128, 128);
    color.setAlpha(127);
    painter.fillRect(ToQRect(r), color);
}

// An id or order of -1 means none and is left out: an image area with an id and order 5 gives
// "G:5", without an id just "5", and with neither the text is empty, which DrawLabel shows as a
// plain square.
QString CAreaTracker::LabelText() const {
    QString text;
    if (m_area.id != -1) {
        if (m_area.area_type == Tallowin::GleanerAreaImage)
            text = QStringLiteral("G");
        else if (m_area.area_type == Tallowin::GleanerAreaNormal)
            text = QStringLiteral("T");
        else
            text = QStringLiteral("H%1").arg(m_area.area_type);
    }
    if (m_area.output_order != -1) {
        if (!text.isEmpty()) text += QLatin1Char(':');
        text += QString::number(m_area.output_order);
    }
    return text;
}

void CAreaTracker::DrawLabel(QPainter& painter, const CViewTransform& t, const TrackerPalette& palette) {
    const int type = m_area.area_type;
    if (!Tallowin::IsTextAreaType(type) && type != Tallowin::GleanerAreaImage) return;
    const GleanerRect r = Normalized(t.ToView(m_rect));
    const QColor color = palette.Color(ColorIndex());
    const QString text = LabelText();
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    QSize box(17, 17);
    if (!text.isEmpty()) {
        const QFontMetrics metrics(font);
        box = QSize(metrics.horizontalAdvance(text) + 5, metrics.height() + 2);
    }
    // The label keeps its pixel size at any zoom, so its size in display units has to be worked
    // out again at each drawing: 17 pixels at scale 2 give 8.5, rounded up to 9.
    const GleanerRect boxDisplay = ScaleRect(GleanerRect(0, 0, box.width(), box.height()), 1.0, t.scale);
    m_sizeLabel = QSize(boxDisplay.Width(), boxDisplay.Height());
    painter.save();
    const QRect target(r.left, r.top, box.width(), box.height());
    if (text.isEmpty()) {
        painter.setBrush(color);
        painter.drawRect(target.adjusted(0, 0, -1, -1));
    } else {
        QImage label(box, QImage::Format_ARGB32_Premultiplied);
        label.fill(Qt::white);
        {
            // The inner block ends this painter before the finished label is drawn onto the page.
            QPainter lp(&label);
            lp.setPen(QPen(color, 1));
            lp.setBrush(Qt::NoBrush);
            lp.drawRect(QRect(QPoint(0, 0), box).adjusted(0, 0, -1, -1));
            lp.setFont(font);
            lp.setPen(palette.Color(Tallowin::GleanerAreaIndex));
            lp.drawText(QRect(QPoint(0, 0), box), Qt::AlignCenter | Qt::TextSingleLine, text);
        }
        // Box, background and text were put together in one image, so they fade as one, to 80
        // percent, when the area has an id.
        painter.setOpacity(m_area.id != -1 ? 204.0 / 255.0 : 1.0);
        painter.drawImage(target.topLeft(), label);
    }
    painter.restore();
}

// Bit h stands for handle h. The four corners are always there; bits 4 and 6 need a width more
// than 4 above three handle sizes, bits 5 and 7 the same of the height. The test uses display
// units, so zooming does not change which handles exist.
unsigned CAreaTracker::HandleMask() const {
    unsigned mask = 0x0F;
    const int size = handleSize * 3;
    if (std::abs(m_rect.Width()) - size > 4) mask |= 0x50;
    if (std::abs(m_rect.Height()) - size > 4) mask |= 0xA0;
    return mask;
}

// Squares lie just outside the frame and touch it, leaving the inside free for other hits. The
// edges must be in order, and a code that is no handle gives an empty rectangle.
QRect CAreaTracker::HandleRect(const GleanerRect& r, int handle) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int mx = (L + R) / 2, my = (T + B) / 2;
    const int s = handleSize, h = handleSize / 2;
    switch (handle) {
    case HitTopLeft: return FromEdges(L - s, T - s, L, T);
    case HitTopRight: return FromEdges(R, T - s, R + s, T);
    case HitBottomRight: return FromEdges(R, B, R + s, B + s);
    case HitBottomLeft: return FromEdges(L - s, B, L, B + s);
    case HitTop: return FromEdges(mx - h, T - s, mx + h, T);
    case HitRight: return FromEdges(R, my - h, R + s, my + h);
    case HitBottom: return FromEdges(mx - h, B, mx + h, B + s);
    case HitLeft: return FromEdges(L - s, my - h, L, my + h);
    default: return QRect();
    }
}

// Point and rectangle must both be client pixels. The bit number of the handle is returned as the
// hit code, so the two numberings must stay the same. HitMiddle means anywhere inside here;
// HitTestArea narrows it.
int CAreaTracker::HandleHit(const GleanerRect& clientRect, QPoint p) const {
    const GleanerRect r = Normalized(clientRect);
    const QRect outer = FromEdges(r.left - handleSize, r.top - handleSize, r.right + handleSize, r.bottom + handleSize);
    if (!Contains(outer, p)) return HitNothing;
    const unsigned mask = HandleMask();
    for (int h = 0; h < 8; ++h)
        if ((mask & (1u << h)) && Contains(HandleRect(r, h), p)) return h;
    // Between the handles outside the frame is nothing.
    if (!Contains(FromEdges(r.left, r.top, r.right + 1, r.bottom + 1), p)) return HitNothing;
    return HitMiddle;
}

// Handles win over dividers, and dividers over the border. A break area is hit anywhere inside,
// but another area only near its border, so a point deeper inside returns HitNothing.
int CAreaTracker::HitTestArea(QPoint client, const CViewTransform& t, bool soleSelected) {
    const GleanerRect r = Normalized(t.ToClient(m_rect));
    int code = HandleHit(r, client);
    if (m_area.area_type == Tallowin::GleanerAreaBreak) return code;
    // Every hit test forgets the divider of the one before, so a press on a handle after the
    // mouse passed over a divider resizes instead of dragging that divider.
    m_area.hit_part = -1;
    if (code != HitMiddle) return code;
    // The probe is 9 pixels square: a pointer at 100 covers 96 to 104. A divider line at 100 is
    // thus caught from 95 to 104.
    const QRect probe = FromEdges(client.x() - 4, client.y() - 4, client.x() + 5, client.y() + 5);
    if (soleSelected && IsTable()) {
        for (int i = 0; i < m_area.table.x.size(); ++i) {
            const int x = DividerPosition(r, i, true, t.scale);
            if (Intersects(probe, FromEdges(x - 1, r.top, x + 1, r.bottom))) {
                m_area.hit_part = DividerColumn;
                // One int holds both indexes, the column in the low half and the row in the high
                // half, with 0xFFFF for the one not hit: column 2 gives 0xFFFF0002, row 2 gives
                // 0x0002FFFF.
                m_area.hit_divider = int(0xFFFF0000u | unsigned(i & 0xFFFF));
                // The code is the same as for the right handle, which gives the fitting cursor;
                // only hit_part tells the caller that a divider was hit.
                return HitRight;
            }
        }
        for (int j = 0; j < m_area.table.y.size(); ++j) {
            const int y = DividerPosition(r, j, false, t.scale);
            if (Intersects(probe, FromEdges(r.left, y - 1, r.right, y + 1))) {
                m_area.hit_part = DividerRow;
                m_area.hit_divider = int((unsigned(j & 0xFFFF) << 16) | 0xFFFFu);
                return HitBottom;
            }
        }
    }
    // Each border is one pixel thick, and the probe adds its reach: with the left edge at 100, a
    // pointer from 100 to 104 hits it and 105 does not.
    const QRect strips[] = {FromEdges(r.left, r.top, r.right, r.top + 1), FromEdges(r.left, r.bottom - 1, r.right, r.bottom),
                            FromEdges(r.left, r.top, r.left + 1, r.bottom),
                            FromEdges(r.right - 1, r.top, r.right, r.bottom)};
    for (const QRect& strip : strips)
        if (Intersects(probe, strip)) return HitMiddle;
    return HitNothing;
}

Qt::CursorShape CAreaTracker::CursorForHit(int code) {
    switch (code) {
    case HitTopLeft:
    case HitBottomRight: return Qt::SizeFDiagCursor;
    case HitTopRight:
    case HitBottomLeft: return Qt::SizeBDiagCursor;
    case HitTop:
    case HitBottom: return Qt::SizeVerCursor;
    case HitRight:
    case HitLeft: return Qt::SizeHorCursor;
    case HitMiddle: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace CorvaneView
