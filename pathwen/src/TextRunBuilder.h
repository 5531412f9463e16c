// Turns one text-showing operator (Tj, TJ, ' and ") into a text run record.
#pragma once

#include <functional>
#include <vector>

#include <qxpdf/QXPDFGraphicState.h>
#include <qxpdf/QXPDFOperators.h>

#include "FontInfoCache.h"
#include "ItemHead.h"
#include "MarkedContentStack.h"
#include "PageSpace.h"
#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class TextRunBuilder {
public:
    // Fills `run` for the operator. False when there is no run: no font, or nothing to map.
    // clips is copied into the run only when it is not null and not empty. Inside an ActualText
    // span a TJ takes as much of the ActualText as its own text is long; lastInSpan, asked only
    // when more is left, tells whether no other run follows in the span, so that this one takes
    // all that is left.
    bool build(const QXPDFNS::QXPDFOperatorShowText& op, const QXPDFNS::QXPDFGraphicState& state,
               const QXPDFNS::QXPDFTextState& textState, const PageSpace& space, const ItemHead& head,
               int textObjectNo, MarkedContentStack& marked, const CQXPW_ClipList* clips,
               const std::function<bool()>& lastInSpan, CQXPW_Text& run);

    void clear() { m_fonts.clear(); }

    // The run's direction in whole degrees from the angle of the x axis in radians; values
    // within rounding noise of a whole degree give that degree, others are truncated toward 0.
    static int wholeDegrees(double radians);

    // A TJ array that moves a glyph on by a word's gap (kWordGap thousandths of the font size
    // or more, beyond the character spacing) shows a word space there: one U+0020 is added to
    // the text after that glyph and counted in its entry of `counts`. Not next to a space or a
    // CJK character, whose texts set gaps for justification.
    static constexpr double kWordGap = 200.0;
    static void insertWordGaps(const std::vector<QXPDFNS::QXPDFGlyphPosition>& glyphs, double charSpacing,
                               icu::UnicodeString& text, std::vector<uint8_t>& counts);

private:
    FontInfoCache m_fonts;
    std::vector<int> m_counts;
};

} // namespace Pathwen
