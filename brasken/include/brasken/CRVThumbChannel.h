// The link between one thumbnail control and the worker threads that render its pictures.
//
// The control (on the window's thread) hands out requests for the entries it wants drawn
// and tells which positions are in view; a worker takes requests, shown ones first, renders
// a copy of what each request carries (never the control's entries, which the window may
// change at any time) and posts the result back. Results are queued here and the control
// is told to collect them with a queued call, so nothing of the control runs on a worker.
//
// Every control has its own channel: closing one drops its own pending results only.
// All members are thread-safe.
#pragma once

#include "brasken_export.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QMetaMethod>
#include <QSize>
#include <QVariant>

#include "brasken/CRVThumbData.h"

class QObject;

// What a worker needs to render one entry: a copy, taken on the window's thread.
struct BRASKEN_EXPORT CRVThumbRequest {
    uint64_t requestNo = 0; // the entry's request number, echoed in the result
    int index = -1;         // 0-based position in the control's list when requested
    int page = 0;           // 1-based page (or item) number
    QSize size;             // pixel size the picture is shown at
    int rotation = 0;       // degrees clockwise
    QVariant data;          // anything further a derived control hands its worker
};

class BRASKEN_EXPORT CRVThumbChannel {
public:
    // receiver's slot (no arguments) gets a queued call whenever results wait to be taken; a
    // receiver without that slot takes them when it likes.
    explicit CRVThumbChannel(QObject* receiver, const char* slot = "collectResults()");
    ~CRVThumbChannel();
    CRVThumbChannel(const CRVThumbChannel&) = delete;
    CRVThumbChannel& operator=(const CRVThumbChannel&) = delete;

    // --- Window side.
    // Replaces the waiting requests (those a worker has taken or answered are not asked for
    // again until their results are collected).
    void SetRequests(std::vector<CRVThumbRequest> requests);
    // The 0-based positions in view; their requests go first.
    void SetShowThumb(int first, int last);
    // Pauses or resumes handing out requests; purge drops the waiting ones.
    void SetRunning(bool run, bool purge);
    // Drops the waiting requests and the results not yet collected.
    void Clear();
    // Takes every result waiting for the control.
    std::vector<std::unique_ptr<CRVThumbItem>> TakeResults();
    // The control is going away: its results are dropped, later ones refused, and workers
    // waiting for a request are released.
    void Close();

    // --- Worker side.
    // Waits until a request can be handed out (the worker sleeps while there is none);
    // false once the channel is closed or stopped.
    bool WaitRequest(CRVThumbRequest& out);
    // The same without waiting: false when nothing is to be done now.
    bool TryRequest(CRVThumbRequest& out);
    // Hands a result to the control; dropped (and freed) when the channel is closed.
    void Post(std::unique_ptr<CRVThumbItem> item);
    // The positions in view, read under the lock.
    void GetShowThumb(int& first, int& last) const;
    // Releases every waiting worker (the program's worker is being stopped).
    void Stop();
    // A new worker takes over after Stop: requests are handed out again. A closed channel
    // stays closed.
    void Restart();
    bool IsClosed() const;

    // Requests waiting to be handed out.
    size_t PendingCount() const;

private:
    bool takeLocked(CRVThumbRequest& out);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QObject* m_receiver; // null once closed
    QMetaMethod m_notify;
    bool m_stopped = false;
    bool m_running = true;
    bool m_notifyPosted = false;
    int m_first = 0;
    int m_last = -1;

    // Waiting requests in the order given, with a cursor past those taken: each request is
    // passed over once by the cursor, and the shown ones are found through their position.
    std::vector<CRVThumbRequest> m_pending;
    std::vector<bool> m_taken;
    size_t m_cursor = 0;
    size_t m_left = 0;
    std::unordered_map<int, size_t> m_slotOfIndex;
    // Requests taken by a worker or answered and not yet collected.
    std::unordered_set<uint64_t> m_busy;

    std::deque<std::unique_ptr<CRVThumbItem>> m_results;
};
