/*
 * Holds the message table to exactly 226 entries, each with a non-empty English and Japanese text,
 * and prints the code of an entry that fails.
 */
#include <gtest/gtest.h>

#include "Messages.h"

namespace {

TEST(Messages, EveryCodeHasBothTexts) {
    size_t n = 0;
    const QXPDFFixUpNS::MessageText* table = QXPDFFixUpNS::messageTable(n);
    EXPECT_EQ(n, 226u);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_NE(table[i].english[0], '\0') << table[i].code;
        EXPECT_NE(table[i].japanese[0], '\0') << table[i].code;
    }
}

} // namespace
