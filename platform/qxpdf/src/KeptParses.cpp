#include "KeptParses.h"

#include <deque>
#include <mutex>

#include "QXPDFDocData.h"

namespace QXPDFNS {

namespace {

struct Kept {
    std::shared_ptr<QXPDFDocData> doc;
    bool repair;
};

struct Store {
    std::mutex mutex;
    std::deque<Kept> docs; // oldest first
    size_t bytes = 0;
};

// Never destroyed: documents still kept at exit would otherwise be freed during static
// destruction, after what their fonts use (FreeType) may be gone.
Store& store() {
    static Store* s = new Store;
    return *s;
}

} // namespace

void KeptParses::keep(std::shared_ptr<QXPDFDocData> doc, bool repair) {
    if (!doc || !doc->bytes() || doc->bytes()->size() > kMaxBytes || !doc->readCleanly()) return;
    doc->setListener(nullptr, nullptr);
    std::deque<Kept> dropped; // freed outside the lock
    {
        Store& s = store();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.bytes += doc->bytes()->size();
        s.docs.push_back({std::move(doc), repair});
        while (int(s.docs.size()) > kMaxDocuments || s.bytes > kMaxBytes) {
            s.bytes -= s.docs.front().doc->bytes()->size();
            dropped.push_back(std::move(s.docs.front()));
            s.docs.pop_front();
        }
    }
}

std::shared_ptr<QXPDFDocData> KeptParses::take(const std::string& bytes, bool repair) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.docs.begin(); it != s.docs.end(); ++it) {
        if (it->repair != repair || *it->doc->bytes() != bytes) continue;
        std::shared_ptr<QXPDFDocData> doc = std::move(it->doc);
        s.bytes -= doc->bytes()->size();
        s.docs.erase(it);
        return doc;
    }
    return nullptr;
}

} // namespace QXPDFNS
