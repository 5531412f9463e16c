// The look of the command bars and the ribbon: light, flat bars with tight borders, edit
// fields framed by a single line, and combo-box buttons that light up under the pointer
// and darken while pressed. Built on Fusion; set it on the application or on a bar.
#pragma once

#include "brasken_export.h"

#include <QMargins>
#include <QProxyStyle>

class BRASKEN_EXPORT CRVVistaTheme : public QProxyStyle {
    Q_OBJECT
public:
    CRVVistaTheme();

    // Borders around a bar: a toolbar's are pulled in at the top and bottom, menus and
    // pop-ups get one pixel above and below.
    enum BarType {
        Toolbar,
        Menu
    };
    static QMargins GetCommandBarBorders(BarType type);
    // The colour of edit frames and the combo-box button's colours by state.
    static QColor EditBorderColor(bool enabled);

    void polish(QPalette& palette) override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
