// Small controls for command bars and the ribbon: the document close button at the right
// end of a bar, and edit and combo-box controls three pixels lower than usual, which line
// up with the small ribbon buttons. Each can make a copy of itself for a customised bar.
#pragma once

#include "brasken_export.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QToolButton>

class BRASKEN_EXPORT CRVControlCloseButton : public QToolButton {
    Q_OBJECT
public:
    // The command a close button sends: close the active document.
    static constexpr int closeCommand = 0xE102;

    // The caption is the glyph shown ("×" unless told otherwise).
    explicit CRVControlCloseButton(QWidget* parent = nullptr);
    // 16 × 16 whatever the caption and font.
    QSize sizeHint() const override { return QSize(16, 16); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void SetCommandId(int id) { m_id = id; }
    int GetCommandId() const { return m_id; }
    virtual CRVControlCloseButton* Clone(QWidget* parent = nullptr) const;

signals:
    // Sent when clicked, whether or not a document is open.
    void commandTriggered(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_id = closeCommand;
};

class BRASKEN_EXPORT CRVVistaControlEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return QLineEdit::sizeHint() - QSize(0, 3); }
    virtual CRVVistaControlEdit* Clone(QWidget* parent = nullptr) const;
};

class BRASKEN_EXPORT CRVVistaControlComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    QSize sizeHint() const override { return QComboBox::sizeHint() - QSize(0, 3); }
    virtual CRVVistaControlComboBox* Clone(QWidget* parent = nullptr) const;
};

// Font names as they look, scalable and bitmap fonts alike.
class BRASKEN_EXPORT CRVVistaControlFontComboBox : public QFontComboBox {
    Q_OBJECT
public:
    explicit CRVVistaControlFontComboBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QFontComboBox::sizeHint() - QSize(0, 3); }
    virtual CRVVistaControlFontComboBox* Clone(QWidget* parent = nullptr) const;
};

// Point sizes to choose from or type.
class BRASKEN_EXPORT CRVVistaControlSizeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CRVVistaControlSizeComboBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QComboBox::sizeHint() - QSize(0, 3); }
    virtual CRVVistaControlSizeComboBox* Clone(QWidget* parent = nullptr) const;
};
