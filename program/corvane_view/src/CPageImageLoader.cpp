#include "corvane_view/CPageImageLoader.h"

#include <exception>

#include <QMetaObject>
#include <QtGlobal>

namespace CorvaneView {

CPageImageLoader::CPageImageLoader(RenderFunction render, QObject* parent)
    : QObject(parent), m_render(std::move(render)) {
    qRegisterMetaType<CorvaneView::PageImageKey>("CorvaneView::PageImageKey");
    m_thread = std::thread([this] { Run(); });
}

CPageImageLoader::~CPageImageLoader() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CPageImageLoader::Request(const PageImageKey& key) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = key;
    }
    m_wake.notify_all();
}

void CPageImageLoader::CancelPending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.reset();
}

bool CPageImageLoader::IsBusy() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawing || m_pending.has_value();
}

void CPageImageLoader::Run() {
    for (;;) {
        PageImageKey key;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
            if (m_stop) return;
            key = *m_pending;
            m_pending.reset();
            m_drawing = true;
        }
        QImage image;
        // The thread's boundary: a page that fails to draw is posted empty, as a failed drawing
        // is, and said on the log.
        try {
            if (!m_render || !m_render(key, image)) image = QImage();
        } catch (const std::exception& e) {
            qWarning("page %d not drawn: %s", key.page + 1, e.what());
            image = QImage();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_drawing = false;
            if (m_stop) return;
        }
        // Posted to the owner's thread; dropped with the loader if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, key, image] { emit imageReady(key, image); }, Qt::QueuedConnection);
    }
}

} // namespace CorvaneView
