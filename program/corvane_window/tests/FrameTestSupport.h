// What the window tests of the frame share: one application on the offscreen platform, and a
// host that records the messages the dialogs show and answers them as told.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "corvane_frame/CFrameHost.h"

class QDialog;

namespace frame_test {

// The application object, made on first use.
void ensureApp();

// Runs with on the next modal dialog once it shows (within a few seconds); with closes it.
void withModal(std::function<void(QDialog*)> with);

class RecordingHost : public CFrameHost {
public:
    RecordingHost();
    ~RecordingHost() override;

    int MessageBoxText(QWidget* owner, const QString& text, int style) override;
    QString GetHelpPath(int topic) override { return QStringLiteral("help/%1.html").arg(topic); }
    void OpenHelp(QWidget*, int topic) override { helpTopics.append(topic); }

    QStringList messages;
    QList<int> styles;
    QList<int> helpTopics;
    // Answers given in turn; IDOK once they run out.
    QList<int> answers;
};

} // namespace frame_test
