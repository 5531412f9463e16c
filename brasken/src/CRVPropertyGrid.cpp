/*
 * Shows named values in a two-column tree and lets the user edit them in place, captions in column
 * 0 and value texts in column 1. The delegate finds the item behind a cell, lets it draw its value
 * and build its editor, and on commit passes the editor's text to the item's OnValueChanged. That
 * call stores the text through SetValue, where number, bool and colour items also parse it, and
 * then notifies the grid. Setters such as SetNumber, SetBool, SetColor and SetRect store without
 * notifying, which is how related items are refreshed without a loop.
 */
#include "brasken/CRVPropertyGrid.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Serves both as the text shown for "no colour" and as the text StringToRGB recognises, so display
// and parsing must share this one constant.
const QString kNoColor = QStringLiteral("色なし");

// The in-place editor: a text field (or a list of choices) with an optional button.
class InplaceEditor : public QWidget {
public:
    // The item pointer is kept by the button's handler below, so the item has to outlive its
    // editor.
    InplaceEditor(CRVPropertyGridItem* item, QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // A list of choices takes precedence over free text. The combo box is not editable, so
        // only listed entries can be picked.
        if (!item->GetConstraints().isEmpty()) {
            combo = new QComboBox(this);
            combo->addItems(item->GetConstraints());
            combo->setCurrentText(item->GetValue());
            layout->addWidget(combo);
            // The view gives focus to this outer widget. The proxy passes it on, so typing lands
            // in the field at once.
            setFocusProxy(combo);
        } else {
            line = new QLineEdit(item->GetValue(), this);
            line->setFrame(false);
            // Without InplaceEdit the field only displays the value and the button is the way to
            // change it, as with the font item.
            line->setReadOnly(!(item->GetFlags() & CRVPropertyGridItem::InplaceEdit));
            layout->addWidget(line);
            setFocusProxy(line);
        }
        if (item->GetFlags() & (CRVPropertyGridItem::InplaceButton | CRVPropertyGridItem::InplaceDropDown)) {
            button = new QToolButton(this);
            if (item->GetFlags() & CRVPropertyGridItem::InplaceDropDown)
                button->setArrowType(Qt::DownArrow);
            else
                button->setText(QStringLiteral("…"));
            layout->addWidget(button);
            // Using the editor as the context object ends the connection together with the editor.
            QObject::connect(button, &QToolButton::clicked, this, [this, item] {
                item->OnInplaceButtonDown();
                // The button may have changed the value: the editor commits what it shows.
                if (line) line->setText(item->GetValue());
            });
        }
        // The editor lies on top of the painted cell. Without its own background the old value
        // would shine through the gaps.
        setAutoFillBackground(true);
    }
    QString text() const { return combo ? combo->currentText() : line ? line->text()
                                                                      : QString(); }

    // The constructor creates exactly one of line and combo, and text() relies on that. The button
    // exists only if the item's flags ask for it.
    QLineEdit* line = nullptr;
    QComboBox* combo = nullptr;
    QToolButton* button = nullptr;
};

