// The walker's records as JSON lines.
#pragma once

#include <array>
#include <string>

#include <pathwen/QXPWRecords.h>

namespace PathwenDump {

class RecordFormatter {
public:
    static std::string text(const CQXPW_Text& run);
    static std::string graphic(const CQXPW_Graphic& graphic);
    static std::string image(const CQXPW_Image& image);
    // Document information with the page count and the PDF version (0 when not 1.0 to 1.7).
    static std::string docInfo(const CQXPW_DocInfo& info, int pageCount, unsigned version, bool copyProtected);
    static std::string outline(const CQXPW_Outline& entry);
    static std::string thread(const CQXPW_Thread& thread);
    static std::string embedded(int index, const icu::UnicodeString& name, const icu::UnicodeString& fileName,
                                int size);

    // The box a run covers in page space: along its direction from the origin for its width,
    // across it from the descent to the ascent (horizontal fonts) or one font size centred on
    // the origin (vertical fonts). (x0, y0, x1, y1).
    static std::array<double, 4> textBox(const CQXPW_Text& run);
};

} // namespace PathwenDump
