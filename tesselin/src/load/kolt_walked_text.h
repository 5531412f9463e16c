// A text run kept by a walk (KOLT_WalkedPdf) with what it shares with other runs held once.
#pragma once

#include <cstdint>
#include <memory>

#include <pathwen/QXPWRecords.h>

#include "kolt_glyph_parts.h"

namespace KOLT_ANALYZER {

// A kept text run: what runs of one font and state share (graphic and text state, font, size,
// render mode, rise, font key, bold and oblique) is held once for them all, the rest is the
// run's own. A page of separately placed glyphs keeps tens of thousands of runs.
struct KOLT_WalkedText {
    // A record holding the shared parts, its own parts left empty.
    std::shared_ptr<const CQXPW_Text> common;
    CQXPW_ClipList clips;
    double totalWidth = 0;
    double originX = 0;
    double originY = 0;
    int32_t pageNo = 0;
    int32_t formObjNo = 0;
    int32_t opeNo = 0;
    int32_t angle = 0;
    int32_t textObjectNo = 0;
    uint32_t singleUnits = 0; // glyphs of one UTF-16 unit each, when every glyph is one
    int32_t codesWithoutUnicode = 0;
    bool firstOffsetZero = false;
    bool shownByTJ = false;
    // The characters, the glyph offsets (after the first when firstOffsetZero), the bytes and
    // the character counts (none when singleUnits counts them).
    KOLT_GlyphParts parts;

    // The run kept, sharing last's common parts when they are the same (and making last the
    // run's when they are not).
    static KOLT_WalkedText Keep(const CQXPW_Text& run, std::shared_ptr<const CQXPW_Text>& last);
    // The whole run again.
    void Restore(CQXPW_Text& run) const;
};

} // namespace KOLT_ANALYZER
