#include "pathwen/QXPDFExplorerSession.h"

#include "SessionState.h"

QXPDFExplorerSession::QXPDFExplorerSession() : m_state(std::make_unique<Pathwen::SessionState>()) {}

QXPDFExplorerSession::~QXPDFExplorerSession() = default;

QXPDFExplorerSession& QXPDFExplorerSession::ofThisThread() {
    // One a thread, so that pages can be walked on several threads at once through explorers
    // made without a session.
    static thread_local QXPDFExplorerSession session;
    return session;
}
