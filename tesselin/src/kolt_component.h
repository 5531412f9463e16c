// One entry of a conversion's output-file list.
#pragma once

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {

// Catalog file-type codes.
enum KOLT_FileType : int {
    KOLT_FILE_NONE = 0,
    KOLT_FILE_DOCUMENT = 1,
    KOLT_FILE_STYLE = 2,
    KOLT_FILE_BMP = 3,
    KOLT_FILE_JPEG = 4,
    KOLT_FILE_PNG = 5,
    KOLT_FILE_SVG = 6,
    KOLT_FILE_ARTICLE = 9,
    KOLT_FILE_OUTLINE = 10,
    KOLT_FILE_XMP = 11,
    KOLT_FILE_EMF = 38,
    KOLT_FILE_EMBEDDED = 9000,
};

class CKOLT_Component {
public:
    CKOLT_Component(int index, int listed, int fileType, icu::UnicodeString path,
                    icu::UnicodeString name)
        : index(index), listed(listed), fileType(fileType), path(std::move(path)),
          name(std::move(name)) {
    }
    CKOLT_Component(const CKOLT_Component&) = default;
    CKOLT_Component& operator=(const CKOLT_Component&) = default;
    virtual ~CKOLT_Component() = default;

    bool IsListed() const { return (listed & 1) != 0; }

    int index;               // position in the list when it was made; the catalog id is "f" + index
    int listed;              // bit 0: referenced, goes into the catalog; clear: deleted at the end
    int fileType;            // KOLT_FileType
    icu::UnicodeString path; // relative to the output folder
    icu::UnicodeString name; // type text of an embedded file, else empty
};

} // namespace KOLT_ANALYZER
