/*
 * Fills the ribbon's frame-colour menus with galleries of swatches and stores the colour chosen.
 * popupTypes ties each popup to the area type under which CGleanerColor keeps its colour. A click
 * goes from mouseReleaseEvent through colorChosen to the handler made in AddColorGalleries, which
 * hides the menu, stores the colour and tells the caller. UpdateColorSwatches carries colours the
 * other way, to the button icons and the checked swatch; the click handler doesn't call it.
 */
#include "corvane_frame/CColorGallery.h"

#include <algorithm>
#include <cstdlib>

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

#include "brasken/CRVRibbonBar.h"
#include "corvane_frame/CommandIds.h"
#include "gleaner/CGleanerColor.h"

using Tallowin::COLORREF;

namespace {

// A COLORREF keeps red in the lowest byte and blue in the third: 0x7D491F means red 0x1F, green
// 0x49, blue 0x7D.
QColor qColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
COLORREF colorRef(const QColor& c) { return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16; }
// Swaps red and blue to turn the tables' 0xRRGGBB into a COLORREF: 0x1F497D becomes 0x7D491F.
COLORREF rgb(uint32_t hex) { return ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16); }

// columnName is empty for the standard colours, whose captions use colorName alone.
struct NamedColor {
    const char* columnName;
    const char* colorName;
    uint32_t rgbHex;
};
// The order is the column order of the gallery. Columns 0 to 2 have luminance factors of their
// own, so moving an entry also changes its shades.
const NamedColor themeColors[10] = {
    {"Background 1", "White", 0xFFFFFF},
    {"Text 1", "Black", 0x000000},
    {"Background 2", "Tan", 0xEEECE1},
    {"Text 2", "Dark Blue", 0x1F497D},
    {"Accent 1", "Blue", 0x4F81BD},
    {"Accent 2", "Red", 0xC0504D},
    {"Accent 3", "Olive Green", 0x9BBB59},
    {"Accent 4", "Purple", 0x8064A2},
    {"Accent 5", "Aqua", 0x4BACC6},
    {"Accent 6", "Orange", 0xF79646},
};
// Luminance percents by row; columns 3 to 9 share the last column.
const int themeFactors[6][4] = {
    {0, 0, 0, 0},
    {-5, 50, -10, 80},
    {-15, 35, -25, 60},
    {-25, 25, -50, 40},
    {-35, 15, -75, -25},
    {-50, 5, -90, -50},
};
const NamedColor standardColors[10] = {
    {"", "Dark Red", 0xC00000},
    {"", "Red", 0xFF0000},
    {"", "Orange", 0xFFC000},
    {"", "Yellow", 0xFFFF00},
    {"", "Light Green", 0x92D050},
    {"", "Green", 0x00B050},
    {"", "Light Blue", 0x00B0F0},
    {"", "Blue", 0x0070C0},
    {"", "Dark Blue", 0x002060},
    {"", "Purple", 0x7030A0},
};

// Links a ribbon popup to an area type. The types are listed out of order and with gaps, so look
// them up and don't compute them from the position.
struct PopupType {
    int id;
    int areaType;
};
// The order of the ribbon's 枠の色 group.
const PopupType popupTypes[] = {
    {Corvane::ID_COLOR_BODY, 0},
    {Corvane::ID_COLOR_IMAGE, 7},
    {Corvane::ID_COLOR_HEADING1, 1},
    {Corvane::ID_COLOR_HEADING2, 2},
    {Corvane::ID_COLOR_HEADING3, 3},
    {Corvane::ID_COLOR_HEADING4, 4},
    {Corvane::ID_COLOR_HEADING5, 5},
    {Corvane::ID_COLOR_HEADING6, 6},
    {Corvane::ID_COLOR_NUMBER, 8},
    {Corvane::ID_COLOR_EXTRACT_RANGE, 9},
    {Corvane::ID_COLOR_EXCLUDE_RANGE, 10},
    {Corvane::ID_COLOR_HIGHLIGHT, 11},
    {Corvane::ID_COLOR_ORDER_SELECT, 13},
    {Corvane::ID_COLOR_TABLE, 14},
};

// Ten swatches of this width make a row of 170 pixels.
constexpr int kItemWidth = 17;
constexpr int kLabelHeight = 21;
constexpr int kBlockSpace = 2;

} // namespace

// --- Swatch -------------------------------------------------------------------------------

CGalleryItemFontColor::CGalleryItemFontColor(COLORREF color, const QString& caption, bool topGap, bool bottomGap)
    : m_color(color), m_caption(caption), m_topGap(topGap), m_bottomGap(bottomGap) {}

