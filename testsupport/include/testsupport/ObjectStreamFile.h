// PDF files stored the way some writers store every object: all objects that may sit in an
// object stream in a single one (uncompressed), streams as plain objects, and a
// cross-reference stream.
#pragma once

#include "testsupport_export.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Such a file from the objects' text (each of generation 0; none may be object 0).
struct TESTSUPPORT_EXPORT ObjectStreamFile {
    struct Packed {
        int number = 0;
        std::string text;
        // The number the stream's index gives the object, when not its own (the
        // cross-reference data keeps its own).
        int listedAs = 0;
    };
    std::vector<Packed> packed;       // in the object stream, in this order
    std::map<int, std::string> plain; // written as they are, e.g. "<< /Length 2 >>\nstream\nBT\nendstream"
    std::string trailer;              // entries besides the stream's, e.g. "/Root 1 0 R"

    std::string bytes() const;
};

// pdf (unencrypted, every object of generation 0) with its objects so stored; object numbers
// stay as they are. edit, when given, may change each packed object before it is written.
TESTSUPPORT_EXPORT std::string inOneObjectStream(std::string_view pdf,
                                                 const std::function<void(ObjectStreamFile::Packed&)>& edit = {});

} // namespace testsupport
