#include <gtest/gtest.h>

#include "JsonLine.h"

TEST(JsonLine, FormatsNumbers)
{
    EXPECT_EQ(PathwenDump::JsonLine::number(100.0), "100");
}
