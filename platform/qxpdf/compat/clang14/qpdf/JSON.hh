// Stand-in for QPDF's JSON.hh in clang builds before clang 16 (the fuzzing builds): those
// compilers cannot compile QPDF 11's JSON.hh as C++20 against libstdc++ (they instantiate the
// constexpr destructor of std::vector<JSON> while JSON is still incomplete). This layer never
// uses QPDF's JSON, and the QPDF headers it includes only name the class in declarations.
#pragma once

class JSON;
