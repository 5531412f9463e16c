// Force-included by the clang presets (fuzz, tsan). clang with libstdc++ 12 in C++20 cannot
// compile QPDF's JSON.hh: a vector of the class is a member of a class nested in its own
// definition, and clang instantiates the vector's constexpr destructor while the class is still
// incomplete. Nothing in this project uses QPDF's JSON, so the clang builds declare a class of
// the same size and take JSON.hh's include guard; QPDF's headers only name the type.
#pragma once

#if defined(__clang__) && !defined(JSON_HH)
#define JSON_HH
#include <memory>

class JSON {
public:
    static int constexpr LATEST = 2;

private:
    class Members;
    std::shared_ptr<Members> m;
};
#endif
