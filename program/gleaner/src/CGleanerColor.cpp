/*
 * Loads and saves the colours through the settings profile and maps area types to colour fields.
 * Both profile methods walk the same colorFields table, so a key is read back into the field it
 * was written from. GetColor and SetColor share one lookup, colorField, which yields a pointer to
 * a member.
 */
#include "gleaner/CGleanerColor.h"

#include "GleanerOptionFields.h"
#include "brasken_common/CRVProfile.h"
#include "gleaner/GleanerKeys.h"

namespace Tallowin {

using namespace detail;

void CGleanerColor::LoadProfile(const CRVProfile& profile) {
    const QString section = QString::fromLatin1(Key::general);
    // A fresh object supplies the fallback for each key, so loading does not fall back to the
    // colours currently set.
    const CGleanerColor defaults;
    for (const ColorField& f : colorFields)
        this->*f.color = COLORREF(profile.GetProfileInt(section, QString::fromLatin1(f.key), int(defaults.*f.color)));
}

bool CGleanerColor::SaveProfile(CRVProfile& profile) const {
    const QString section = QString::fromLatin1(Key::general);
    // The write stands to the left of && in the loop, so one failed key does not stop the
    // remaining ones from being written.
    bool ok = true;
    for (const ColorField& f : colorFields)
        ok = profile.WriteProfileInt(section, QString::fromLatin1(f.key), int(this->*f.color)) && ok;
    return ok;
}

namespace {
// The field holding the colour of an area type; null for a paragraph break.
COLORREF CGleanerColor::*colorField(int areaType) {
    switch (areaType) {
    case GleanerAreaHeader1: return &CGleanerColor::color_header1;
    case GleanerAreaHeader2: return &CGleanerColor::color_header2;
    case GleanerAreaHeader3: return &CGleanerColor::color_header3;
    case GleanerAreaHeader4: return &CGleanerColor::color_header4;
    case GleanerAreaHeader5: return &CGleanerColor::color_header5;
    case GleanerAreaHeader6: return &CGleanerColor::color_header6;
    case GleanerAreaImage: return &CGleanerColor::color_image;
    case GleanerAreaIndex: return &CGleanerColor::color_index;
    case GleanerAreaBorder: return &CGleanerColor::color_border;
    case GleanerAreaExclude: return &CGleanerColor::color_exclude;
    case GleanerAreaEmphasis: return &CGleanerColor::color_emphasis;
    // Has no field of its own; GetColor answers breakColor for it.
    case GleanerAreaBreak: return nullptr;
    case GleanerAreaThumb: return &CGleanerColor::color_thumb;
    case GleanerAreaTable: return &CGleanerColor::color_table;
    // Takes in GleanerAreaNormal as well as values outside the enum.
    default: return &CGleanerColor::color_normal;
    }
}
} // namespace

COLORREF CGleanerColor::GetColor(int areaType) const {
    const auto field = colorField(areaType);
    return field ? this->*field : breakColor;
}

void CGleanerColor::SetColor(int areaType, COLORREF color) {
    const auto field = colorField(areaType);
    this->*(field ? field : &CGleanerColor::color_normal) = color;
}

} // namespace Tallowin
