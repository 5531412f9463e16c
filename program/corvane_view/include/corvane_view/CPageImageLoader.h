// Draws page images on a worker thread of its own, one request at a time: a new request
// replaces one not yet started, and each finished image is handed back on the owner's thread
// through imageReady. Destroying the loader waits for the image being drawn.
#pragma once

#include "corvane_view_export.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <QImage>
#include <QObject>
#include <QRect>

namespace CorvaneView {

// A page image: the document it was drawn from, the page (zero-based), its rotation, the
// resolution, and the part of the page image drawn (pixels at that resolution; null for the
// whole page).
struct CORVANE_VIEW_EXPORT PageImageKey {
    quint64 document = 0;
    int page = -1;
    int degrees = 0;
    double dpi = 0;
    QRect clip;
    bool operator==(const PageImageKey&) const = default;
};

class CORVANE_VIEW_EXPORT CPageImageLoader : public QObject {
    Q_OBJECT
public:
    // render: draws a page image; called on the worker thread only.
    using RenderFunction = std::function<bool(const PageImageKey& key, QImage& image)>;
    explicit CPageImageLoader(RenderFunction render, QObject* parent = nullptr);
    ~CPageImageLoader() override;

    void Request(const PageImageKey& key);
    // Forgets a request not yet started.
    void CancelPending();
    // A request is waiting or being drawn.
    bool IsBusy() const;

signals:
    // image is null when the page could not be drawn.
    void imageReady(const CorvaneView::PageImageKey& key, const QImage& image);

private:
    void Run();

    RenderFunction m_render;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<PageImageKey> m_pending;
    bool m_drawing = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace CorvaneView
