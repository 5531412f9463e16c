// The columns of running text on a horizontal page, found from the frames themselves: the
// gutters are the white strips between the frames that fit a column, wherever the columns'
// equal parts of the page's width would put them. A page whose frames leave no white strip
// near each line between the equal parts, or whose columns do not each hold running text down
// a good part of the page (a table, a chart's labels, a list beside its terms), has none.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "gleaner/GleanerTypes.h"

namespace ColumnLayout {

// More frames than this are not looked at (the coverage is measured frame by frame).
constexpr size_t kMaxFrames = 400;

// The left and right edge of each column, left to right.
using Columns = std::vector<std::pair<int, int>>;

// The count columns of the frames (horizontal writing) within the content's width; empty when
// they do not stand in columns of running text on a page of pageHeight.
Columns Find(const std::vector<Tallowin::GleanerRect>& frames, const Tallowin::GleanerRect& content, int count,
             int pageHeight);

// The first and the last column a rectangle reaches into; one lying in a gutter belongs to
// the column nearest to it.
std::pair<int, int> Range(const Tallowin::GleanerRect& rect, const Columns& columns);

} // namespace ColumnLayout
