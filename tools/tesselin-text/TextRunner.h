// Runs the layout analyser on a PDF and writes the analysed text in reading order.
#pragma once

#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace TesselinText {

struct TextOptions {
    std::string file;
    std::optional<std::string> password;
    int firstPage = 1;
    int lastPage = 0;   // 0: the last page of the document
    bool boxes = false; // bands, sections and frames marked with their rectangles
    bool bands = false; // running headers and footers found across the pages, read first and last
};

// Parses "file [--password P] [--pages FROM-TO] [--bands] [--boxes]" ("--pages N" is one page). False with a
// message for anything else.
bool parseArguments(const std::vector<std::string>& args, TextOptions& options, std::string& error);

// 0 when the analysis completes and its text is written; otherwise non-zero with a one-line
// message in `error` (and nothing written).
int runText(std::istream& in, const TextOptions& options, std::ostream& out, std::string& error);

} // namespace TesselinText
