/*
 * Draws random bytes from the kernel and shapes sixteen of them into a UUID text.
 */
#include "QXRandom.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <sys/random.h>

namespace QXCommonNS::detail {

bool fillRandom(void* buffer, std::size_t size) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t got = getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // getrandom may deliver fewer bytes than asked for, so the loop goes on behind those
        // already filled.
        p += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string makeRandomUUID() {
    uint8_t b[16];
    if (!fillRandom(b, sizeof b)) return {};
    // Only the upper bits are replaced: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in the
    // variant byte below.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

} // namespace QXCommonNS::detail