// Hands painting, editing and committing of column 1 over to the item. Column 0 keeps the standard
// drawing and gets no editor.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A QTreeWidget is the parent of its own model, which leads from the index back to the grid.
    // The result is null for another kind of view or for a tree item that is not a
    // CRVPropertyGridItem, so callers check it.
    static CRVPropertyGridItem* itemOf(const QModelIndex& index) {
        auto* grid = qobject_cast<CRVPropertyGrid*>(index.model() ? index.model()->parent() : nullptr);
        return grid ? dynamic_cast<CRVPropertyGridItem*>(grid->itemFromIndex(index)) : nullptr;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CRVPropertyGridItem* item = index.column() == 1 ? itemOf(index) : nullptr;
        if (!item) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell's background and selection as the style draws them, then the value.
        QStyleOptionViewItem plain = option;
        // This fills in the text as well. It is cleared again so that the style paints only
        // background and selection, otherwise the value would be drawn twice.
        initStyleOption(&plain, index);
        plain.text.clear();
        // The option may come without a widget, in which case the application's style stands in.
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
        // An item's own drawing may change pen and brush, as the colour item does. Save and
        // restore keep that from leaking into the next cell.
        painter->save();
        // True means that the item has drawn its value itself. On false the value is drawn here as
        // plain text, in the colour that matches the selection state.
        if (!item->OnDrawItemValue(*painter, option.rect.adjusted(4, 0, 0, 0))) {
            painter->setPen(option.palette.color(
                option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(option.rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, item->GetValue());
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        CRVPropertyGridItem* item = index.column() == 1 ? itemOf(index) : nullptr;
        QWidget* editor = item ? item->CreateEditor(parent) : nullptr;
        // Marks the editor with its item, and GetInplaceEditor compares this mark. The pointer
        // must be stored as void* because it is read back as void*.
        if (editor) editor->setProperty("crvItem", QVariant::fromValue<void*>(item));
        return editor;
    }

    // Editors are filled from the item when they are created. The view calls this again whenever
    // the data changes, and doing nothing keeps what the user is typing.
    void setEditorData(QWidget*, const QModelIndex&) const override {}

    // The text goes to the item and not to the model, so that parsing, range limits and the change
    // notification all take place.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (CRVPropertyGridItem* item = itemOf(index)) item->OnValueChanged(item->EditorText(editor));
    }
};

// The palette under a colour item's button.
class ColorPopup : public QFrame {
public:
    // The popup deletes itself on closing, so nobody else may own or delete it. The item is held
    // as a raw pointer and must live as long as the popup.
    ColorPopup(CRVPropertyGridItemColor* item, bool allowNone, QWidget* parent) : QFrame(parent, Qt::Popup) {
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(this);
        grid->setSpacing(2);
        grid->setContentsMargins(4, 4, 4, 4);
        // Five rows of eight. The loop bound of 40 and the position of the last button at row + 5
        // both depend on this count.
        static const char* const colors[] = {
            "#000000", "#993300", "#333300", "#003300", "#003366", "#000080", "#333399", "#333333",
            "#800000", "#FF6600", "#808000", "#008000", "#008080", "#0000FF", "#666699", "#808080",
            "#FF0000", "#FF9900", "#99CC00", "#339966", "#33CCCC", "#3366FF", "#800080", "#969696",
            "#FF00FF", "#FFCC00", "#FFFF00", "#00FF00", "#00FFFF", "#00CCFF", "#993366", "#C0C0C0",
            "#FF99CC", "#FFCC99", "#FFFF99", "#CCFFCC", "#CCFFFF", "#99CCFF", "#CC99FF", "#FFFFFF"};
        // Stays 0, or becomes 1 when the "no colour" button takes the first row. All positions
        // below are relative to it: swatch 10 lands in row + 1, column 2.
        int row = 0;
        if (allowNone) {
            auto* none = new QToolButton(this);
            none->setText(kNoColor);
            none->setToolButtonStyle(Qt::ToolButtonTextOnly);
            none->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(none, &QToolButton::clicked, this, [this, item] { choose(item, kNoColor); });
            grid->addWidget(none, row++, 0, 1, 8);
        }
        for (int i = 0; i < 40; ++i) {
            const QColor c(colors[i]);
            auto* b = new QToolButton(this);
            b->setFixedSize(16, 16);
            b->setAutoRaise(true);
            b->setToolTip(c.name().toUpper());
            b->setStyleSheet(QStringLiteral("background:%1;border:1px solid #808080;").arg(c.name()));
            // Colours are packed with red in the lowest byte, so #FF6600 becomes 0x0066FF.
            // RGBToString undoes this and yields "FF6600".
            const uint32_t ref = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
            connect(b, &QToolButton::clicked, this,
                    [this, item, ref] { choose(item, CRVPropertyGridItemColor::RGBToString(ref)); });
            grid->addWidget(b, row + i / 8, i % 8);
        }
        auto* more = new QToolButton(this);
        more->setText(QStringLiteral("その他の色..."));
        more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(more, &QToolButton::clicked, this, [this, item] {
            const uint32_t cur = item->GetColor();
            const QColor start = cur == CRVPropertyGridItemColor::noColor
                                     ? QColor(Qt::white)
                                     : QColor(int(cur & 0xFF), int(cur >> 8 & 0xFF), int(cur >> 16 & 0xFF));
            // Hidden instead of closed, because closing would schedule the popup's deletion while
            // the code below still needs it. Both branches close it afterwards.
            hide();
            const QColor c = QColorDialog::getColor(start, parentWidget());
            // The colour is invalid if the dialog was cancelled, and the item then keeps its
            // value.
            if (c.isValid())
                choose(item, CRVPropertyGridItemColor::RGBToString(uint32_t(c.red()) | uint32_t(c.green()) << 8 |
                                                                   uint32_t(c.blue()) << 16));
            else
                close();
        });
        grid->addWidget(more, row + 5, 0, 1, 8);
    }

private:
    // Goes through OnValueChanged, so a picked colour is parsed and reported just like a typed
    // one. Closing comes last since it gives up the popup.
    void choose(CRVPropertyGridItemColor* item, const QString& text) {
        item->OnValueChanged(text);
        close();
    }
};

} // namespace

