/*
 * Provides spoken text through Qt's speech module, or an engine that offers no voice when the
 * build lacks it. Callers get the engine from SystemSpeechEngine, and have to expect a null voice
 * from CreateVoice.
 */
#include "corvane_frame/CSpeechVoice.h"

#ifdef CORVANE_HAVE_SPEECH
#include <QTextToSpeech>
#endif

namespace {

#ifdef CORVANE_HAVE_SPEECH
class QtVoice : public CSpeechVoice {
public:
    QtVoice() : m_speech(new QTextToSpeech(this)) {
        connect(m_speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            // The engine can also become ready when nothing was asked of it; the flag limits the
            // signal to speech that was started.
            if (m_speaking && (state == QTextToSpeech::Ready || state == QTextToSpeech::Error)) {
                // Cleared before the signal, so a slot may start the next text from inside it.
                m_speaking = false;
                emit finished();
            }
        });
    }
    bool Usable() const { return m_speech->state() != QTextToSpeech::Error; }
    bool Speak(const QString& text) override {
        if (!Usable()) return false;
        // Set before say(), so that a state change during that call is already counted.
        m_speaking = true;
        m_speech->say(text);
        return true;
    }
    // The flag stays set until the engine reports its new state, so a stop also ends in
    // finished().
    void Stop() override { m_speech->stop(); }
    bool IsSpeaking() const override { return m_speaking; }

private:
    QTextToSpeech* m_speech;
    bool m_speaking = false;
};

class QtSpeechEngine : public CSpeechEngine {
public:
    bool IsAvailable() const override { return !QTextToSpeech::availableEngines().isEmpty(); }
    std::unique_ptr<CSpeechVoice> CreateVoice() override {
        if (!IsAvailable()) return nullptr;
        auto voice = std::make_unique<QtVoice>();
        if (!voice->Usable()) return nullptr;
        return voice;
    }
};

#else
// A build without the speech module: no voice.
class QtSpeechEngine : public CSpeechEngine {
public:
    bool IsAvailable() const override { return false; }
    std::unique_ptr<CSpeechVoice> CreateVoice() override { return nullptr; }
};
#endif

} // namespace

CSpeechEngine& SystemSpeechEngine() {
    static QtSpeechEngine engine;
    return engine;
}
