// The text extracted from one area: shown, edited, reset to the extracted text, and read
// aloud. After OK the caller takes the mode (1 when the edited text is in force) and the text.
#pragma once

#include "corvane_frame_export.h"

#include <memory>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class CSpeechEngine;
class CSpeechVoice;
class CFrameHost;

class CORVANE_FRAME_EXPORT CDlgCheckArea : public QDialog {
    Q_OBJECT
public:
    // mode 0: the extracted text is in force; 1: the edited one.
    // speech: the engine that reads aloud (null: the system's).
    CDlgCheckArea(CFrameHost& host, const QString& extractedText, const QString& editedText, int mode,
                  QWidget* parent = nullptr, CSpeechEngine* speech = nullptr);
    ~CDlgCheckArea() override;

    int GetMode() const { return m_nMode; }
    QString GetEditedText() const { return m_strEdited; }
    bool IsSpeaking() const { return m_speaking != 0; }

public slots:
    void accept() override;
    void OnReadAloud();
    void OnStop();
    void OnReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSpeakingState(bool speaking);
    void onSpeechFinished();

    CFrameHost& m_host;
    int m_nMode;
    QString m_strExtracted;
    QString m_strEdited;
    int m_speaking = 0;
    int m_reading = 0;
    CSpeechEngine* m_engine;
    std::unique_ptr<CSpeechVoice> m_voice;
    QPlainTextEdit* m_edit;
    QPushButton* m_read;
    QPushButton* m_stop;
    QPushButton* m_reset;
    QPushButton* m_close;
};
