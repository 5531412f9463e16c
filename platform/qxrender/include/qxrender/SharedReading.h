// The toolkit's reading of one PDF, shared by the documents opened from one another, each of
// which may draw on a thread of its own, and with the caller that handed it over: the toolkit's
// objects are not safe to use from two threads at once, so every use goes through use(), one
// at a time, under the document's own lock, which the caller takes too.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "qxtoolkit/PtlPDFDocument.h"

namespace QXRenderNS {

class SharedReading {
public:
    explicit SharedReading(std::shared_ptr<QXToolkitNS::PtlPDFDocument> doc) : m_doc(std::move(doc)) {}
    SharedReading(const SharedReading&) = delete;
    SharedReading& operator=(const SharedReading&) = delete;

    // f(document)'s result, with no other use at the same time. f must not use the reading
    // again, and whatever of the toolkit's it made must be gone by its return.
    template <class F>
    decltype(auto) use(F&& f) {
        std::lock_guard<std::recursive_mutex> guard(m_doc->useLock());
        return std::forward<F>(f)(*m_doc);
    }

    // Whether Poppler was found unable to read the same bytes as a whole: the documents opened
    // from one another need not try again (on a damaged file each try takes seconds).
    bool popplerRefuses() const { return m_popplerRefuses.load(); }
    void setPopplerRefuses() { m_popplerRefuses = true; }

private:
    std::atomic<bool> m_popplerRefuses{false};
    const std::shared_ptr<QXToolkitNS::PtlPDFDocument> m_doc;
};

} // namespace QXRenderNS
