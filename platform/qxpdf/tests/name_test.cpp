/*
 * Checks how a QXPDFName pairs its text with an enumeration value: a listed spelling gives its
 * enumerator and the enumerator gives the spelling back, an unlisted one is Unknown and compares
 * by text, and toString decodes the bytes as UTF-8, or as Latin-1 when they are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include "qxpdf/QXPDFLib.h"

using namespace QXPDFNS;

TEST(QXPDFName, KnownNamesCarryTheirEnumerationValue) {
    struct Case {
        const char* text;
        QXPDFNameEnum value;
    };
    const Case cases[] = {
        {"q", QXPDFNameEnum::q},
        {"Q", QXPDFNameEnum::Q},
        {"f*", QXPDFNameEnum::fStar},
        {"T*", QXPDFNameEnum::TStar},
        {"'", QXPDFNameEnum::Quote},
        {"\"", QXPDFNameEnum::DoubleQuote},
        {"Identity-H", QXPDFNameEnum::IdentityH},
        {"DeviceRGB", QXPDFNameEnum::DeviceRGB},
        {"D", QXPDFNameEnum::DecodeAbbrev},
    };
    for (const auto& c : cases) {
        QXPDFName n{std::string_view(c.text)};
        EXPECT_EQ(n.getEnum(), c.value) << c.text;
        EXPECT_EQ(QXPDFName(c.value).getText(), c.text);
    }
}

TEST(QXPDFName, UnknownNamesCompareByText) {
    QXPDFName a{std::string_view("Fm12")}, b{std::string_view("Fm12")}, c{std::string_view("Fm13")};
    EXPECT_EQ(a.getEnum(), QXPDFNameEnum::Unknown);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, QXPDFNameEnum::Unknown); // a named name is not "no name"
    EXPECT_EQ(QXPDFName(), QXPDFNameEnum::Unknown);
    EXPECT_TRUE(QXPDFName().isEmpty());
}

TEST(QXPDFName, TextFallsBackToLatin1ForInvalidUtf8) {
    EXPECT_EQ(QXPDFName(std::string_view("caf\xC3\xA9")).toString(), icu::UnicodeString(u"café"));
    // A lone E9 byte would open a three-byte UTF-8 sequence that never completes, so it is read as
    // Latin-1, where E9 is é.
    EXPECT_EQ(QXPDFName(std::string_view("caf\xE9")).toString(), icu::UnicodeString(u"café"));
}
