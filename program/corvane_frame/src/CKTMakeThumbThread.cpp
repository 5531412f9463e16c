#include "corvane_frame/CKTMakeThumbThread.h"

#include <exception>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QtGlobal>

CKTMakeThumbThread::CKTMakeThumbThread(std::shared_ptr<CRVThumbChannel> channel, RenderFn render)
    : CKTMakeThumbThread(
          std::move(channel),
          [render = std::move(render)](const CRVThumbRequest& request) {
              QImage picture = render ? render(request) : QImage();
              auto item = std::make_unique<CRVThumbItem>(request.requestNo, request.page, std::move(picture));
              item->notDrawn = item->image.isNull();
              return item;
          },
          0) {}

CKTMakeThumbThread::CKTMakeThumbThread(std::shared_ptr<CRVThumbChannel> channel, WorkFn work, int)
    : m_channel(std::move(channel)) {
    // The control may have had a worker before (an earlier document), stopped with it.
    m_channel->Restart();
    m_thread = std::thread([channel = m_channel, work = std::move(work)] {
        // Thumbnails give way to the window and to the work the user waits for.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
        CRVThumbRequest request;
        while (channel->WaitRequest(request)) {
            // The thread's boundary: a thumbnail that fails shows that it could not be drawn,
            // said on the log, and the thread goes on with the next.
            try {
                if (auto item = work(request)) channel->Post(std::move(item));
            } catch (const std::exception& e) {
                qWarning("thumbnail of page %d not drawn: %s", request.page, e.what());
                auto item = std::make_unique<CRVThumbItem>(request.requestNo, request.page, QImage());
                item->notDrawn = true;
                channel->Post(std::move(item));
            }
        }
    });
}

CKTMakeThumbThread::~CKTMakeThumbThread() { Stop(); }

void CKTMakeThumbThread::Stop() {
    if (!m_thread.joinable()) return;
    m_channel->SetRunning(false, true);
    m_channel->Stop();
    m_thread.join();
}