// --- Grid -----------------------------------------------------------------------------

CRVPropertyGrid::CRVPropertyGrid(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderHidden(true);
    setItemDelegate(new GridDelegate(this));
    // Includes the trigger for a change of the current cell, so merely moving to a value opens its
    // editor. EditItem has to allow for that.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setAlternatingRowColors(false);
    setRootIsDecorated(true);
    // Lets the view measure one row for all of them, so no item may need a taller row than the
    // others.
    setUniformRowHeights(true);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 160);
}

CRVPropertyGridItem* CRVPropertyGrid::AddCategory(const QString& caption) {
    auto* item = new CRVPropertyGridItem(caption);
    // Two different sets of flags: SetFlags(0) switches off the grid's own editor kinds, while
    // setFlags below leaves Qt's item enabled but neither selectable nor editable.
    item->SetFlags(0);
    item->setFlags(Qt::ItemIsEnabled);
    QFont bold = font();
    bold.setBold(true);
    item->setFont(0, bold);
    item->setFirstColumnSpanned(true);
    addTopLevelItem(item);
    // The view keeps the expanded state, so the item has to be in the tree before this call.
    item->setExpanded(true);
    return item;
}

void CRVPropertyGrid::EditItem(CRVPropertyGridItem* item) {
    setCurrentItem(item, 1); // may open the editor already
    // Starts editing only if the change of the current cell has not already opened an editor for
    // this item.
    if (!GetInplaceEditor(item)) editItem(item, 1);
}

// Editors are direct children of the viewport and carry the mark set in createEditor. The
// visibility test skips an editor that is already closed but not yet deleted. Returns null if the
// item is not being edited.
QWidget* CRVPropertyGrid::GetInplaceEditor(CRVPropertyGridItem* item) const {
    const auto editors = viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : editors)
        if (w->property("crvItem").value<void*>() == item && w->isVisible()) return w;
    return nullptr;
}

// --- Item -----------------------------------------------------------------------------

