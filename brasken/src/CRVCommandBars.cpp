/*
 * Controls for command bars, each with a Clone that builds a new control under the given parent
 * and carries over selected properties. Connections made by others to the original are not carried
 * over, so a clone's user has to connect to it anew.
 */
#include "brasken/CRVCommandBars.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {
// Appends to what the target already holds, so it must be empty for a true copy. The items go in
// first because the current index has to refer to an existing one.
template <class T>
void copyCombo(const QComboBox& from, T* to) {
    for (int i = 0; i < from.count(); ++i) to->addItem(from.itemIcon(i), from.itemText(i), from.itemData(i));
    to->setEditable(from.isEditable());
    to->setCurrentIndex(from.currentIndex());
    to->setToolTip(from.toolTip());
    to->setEnabled(from.isEnabled());
}
} // namespace

CRVControlCloseButton::CRVControlCloseButton(QWidget* parent) : QToolButton(parent) {
    setText(QStringLiteral("×"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The id is read at the click, so one set after construction is the one sent.
    connect(this, &QToolButton::clicked, this, [this] { emit commandTriggered(m_id); });
}

CRVControlCloseButton* CRVControlCloseButton::Clone(QWidget* parent) const {
    auto* copy = new CRVControlCloseButton(parent);
    copy->setText(text());
    copy->setToolTip(toolTip());
    copy->SetCommandId(m_id);
    return copy;
}

void CRVControlCloseButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws only the button's frame and background; text and icon are emptied here
    // because the glyph is drawn separately below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    // The glyph keeps its pixel size whatever the screen's resolution.
    QFont glyph = font();
    glyph.setPixelSize(13);
    painter.setFont(glyph);
    painter.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::Dark));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

CRVVistaControlEdit* CRVVistaControlEdit::Clone(QWidget* parent) const {
    auto* copy = new CRVVistaControlEdit(text(), parent);
    copy->setToolTip(toolTip());
    copy->setAlignment(alignment());
    // The original's present width becomes a fixed width in the copy.
    copy->setFixedWidth(width());
    return copy;
}

CRVVistaControlComboBox* CRVVistaControlComboBox::Clone(QWidget* parent) const {
    auto* copy = new CRVVistaControlComboBox(parent);
    copyCombo(*this, copy);
    return copy;
}

CRVVistaControlFontComboBox::CRVVistaControlFontComboBox(QWidget* parent) : QFontComboBox(parent) {
    setFontFilters(QFontComboBox::AllFonts);
}

CRVVistaControlFontComboBox* CRVVistaControlFontComboBox::Clone(QWidget* parent) const {
    auto* copy = new CRVVistaControlFontComboBox(parent);
    copy->setCurrentFont(currentFont());
    return copy;
}

CRVVistaControlSizeComboBox::CRVVistaControlSizeComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    for (int size : QFontDatabase::standardSizes()) addItem(QString::number(size));
}

CRVVistaControlSizeComboBox* CRVVistaControlSizeComboBox::Clone(QWidget* parent) const {
    auto* copy = new CRVVistaControlSizeComboBox(parent);
    // The constructor has already filled in the standard sizes; without this they would be listed
    // twice.
    copy->clear();
    copyCombo(*this, copy);
    // A typed size that is not in the list has no index to copy, so the text is set last, over
    // whatever the index chose.
    copy->setEditText(currentText());
    return copy;
}
