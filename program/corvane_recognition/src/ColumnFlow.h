// The order in which text flows through the frames of a page of columns, where frames that span
// some of the columns (a figure's caption over two of three, a heading over the last two) cut
// only the columns they span: a frame comes before another that lies below it and overlaps it
// across, and before one to its right unless a frame between them in height spans both.
#pragma once

#include <cstddef>
#include <vector>

#include "gleaner/GleanerTypes.h"

namespace ColumnFlow {

// More frames than this are not ordered here (the test between pairs looks at every frame).
constexpr size_t kMaxFrames = 400;

// The frames' positions in reading order.
std::vector<size_t> Order(const std::vector<Tallowin::GleanerRect>& frames);

} // namespace ColumnFlow
