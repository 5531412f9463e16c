/*
 * Checks how extraction options and colours travel to and from the settings file, and which
 * separators and leading texts the validators accept. The profile tests share the fixture's host:
 * SaveProfile writes to the profile it hands out, and LoadProfile reads that profile into separate
 * objects. Options keep their current value where the profile has none or holds a refused one,
 * whereas colours fall back to their default. The validator test needs no host and calls static
 * functions directly.
 */
#include "ModelFixture.h"

#include <QFile>

#include "brasken_common/CRVProfile.h"

namespace Tallowin::test {
namespace {

using OptionsProfile = ModelTest;

TEST_F(OptionsProfile, RoundTripThroughTheSettingsFile) {
    CGleanerTemplate rich;
    fillRichTemplate(rich);
    ASSERT_TRUE(rich.option.SaveProfile(host->GetProfile()));
    ASSERT_TRUE(rich.color.SaveProfile(host->GetProfile()));

    // The loaded objects start from the defaults, so a field lost on the way shows up wherever
    // rich holds something else.
    CGleanerOption options;
    options.LoadProfile(host->GetProfile());
    CGleanerOption expected = rich.option;
    // The export range and the omission check live only in documents.
    expected.exp_pageno_mode = 0;
    expected.exp_pageno_top = 0;
    expected.exp_pageno_end = 0;
    expected.exp_text_emphasis = 0;
    EXPECT_TRUE(options == expected);
    CGleanerColor colors;
    colors.LoadProfile(host->GetProfile());
    EXPECT_TRUE(colors == rich.color);
}

TEST_F(OptionsProfile, MissingValuesKeepOptionsButResetColours) {
    CGleanerOption options;
    // 250 and "keep" differ from the defaults 400 and "img", so a reset would be noticed.
    options.text_dpi = 250;
    options.file_base = "keep";
    options.LoadProfile(host->GetProfile());
    EXPECT_EQ(options.text_dpi, 250);
    EXPECT_EQ(options.file_base, "keep");
    CGleanerColor colors;
    colors.color_image = 1;
    colors.LoadProfile(host->GetProfile());
    EXPECT_EQ(colors.color_image, 0xE6D8ADu);
}

TEST_F(OptionsProfile, UnsafeValuesInTheSettingsFileAreIgnored) {
    CRVProfile& profile = host->GetProfile();
    // A refused value leaves its own field at the default without spoiling the rest: jpeg_quality
    // 60 is taken in the same load. text_ocr 5 is folded to 1.
    profile.WriteProfileInt("general", "text_dpi", 0);
    profile.WriteProfileString("general", "file_base", "../../etc/x");
    profile.WriteProfileString("general", "file_sep1", "/");
    profile.WriteProfileString("general", "file_sep2", "--");
    profile.WriteProfileInt("general", "file_number_digits", 100000);
    profile.WriteProfileInt("general", "jpeg_quality", 60);
    profile.WriteProfileInt("general", "text_ocr", 5);
    CGleanerOption options;
    options.LoadProfile(host->GetProfile());
    EXPECT_EQ(options.text_dpi, 400);
    EXPECT_EQ(options.file_base, "img");
    EXPECT_EQ(options.file_sep1, "-");
    EXPECT_EQ(options.file_sep2, "-");
    EXPECT_EQ(options.file_number_digits, 3);
    EXPECT_EQ(options.jpeg_quality, 60);
    EXPECT_EQ(options.text_ocr, 1);
}

TEST_F(OptionsProfile, TheProfileHoldsNoDocumentSecrets) {
    GetGleanerAppData().password = "s3cret-pass";
    ASSERT_TRUE(GetGleanerOption().SaveProfile(host->GetProfile()));
    ASSERT_TRUE(GetGleanerColor().SaveProfile(host->GetProfile()));
    ASSERT_TRUE(host->GetProfile().Flush()); // what was saved reaches the file
    QFile ini(host->GetProfile().filePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_FALSE(text.contains("s3cret-pass"));
    // Shows that the options did reach the file; an empty file would pass the two absence checks
    // around it.
    EXPECT_TRUE(text.contains("text_dpi=400"));
    EXPECT_FALSE(text.contains("exp_pageno_mode"));
}

TEST(OptionValidation, SeparatorsAndLeadingText) {
    for (const char* ok : {"-", ".", "0", "@", "Z", "_", "`", "a", "~"}) EXPECT_TRUE(CGleanerOption::IsValidSeparator(ok)) << ok;
    EXPECT_TRUE(CGleanerOption::IsValidSeparator(""));
    for (const char* bad : {"--", "/", "\\", " ", "!", ":", "*", "?", "|"}) EXPECT_FALSE(CGleanerOption::IsValidSeparator(bad)) << bad;
    // The fullwidth hyphen is a single character, so a check of the length alone would let it
    // through.
    EXPECT_FALSE(CGleanerOption::IsValidSeparator(QString::fromUtf8("－")));
    for (const char* ok : {"", "img", "a.b", "画像"}) EXPECT_TRUE(CGleanerOption::IsValidFileBase(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"a/b", "a\\b", "..", "x..y", "tab\there"}) EXPECT_FALSE(CGleanerOption::IsValidFileBase(bad)) << bad;
    EXPECT_TRUE(CGleanerOption::IsValidFileBase(QString(32, 'x')));
    EXPECT_FALSE(CGleanerOption::IsValidFileBase(QString(33, 'x')));
}

} // namespace
} // namespace Tallowin::test
