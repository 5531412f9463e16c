// The display colours of the area types (COLORREF, 0x00BBGGRR).
#pragma once

#include "gleaner_export.h"

#include "gleaner/GleanerTypes.h"

class CRVProfile;

namespace Tallowin {

class GLEANER_EXPORT CGleanerColor {
public:
    COLORREF color_image = 0xE6D8AD;
    COLORREF color_normal = 0xFF0000;
    COLORREF color_header1 = 0x800080;
    COLORREF color_header2 = 0x00A5FF;
    COLORREF color_header3 = 0xC1B6FF;
    COLORREF color_header4 = 0x00D7FF;
    COLORREF color_header5 = 0x008000;
    COLORREF color_header6 = 0xE8A200;
    COLORREF color_index = 0x000000;
    COLORREF color_border = 0x000080;
    COLORREF color_exclude = 0x90EE90;
    COLORREF color_emphasis = 0x00F2FF;
    COLORREF color_thumb = 0x0000FF;
    COLORREF color_table = 0x660001;

    // Paragraph breaks have no colour of their own.
    static constexpr COLORREF breakColor = 0xFF0000;

    CGleanerColor() = default;
    CGleanerColor(const CGleanerColor&) = default;
    CGleanerColor& operator=(const CGleanerColor&) = default;
    virtual ~CGleanerColor() = default;
    bool operator==(const CGleanerColor&) const = default;

    // Every colour is read; a missing one becomes its default colour.
    void LoadProfile(const CRVProfile& profile);
    bool SaveProfile(CRVProfile& profile) const;

    // The colour of an area type (the normal colour for unknown types; 12 always 0xFF0000).
    COLORREF GetColor(int areaType) const;
    // Sets the colour GetColor answers for the type (12 and unknown types set normal).
    void SetColor(int areaType, COLORREF color);
};

} // namespace Tallowin
