// A property grid: a two-column tree of captions and value texts, edited in place, and the
// items the program places in it: a number with a range (optionally empty), a colour shown
// as a swatch with a six-digit hexadecimal text and a palette, a rectangle in millimetres
// edited through five child numbers, a file path with a browse button, and a font whose
// dialog also fills separate name, size, bold and italic items.
//
// The grid owns its items. Edits flow: in-place editor → item's OnValueChanged → SetValue →
// value text, then the grid's itemValueChanged signal tells the owner.
#pragma once

#include "brasken_export.h"

#include <cstdint>

#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class CRVPropertyGrid;
class QSpinBox;

class BRASKEN_EXPORT CRVPropertyGridItem : public QTreeWidgetItem {
public:
    // What the in-place editor offers.
    enum : int {
        InplaceEdit = 0x1,
        InplaceButton = 0x2,
        InplaceDropDown = 0x4
    };

    explicit CRVPropertyGridItem(const QString& caption, const QString& value = QString());
    ~CRVPropertyGridItem() override;

    QString GetCaption() const { return text(0); }
    QString GetValue() const { return text(1); }
    // Stores the value text as it is.
    virtual void SetValue(const QString& value);
    // The user committed value: stored through SetValue, then the grid's owner is told.
    virtual void OnValueChanged(const QString& value);
    // The grid inserted the item: a place to add children.
    virtual void OnAddChildItem() {}
    // The in-place button (browse, drop-down) was pressed.
    virtual void OnInplaceButtonDown() {}
    // Draws the value; false leaves it to the grid.
    virtual bool OnDrawItemValue(QPainter& painter, const QRect& rect) const { return false; }
    // The in-place editor; null when the item cannot be edited in place.
    virtual QWidget* CreateEditor(QWidget* parent);
    // The text an editor made by CreateEditor holds.
    virtual QString EditorText(QWidget* editor) const;

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    // Fixed choices offered in a drop-down list (empty: free text).
    void SetConstraints(const QStringList& choices) { m_constraints = choices; }
    QStringList GetConstraints() const { return m_constraints; }
    QString GetDefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(const QString& value) { m_defaultValue = value; }
    CRVPropertyGrid* GetGrid() const;
    // Adds a child item and tells it (OnAddChildItem); the item owns it.
    template <class T>
    T* AddChildItem(T* child) {
        addChild(child);
        child->OnAddChildItem();
        return child;
    }

private:
    int m_flags = InplaceEdit;
    QStringList m_constraints;
    QString m_defaultValue;
};

class BRASKEN_EXPORT CRVPropertyGrid : public QTreeWidget {
    Q_OBJECT
public:
    explicit CRVPropertyGrid(QWidget* parent = nullptr);

    // A caption row that groups items.
    CRVPropertyGridItem* AddCategory(const QString& caption);
    // Adds an item at the top level and tells it (OnAddChildItem).
    template <class T>
    T* AddItem(T* item) {
        addTopLevelItem(item);
        item->OnAddChildItem();
        return item;
    }
    // Opens the item's in-place editor.
    void EditItem(CRVPropertyGridItem* item);
    // The editor open on the item's value, or null.
    QWidget* GetInplaceEditor(CRVPropertyGridItem* item) const;

signals:
    void itemValueChanged(CRVPropertyGridItem* item);

private:
    friend class CRVPropertyGridItem;
    void notifyChanged(CRVPropertyGridItem* item) { emit itemValueChanged(item); }
};

// A whole number within a range; with the empty style an empty text is a value of its own.
class BRASKEN_EXPORT CRVPropertyGridItemNumber : public CRVPropertyGridItem {
public:
    CRVPropertyGridItemNumber(const QString& caption, long value);

    void SetRange(int minimum, int maximum);
    void GetRange(int& minimum, int& maximum) const;
    void SetEmptyStyle(int on) { m_emptyStyle = on; }
    // The in-place editor becomes a spin box over the range.
    void AddSpinButton() { m_spin = true; }
    bool HasSpinButton() const { return m_spin; }
    // Clamped to the range.
    virtual void SetNumber(long value);
    long GetNumber() const { return m_number; }
    bool IsEmpty() const { return m_empty; }

    void SetValue(const QString& value) override;
    void OnValueChanged(const QString& value) override;
    QWidget* CreateEditor(QWidget* parent) override;
    QString EditorText(QWidget* editor) const override;

    // The leading integer of a text (optional sign, then digits); 0 when there is none.
    static long ParseLeadingInt(const QString& text);

private:
    int m_minimum = 0;
    int m_maximum = 1000000;
    int m_emptyStyle = 0;
    bool m_spin = false;
    long m_number = 0;
    bool m_empty = false;
};

