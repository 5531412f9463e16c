// pathwen-dump: the page walker's records of a PDF as JSON lines.
#include <fstream>
#include <iostream>

#include "DumpRunner.h"
#include "qxcommon/QXUtil.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the sole argument; next to others it goes to parseArguments like
    // any option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: pathwen-dump FILE.pdf [--password P] [--pages FROM-TO] [--mask M]\n";
        return 0;
    }
    PathwenDump::DumpOptions options;
    std::string error;
    if (!PathwenDump::parseArguments(args, options, error)) {
        std::cerr << "pathwen-dump: " << error << '\n';
        return 64;
    }
    std::string why;
    std::ifstream in;
    if (!QXCommonNS::QXUtil::openForReading(options.file, in, why)) {
        std::cerr << "pathwen-dump: cannot read " << options.file << ": " << why << '\n';
        return 66;
    }
    // Has to come before the first output to std::cout, since its effect is not portable once the
    // streams have been used; the earlier branches that print all return. Records go to stdout and
    // messages to stderr, so the output can be piped.
    std::ios::sync_with_stdio(false);
    const int status = PathwenDump::runDump(in, options, std::cout, error);
    if (status != 0) std::cerr << "pathwen-dump: " << options.file << ": " << error << '\n';
    return status;
}
