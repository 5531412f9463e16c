// mendrix-check LEVEL IN.pdf [--fix OUT.pdf] [--lang ja|en] [--rgb-profile ICC] [--cmyk-profile ICC]
//
// Checks IN.pdf against a PDF/A level (1a 1b 2a 2b 2u 3a 3b 3u) and prints one line per
// finding: its code, its text and the byte offset of the object concerned ("-" when unknown).
// With --fix the file is repaired towards the level and written to OUT.pdf (through a
// temporary file and a rename; IN.pdf is only replaced when OUT.pdf names it); the lines are
// then the findings the repair could not settle. Output intents and /DefaultCMYK spaces are made
// from the sRGB and CMYK profiles of the Debian colour packages unless others are given.
//
// Exit status: 0 no finding, 1 findings remain, 2 bad arguments, 3 the file cannot be read.
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXUri.h"
#include "mendrix/QXPDFFixUp.h"

using QXPDFFixUpNS::QXPDFFixUp;

namespace {

const char* const kDefaultRGB = "/usr/share/color/icc/sRGB.icc";
const char* const kDefaultCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

int usage(const char* message) {
    if (message) std::cerr << "mendrix-check: " << message << "\n";
    std::cerr << "usage: mendrix-check LEVEL IN.pdf [--fix OUT.pdf] [--lang ja|en] [--rgb-profile ICC] "
                 "[--cmyk-profile ICC]\n"
                 "  LEVEL: 1a 1b 2a 2b 2u 3a 3b 3u\n";
    return 2;
}

QXCommonNS::QXUri uriOf(const std::string& path) { return QXCommonNS::QXUri(icu::UnicodeString::fromUTF8(path)); }

} // namespace

int main(int argc, char** argv) {
    static const std::map<std::string, QXPDFFixUp::PDFA_TYPE> levels = {
        {"1a", QXPDFFixUp::PDFA_1A},
        {"1b", QXPDFFixUp::PDFA_1B},
        {"2a", QXPDFFixUp::PDFA_2A},
        {"2b", QXPDFFixUp::PDFA_2B},
        {"2u", QXPDFFixUp::PDFA_2U},
        {"3a", QXPDFFixUp::PDFA_3A},
        {"3b", QXPDFFixUp::PDFA_3B},
        {"3u", QXPDFFixUp::PDFA_3U},
    };
    if (argc < 3) return usage(nullptr);
    std::string level = argv[1];
    for (auto& c : level) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto lv = levels.find(level);
    if (lv == levels.end()) return usage("unknown level");
    std::string input = argv[2], output, lang = "en", rgb = kDefaultRGB, cmyk = kDefaultCMYK;
    bool fix = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        std::string v = argv[++i];
        if (a == "--fix") {
            fix = true;
            output = v;
        } else if (a == "--lang") {
            if (v != "ja" && v != "en") return usage("--lang takes ja or en");
            lang = v;
        } else if (a == "--rgb-profile") {
            rgb = v;
        } else if (a == "--cmyk-profile") {
            cmyk = v;
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }
    if (fix && output.empty()) return usage("--fix needs an output file");

    QXCommonNS::QXPtr<QXPDFFixUp> fixUp = QXCommonNS::makeQX<QXPDFFixUp>();
    bool clean = false;
    if (fix) {
        // Profiles that cannot be used leave the corresponding repairs undone (and reported).
        if (!rgb.empty() && fixUp->setICCProfileRGB(uriOf(rgb)) != QXPDFFixUpNS::xSucceeded)
            std::cerr << "mendrix-check: RGB profile not usable: " << rgb << "\n";
        if (!cmyk.empty() && fixUp->setICCProfileCMYK(uriOf(cmyk)) != QXPDFFixUpNS::xSucceeded)
            std::cerr << "mendrix-check: CMYK profile not usable: " << cmyk << "\n";
        clean = fixUp->fixUpPDFA(lv->second, uriOf(input));
    } else {
        clean = fixUp->validatePDFA(lv->second, uriOf(input));
    }

    bool unreadable = false;
    std::string unreadableWhy;
    for (const auto& e : fixUp->getError()) {
        if (e.code == 0) continue;
        if ((e.code == 10 || e.code == 11 || e.code == 12) && !unreadable) {
            unreadable = true;
            std::string english;
            e.englishMessage.toUTF8String(english);
            unreadableWhy = "the file cannot be read: " + std::to_string(e.code) + " " + english;
        }
        std::string text;
        (lang == "ja" ? e.japaneseMessage : e.englishMessage).toUTF8String(text);
        std::cout << e.code << "\t" << text << "\t";
        if (e.offset >= 0)
            std::cout << "@" << e.offset;
        else
            std::cout << "-";
        std::cout << "\n";
    }
    // Nothing is written for a file that could not be read; otherwise why the repair wrote
    // nothing: the file was not repaired (encrypted ...) or the output was refused.
    if (fix && (unreadable || !fixUp->save(uriOf(output)))) {
        std::cerr << "mendrix-check: " << output << " not written: " << (unreadable ? unreadableWhy : fixUp->getSaveFailure())
                  << "\n";
        return 3;
    }
    if (unreadable) return 3;
    return clean ? 0 : 1;
}
