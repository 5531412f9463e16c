// The area-setting file: rectangles on page ranges marked as body text, image blocks, inline
// images or text boxes, and the filter they put on what a page collects.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

enum KOLT_AreaType : int {
    KOLT_AREA_NONE = 0,
    KOLT_AREA_BODY = 1,
    KOLT_AREA_IMAGE = 2,
    KOLT_AREA_INLINE_IMAGE = 3,
    KOLT_AREA_TEXTBOX = 4,
};

class CKOLT_Area {
public:
    virtual ~CKOLT_Area() = default;

    bool HoldsPage(int page) const { return startPage <= page && page <= endPage; }

    int index = 0;
    int type = KOLT_AREA_NONE;
    int startPage = 0;
    int endPage = 0;
    KOLT_Box box; // points
    icu::UnicodeString imageFile;
    int imageType = 0; // catalog file-type code
    int fileIndex = -1;
    int textLength = 0;
    int writingMode = 0; // 1 vertical
};

// Limits on what an area-setting file may hold.
struct KOLT_AreaLimits {
    static constexpr int kMaxAreas = 10000;
    static constexpr int kMaxPage = 10000000;
    static constexpr double kMaxCoordinate = 1.0e7; // twentieths of a point
};

// Reads the areas of an area-setting file in document order. The file is untrusted: no DTD
// or entities, every number checked, image names kept inside the output folder. On failure
// the message says why and no area is returned.
bool KOLT_ReadAreaSettingFile(std::istream& in, std::vector<std::unique_ptr<CKOLT_Area>>& areas,
                              std::string& message);

// The areas of a conversion, visited in order of their start page (file order among equal
// start pages).
class KOLT_AreaSet {
public:
    void Add(std::unique_ptr<CKOLT_Area> area);
    void Clear() { m_areas.clear(); }
    bool Empty() const { return m_areas.empty(); }
    size_t Size() const { return m_areas.size(); }

    // Whether an item with this box may be collected on the page: inside one of the page's
    // body areas (when it has any) and inside none of its image areas. The box is shrunk by
    // 1 pt and each side may stick out by less than 3.6 pt.
    bool PassesAreaFilter(int page, const KOLT_Box& box) const;
    // The first inline-image area of the page holding the box, or null.
    const CKOLT_Area* FindInlineImageArea(int page, const KOLT_Box& box) const;
    // The areas whose page range holds the page, in visiting order.
    std::vector<const CKOLT_Area*> AreasOnPage(int page) const;

private:
    std::multimap<int, std::unique_ptr<CKOLT_Area>> m_areas;
};

} // namespace KOLT_ANALYZER
