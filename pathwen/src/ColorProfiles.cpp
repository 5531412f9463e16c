#include "ColorProfiles.h"

#include <lcms2.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "qxcommon/QXModule.h"

namespace Pathwen {

namespace {

constexpr std::uintmax_t MaxProfileSize = 16u << 20;

// The bytes of an ICC profile file, or empty when it is missing, too large or not a profile.
std::string readProfile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || size > MaxProfileSize) return {};
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return {};
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!profile) return {};
    cmsCloseProfile(profile);
    return bytes;
}

std::string makeSRGB() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile) return {};
    cmsUInt32Number size = 0;
    std::string bytes;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

// Made once: Little CMS builds the same profile every time, at about a million instructions
// for each document opened.
const std::string& builtInSRGB() {
    static const std::string bytes = makeSRGB();
    return bytes;
}

void profileMarker() {}

// Where this code was loaded from stays so while it runs: found once.
std::filesystem::path findModuleFolder() {
    const std::optional<std::string> loaded = QXCommonNS::loadedFileOf(reinterpret_cast<const void*>(&profileMarker));
    if (!loaded) return {};
    // The executable, when it holds this code, has no name of its own here (its caller's name for
    // it could be relative to any folder).
    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(loaded->empty() ? "/proc/self/exe" : *loaded, ec);
    if (ec) return {};
    return file.parent_path();
}

} // namespace

std::filesystem::path ColorProfiles::moduleFolder() {
    static const std::filesystem::path folder = findModuleFolder();
    return folder;
}

void ColorProfiles::reset() {
    m_rgb.reset();
    m_cmyk.reset();
    m_rgbFromFile = false;
}

void ColorProfiles::load(const std::filesystem::path& folder) {
    reset();
    std::string rgb, cmyk;
    if (!folder.empty()) {
        rgb = readProfile(folder / RgbProfileName);
        cmyk = readProfile(folder / CmykProfileName);
    }
    m_rgbFromFile = !rgb.empty();
    if (rgb.empty()) rgb = builtInSRGB();
    if (!rgb.empty()) m_rgb = std::make_unique<std::istringstream>(std::move(rgb));
    if (!cmyk.empty()) m_cmyk = std::make_unique<std::istringstream>(std::move(cmyk));
}

} // namespace Pathwen
