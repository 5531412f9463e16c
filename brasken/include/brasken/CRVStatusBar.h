// A status bar of numbered panes (information texts and small command buttons) with a
// progress bar that can be laid over one of them.
#pragma once

#include "brasken_export.h"

#include <QList>
#include <QMargins>
#include <QStatusBar>

class QLabel;
class QProgressBar;
class QToolButton;

class BRASKEN_EXPORT CRVStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CRVStatusBar(QWidget* parent = nullptr);
    ~CRVStatusBar() override;

    // --- Panes, in the order added; their index is their position.
    // An information pane showing text; stretch makes it take the spare width.
    int AddPane(int id, const QString& text = QString(), QMargins padding = {}, bool stretch = false);
    // A button pane that sends its command id (commandTriggered) when clicked.
    int AddButtonPane(int id, const QString& text, const QString& toolTip, QMargins padding = {});
    int GetPaneCount() const { return int(m_panes.size()); }
    // The index of the pane with the id; −1 when none.
    int CommandToIndex(int id) const;
    int GetItemID(int index) const;
    QWidget* GetPane(int index) const;
    void SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;
    // The pane's rectangle in the status bar; empty when there is no such pane.
    QRect GetItemRect(int index) const;

    // --- The progress bar.
    // Lays the progress bar over the pane (−1 is ignored) and sets its position to 0.
    void SetProgressBarIndex(int pane);
    int GetProgressBarIndex() const { return m_progressPane; }
    // Shows or hides the progress bar; its position becomes 1 either way.
    void ShowProgressBar(int show);
    int SetPos(int position);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    // Advances by the step; past the upper end it starts again at the lower one.
    int StepIt();
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    QProgressBar* GetProgressCtrl() const { return m_progress; }

signals:
    void commandTriggered(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Pane {
        int id;
        QWidget* widget;
    };
    int addPaneWidget(int id, QWidget* widget, QMargins padding, bool stretch);
    void placeProgress(bool repaint);

    QList<Pane> m_panes;
    QProgressBar* m_progress;
    int m_progressPane = -1;
    int m_step = 10;
};