CRVPropertyGridItem::CRVPropertyGridItem(const QString& caption, const QString& value) {
    setText(0, caption);
    setText(1, value);
    // Qt's editable flag only lets the view ask for an editor. Whether there is one is decided in
    // CreateEditor from m_flags.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

CRVPropertyGridItem::~CRVPropertyGridItem() = default;

// Null as long as the item is in no tree, so callers have to test the result.
CRVPropertyGrid* CRVPropertyGridItem::GetGrid() const { return qobject_cast<CRVPropertyGrid*>(treeWidget()); }

void CRVPropertyGridItem::SetValue(const QString& value) { setText(1, value); }

// The path for changes made by the user. The value is stored before the grid is told, so whoever
// reacts already reads the new one. Outside a grid the value is just stored.
void CRVPropertyGridItem::OnValueChanged(const QString& value) {
    SetValue(value);
    if (CRVPropertyGrid* grid = GetGrid()) grid->notifyChanged(this);
}

// An item with none of the three flags cannot be edited in place. Categories and rectangles rely
// on this by setting their flags to 0.
QWidget* CRVPropertyGridItem::CreateEditor(QWidget* parent) {
    if (!(m_flags & (InplaceEdit | InplaceButton | InplaceDropDown))) return nullptr;
    return new InplaceEditor(this, parent);
}

// For an editor of another kind the current value is returned, so committing it changes nothing.
QString CRVPropertyGridItem::EditorText(QWidget* editor) const {
    if (auto* e = dynamic_cast<InplaceEditor*>(editor)) return e->text();
    return GetValue();
}

// --- Number ---------------------------------------------------------------------------

CRVPropertyGridItemNumber::CRVPropertyGridItemNumber(const QString& caption, long value)
    : CRVPropertyGridItem(caption) {
    // The starting value is taken as it is, since the range limits are applied only by SetNumber
    // and OnValueChanged.
    m_number = value;
    CRVPropertyGridItem::SetValue(QString::number(value));
}

// Reads an optional sign and the digits after it, and ignores the rest: "12 mm" gives 12, "-5"
// gives -5. Text without leading digits gives 0.
long CRVPropertyGridItemNumber::ParseLeadingInt(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    long long v = 0;
    bool any = false;
    // isDigit also accepts digits of other scripts. The test against 128 leaves only ASCII, for
    // which subtracting '0' is right.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        // The cap at 2^40 keeps long inputs from overflowing: the next step is at most ten times
        // that plus 9, well within 64 bits. It is still far outside the 32-bit range, so the clamp
        // below gives the proper limit: "99999999999" ends as 2147483647.
        v = std::min<long long>(v * 10 + (t[i].unicode() - u'0'), 1LL << 40);
    }
    if (!any) return 0;
    v = negative ? -v : v;
    return long(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Does not touch the current number. The new limits apply from the next SetNumber or edit on.
void CRVPropertyGridItemNumber::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void CRVPropertyGridItemNumber::GetRange(int& minimum, int& maximum) const {
    minimum = m_minimum;
    maximum = m_maximum;
}

void CRVPropertyGridItemNumber::SetNumber(long value) {
    if (value < m_minimum) value = m_minimum;
    if (value > m_maximum) value = m_maximum;
    m_number = value;
    // Any number ends the empty state, even when it was cut to the range.
    m_empty = false;
    CRVPropertyGridItem::SetValue(QString::number(value));
}

// With m_emptyStyle an empty text blanks the cell, while m_number keeps its last value. Without
// it, empty text is read as 0 and then brought into the range.
void CRVPropertyGridItemNumber::SetValue(const QString& value) {
    if (m_emptyStyle && value.isEmpty()) {
        m_empty = true;
        CRVPropertyGridItem::SetValue(QString());
        return;
    }
    SetNumber(ParseLeadingInt(value));
}

// Limits the text before it is stored and reported: with a range of 0 to 1000, "1500" is passed on
// as "1000". Text within the range goes on as typed, and SetValue reduces it to the bare number.
void CRVPropertyGridItemNumber::OnValueChanged(const QString& value) {
    QString text = value;
    if (!(m_emptyStyle && value.isEmpty())) {
        const long n = ParseLeadingInt(value);
        if (n < m_minimum)
            text = QString::number(m_minimum);
        else if (n > m_maximum)
            text = QString::number(m_maximum);
    }
    CRVPropertyGridItem::OnValueChanged(text);
}

// The spin box replaces the usual editor only after AddSpinButton. It gets the item's range, so
// the user cannot step beyond it. EditorText must recognise the same widget type.
QWidget* CRVPropertyGridItemNumber::CreateEditor(QWidget* parent) {
    if (!m_spin) return CRVPropertyGridItem::CreateEditor(parent);
    auto* spin = new QSpinBox(parent);
    spin->setRange(m_minimum, m_maximum);
    spin->setValue(int(m_number));
    spin->setFrame(false);
    return spin;
}

QString CRVPropertyGridItemNumber::EditorText(QWidget* editor) const {
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) return QString::number(spin->value());
    return CRVPropertyGridItem::EditorText(editor);
}

// --- Bool -----------------------------------------------------------------------------

namespace {
// Both the entries of the choice list and the texts SetValue compares with, so the two uses cannot
// drift apart.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
} // namespace

CRVPropertyGridItemBool::CRVPropertyGridItemBool(const QString& caption, bool value) : CRVPropertyGridItem(caption) {
    SetConstraints({kTrue, kFalse});
    SetBool(value);
}

void CRVPropertyGridItemBool::SetBool(bool value) {
    m_value = value;
    CRVPropertyGridItem::SetValue(value ? kTrue : kFalse);
}

// Case is ignored, so "TRUE" counts as true. All other text, including "1", counts as false.
void CRVPropertyGridItemBool::SetValue(const QString& value) {
    SetBool(value.compare(kTrue, Qt::CaseInsensitive) == 0);
}

// --- Colour ---------------------------------------------------------------------------

CRVPropertyGridItemColor::CRVPropertyGridItemColor(const QString& caption, uint32_t color, uint32_t popupStyle)
    : CRVPropertyGridItem(caption), m_popupStyle(popupStyle) {
    SetFlags(InplaceEdit | InplaceDropDown);
    SetColor(color);
    // Must follow SetColor, which puts the text into the item. Otherwise the default would be an
    // empty value.
    SetDefaultValue(GetValue());
}

// Writes red, green, blue as two hex digits each although red sits in the lowest byte: 0x0066FF
// gives "FF6600".
QString CRVPropertyGridItemColor::RGBToString(uint32_t color) {
    if (color == noColor) return kNoColor;
    return QStringLiteral("%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The lowest bit, set either in the item's flags or in the popup style, permits "no colour".
// Without it, an empty text or the "no colour" text has no hex digits and gives black.
uint32_t CRVPropertyGridItemColor::StringToRGB(const QString& text) const {
    if (((uint32_t(GetFlags()) | m_popupStyle) & 1) && (text == kNoColor || text.isEmpty())) return noColor;
    uint32_t v = 0;
    for (const QChar ch : text.trimmed()) {
        const int digit = QString(ch).toInt(nullptr, 16);
        const bool hex = ch.isDigit() || (ch.toLower() >= u'a' && ch.toLower() <= u'f');
        // Reading stops at the first character that is not an ASCII hex digit. The digit computed
        // above is not used then.
        if (!hex || ch.unicode() >= 128) break;
        // Each digit pushes the earlier ones up, so only the last six count: "12FF6600" gives the
        // same colour as "FF6600". A short "FF" fills just the blue part.
        v = v << 4 | uint32_t(digit);
    }
    const uint32_t red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
    return red | green << 8 | blue << 16;
}

// Number and text are set together. Typed input is thereby shown in its normal form, "ff6600" as
// "FF6600".
void CRVPropertyGridItemColor::SetColor(uint32_t color) {
    m_color = color;
    CRVPropertyGridItem::SetValue(RGBToString(color));
}

void CRVPropertyGridItemColor::SetValue(const QString& value) { SetColor(StringToRGB(value)); }

bool CRVPropertyGridItemColor::OnDrawItemValue(QPainter& painter, const QRect& rect) const {
    const QRect swatch(rect.left() - 2, rect.top() + 1, 20, rect.height() - 2);
    const QPalette pal = treeWidget() ? treeWidget()->palette() : QPalette();
    if (m_color != noColor) {
        painter.setPen(pal.color(QPalette::Text));
        painter.setBrush(QColor(int(m_color & 0xFF), int(m_color >> 8 & 0xFF), int(m_color >> 16 & 0xFF)));
        // An outlined rectangle is drawn one pixel wider and higher than its size, which the -1
        // makes up for.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    painter.setPen(pal.color(QPalette::Text));
    // The text starts at the same offset with or without a swatch, so the values stay aligned.
    painter.drawText(rect.adjusted(25, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, GetValue());
    return true;
}

void CRVPropertyGridItemColor::OnInplaceButtonDown() {
    CRVPropertyGrid* grid = GetGrid();
    if (!grid) return;
    auto* popup = new ColorPopup(this, ((uint32_t(GetFlags()) | m_popupStyle) & 1) != 0, grid);
    const QRect itemRect = grid->visualItemRect(this);
    const QPoint belowRight = grid->viewport()->mapToGlobal(itemRect.bottomRight());
    // The popup needs its final size here, because its width is used below to line up its right
    // edge with the end of the row.
    popup->adjustSize();
    popup->move(belowRight.x() - popup->width(), belowRight.y());
    popup->show();
}

// --- Rectangle ------------------------------------------------------------------------

class CRVPropertyGridItemRect::CCustomItemChildsAll : public CRVPropertyGridItemNumber {
public:
    CCustomItemChildsAll(CRVPropertyGridItemRect* parent) : CRVPropertyGridItemNumber(QStringLiteral("一括変更"), 0), m_parent(parent) {
        SetRange(0, 1000);
    }
    // The base call comes first, as it parses and limits the input and GetNumber then returns the
    // accepted value. Entering 5 makes the rectangle "5; 5; 5; 5". The parent's OnValueChanged
    // refreshes the four sides and reports the change for the rectangle too.
    void OnValueChanged(const QString& value) override {
        CRVPropertyGridItemNumber::OnValueChanged(value);
        const int v = int(GetNumber());
        m_parent->m_rect = {v, v, v, v};
        m_parent->OnValueChanged(RectToString(m_parent->m_rect));
    }

private:
    CRVPropertyGridItemRect* m_parent;
};

// One side of the rectangle. The member pointer selects which of the four fields it writes, so a
// single class covers them all.
class CRVPropertyGridItemRect::CCustomItemChildsPad : public CRVPropertyGridItemNumber {
public:
    CCustomItemChildsPad(CRVPropertyGridItemRect* parent, const QString& caption, int CRVRectMm::*side)
        : CRVPropertyGridItemNumber(caption, 0), m_parent(parent), m_side(side) {
        SetRange(0, 1000);
    }
    void OnValueChanged(const QString& value) override {
        CRVPropertyGridItemNumber::OnValueChanged(value);
        m_parent->m_rect.*m_side = int(GetNumber());
        // The common value no longer applies once a side is changed by itself. SetNumber does not
        // notify, so this does not set off the common item's handler, which would overwrite all
        // sides.
        m_parent->m_all->SetNumber(0);
        m_parent->OnValueChanged(RectToString(m_parent->m_rect));
    }

private:
    CRVPropertyGridItemRect* m_parent;
    int CRVRectMm::*m_side;
};

CRVPropertyGridItemRect::CRVPropertyGridItemRect(const QString& caption, const CRVRectMm& rect)
    : CRVPropertyGridItem(caption), m_rect(rect) {
    // The combined text cannot be edited directly. Changes come from the child items or from
    // SetRect.
    SetFlags(0);
    CRVPropertyGridItem::SetValue(RectToString(rect));
}

QString CRVPropertyGridItemRect::RectToString(const CRVRectMm& r) {
    return QStringLiteral("%1; %2; %3; %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

void CRVPropertyGridItemRect::OnAddChildItem() {
    // The children are created only once, even if this is called again.
    if (m_all) return;
    m_all = AddChildItem(new CCustomItemChildsAll(this));
    // The order left, top, right, bottom is relied on by updateChilds.
    m_sides[0] = AddChildItem(new CCustomItemChildsPad(this, QStringLiteral("左 (mm)"), &CRVRectMm::left));
    m_sides[1] = AddChildItem(new CCustomItemChildsPad(this, QStringLiteral("上 (mm)"), &CRVRectMm::top));
    m_sides[2] = AddChildItem(new CCustomItemChildsPad(this, QStringLiteral("右 (mm)"), &CRVRectMm::right));
    m_sides[3] = AddChildItem(new CCustomItemChildsPad(this, QStringLiteral("下 (mm)"), &CRVRectMm::bottom));
    updateChilds();
}

// Uses SetNumber because OnValueChanged of a child would call the parent, which would come back
// here.
void CRVPropertyGridItemRect::updateChilds() {
    if (!m_all) return; // not in a grid yet
    m_sides[0]->SetNumber(m_rect.left);
    m_sides[2]->SetNumber(m_rect.right);
    m_sides[1]->SetNumber(m_rect.top);
    m_sides[3]->SetNumber(m_rect.bottom);
}

void CRVPropertyGridItemRect::SetRect(const CRVRectMm& rect) {
    m_rect = rect;
    CRVPropertyGridItem::SetValue(RectToString(rect));
    updateChilds();
}

// Stores the text without parsing it. The children are filled from m_rect, so a caller must set
// m_rect first, as both child classes do.
void CRVPropertyGridItemRect::SetValue(const QString& value) {
    CRVPropertyGridItem::SetValue(value);
    updateChilds();
}

// Works only once the children exist. An earlier call is not remembered, so set the range after
// the item has got its children.
void CRVPropertyGridItemRect::SetRange(int minimum, int maximum) {
    if (!m_all) return;
    m_all->SetRange(minimum, maximum);
    for (auto* side : m_sides) side->SetRange(minimum, maximum);
}

void CRVPropertyGridItemRect::AddSpinButton() {
    if (!m_all) return;
    m_all->AddSpinButton();
    for (auto* side : m_sides) side->AddSpinButton();
}

// --- File -----------------------------------------------------------------------------

CRVPropertyGridItemFileBox::CRVPropertyGridItemFileBox(const QString& caption) : CRVPropertyGridItem(caption) {
    SetFlags(InplaceEdit | InplaceButton);
}

void CRVPropertyGridItemFileBox::OnInplaceButtonDown() {
    QFileDialog dialog(GetGrid(), m_caption, GetValue(), m_filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!m_defExt.isEmpty()) dialog.setDefaultSuffix(m_defExt);
    // Cancelling leaves the value as it was and sends no notification.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OnValueChanged(dialog.selectedFiles().first());
    if (GetGrid()) GetGrid()->viewport()->update();
}

// --- Font -----------------------------------------------------------------------------

CRVPropertyGridItemFont::CRVPropertyGridItemFont(const QString& caption, const QFont& font)
    : CRVPropertyGridItem(caption), m_font(font) {
    // Button only: the font's description is displayed but cannot be typed, as it is not parsed
    // back.
    SetFlags(InplaceButton);
    CRVPropertyGridItem::SetValue(FontToString(font));
}

// Starts from the stored font and lets the child items override size, bold and italic where they
// exist. A size of 0 or less is passed over, since QFont needs a positive one.
QFont CRVPropertyGridItemFont::PreparedFont() const {
    QFont f = m_font;
    if (m_size && m_size->GetNumber() > 0) f.setPointSize(int(m_size->GetNumber()));
    if (m_bold) f.setBold(m_bold->GetBool());
    if (m_italic) f.setItalic(m_italic->GetBool());
    return f;
}

void CRVPropertyGridItemFont::ApplyChosenFont(const QFont& font) {
    if (m_name) m_name->SetValue(font.family());
    // A font sized in pixels reports -1 for both point sizes. The fallback then gives 0, which
    // PreparedFont ignores.
    if (m_size) m_size->SetNumber(font.pointSize() > 0 ? font.pointSize() : long(font.pointSizeF() + 0.5));
    if (m_bold) m_bold->SetBool(font.weight() >= QFont::Bold);
    if (m_italic) m_italic->SetBool(font.italic());
    // The children are updated without notifications and m_font is set before the single
    // OnValueChanged, so a listener finds everything in its new state.
    m_font = font;
    OnValueChanged(FontToString(font));
}

void CRVPropertyGridItemFont::OnInplaceButtonDown() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, PreparedFont(), GetGrid());
    if (!ok) return;
    ApplyChosenFont(chosen);
    if (GetGrid()) GetGrid()->viewport()->update();
}