// The height is 17 with both gaps, 15 with one and 13 with none. Draw takes 2 pixels off for each
// gap, so the coloured part is 13 by 13 in every case.
QSize CGalleryItemFontColor::GetSize() const {
    return QSize(kItemWidth, 15 + (m_bottomGap ? 2 : 0) - (m_topGap ? 0 : 2));
}

// The swatch under the mouse takes precedence over the checked one when both apply. Either gets a
// double frame in place of the grey edges.
void CGalleryItemFontColor::Draw(QPainter& painter, const QRect& rect, bool selected, bool checked) const {
    QRect r = rect.adjusted(2, m_topGap ? 2 : 0, -2, m_bottomGap ? -2 : 0);
    painter.fillRect(r, qColor(m_color));
    painter.setBrush(Qt::NoBrush);
    if (selected || checked) {
        // These literals are COLORREF values with red lowest, so 0x3694F2 is drawn as red 0xF2,
        // green 0x94, blue 0x36.
        painter.setPen(qColor(selected ? 0x3694F2 : 0x1048EF));
        // drawRect with a thin pen covers one pixel more than the width and height given, hence
        // the -1.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(qColor(0x94E2FF));
        painter.drawRect(r.adjusted(1, 1, -2, -2));
        return;
    }
    // The top and bottom edges are drawn only beside a gap, so swatches that touch in a column
    // look like one strip.
    painter.setPen(qColor(0xC5C5C5));
    if (m_topGap) painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (m_bottomGap) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// --- Colours ------------------------------------------------------------------------------

namespace Corvane {

// A negative percent scales the luminance down and a positive one moves it that part of the way to
// white. White at -5 goes from 1.0 to 0.95; black at 50 goes from 0 to 0.5. Hue and saturation are
// kept.
COLORREF AdjustColorLuminance(COLORREF color, int percent) {
    if (percent == 0) return color;
    float h = 0, s = 0, l = 0;
    qColor(color).getHslF(&h, &s, &l);
    if (percent < 0) l = l * (1.0f + float(percent) / 100.0f);
    else l = l + (1.0f - l) * float(percent) / 100.0f;
    // The clamp keeps rounding errors from leaving 0 to 1, which fromHslF would reject.
    return colorRef(QColor::fromHslF(h, s, std::clamp(l, 0.0f, 1.0f)));
}

// The result reads like "Blue, Accent 1, Darker 25%". A percent of 0 adds no third part, and the
// sign shows only as the word.
QString FormatThemeColorCaption(const QString& colorName, const QString& columnName, int percent) {
    QString caption = colorName + QStringLiteral(", ") + columnName;
    if (percent != 0)
        caption += QStringLiteral(", %1 %2%").arg(percent >= 1 ? QStringLiteral("Lighter") : QStringLiteral("Darker")).arg(std::abs(percent));
    return caption;
}

// Row 0 holds the base colours with both gaps. Row 1 has only the top gap, row 5 only the bottom
// one, and rows 2 to 4 none, so rows 1 to 5 join without space.
QList<QList<CGalleryItemFontColor>> ThemeColorRows() {
    QList<QList<CGalleryItemFontColor>> rows;
    for (int r = 0; r < 6; ++r) {
        QList<CGalleryItemFontColor> row;
        for (int c = 0; c < 10; ++c) {
            // Column 4 in row 1, for example, reads factor column 3 and gets 80, a much lighter
            // Accent 1.
            const int factor = themeFactors[r][std::min(c, 3)];
            const NamedColor& base = themeColors[c];
            // Row 0 stands apart; rows 1 to 5 form one block.
            row.append(CGalleryItemFontColor(
                AdjustColorLuminance(rgb(base.rgbHex), factor),
                FormatThemeColorCaption(QString::fromLatin1(base.colorName), QString::fromLatin1(base.columnName), factor),
                r <= 1, r == 0 || r == 5));
        }
        rows.append(row);
    }
    return rows;
}

QList<CGalleryItemFontColor> StandardColors() {
    QList<CGalleryItemFontColor> row;
    for (const NamedColor& c : standardColors)
        row.append(CGalleryItemFontColor(rgb(c.rgbHex), QString::fromLatin1(c.colorName), true, true));
    return row;
}

// Returns -1 for an id that isn't in the table. 0 is a real type, so callers must test for a
// negative value.
int AreaTypeOfColorPopup(int popupId) {
    for (const PopupType& p : popupTypes)
        if (p.id == popupId) return p.areaType;
    return -1;
}

// Built once, on the first call, from popupTypes, so both keep the same order.
const QList<int>& ColorPopupIds() {
    static const QList<int> ids = [] {
        QList<int> list;
        for (const PopupType& p : popupTypes) list.append(p.id);
        return list;
    }();
    return ids;
}

// An unknown popup returns false and leaves the colours as they were.
bool OnColorGalleryNotify(Tallowin::CGleanerColor& colors, int popupId, COLORREF color) {
    const int type = AreaTypeOfColorPopup(popupId);
    if (type < 0) return false;
    colors.SetColor(type, color);
    return true;
}

namespace {

// Several widgets can belong to one command id; only a tool button that has a menu will do. Null
// means the ribbon has no such button.
QToolButton* popupButton(CRVRibbonBar& ribbon, int id) {
    for (QWidget* w : ribbon.FindControls(id))
        if (auto* button = qobject_cast<QToolButton*>(w); button && button->menu()) return button;
    return nullptr;
}

} // namespace

// The handlers keep a reference to colors, so it must outlive the menus, while chosen is copied.
// Call this once per ribbon: a second call would add another gallery to each menu.
void AddColorGalleries(CRVRibbonBar& ribbon, Tallowin::CGleanerColor& colors, std::function<void(int popupId)> chosen) {
    for (int id : ColorPopupIds()) {
        QToolButton* button = popupButton(ribbon, id);
        if (!button) continue;
        QMenu* menu = button->menu();
        auto* gallery = new CColorGallery(id);
        auto* action = new QWidgetAction(menu);
        // The action takes ownership of the gallery and is itself a child of the menu, so both go
        // when the menu does.
        action->setDefaultWidget(gallery);
        menu->addAction(action);
        QObject::connect(gallery, &CColorGallery::colorChosen, menu,
                         [menu, chosen, &colors](int popupId, COLORREF color) {
                             // A click inside an embedded widget doesn't close the menu by itself.
                             menu->hide();
                             // The caller is told only after the colour has been stored, so it can
                             // read the new value at once. An empty chosen is allowed.
                             if (OnColorGalleryNotify(colors, popupId, color) && chosen) chosen(popupId);
                         });
    }
    UpdateColorSwatches(ribbon, colors);
}

void UpdateColorSwatches(CRVRibbonBar& ribbon, const Tallowin::CGleanerColor& colors) {
    for (int id : ColorPopupIds()) {
        QToolButton* button = popupButton(ribbon, id);
        if (!button) continue;
        const COLORREF color = colors.GetColor(AreaTypeOfColorPopup(id));
        // Drawn again only when the colour changed: the window asks on every update.
        const QVariant shown = button->property("swatchColor");
        // The last colour drawn is kept as a property on the button. It is invalid at first, so
        // the first call draws even when the colour is 0.
        if (shown.isValid() && shown.toUInt() == color) continue;
        button->setProperty("swatchColor", QVariant::fromValue(uint(color)));
        // The command's icon (drawn above its lowest rows) over a bar of the colour, also at
        // twice the size for high-density screens.
        QIcon swatch;
        for (int scale : {1, 2}) {
            QPixmap pixmap(16 * scale, 16 * scale);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            ribbon.GetCommandIcon(id).paint(&p, pixmap.rect());
            // Covers the bottom quarter of the icon: rows 12 to 15 at normal size, 24 to 31 at
            // twice the size.
            p.fillRect(QRect(0, 12 * scale, 16 * scale, 4 * scale), qColor(color));
            // The painter must let go of the pixmap before the icon takes it.
            p.end();
            swatch.addPixmap(pixmap);
        }
        button->setIcon(swatch);
        // Reached only after a colour change, so the gallery's check mark moves together with the
        // button's bar.
        for (QAction* a : button->menu()->actions())
            if (auto* wa = qobject_cast<QWidgetAction*>(a))
                if (auto* gallery = qobject_cast<CColorGallery*>(wa->defaultWidget())) gallery->SetCheckedColor(color);
    }
}

} // namespace Corvane

// --- Gallery ------------------------------------------------------------------------------

CColorGallery::CColorGallery(int popupId, QWidget* parent) : QWidget(parent), m_popupId(popupId) {
    // An entry has either a label or a row of swatches, never both. With two labels, six theme
    // rows and the standard row there are nine.
    m_entries.append({QStringLiteral("テーマ色"), {}});
    for (const QList<CGalleryItemFontColor>& row : Corvane::ThemeColorRows()) m_entries.append({QString(), row});
    m_entries.append({QStringLiteral("標準色"), {}});
    m_entries.append({QString(), Corvane::StandardColors()});
    // Without tracking, move events would come only while a button is held, and swatches wouldn't
    // light up under the mouse.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// An entry without a label must have at least one swatch, since the first one gives the height of
// the whole row.
int CColorGallery::entryHeight(int entry) const {
    const CGalleryEntry& e = m_entries.at(entry);
    return e.label.isEmpty() ? e.row.first().GetSize().height() : kLabelHeight;
}

// Adds up the heights and spaces of the entries above. The first label takes 21 plus 2, so theme
// row 0 starts at 23 and row 1 at 40. The second label starts at 111, after 2 pixels of space, and
// the standard row at 134.
int CColorGallery::entryTop(int entry) const {
    int y = 0;
    for (int i = 0; i < entry; ++i) {
        y += entryHeight(i);
        // A little air between a block of swatches and the next label, and under a label.
        if (!m_entries.at(i).label.isEmpty() || (i + 1 < m_entries.size() && !m_entries.at(i + 1).label.isEmpty()))
            y += kBlockSpace;
    }
    return y;
}

// Gives a null rectangle for an index out of range and for any column of a label, which has no
// swatches. Rows are centred in the widget's width.
QRect CColorGallery::ItemRect(int entry, int column) const {
    if (entry < 0 || entry >= m_entries.size()) return QRect();
    const CGalleryEntry& e = m_entries.at(entry);
    if (column < 0 || column >= e.row.size()) return QRect();
    const int left = (width() - int(e.row.size()) * kItemWidth) / 2;
    return QRect(QPoint(left + column * kItemWidth, entryTop(entry)), e.row.at(column).GetSize());
}

// The pointer leads into m_entries and is kept in m_selected, so the entries must not change while
// a swatch is selected. Labels and spaces give null.
const CGalleryItemFontColor* CColorGallery::ItemAt(const QPoint& point) const {
    for (int i = 0; i < m_entries.size(); ++i)
        for (int c = 0; c < m_entries.at(i).row.size(); ++c)
            if (ItemRect(i, c).contains(point)) return &m_entries.at(i).row.at(c);
    return nullptr;
}

// Stores a colour, not a swatch, so a colour that isn't in the gallery simply leaves nothing
// marked.
void CColorGallery::SetCheckedColor(COLORREF color) {
    m_checked = color;
    update();
}

void CColorGallery::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < m_entries.size(); ++i) {
        const CGalleryEntry& e = m_entries.at(i);
        if (!e.label.isEmpty()) {
            const QRect band(0, entryTop(i), width(), kLabelHeight);
            p.fillRect(band, QColor(0xDD, 0xE7, 0xEE));
            p.setPen(QColor(0xC5, 0xC5, 0xC5));
            p.drawLine(band.bottomLeft(), band.bottomRight());
            QFont f = font();
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(0x1E, 0x39, 0x5B));
            p.drawText(band.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, e.label);
            continue;
        }
        for (int c = 0; c < e.row.size(); ++c) {
            const CGalleryItemFontColor& item = e.row.at(c);
            // The selected swatch is matched by address, so only one lights up; the checked one is
            // matched by colour, so equal colours are all marked.
            item.Draw(p, ItemRect(i, c), &item == m_selected, item.GetColor() == m_checked);
        }
    }
}

void CColorGallery::mouseMoveEvent(QMouseEvent* event) {
    const CGalleryItemFontColor* item = ItemAt(event->position().toPoint());
    // Repaints only when the mouse reaches another swatch, not at each move.
    if (item != m_selected) {
        m_selected = item;
        update();
    }
}

void CColorGallery::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Looked up again at the point of release, so a press on one swatch that is dragged to another
    // chooses the second.
    m_selected = ItemAt(event->position().toPoint());
    update();
    // Only a swatch chooses; a label or the space between does nothing.
    if (m_selected) emit colorChosen(m_popupId, m_selected->GetColor());
}

void CColorGallery::leaveEvent(QEvent*) {
    // Without this the last swatch would stay lit after the mouse has left.
    m_selected = nullptr;
    update();
}

// The swatches aren't widgets, so the tooltip is found by position. Other events must go on to
// QWidget::event, which calls the paint and mouse handlers above.
bool CColorGallery::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const CGalleryItemFontColor* item = ItemAt(help->pos())) QToolTip::showText(help->globalPos(), item->GetCaption(), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
