// Helpers of the test-support tests: reopening bytes with QPDF, running outside checkers.
#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "testsupport/TempDir.h"

// The QPDF keeps its own copy of the bytes.
inline std::unique_ptr<QPDF> openPdf(const std::string& bytes, const char* password = nullptr) {
    auto* buffer = new Buffer(bytes.size());
    std::memcpy(buffer->getBuffer(), bytes.data(), bytes.size());
    auto input = std::make_shared<BufferInputSource>("generated.pdf", buffer, true);
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processInputSource(input, password);
    return pdf;
}

inline bool haveTool(const char* path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Runs tool on the PDF and returns its exit status and standard output. The command line holds
// only our own temporary paths and fixed options.
struct ToolResult {
    int status = -1;
    std::string output;
};

inline ToolResult runTool(const std::string& tool, const std::string& options, const std::string& pdf,
                          const std::string& trailing = "") {
    testsupport::TempDir dir;
    auto in = dir.write("in.pdf", pdf);
    auto out = dir.file("out.txt");
    std::string command = tool + " " + options + " '" + in.string() + "' " + trailing + " > '" + out.string() +
                          "' 2>/dev/null";
    ToolResult result;
    result.status = std::system(command.c_str());
    std::ifstream file(out, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return result;
}
