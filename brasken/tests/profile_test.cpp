/*
 * Checks how settings are stored in an INI file, first through the profile class and then through
 * the registry-like key class. Profile writes are collected in memory and reach the file on Flush
 * or when the object is destroyed, so the tests use inner blocks to force a write before reading
 * the file. Each test works in its own temporary folder. The key tests look mainly at status
 * codes: what a closed key, a missing value, a short buffer or a wrong type returns.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "brasken_common/CRVProfile.h"
#include "brasken/CRVRegKey.h"

namespace {

TEST(CRVProfileTest, NumbersAndTextsRoundTrip) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quorrel/Corvane.ini");
    {
        // The inner block matters: its end destroys the profile, and that writes the values a
        // second object then reads.
        CRVProfile profile(file);
        EXPECT_TRUE(profile.WriteProfileInt("general", "text_dpi", 300));
        EXPECT_TRUE(profile.WriteProfileInt("general", "color_image", 0xE6D8AD));
        // In an INI file an unquoted comma separates list entries, so this text checks that it
        // comes back as one string.
        EXPECT_TRUE(profile.WriteProfileString("general", "file_base", "a,b"));
    }
    CRVProfile profile(file);
    // The defaults passed here differ from the stored values, so a failed lookup cannot pass
    // unnoticed.
    EXPECT_EQ(profile.GetProfileInt("general", "text_dpi", 1), 300);
    EXPECT_EQ(profile.GetProfileInt("general", "color_image", 1), 0xE6D8AD);
    EXPECT_EQ(profile.GetProfileString("general", "file_base", "x"), "a,b");
    EXPECT_EQ(profile.GetProfileInt("general", "missing", 47), 47);
    EXPECT_EQ(profile.GetProfileInt("other", "text_dpi", 5), 5);
    // "a,b" is not a number, so the default is returned just as for a missing entry.
    EXPECT_EQ(profile.GetProfileInt("general", "file_base", 9), 9);

    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // QSettings writes the section "general" (registry keys ignore case) as [%General].
    EXPECT_TRUE(text.contains("[%General]"));
    // Colours are stored in decimal: 0xE6D8AD is 15128749.
    EXPECT_TRUE(text.contains("color_image=15128749"));
}

// A file left by an earlier run, not cached by this process's settings objects.
TEST(CRVProfileTest, TheGeneralSectionOfAnEarlierRunIsRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Corvane.ini");
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[%General]\ntext_dpi=150\n\n[area]\nx=3\n");
    }
    CRVProfile profile(file);
    EXPECT_EQ(profile.GetProfileInt("general", "text_dpi", 1), 150);
    // Section names ignore case, so both spellings reach the same entry.
    EXPECT_EQ(profile.GetProfileInt("General", "text_dpi", 1), 150);
    EXPECT_EQ(profile.GetProfileInt("area", "x", 1), 3);
    // Writing it again keeps one section.
    EXPECT_TRUE(profile.WriteProfileInt("general", "text_dpi", 200));
    // Without the flush the new value would still be only in memory when the file is opened below.
    EXPECT_TRUE(profile.Flush());
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll().count("[%General]"), 1);
    EXPECT_EQ(profile.GetProfileInt("general", "text_dpi", 1), 200);
}

// Many writes reach the file together at Flush(); values written again unchanged leave the file
// as it was (not even rewritten).
TEST(CRVProfileTest, WritesGoToTheFileOnceAndOnlyWhenSomethingChanged) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Corvane.ini");
    CRVProfile profile(file);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(profile.WriteProfileInt("general", QString("v%1").arg(i), i));
    EXPECT_TRUE(profile.WriteProfileString("general", "file_base", "img"));
    // Nothing is on disk yet, although the next line can already read a value back from the
    // pending writes.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(profile.GetProfileInt("general", "v7", -1), 7);
    EXPECT_TRUE(profile.HasPendingWrites());
    ASSERT_TRUE(profile.Flush());
    EXPECT_FALSE(profile.HasPendingWrites());
    ASSERT_TRUE(QFile::exists(file));

    // Mark the file: a rewrite would drop the line.
    {
        // QSettings does not keep comments when it writes a file, so this line survives only if
        // the file is left alone.
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n; kept\n");
    }
    CRVProfile again(file);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(again.WriteProfileInt("general", QString("v%1").arg(i), i));
    // The section is spelled with a capital here and must still count as the same, unchanged
    // entry.
    EXPECT_TRUE(again.WriteProfileString("General", "file_base", "img"));
    EXPECT_FALSE(again.HasPendingWrites());
    EXPECT_TRUE(again.Flush());
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("; kept"));
    }

    // One change: written when the profile goes.
    {
        CRVProfile changed(file);
        EXPECT_TRUE(changed.WriteProfileInt("general", "v3", 33));
        EXPECT_TRUE(changed.HasPendingWrites());
    }
    // A fresh object reads the value, which shows that the destructor above wrote it.
    EXPECT_EQ(CRVProfile(file).GetProfileInt("general", "v3", -1), 33);
}

TEST(CRVProfileTest, DefaultLocationIsUnderTheCompanyFolder) {
    EXPECT_TRUE(CRVProfile::defaultFilePath().endsWith("/Quorrel/Corvane.ini"));
}

TEST(CRVRegKeyTest, ReadsAndWrites) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.ini");
    CRVRegKey key;
    // Open does not create a key, and after it fails the object has no handle, so the write below
    // is refused. Create makes the key.
    EXPECT_EQ(key.Open(file, "Software\\Corvane"), CRVRegKey::FileNotFound);
    EXPECT_EQ(key.Write("x", QString("abc")), CRVRegKey::InvalidHandle);
    ASSERT_EQ(key.Create(file, "Software\\Corvane"), CRVRegKey::Success);
    EXPECT_EQ(key.Write("text", QString("abc")), CRVRegKey::Success);
    EXPECT_EQ(key.Write("number", uint32_t(0xFFFFFFFF)), CRVRegKey::Success);
    // The zero byte in the middle shows that a block is stored by its given length and not cut off
    // like a C string.
    const char block[] = {1, 2, 0, 3};
    EXPECT_EQ(key.Write("block", block, 4), CRVRegKey::Success);
    EXPECT_EQ(key.Write("long", QString(150, 'x')), CRVRegKey::Success);
    EXPECT_EQ(key.Write("fits", QString(99, 'y')), CRVRegKey::Success);
    // Closing a key that is already closed must do no harm.
    key.Close();
    key.Close();

    CRVRegKey reader;
    // Forward slashes reach the key that was created with a backslash.
    ASSERT_EQ(reader.Open(file, "Software/Corvane"), CRVRegKey::Success);
    QString text;
    EXPECT_EQ(reader.Read("text", text), CRVRegKey::Success);
    EXPECT_EQ(text, "abc");
    uint32_t size = 0;
    // A null buffer only asks for the size, counted in bytes: three characters and the terminator
    // at 2 bytes each make 8.
    EXPECT_EQ(reader.Read("text", nullptr, size), CRVRegKey::Success);
    EXPECT_EQ(size, 8u);
    uint32_t number = 0;
    EXPECT_EQ(reader.Read("number", number), CRVRegKey::Success);
    EXPECT_EQ(number, 0xFFFFFFFFu);
    char out[4] = {};
    // Two bytes are too few for the block of four. The call reports MoreData and sets size to 4,
    // so the repeated call succeeds without further preparation.
    size = 2;
    EXPECT_EQ(reader.Read("block", out, size), CRVRegKey::MoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(reader.Read("block", out, size), CRVRegKey::Success);
    EXPECT_EQ(QByteArray(out, 4), QByteArray(block, 4));
    text = "unchanged";
    // Reading into a QString has an upper length: 150 characters are refused and the target keeps
    // its old value, while 99 still fit.
    EXPECT_EQ(reader.Read("long", text), CRVRegKey::MoreData);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(reader.Read("fits", text), CRVRegKey::Success);
    EXPECT_EQ(text.size(), 99);
    EXPECT_EQ(reader.Read("missing", text), CRVRegKey::FileNotFound);
    // The entry exists but holds text, so asking for a number gives InvalidData rather than
    // FileNotFound.
    EXPECT_EQ(reader.Read("text", number), CRVRegKey::InvalidData);

    // A copy shares the open key; closing one leaves the other usable.
    CRVRegKey copy = reader;
    reader.Close();
    EXPECT_EQ(copy.Read("text", text), CRVRegKey::Success);
    EXPECT_EQ(reader.Read("text", text), CRVRegKey::InvalidHandle);
}

} // namespace
