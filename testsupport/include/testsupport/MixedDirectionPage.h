// A page of vertical Japanese body text set in tiers with horizontal lines among it: a header
// across the top and a heading over each tier (Latin, Japanese or both), all drawn in the
// machine's Japanese font (japaneseFontPath), embedded. Fixture of OCR tests on pages that mix
// the two writing directions.
#pragma once

#include "testsupport_export.h"

#include <string>
#include <vector>

namespace testsupport {

struct TESTSUPPORT_EXPORT MixedDirectionPage {
    struct Tier {
        std::string heading;              // horizontal, over the tier's columns; empty: none
        std::vector<std::string> columns; // vertical, from the right
    };
    std::string header; // horizontal, across the top at the left margin; empty: none
    std::vector<Tier> tiers;
    double width = 420;         // points
    double margin = 24;         // round the page
    double fontSize = 14;       // of every line
    double columnPitch = 24;    // from one column's centre to the next
    double gap = 20;            // between the lines down the page: header, heading, tier
    bool headingAtRight = true; // a heading ends at the tier's right edge; else starts at its left

    // What the page shows in reading order: the header, then each tier's heading and its
    // columns; each with its band down the page (points from the top, no other block in it).
    struct Block {
        std::string text; // its lines joined
        bool vertical = false;
        double top = 0, bottom = 0;
    };

    double height() const;
    // The PDF of the one page (throws when the machine has no Japanese font).
    std::string pdf() const;
    std::vector<Block> blocks() const;
};

} // namespace testsupport
