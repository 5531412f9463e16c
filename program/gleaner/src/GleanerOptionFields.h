// The option and colour values described once: key, kind and field, in the order
// the template file writes them. The settings and XML code walk these tables.
#pragma once

#include <array>

#include <QString>

#include "gleaner/CGleanerColor.h"
#include "gleaner/CGleanerOption.h"

namespace Tallowin::detail {

enum class OptionKind {
    Number,
    Flag,
    Rotate,
    ColorType,
    PageNoMode,
    Text
};

struct OptionField {
    const char* key;
    OptionKind kind;
    int CGleanerOption::*number;   // every kind but Text
    QString CGleanerOption::*text; // Text
    bool inProfile;
};

// The 31 options in the template file's order.
extern const std::array<OptionField, 31> optionFields;
// The 27 options kept in the settings profile, in the order they are read and written.
extern const std::array<const char*, 27> optionProfileOrder;
const OptionField* findOptionField(const char* key);

// Keyword texts of the keyword kinds, indexed by value; a value outside the list is
// written with the first keyword.
const std::array<const char*, 4>& rotateKeywords();
const std::array<const char*, 4>& colorTypeKeywords();
const std::array<const char*, 3>& pageNoModeKeywords();

struct ColorField {
    const char* key;
    COLORREF CGleanerColor::*color;
};
// The 14 colours in the order the settings and the template file hold them.
extern const std::array<ColorField, 14> colorFields;

} // namespace Tallowin::detail
