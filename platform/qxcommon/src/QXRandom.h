// Random bytes from the kernel, for names that must not be guessed.
#pragma once

#include <cstddef>
#include <string>

namespace QXCommonNS::detail {

// Fills buffer; false when the kernel gives no randomness.
bool fillRandom(void* buffer, std::size_t size);
// A random (version 4) UUID in its 36-character lower-case form; empty on failure.
std::string makeRandomUUID();

} // namespace QXCommonNS::detail
