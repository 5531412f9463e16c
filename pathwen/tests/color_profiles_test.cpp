// The colour profiles read from the walker's folder, and the built-in sRGB profile.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <iterator>
#include <string>

#include <testsupport/TempDir.h>

#include <ColorProfiles.h>

namespace {

// The first save, without a buffer, only asks for the size; the second fills the string. The
// profile is closed here, so callers can pass a newly created handle straight in.
std::string profileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A null stream reads as an empty string, so a profile that was not loaded fails the comparison
// instead of crashing the test.
std::string readAll(std::istream* in) {
    return in ? std::string(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()) : std::string();
}

TEST(PathwenColorProfiles, FilesBesideTheLibrary) {
    testsupport::TempDir dir;
    const std::string rgb = profileBytes(cmsCreate_sRGBProfile());
    const std::string cmyk = profileBytes(cmsCreateLab4Profile(nullptr)); // any valid profile will do
    dir.write(Pathwen::ColorProfiles::RgbProfileName, rgb);
    dir.write(Pathwen::ColorProfiles::CmykProfileName, cmyk);
    Pathwen::ColorProfiles p;
    p.load(dir.path());
    EXPECT_TRUE(p.rgbFromFile());
    EXPECT_EQ(readAll(p.rgb()), rgb);
    EXPECT_EQ(readAll(p.cmyk()), cmyk);
}

// The RGB file is missing and the CMYK file is broken. RGB falls back to a built-in profile, while
// CMYK has no substitute and stays null.
TEST(PathwenColorProfiles, MissingOrBrokenFilesFallBack) {
    testsupport::TempDir dir;
    dir.write(Pathwen::ColorProfiles::CmykProfileName, "not an ICC profile");
    Pathwen::ColorProfiles p;
    p.load(dir.path());
    EXPECT_FALSE(p.rgbFromFile());
    const std::string builtIn = readAll(p.rgb());
    ASSERT_FALSE(builtIn.empty());
    // Opened again with Little CMS to show that the fallback is a real profile with RGB data, not
    // just some bytes.
    cmsHPROFILE profile = cmsOpenProfileFromMem(builtIn.data(), static_cast<cmsUInt32Number>(builtIn.size()));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
    cmsCloseProfile(profile);
    EXPECT_EQ(p.cmyk(), nullptr);

    // An empty path stands for no folder at all; the built-in RGB profile must be there even then.
    Pathwen::ColorProfiles none;
    none.load({});
    EXPECT_NE(none.rgb(), nullptr);
}

// The walker's code is linked into this test, so its module is the test executable.
TEST(PathwenColorProfiles, ModuleFolderHoldsTheCodeThatRuns) {
    const auto folder = Pathwen::ColorProfiles::moduleFolder();
    ASSERT_FALSE(folder.empty());
    // On Linux this link leads to the running binary; canonical resolves it, so the real folder is
    // compared.
    EXPECT_EQ(folder, std::filesystem::canonical("/proc/self/exe").parent_path());
}

} // namespace
