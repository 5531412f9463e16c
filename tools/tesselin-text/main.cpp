// tesselin-text: the text of a PDF as the layout analyser reads it, in reading order.
#include <fstream>
#include <iostream>

#include "TextRunner.h"
#include "qxcommon/QXUtil.h"

// The text goes to standard output and messages to standard error, so piped output holds text
// alone. runText's status becomes the exit status, beside 64 for bad arguments and 66 for an input
// that cannot be opened.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is honoured only as the sole argument; beside others it is refused as an unknown
    // option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: tesselin-text FILE.pdf [--password P] [--pages FROM-TO] [--bands] [--boxes]\n";
        return 0;
    }
    TesselinText::TextOptions options;
    std::string error;
    if (!TesselinText::parseArguments(args, options, error)) {
        std::cerr << "tesselin-text: " << error << '\n';
        return 64;
    }
    std::string why;
    std::ifstream in;
    if (!QXCommonNS::QXUtil::openForReading(options.file, in, why)) {
        std::cerr << "tesselin-text: cannot read " << options.file << ": " << why << '\n';
        return 66;
    }
    std::ios::sync_with_stdio(false);
    const int status = TesselinText::runText(in, options, std::cout, error);
    if (status != 0)
        std::cerr << "tesselin-text: " << options.file << ": " << error << '\n';
    return status;
}
