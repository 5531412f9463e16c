/*
 * Hands thumbnail requests to worker threads and their results back to a receiver, with the queue
 * and the results behind one mutex. SetRequests fills the queue, workers take from it with
 * WaitRequest or TryRequest and give items to Post, which queues a call to the receiver's slot;
 * TakeResults then collects them. A request number stays in m_busy from being taken until its
 * result is collected or cleared, so SetRequests doesn't queue it again meanwhile.
 */
#include "brasken/CRVThumbChannel.h"

#include <QMetaObject>
#include <QObject>

CRVThumbChannel::CRVThumbChannel(QObject* receiver, const char* slot) : m_receiver(receiver) {
    if (receiver && slot) {
        // Without a matching slot m_notify stays invalid, and results wait for TakeResults with no
        // call.
        const int index = receiver->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(slot).constData());
        if (index >= 0) m_notify = receiver->metaObject()->method(index);
    }
}

CRVThumbChannel::~CRVThumbChannel() = default;

void CRVThumbChannel::SetRequests(std::vector<CRVThumbRequest> requests) {
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_slotOfIndex.clear();
        for (CRVThumbRequest& r : requests) {
            if (m_busy.count(r.requestNo)) continue;
            m_slotOfIndex[r.index] = m_pending.size();
            m_pending.push_back(std::move(r));
        }
        // Taken entries are flagged rather than removed, so the slots in m_slotOfIndex stay valid.
        m_taken.assign(m_pending.size(), false);
        m_cursor = 0;
        m_left = m_pending.size();
    }
    m_wake.notify_all();
}

void CRVThumbChannel::SetShowThumb(int first, int last) {
    {
        std::lock_guard lock(m_mutex);
        m_first = first;
        m_last = last;
    }
    m_wake.notify_all();
}

void CRVThumbChannel::GetShowThumb(int& first, int& last) const {
    std::lock_guard lock(m_mutex);
    first = m_first;
    last = m_last;
}

void CRVThumbChannel::SetRunning(bool run, bool purge) {
    {
        std::lock_guard lock(m_mutex);
        // Pausing leaves workers waiting instead of ending them; a purge drops only requests not
        // yet taken.
        m_running = run;
        if (purge) {
            m_pending.clear();
            m_taken.clear();
            m_slotOfIndex.clear();
            m_cursor = 0;
            m_left = 0;
        }
    }
    m_wake.notify_all();
}

void CRVThumbChannel::Clear() {
    // Declared outside the locked block so that the items are destroyed after the mutex is
    // released.
    std::deque<std::unique_ptr<CRVThumbItem>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_taken.clear();
        m_slotOfIndex.clear();
        m_cursor = 0;
        m_left = 0;
        for (const auto& item : m_results) m_busy.erase(item->requestNo);
        dropped.swap(m_results);
    }
}

std::vector<std::unique_ptr<CRVThumbItem>> CRVThumbChannel::TakeResults() {
    std::vector<std::unique_ptr<CRVThumbItem>> out;
    std::lock_guard lock(m_mutex);
    // Reset under the same lock that empties m_results, so the next Post queues a new call.
    m_notifyPosted = false;
    out.reserve(m_results.size());
    for (auto& item : m_results) {
        m_busy.erase(item->requestNo);
        out.push_back(std::move(item));
    }
    m_results.clear();
    return out;
}

void CRVThumbChannel::Close() {
    std::deque<std::unique_ptr<CRVThumbItem>> dropped;
    {
        std::lock_guard lock(m_mutex);
        // With no receiver Post refuses items and Restart does nothing, so closing is final.
        m_receiver = nullptr;
        m_stopped = true;
        m_pending.clear();
        m_taken.clear();
        m_slotOfIndex.clear();
        m_left = 0;
        dropped.swap(m_results);
    }
    m_wake.notify_all();
}

void CRVThumbChannel::Stop() {
    {
        std::lock_guard lock(m_mutex);
        // Pending requests are kept for use after Restart.
        m_stopped = true;
    }
    m_wake.notify_all();
}

void CRVThumbChannel::Restart() {
    std::lock_guard lock(m_mutex);
    if (m_receiver) m_stopped = false;
}

bool CRVThumbChannel::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_receiver == nullptr;
}

size_t CRVThumbChannel::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_left;
}

// The caller holds m_mutex. With indexes 0 to 9 queued in order and 4 to 6 shown, requests leave
// as 4, 5, 6, then 0, 1, 2, 3, 7 and on.
bool CRVThumbChannel::takeLocked(CRVThumbRequest& out) {
    if (!m_running || m_left == 0) return false;
    size_t slot = m_pending.size();
    // Shown positions first; a range wider than the queue is left to the cursor.
    if (m_last >= m_first && size_t(m_last - m_first) < m_pending.size()) {
        for (int i = m_first; i <= m_last; ++i) {
            const auto it = m_slotOfIndex.find(i);
            if (it != m_slotOfIndex.end() && !m_taken[it->second]) {
                slot = it->second;
                break;
            }
        }
    }
    if (slot == m_pending.size()) {
        while (m_cursor < m_pending.size() && m_taken[m_cursor]) ++m_cursor;
        if (m_cursor == m_pending.size()) return false;
        slot = m_cursor;
    }
    m_taken[slot] = true;
    --m_left;
    // The index has to be read before the request is moved out.
    m_slotOfIndex.erase(m_pending[slot].index);
    out = std::move(m_pending[slot]);
    m_busy.insert(out.requestNo);
    return true;
}

bool CRVThumbChannel::WaitRequest(CRVThumbRequest& out) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Checked before the queue, so a stop wins over pending requests. The loop also covers
        // spurious wake-ups and requests another worker took first.
        if (m_stopped) return false;
        if (takeLocked(out)) return true;
        m_wake.wait(lock);
    }
}

bool CRVThumbChannel::TryRequest(CRVThumbRequest& out) {
    std::lock_guard lock(m_mutex);
    if (m_stopped) return false;
    return takeLocked(out);
}

void CRVThumbChannel::Post(std::unique_ptr<CRVThumbItem> item) {
    if (!item) return;
    std::lock_guard lock(m_mutex);
    // Refused once the control has closed; the item is freed on return.
    if (!m_receiver) return;
    m_results.push_back(std::move(item));
    // One queued call serves the results posted before the next TakeResults: three posts in a row
    // make one call.
    if (!m_notifyPosted && m_notify.isValid()) {
        m_notifyPosted = true;
        // Under the lock: Close (from the control's destructor) waits for it, so the
        // receiver is alive while the call is queued. The call carries nothing: the results
        // stay here, behind the lock, until the receiver takes them.
        m_notify.invoke(m_receiver, Qt::QueuedConnection);
    }
}
