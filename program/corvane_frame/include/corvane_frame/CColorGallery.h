// The colour galleries of the ribbon's 枠の色 group: one popup per kind of area outline or mark,
// each offering the theme colours (a row of ten base colours, then five rows of lighter and
// darker variants) and the ten standard colours. Choosing a swatch sets the colour of that
// popup's area type in the extraction colours.
#pragma once

#include "corvane_frame_export.h"

#include <functional>

#include <QList>
#include <QString>
#include <QWidget>

#include "gleaner/GleanerTypes.h"

class QPainter;
class CRVRibbonBar;
namespace Tallowin {
class CGleanerColor;
}

// One swatch: its colour (0x00BBGGRR) is its id, its caption the colour's name. The gaps keep
// two pixels free above or below it, which sets a row apart.
class CORVANE_FRAME_EXPORT CGalleryItemFontColor {
public:
    CGalleryItemFontColor(Tallowin::COLORREF color, const QString& caption, bool topGap, bool bottomGap);

    Tallowin::COLORREF GetColor() const { return m_color; }
    QString GetCaption() const { return m_caption; }
    bool HasTopGap() const { return m_topGap; }
    bool HasBottomGap() const { return m_bottomGap; }
    // 17 wide; 15 high, two more with the bottom gap, two fewer without the top gap.
    QSize GetSize() const;
    // The swatch in rect, framed as selected (under the mouse) or checked (the current colour).
    void Draw(QPainter& painter, const QRect& rect, bool selected, bool checked) const;

private:
    Tallowin::COLORREF m_color;
    QString m_caption;
    bool m_topGap;
    bool m_bottomGap;
};

// An entry of a gallery: a label band, or a swatch.
struct CORVANE_FRAME_EXPORT CGalleryEntry {
    QString label; // a label when not empty
    QList<CGalleryItemFontColor> row;
};

// The gallery of one popup: the label "テーマ色", the theme colours, the label "標準色" and the
// standard colours, 187 × 153. The swatch under the mouse is selected; a click chooses it.
class CORVANE_FRAME_EXPORT CColorGallery : public QWidget {
    Q_OBJECT
public:
    CColorGallery(int popupId, QWidget* parent = nullptr);

    int GetPopupId() const { return m_popupId; }
    const QList<CGalleryEntry>& GetEntries() const { return m_entries; }
    // The swatch at a point of the widget, or null.
    const CGalleryItemFontColor* ItemAt(const QPoint& point) const;
    // Where a swatch stands (row index in the entries, column): empty when there is none.
    QRect ItemRect(int entry, int column) const;
    const CGalleryItemFontColor* GetSelectedItem() const { return m_selected; }
    // The colour drawn checked (the area type's current one).
    void SetCheckedColor(Tallowin::COLORREF color);

    QSize sizeHint() const override { return QSize(187, 153); }

signals:
    // A swatch was clicked.
    void colorChosen(int popupId, Tallowin::COLORREF color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int entryTop(int entry) const;
    int entryHeight(int entry) const;

    int m_popupId;
    QList<CGalleryEntry> m_entries;
    const CGalleryItemFontColor* m_selected = nullptr;
    Tallowin::COLORREF m_checked = 0xFFFFFFFFu;
};

namespace Corvane {

// The colour with its luminance moved by percent: darker by |percent| % of it below zero,
// lighter by percent % of what is left to white above zero.
CORVANE_FRAME_EXPORT Tallowin::COLORREF AdjustColorLuminance(Tallowin::COLORREF color, int percent);
// "Blue, Accent 1, Lighter 80%"; without the last part when percent is 0.
CORVANE_FRAME_EXPORT QString FormatThemeColorCaption(const QString& colorName, const QString& columnName, int percent);
// The six rows of theme colours (ten each) and the row of standard colours.
CORVANE_FRAME_EXPORT QList<QList<CGalleryItemFontColor>> ThemeColorRows();
CORVANE_FRAME_EXPORT QList<CGalleryItemFontColor> StandardColors();

// The area type whose colour a popup sets; -1 for an id that is no colour popup.
CORVANE_FRAME_EXPORT int AreaTypeOfColorPopup(int popupId);
// The fourteen colour popups, in the ribbon's order.
CORVANE_FRAME_EXPORT const QList<int>& ColorPopupIds();

// Puts a gallery into each colour popup of the ribbon. A swatch chosen sets the popup's area
// type colour in colors (the document's extraction colours, which must outlive the ribbon),
// then chosen(popupId) runs (the window redraws).
CORVANE_FRAME_EXPORT void AddColorGalleries(CRVRibbonBar& ribbon, Tallowin::CGleanerColor& colors,
                                            std::function<void(int popupId)> chosen);
// What choosing a colour in a popup does: the area type's colour is set in colors. False for an
// id that is no colour popup (nothing set).
CORVANE_FRAME_EXPORT bool OnColorGalleryNotify(Tallowin::CGleanerColor& colors, int popupId, Tallowin::COLORREF color);
// Each popup button shows the colour of its area type in colors (and its gallery checks it).
CORVANE_FRAME_EXPORT void UpdateColorSwatches(CRVRibbonBar& ribbon, const Tallowin::CGleanerColor& colors);

} // namespace Corvane
