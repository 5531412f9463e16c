#include "brasken/CRVRibbonButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

constexpr int kArrowWidth = 7; // the arrow's base
constexpr int kArrowHeight = 4;
constexpr int kArrowRoom = 10; // what a button grows by for its arrow

} // namespace

CRVRibbonButton::CRVRibbonButton(QWidget* parent) : QToolButton(parent) {}

QSize CRVRibbonButton::sizeHint() const {
    QSize size = QToolButton::sizeHint();
    if (!menu()) return size;
    if (isLarge())
        size.rheight() += kArrowRoom;
    else
        size.rwidth() += kArrowRoom;
    return size;
}

QSize CRVRibbonButton::minimumSizeHint() const {
    // A large button takes the ribbon's height, which has room for the arrow.
    return isLarge() ? QToolButton::sizeHint() : sizeHint();
}

QRect CRVRibbonButton::labelRect() const {
    QRect r = rect();
    if (!menu()) return r;
    if (isLarge())
        r.setBottom(r.bottom() - kArrowRoom);
    else
        r.setRight(r.right() - kArrowRoom + 2);
    return r;
}

QRect CRVRibbonButton::GetArrowRect() const {
    if (!menu()) return QRect();
    if (!isLarge())
        return QRect(width() - kArrowRoom + 1, (height() - kArrowHeight) / 2, kArrowWidth, kArrowHeight);
    // Right under the caption: the caption is centred in the room below the icon.
    const QRect label = labelRect();
    const int lines = int(text().count(u'\n')) + 1;
    const int captionTop = label.top() + iconSize().height() + 4;
    const int captionBottom = (captionTop + label.bottom() + lines * fontMetrics().height()) / 2;
    const int top = std::min(captionBottom + 2, height() - kArrowHeight - 2);
    return QRect((width() - kArrowWidth) / 2, top, kArrowWidth, kArrowHeight);
}

void CRVRibbonButton::paintEvent(QPaintEvent* event) {
    if (!menu()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The frame of a hovered or pressed button covers the arrow too; the style's small menu
    // mark in the corner is left out.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    QStyleOptionToolButton panel = option;
    panel.text.clear();
    panel.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, panel);
    QStyleOptionToolButton label = option;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    label.rect = labelRect().adjusted(frame, frame, -frame, -frame);
    p.drawControl(QStyle::CE_ToolButtonLabel, label);
    // A filled triangle, in the caption's colour.
    const QRect arrow = GetArrowRect();
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPointF points[3] = {QPointF(arrow.left(), arrow.top()), QPointF(arrow.left() + kArrowWidth, arrow.top()),
                               QPointF(arrow.left() + kArrowWidth / 2.0, arrow.top() + kArrowHeight)};
    p.drawPolygon(points, 3);
}
