// The page-thumbnail worker: a thread that takes the requests of one thumbnail control (the
// pages in view first), has each page drawn by the render function and hands the picture back
// to the control. It sleeps while there is nothing to draw.
#pragma once

#include "corvane_frame_export.h"

#include <functional>
#include <memory>
#include <thread>

#include <QImage>

#include "brasken/CRVThumbChannel.h"

class CORVANE_FRAME_EXPORT CKTMakeThumbThread {
public:
    // Draws the page of a request, unrotated, at the request's size; called on the worker's
    // thread, so it must take whatever lock its renderer needs. A null image (or an exception)
    // tells that the page could not be drawn, which its thumbnail then shows.
    using RenderFn = std::function<QImage(const CRVThumbRequest&)>;

    CKTMakeThumbThread(std::shared_ptr<CRVThumbChannel> channel, RenderFn render);
    virtual ~CKTMakeThumbThread();
    CKTMakeThumbThread(const CKTMakeThumbThread&) = delete;
    CKTMakeThumbThread& operator=(const CKTMakeThumbThread&) = delete;

    // Drops the waiting requests and ends the thread once the page being drawn is done.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

protected:
    // Makes the whole result of one request (on the worker's thread); null posts nothing.
    using WorkFn = std::function<std::unique_ptr<CRVThumbItem>(const CRVThumbRequest&)>;
    CKTMakeThumbThread(std::shared_ptr<CRVThumbChannel> channel, WorkFn work, int);

private:
    std::shared_ptr<CRVThumbChannel> m_channel;
    std::thread m_thread;
};
