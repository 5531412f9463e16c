// A raster image of the page, written to its image file when it is made.
#pragma once

#include <vector>

#include <pathwen/QXPWRecords.h>

#include "kolt_obj.h"

namespace KOLT_ANALYZER {

class CKOLT_Lib;

constexpr uint32_t KOLT_IMAGE_TOUCHES_FIGURE = 0x200000;

class CKOLT_Image : public CKOLT_Obj {
public:
    // Copies the record and, with a writer, writes its bytes to filePath among the writer's
    // output files, replacing an existing one. A file that cannot be written throws the
    // document-write error; any other failure throws 19.
    CKOLT_Image(int id, int serial, const CQXPW_Image& source, icu::UnicodeString filePath,
                int fileIndex, CKOLT_Lib* writer);

    int serial = 0;
    int imageKind = 0;
    CQXPW_GraphicState state;
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int objectNo = -1;
    CQXPW_ClipList clips;
    int colorSpace = 0;
    icu::UnicodeString filePath;
    int fileIndex = -1;
};

} // namespace KOLT_ANALYZER
