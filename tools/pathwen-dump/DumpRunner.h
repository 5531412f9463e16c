// Walks a PDF with the page walker and writes every record as a JSON line.
#pragma once

#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace PathwenDump {

struct DumpOptions {
    std::string file;
    std::optional<std::string> password;
    int firstPage = 1;
    int lastPage = 0; // 0: the last page of the document
    unsigned mask = 0x1D91A;
};

// Parses "file [--password P] [--pages FROM-TO] [--mask M]" ("--pages N" is one page; M is
// decimal or 0x hexadecimal). False with a message for anything else.
bool parseArguments(const std::vector<std::string>& args, DumpOptions& options, std::string& error);

// Page records first (in page order), then the document information, the outline table, the
// threads and the embedded files. 0 when the walk completes; otherwise non-zero with a one-line
// message in `error`.
int runDump(std::istream& in, const DumpOptions& options, std::ostream& out, std::string& error);

} // namespace PathwenDump
