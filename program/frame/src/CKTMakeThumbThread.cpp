/*
 * Renders queued requests on one low-priority thread that holds its own reference to the channel
 * and never touches this object.
 */
#include "frame/CKTMakeThumbThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

CKTMakeThumbThread::CKTMakeThumbThread(std::shared_ptr<CRVThumbChannel> channel, RenderFn render)
    : m_channel(std::move(channel)) {
    m_thread = std::thread([channel = m_channel, render = std::move(render)] {
        // Thumbnails give way to the window and to the work the user waits for.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
        CRVThumbRequest request;
        while (channel->WaitRequest(request)) {
            // A missing render function still posts an answer, a null picture.
            QImage picture = render ? render(request) : QImage();
            channel->Post(std::make_unique<CRVThumbItem>(request.requestNo, request.page, std::move(picture)));
        }
    });
}

CKTMakeThumbThread::~CKTMakeThumbThread() { Stop(); }

void CKTMakeThumbThread::Stop() {
    // After the first join the thread is no longer joinable, so the destructor may call this
    // again.
    if (!m_thread.joinable()) return;
    m_channel->SetRunning(false, true);
    m_channel->Stop();
    m_thread.join();
}
