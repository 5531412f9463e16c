// The progress window of long operations that run on the window's thread: a message line, a
// bar from 0 to 100 and a Cancel button that only raises a flag (and hides the window). The
// work reads the flag between its steps, after letting waiting events through with
// PumpDialogMessages.
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class CORVANE_FRAME_EXPORT CProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDialog(QWidget* parent);

    // Shows the window modeless, centred over its parent (or where it stands without one),
    // and paints it at once.
    void Create();
    virtual void SetMessage(const QString& text);
    virtual void SetProgress(int position);
    QString GetMessage() const;
    int GetProgress() const;

    // Set by Cancel and never cleared.
    bool m_bCancel = false;

public slots:
    // Cancel: raise the flag and hide.
    void reject() override;

private:
    QLabel* m_message;
    QProgressBar* m_bar;
};

// Handles every event waiting for the window's thread and returns without waiting.
CORVANE_FRAME_EXPORT void PumpDialogMessages(QWidget* window);