// Yes or no, as a choice of two texts.
class BRASKEN_EXPORT CRVPropertyGridItemBool : public CRVPropertyGridItem {
public:
    CRVPropertyGridItemBool(const QString& caption, bool value);
    void SetBool(bool value);
    bool GetBool() const { return m_value; }
    void SetValue(const QString& value) override;

private:
    bool m_value = false;
};

// A colour as the program stores it: 0x00BBGGRR (red in the lowest byte), or none.
class BRASKEN_EXPORT CRVPropertyGridItemColor : public CRVPropertyGridItem {
public:
    static constexpr uint32_t noColor = 0xFFFFFFFFu;
    // Bit 0 of the popup style allows "no colour".
    CRVPropertyGridItemColor(const QString& caption, uint32_t color, uint32_t popupStyle = 0);

    virtual void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_color; }
    void SetValue(const QString& value) override;
    bool OnDrawItemValue(QPainter& painter, const QRect& rect) const override;
    void OnInplaceButtonDown() override;

    // "RRGGBB" in upper case; "色なし" for no colour.
    static QString RGBToString(uint32_t color);
    // The reverse; "色なし" or an empty text give no colour when allowed.
    uint32_t StringToRGB(const QString& text) const;

private:
    uint32_t m_color = noColor;
    uint32_t m_popupStyle = 0;
};

// A rectangle in whole millimetres (left, top, right, bottom).
struct BRASKEN_EXPORT CRVRectMm {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CRVRectMm&) const = default;
};

class BRASKEN_EXPORT CRVPropertyGridItemRect : public CRVPropertyGridItem {
public:
    CRVPropertyGridItemRect(const QString& caption, const CRVRectMm& rect);

    void OnAddChildItem() override;
    virtual void SetRect(const CRVRectMm& rect);
    virtual CRVRectMm GetRect() const { return m_rect; }
    // Stores the text as given and refreshes the side children from the rectangle.
    void SetValue(const QString& value) override;
    void SetRange(int minimum, int maximum);
    void AddSpinButton();
    static QString RectToString(const CRVRectMm& rect);

    // The children: all sides at once, then left, top, right, bottom (null before the
    // item is in a grid).
    CRVPropertyGridItemNumber* GetAllItem() const { return m_all; }
    CRVPropertyGridItemNumber* GetSideItem(int side) const { return side >= 0 && side < 4 ? m_sides[side] : nullptr; }

private:
    class CCustomItemChildsAll;
    class CCustomItemChildsPad;
    void updateChilds();

    CRVRectMm m_rect;
    CRVPropertyGridItemNumber* m_all = nullptr;
    CRVPropertyGridItemNumber* m_sides[4] = {nullptr, nullptr, nullptr, nullptr};
};

class BRASKEN_EXPORT CRVPropertyGridItemFileBox : public CRVPropertyGridItem {
public:
    explicit CRVPropertyGridItemFileBox(const QString& caption);
    // Qt's filter form: "PDF (*.pdf);;All (*)".
    void setFilter(const QString& filter) { m_filter = filter; }
    void setDlgCaption(const QString& caption) { m_caption = caption; }
    void setDefExt(const QString& ext) { m_defExt = ext; }
    void OnInplaceButtonDown() override;

private:
    QString m_filter, m_caption, m_defExt;
};

class BRASKEN_EXPORT CRVPropertyGridItemFont : public CRVPropertyGridItem {
public:
    CRVPropertyGridItemFont(const QString& caption, const QFont& font);

    void SetNameItem(CRVPropertyGridItem* item) { m_name = item; }
    void SetSizeItem(CRVPropertyGridItemNumber* item) { m_size = item; }
    void SetBoldItem(CRVPropertyGridItemBool* item) { m_bold = item; }
    void SetItalicItem(CRVPropertyGridItemBool* item) { m_italic = item; }
    QFont GetFont() const { return m_font; }
    // The face name alone.
    virtual QString FontToString(const QFont& font) const { return font.family(); }
    // The font the dialog starts from: this item's, with the size, bold and italic items'.
    QFont PreparedFont() const;
    // What the dialog's OK does: the other items and this one take the chosen font.
    void ApplyChosenFont(const QFont& font);
    void OnInplaceButtonDown() override;

private:
    QFont m_font;
    CRVPropertyGridItem* m_name = nullptr;
    CRVPropertyGridItemNumber* m_size = nullptr;
    CRVPropertyGridItemBool* m_bold = nullptr;
    CRVPropertyGridItemBool* m_italic = nullptr;
};
