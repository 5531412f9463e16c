// The colour profiles handed to the PDF layer: "sRGB2014.icc" (output RGB) and
// "JapanColor2001Coated.icc" (input CMYK), read from the folder of the code that runs (this library,
// or the executable that holds its code).
#pragma once

#include <filesystem>
#include <istream>
#include <memory>

namespace Pathwen {

class ColorProfiles {
public:
    // Reads the profiles from `folder`. A missing or unreadable RGB profile is replaced by an
    // sRGB profile made in memory; a missing CMYK profile stays unset (the PDF layer then
    // converts CMYK by the device formula). Files that are not ICC profiles count as missing.
    void load(const std::filesystem::path& folder);
    // The folder of the shared library or the executable that holds this code; empty when it
    // cannot be found.
    static std::filesystem::path moduleFolder();

    // Streams for the PDF layer; null when unset. They live as long as this object.
    std::istream* rgb() const { return m_rgb.get(); }
    std::istream* cmyk() const { return m_cmyk.get(); }
    // Whether the RGB profile came from the file (false: the built-in sRGB profile).
    bool rgbFromFile() const { return m_rgbFromFile; }

    void reset();

    static constexpr const char* RgbProfileName = "sRGB2014.icc";
    static constexpr const char* CmykProfileName = "JapanColor2001Coated.icc";

private:
    std::unique_ptr<std::istream> m_rgb;
    std::unique_ptr<std::istream> m_cmyk;
    bool m_rgbFromFile = false;
};

} // namespace Pathwen
