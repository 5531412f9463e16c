/*
 * Keeps a password given as an argument out of the process's visible command line. Hide moves the
 * arguments to heap copies and rewrites the original block without the password, so argv stays
 * usable for parsing; Wipe then zeroes the password in argv and must come after its last use.
 */
#include "corvane_core/PasswordArgument.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace CorvanePasswordArgument {

namespace {

bool IsPasswordSwitch(const char* token) {
    return (token[0] == '/' || token[0] == '-') && ::strcasecmp(token + 1, "password") == 0;
}

// The value after a password switch, unless it asks for standard input ("-").
bool IsSecret(int i, char** argv) { return i > 0 && IsPasswordSwitch(argv[i - 1]) && std::strcmp(argv[i], "-") != 0; }

} // namespace

void Hide(int argc, char** argv) {
    bool any = false;
    for (int i = 1; i < argc; ++i) any = any || IsSecret(i, argv);
    if (!any) return;
    char* const begin = argv[0];
    // Rewriting is possible only if the strings lie back to back in one block.
    for (int i = 1; i < argc; ++i)
        if (argv[i] != argv[i - 1] + std::strlen(argv[i - 1]) + 1) return;
    char* const end = argv[argc - 1] + std::strlen(argv[argc - 1]) + 1;
    for (int i = 0; i < argc; ++i) {
        char* copy = ::strdup(argv[i]);
        if (!copy) return; // the block is still untouched
        argv[i] = copy;
    }
    char* out = begin;
    for (int i = 0; i < argc; ++i) {
        if (IsSecret(i, argv)) continue;
        const size_t n = std::strlen(argv[i]);
        if (out != begin) *out++ = ' ';
        std::memcpy(out, argv[i], n);
        out += n;
    }
    std::memset(out, 0, size_t(end - out));
    // Linux takes a last byte other than NUL as a rewritten title and shows the text up to the
    // first NUL, without the padding.
    if (end - out >= 2) end[-1] = ' ';
}

void Wipe(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (IsSecret(i, argv)) std::memset(argv[i], 0, std::strlen(argv[i]));
}

} // namespace CorvanePasswordArgument
