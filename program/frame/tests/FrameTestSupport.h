// What the window tests of the frame share: one application on the offscreen platform, and a
// host that records the messages the dialogs show and answers them as told.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "frame/CFrameHost.h"

namespace frame_test {

// The application object, made on first use.
void ensureApp();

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
