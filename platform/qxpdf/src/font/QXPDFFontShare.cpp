#include "qxpdf/QXPDFFontShare.h"

#include <atomic>
#include <charconv>
#include <map>
#include <random>

#include "QXPDFFontImpl.h"
#include "qxpdf/QXPDFFont.h"

namespace QXPDFNS {

namespace {

uint64_t processSecret() {
    static const uint64_t secret = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device()) ^ (uint64_t(device()) << 16);
    }();
    return secret;
}

// The living shares by serial; a share removes itself when it goes.
struct Registry {
    std::mutex mutex;
    std::map<uint64_t, std::weak_ptr<QXPDFFontShare>> shares;
    uint64_t next = 1;
};

Registry& registry() {
    static Registry* r = new Registry(); // outlives shares destroyed at exit
    return *r;
}

bool readNumber(std::string_view& text, uint64_t& out, int base) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out, base);
    if (ec != std::errc() || p == text.data()) return false;
    text.remove_prefix(size_t(p - text.data()));
    if (!text.empty()) {
        if (text.front() != ':') return false;
        text.remove_prefix(1);
    }
    return true;
}

// Roughly what a font keeps: its tables, and its program until the program is opened (an
// opened program holds about as much).
size_t footprint(const QXPDFFontImpl& f) {
    return sizeof(QXPDFFontImpl) + f.programData.size() + f.cidWidths.size() * sizeof(QXPDFFontImpl::WidthRange) +
           f.cidVertical.size() * sizeof(QXPDFFontImpl::VerticalRange) + f.cidToGid.size() * sizeof(uint16_t);
}

} // namespace

std::shared_ptr<QXPDFFontShare> QXPDFFontShare::create() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::shared_ptr<QXPDFFontShare> share(new QXPDFFontShare(r.next++));
    r.shares.emplace(share->m_serial, share);
    return share;
}

QXPDFFontShare::QXPDFFontShare(uint64_t serial) : m_serial(serial) {}

QXPDFFontShare::~QXPDFFontShare() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.shares.erase(m_serial);
}

std::string QXPDFFontShare::entryValue(int objectNumber, int generation) const {
    char secret[17];
    auto end = std::to_chars(secret, secret + 16, processSecret(), 16).ptr;
    return std::string(secret, end) + ":" + std::to_string(m_serial) + ":" + std::to_string(objectNumber) + ":" +
           std::to_string(generation);
}

std::shared_ptr<QXPDFFontShare> QXPDFFontShare::find(std::string_view value, uint64_t& sourceFont) {
    uint64_t secret = 0, serial = 0, object = 0, generation = 0;
    if (!readNumber(value, secret, 16) || secret != processSecret() || !readNumber(value, serial, 10) ||
        !readNumber(value, object, 10) || !readNumber(value, generation, 10) || !value.empty() ||
        object > 0xFFFFFFFFu || generation > 0xFFFFFFFFu)
        return nullptr;
    sourceFont = (object << 32) | generation;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.shares.find(serial);
    return it == r.shares.end() ? nullptr : it->second.lock();
}

QXCommonNS::QXPtr<QXPDFFont> QXPDFFontShare::font(uint64_t sourceFont,
                                                  const std::function<QXCommonNS::QXPtr<QXPDFFont>()>& make) {
    // Made under the lock: a font is read once, whichever copy asks first.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_fonts.find(sourceFont);
    if (it != m_fonts.end()) return it->second;
    QXCommonNS::QXPtr<QXPDFFont> f = make();
    if (!f || f->getType() == QXPDFFontType::Type3) return f;
    // The copy that made it may close before others use it: what the font reads from its
    // document later (a CID font's program) is read now.
    f->impl().readProgramData();
    if (f->impl().descendant) f->impl().descendant->impl().readProgramData();
    const size_t bytes = footprint(f->impl()) + (f->impl().descendant ? footprint(f->impl().descendant->impl()) : 0);
    if (m_bytes + bytes > kMaxBytes) {
        m_fonts.clear();
        m_bytes = 0;
    }
    m_fonts.emplace(sourceFont, f);
    m_bytes += bytes;
    return f;
}

size_t QXPDFFontShare::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fonts.size();
}

} // namespace QXPDFNS
