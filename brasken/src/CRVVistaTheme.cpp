/*
 * Gives widgets a flat, light look by overriding parts of Qt's Fusion style. The palette is
 * adjusted first, and the drawing code then takes its fills from the palette in the style option,
 * while borders and button gradients are fixed colours. Line edits, tool bar backgrounds and combo
 * boxes are painted here, and whatever is not handled goes on to the base style.
 */
#include "brasken/CRVVistaTheme.h"

#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

// QProxyStyle takes ownership of the Fusion style. Naming it, instead of using the platform's
// default, keeps the parts not overridden alike on all systems.
CRVVistaTheme::CRVVistaTheme() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QMargins CRVVistaTheme::GetCommandBarBorders(BarType type) {
    return type == Toolbar ? QMargins(0, -2, 0, -1) : QMargins(0, 1, 0, 1);
}

QColor CRVVistaTheme::EditBorderColor(bool enabled) { return enabled ? QColor(0xAB, 0xAD, 0xB3) : QColor(0xD9, 0xD9, 0xD9); }

void CRVVistaTheme::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    // Set after the base class so that these colours win. Without a colour group, setColor covers
    // active, inactive and disabled widgets alike.
    palette.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    palette.setColor(QPalette::Button, QColor(0xF3, 0xF5, 0xF8));
    palette.setColor(QPalette::Highlight, QColor(0x33, 0x7A, 0xC6));
    palette.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF1, 0xF5));
}

int CRVVistaTheme::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemMargin:
        return 0;
    case PM_ToolBarItemSpacing:
        return 1;
    case PM_MenuVMargin:
        // Yields 1, the top border of a menu. Qt has one metric for top and bottom, so the two
        // menu borders have to stay equal.
        return GetCommandBarBorders(Menu).top();
    case PM_MenuHMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void CRVVistaTheme::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element == PE_FrameLineEdit) {
        // One line all round, the top a pixel lower.
        const bool enabled = option->state & State_Enabled;
        // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // hence the -1 at the right and bottom. For a field of 100 by 20 the line runs from (0, 1)
        // to (99, 19), and row 0 stays free.
        QRect r = option->rect.adjusted(0, 1, -1, -1);
        painter->save();
        painter->setPen(EditBorderColor(enabled));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->restore();
        return;
    }
    if (element == PE_PanelLineEdit) {
        // The fill starts at row 1 to match the frame. A disabled field is not filled, so what
        // lies behind it shows through.
        if (option->state & State_Enabled) painter->fillRect(option->rect.adjusted(0, 1, 0, 0), option->palette.base());
        // QLineEdit passes a line width of 0 when its frame is off. The check keeps such a field,
        // like the one inside an editable combo box, from getting a second border.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            drawPrimitive(PE_FrameLineEdit, option, painter, widget);
        return;
    }
    if (element == PE_PanelToolBar) {
        painter->fillRect(option->rect, option->palette.window());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CRVVistaTheme::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
    // The cast gives null when the option is not a combo box option, and the base style then draws
    // the control.
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || !combo) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    const bool enabled = option->state & State_Enabled;
    painter->fillRect(option->rect, enabled ? option->palette.base() : option->palette.window());
    painter->setPen(EditBorderColor(enabled));
    painter->drawRect(option->rect.adjusted(0, 1, -1, -1));
    // The drop-down button: wider to the left, a pixel in at the top and right.
    QRect button = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget).adjusted(-2, 1, -1, -1);
    // The order of the tests decides: disabled beats pressed, and pressed beats hot. QComboBox
    // sets State_On while its list is open, so the button looks pressed for that whole time.
    enum {
        Normal,
        Hot,
        Pressed,
        Disabled
    } state = !enabled                            ? Disabled
              : (option->state & State_On)        ? Pressed
              : (option->state & State_MouseOver) ? Hot
                                                  : Normal;
    // Both points share the same x, so the gradient runs straight down, with stop 0 at the top and
    // stop 1 at the bottom.
    QLinearGradient fill(button.topLeft(), button.bottomLeft());
    switch (state) {
    case Normal:
        fill.setColorAt(0, QColor(0xFA, 0xFB, 0xFC));
        fill.setColorAt(1, QColor(0xE6, 0xE9, 0xEE));
        break;
    case Hot:
        fill.setColorAt(0, QColor(0xEA, 0xF6, 0xFD));
        fill.setColorAt(1, QColor(0xBE, 0xE6, 0xFD));
        break;
    case Pressed:
        fill.setColorAt(0, QColor(0xC4, 0xE5, 0xF6));
        fill.setColorAt(1, QColor(0x98, 0xD1, 0xEF));
        break;
    case Disabled:
        fill.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
        fill.setColorAt(1, QColor(0xF4, 0xF4, 0xF4));
        break;
    }
    painter->fillRect(button, fill);
    painter->setPen(state == Normal || state == Disabled ? QColor(0xCF, 0xD3, 0xD9) : QColor(0x3C, 0x7F, 0xB1));
    // Separates the button from the text part; the other sides rely on the border drawn before.
    painter->drawLine(button.topLeft(), button.bottomLeft());
    // Copies just the common part of the option, so the arrow keeps state and palette while only
    // its rectangle changes. Three pixels come off each side: a button of 17 by 18 leaves 11 by
    // 12.
    QStyleOption arrow = *option;
    arrow.rect = button.adjusted(3, 3, -3, -3);
    drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    painter->restore();
}
