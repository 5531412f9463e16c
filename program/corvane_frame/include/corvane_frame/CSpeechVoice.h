// Reading text aloud. The system's engine is Qt TextToSpeech; where no speech engine is
// installed the voice is not available and the read-aloud command is disabled.
#pragma once

#include "corvane_frame_export.h"

#include <memory>

#include <QObject>
#include <QString>

class CORVANE_FRAME_EXPORT CSpeechVoice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts speaking without waiting; false when it cannot.
    virtual bool Speak(const QString& text) = 0;
    // Ends the speech (finished follows).
    virtual void Stop() = 0;
    virtual bool IsSpeaking() const = 0;

signals:
    // The speech ended: read to its end, stopped, or failed.
    void finished();
};

class CORVANE_FRAME_EXPORT CSpeechEngine {
public:
    virtual ~CSpeechEngine() = default;
    // Whether a voice can be made at all.
    virtual bool IsAvailable() const = 0;
    // A voice for one reading; null when none can be made.
    virtual std::unique_ptr<CSpeechVoice> CreateVoice() = 0;
};

// The system's speech engine (Qt TextToSpeech).
CORVANE_FRAME_EXPORT CSpeechEngine& SystemSpeechEngine();
