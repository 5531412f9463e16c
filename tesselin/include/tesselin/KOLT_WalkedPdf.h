// The walk of one PDF kept for further conversions of the same PDF.
//
// The first conversion that is handed a KOLT_WalkedPdf walks the PDF as usual and keeps every
// record the walker gives it; a later conversion of the same PDF reads them back instead of
// walking the PDF again, even with other options: what differs between the options is which
// images are read, and a walk kept with images serves a text-only conversion as well. Anything
// the kept walk does not hold (another page box, a page the first conversion gave up on) is
// walked from the PDF as before.
//
// Everything walked stays in memory while the object lives, images included: it is meant for
// a one-page copy, dropped once the page is recognised. One conversion at a time uses it.
#pragma once

#include "tesselin_export.h"

#include <memory>
#include <vector>

namespace KOLT_ANALYZER {

struct KOLT_WalkedPage;

class TESSELIN_EXPORT KOLT_WalkedPdf {
public:
    // withImages: the first conversion keeps images even when its options do not read them,
    // for a later one that does.
    explicit KOLT_WalkedPdf(bool withImages = true);
    ~KOLT_WalkedPdf();
    KOLT_WalkedPdf(const KOLT_WalkedPdf&) = delete;
    KOLT_WalkedPdf& operator=(const KOLT_WalkedPdf&) = delete;

    // True once a conversion has opened, walked and closed the PDF into it.
    bool IsKept() const;
    // True when the kept walk holds page pageNo (1-based) whole, pictures read, and the page
    // draws nothing but text: no conversion of it finds a picture or a figure.
    bool DrawsOnlyText(int pageNo) const;
    // The quarter turns (clockwise, 0 to 3) that stand most of page pageNo's text upright: the
    // turn at which more than half of its characters are drawn (white space aside), and at
    // least 40 of them unless it is 0. -1 when no turn holds so many, or when the walk holds
    // no text of the page.
    int TextTurns(int pageNo) const;
    // True when page pageNo shows text of which (nearly) nothing can be read: at least nine in
    // ten of the character codes its runs show have no Unicode value (fonts without a ToUnicode
    // map whose glyph names mean nothing), so a stray unmapped glyph does not count. False when
    // the walk holds no text of the page.
    bool TextWithoutUnicode(int pageNo) const;

    // A box on the page in the conversion's page units, as its frames give them.
    struct Box {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // True when the kept walk holds page pageNo whole, pictures read, and everything it paints
    // within area is ruling, each part inside one of tables: straight horizontal or vertical
    // lines, thin bars, and cells shaded between them (fills whose every side lies on a rule or
    // a table's edge, or stops a few points inside one, no rule running through the fill). A
    // painting that covers the whole area is its background and does not count; a picture, a
    // curve, a slanted line or any other fill there does.
    bool DrawsOnlyRulesWithin(int pageNo, const Box& area, const std::vector<Box>& tables) const;
    // The same, but painting that lies wholly outside every table is allowed too, whatever it
    // is (a margin rule, a header band, a chart or a logo beside a table): true when all
    // painting within area is table ruling or such decoration, with beside set to the boxes of
    // the decoration within area, stroke widths included, each clear of the tables (none when
    // there is no decoration). Decoration joins into one box as long as that box stays clear
    // of the tables; false when it takes more than four boxes, or when anything but ruling and
    // shaded cells lies in or across a table.
    bool PaintsRulesBesideDecoration(int pageNo, const Box& area, const std::vector<Box>& tables,
                                     std::vector<Box>& beside) const;
    // True when the kept walk holds page pageNo whole, pictures read, and what it paints within
    // area is ruling alone, at least one rule: straight horizontal or vertical lines and thin
    // bars, as a table's rules are, with no table needed. A painting that covers the whole area
    // and reaches beyond it is its background and does not count; a picture, a curve, a
    // slanted line or a broader fill there does.
    bool DrawsOnlyRules(int pageNo, const Box& area) const;

    struct Data;
    Data& Kept() { return *m_data; }

private:
    // The one walk of page pageNo that holds all its painting; null when there is none.
    const KOLT_WalkedPage* PaintingOf(int pageNo) const;

    std::unique_ptr<Data> m_data;
};

} // namespace KOLT_ANALYZER
