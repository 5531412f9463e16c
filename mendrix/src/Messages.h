// The table of finding codes with their English and Japanese texts (UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>

namespace QXPDFFixUpNS {

struct MessageText {
    int32_t code;
    const char* english;
    const char* japanese;
};

// Every code in ascending order.
const MessageText* messageTable(size_t& count);
// The texts of a code; null for a code outside the table.
const MessageText* findMessage(int32_t code);

} // namespace QXPDFFixUpNS
