// A walker session: the owner of the document that a QXPDFExplorer opens and walks, and of the
// records it hands out.
//
// Whoever walks a document makes a session and passes it to the explorer:
//   QXPDFExplorerSession session;
//   QXPDFExplorer x(session);
// Two sessions share nothing, so two documents may be open on one thread at once. A session is
// used by one thread at a time (it may move between threads between calls) and closes its
// document when it is destroyed.
//
// An explorer made without a session works on the calling thread's own session, created at the
// thread's first call and destroyed when the thread ends: every such explorer on one thread
// sees the same document.
#pragma once

#include "pathwen_export.h"

#include <memory>

namespace Pathwen {
struct SessionState;
}

class PATHWEN_EXPORT QXPDFExplorerSession {
public:
    QXPDFExplorerSession();
    ~QXPDFExplorerSession();
    QXPDFExplorerSession(const QXPDFExplorerSession&) = delete;
    QXPDFExplorerSession& operator=(const QXPDFExplorerSession&) = delete;

    // The calling thread's session, for explorers made without one.
    static QXPDFExplorerSession& ofThisThread();

    // The walker's own view of the session.
    Pathwen::SessionState& state() { return *m_state; }

private:
    std::unique_ptr<Pathwen::SessionState> m_state;
};
