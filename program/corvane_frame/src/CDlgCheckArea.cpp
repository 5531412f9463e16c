/*
 * Shows extracted text in an editor where it can be changed, read aloud or put back as extracted.
 * A reading runs from OnReadAloud until the voice's finished signal or OnStop, and both ends meet
 * in onSpeechFinished, which drops the voice and frees the buttons. While it runs, accept refuses
 * to close the dialog. The mode, 0 for the extracted text and 1 for an edited one, picks the text
 * shown at the start and is settled again on accept.
 */
#include "corvane_frame/CDlgCheckArea.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_res/StringTable.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CSpeechVoice.h"
#include "corvane_frame/DialogControls.h"

CDlgCheckArea::CDlgCheckArea(CFrameHost& host, const QString& extractedText, const QString& editedText, int mode,
                             QWidget* parent, CSpeechEngine* speech)
    : QDialog(parent), m_host(host), m_nMode(mode), m_strExtracted(extractedText), m_strEdited(editedText),
      m_engine(speech ? speech : &SystemSpeechEngine()) {
    setWindowTitle(QStringLiteral("テキスト取得と編集"));
    m_edit = NameControl(new QPlainTextEdit(this), 1079);
    QFont font = m_edit->font();
    font.setFamilies({QStringLiteral("メイリオ"), QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("IPAexGothic")});
    m_edit->setFont(font);
    // Only mode 1 shows the edited text; any other value starts from the extracted one.
    m_edit->setPlainText(m_nMode == 1 ? m_strEdited : m_strExtracted);
    m_edit->setReadOnly(false);
    m_edit->installEventFilter(this);

    m_read = NameControl(new QPushButton(QStringLiteral("読み上げ"), this), 1102);
    m_stop = NameControl(new QPushButton(QStringLiteral("停止"), this), 1103);
    m_reset = NameControl(new QPushButton(QStringLiteral("編集をリセット"), this), 1126);
    m_close = NameControl(new QPushButton(QStringLiteral("閉じる"), this), 1);
    // Push buttons in a QDialog are auto-default, so one with the focus would take the default
    // role from the close button.
    for (QPushButton* b : {m_read, m_stop, m_reset}) b->setAutoDefault(false);
    m_close->setDefault(true);
    connect(m_read, &QPushButton::clicked, this, &CDlgCheckArea::OnReadAloud);
    connect(m_stop, &QPushButton::clicked, this, &CDlgCheckArea::OnStop);
    connect(m_reset, &QPushButton::clicked, this, &CDlgCheckArea::OnReset);
    connect(m_close, &QPushButton::clicked, this, &CDlgCheckArea::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_read);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_reset);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    // Needs all four buttons and the engine, so it comes last.
    setSpeakingState(false);
}

CDlgCheckArea::~CDlgCheckArea() = default;

void CDlgCheckArea::setSpeakingState(bool speaking) {
    // Without a speech engine, reading aloud stays off, and the buttons say why.
    const bool available = m_engine->IsAvailable();
    const QString why = available ? QString()
                                  : QStringLiteral("音声合成エンジンがインストールされていないため、読み上げできません。");
    m_read->setToolTip(why);
    m_stop->setToolTip(why);
    m_read->setEnabled(!speaking && available);
    m_stop->setEnabled(speaking);
    m_reset->setEnabled(!speaking);
    m_close->setEnabled(!speaking);
}

bool CDlgCheckArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the Control bit is tested, so Ctrl+Shift+A selects everything too. Returning true
        // keeps the key from the editor's own handling.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            m_edit->selectAll();
            m_edit->ensureCursorVisible();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgCheckArea::OnReadAloud() {
    if (m_speaking) return;
    const QString text = m_edit->toPlainText();
    m_voice = m_engine->CreateVoice();
    if (!m_voice) return;
    // The end of a reading is taken later, never inside the voice's own signal; the end of a
    // reading already stopped is ignored.
    const int reading = ++m_reading;
    // Each reading carries its own number: if reading 1 is stopped and reading 2 begins before the
    // queued end of 1 arrives, 1 no longer equals 2 and the new voice is left alone.
    connect(
        m_voice.get(), &CSpeechVoice::finished, this,
        [this, reading] {
            if (reading == m_reading && m_voice) onSpeechFinished();
        },
        Qt::QueuedConnection);
    setSpeakingState(true);
    // A voice that cannot start is dropped at once and the buttons go back; m_speaking was not yet
    // set, so the next click can try again.
    if (!m_voice->Speak(text)) {
        m_voice.reset();
        setSpeakingState(false);
        return;
    }
    m_speaking = 1;
}

void CDlgCheckArea::OnStop() {
    m_speaking = 0;
    if (m_voice) m_voice->Stop();
    onSpeechFinished();
}

void CDlgCheckArea::onSpeechFinished() {
    m_speaking = 0;
    // Releasing the voice ends any speech still going.
    m_voice.reset();
    setSpeakingState(false);
}

void CDlgCheckArea::OnReset() {
    using namespace Corvane;
    const int answer = m_host.MessageBoxText(this, CorvaneRes::LoadResString(CorvaneRes::IDS_RESET_EDITS),
                                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) return;
    // Back in mode 0, accept compares the texts afresh: closing without further typing keeps 0,
    // while any change makes it 1.
    m_nMode = 0;
    m_edit->setPlainText(m_strExtracted);
}

void CDlgCheckArea::accept() {
    if (m_speaking) return;
    m_strEdited = m_edit->toPlainText();
    if (m_nMode == 0 && m_strEdited != m_strExtracted) m_nMode = 1;
    QDialog::accept();
}
