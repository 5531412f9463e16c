// A button of the ribbon. One that opens a menu shows a drop-down arrow, as desktop ribbons
// do: a large button (caption under the icon) under its caption, a small one at its right end.
// The button grows by the arrow; the style's own menu mark, which would overlap the caption,
// is not drawn.
#pragma once

#include "brasken_export.h"

#include <QToolButton>

class BRASKEN_EXPORT CRVRibbonButton : public QToolButton {
    Q_OBJECT
public:
    explicit CRVRibbonButton(QWidget* parent = nullptr);

    // Where the drop-down arrow is drawn; empty for a button without a menu.
    QRect GetArrowRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isLarge() const { return toolButtonStyle() == Qt::ToolButtonTextUnderIcon; }
    // The rectangle the icon and caption are laid out in: the button less the arrow's room.
    QRect labelRect() const;
};
