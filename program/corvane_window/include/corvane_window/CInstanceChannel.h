// The channel through which a second start of the program with windows hands the file it was
// given to the instance already running: a local socket of the user's, in the user's runtime
// folder (only the user can connect), listened on by the running instance.
#pragma once

#include "corvane_window_export.h"

#include <functional>

#include <QObject>
#include <QString>

class QLocalServer;

class CORVANE_WINDOW_EXPORT CInstanceChannel : public QObject {
    Q_OBJECT
public:
    // opened is called on the window's thread with each path handed over.
    CInstanceChannel(const QString& name, std::function<void(const QString& path)> opened);
    ~CInstanceChannel() override;

    // Starts listening (a socket left by a crashed run is removed first: the caller holds the
    // single-instance lock). False when it cannot.
    bool Listen();
    // Hands path to the instance listening on name; true when it took it.
    static bool Send(const QString& name, const QString& path, int timeoutMs = 3000);

private:
    void ReadConnection();

    QString m_name;
    std::function<void(const QString&)> m_opened;
    QLocalServer* m_server;
};
