// A font file read with FreeType: names, glyph ids and metrics in 1/1000 em.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

class FontFile {
public:
    explicit FontFile(const std::filesystem::path& file); // throws std::runtime_error
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const std::string& bytes() const { return *bytes_; }
    std::string postScriptName() const;
    bool hasTrueTypeOutlines() const; // a glyf table, as /FontFile2 needs

    unsigned glyphFor(char32_t c) const; // 0 when the font lacks it
    double advance(unsigned glyph) const;
    double ascent() const;
    double descent() const;
    double capHeight() const;
    double bbox(int i) const; // 0..3: xMin yMin xMax yMax

private:
    struct Face;
    std::shared_ptr<const std::string> bytes_;
    std::unique_ptr<Face> face_;
};

} // namespace testsupport
