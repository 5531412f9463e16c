// Sections and their columns made from the page's frames: one section of one column over all
// frames, or one section per column region; and the spacing and page margins worked out once
// the sections are settled.
#include <cmath>
#include <new>

#include "kolt_error.h"
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

// Callers use the result without testing it, so running out of memory has to surface as the
// section error and not as a null pointer.
std::unique_ptr<CKOLT_Section> KOLT_NewSection(double pageWidth, double pageHeight) {
    try {
        return std::make_unique<CKOLT_Section>(pageWidth, pageHeight);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_SECTION_ERROR);
    }
}

// Takes ownership of a non-null section. The id is the number of sections already held, so the
// first gets 0, and ids stay unique only as long as no section is removed between calls.
void CKOLT_Page::EnterSection(std::unique_ptr<CKOLT_Section> section) {
    const int sectionId = static_cast<int>(sections.size());
    section->id = sectionId;
    sections[sectionId] = std::move(section);
}

namespace {

// Whether two frames overlap across the flow (extents shrunk by 3 pt at both ends).
bool Overlap(const KOLT_Box& a, const KOLT_Box& b, bool vertical) {
    return KOLT_ShrunkOverlap(KOLT_Across(a, vertical), KOLT_Across(b, vertical));
}

// In vertical writing a frame's x extent loses one line height at both ends when it is more
// than two lines wide, so that neighbours sharing a line do not count as overlapping.
KOLT_Box TrimmedForVertical(const CKOLT_TextFrame& f) {
    KOLT_Box b = KOLT_NormalizedBox(f.GetBox());
    const double h = f.averageHeight;
    // Since only widths above two line heights are trimmed, the result cannot turn inside out:
    // with h = 20, an extent from 100 to 160 becomes 120 to 140, while one from 100 to 135 stays
    // as it is.
    if (b.x1 - b.x0 > 2 * h) {
        b.x0 += h;
        b.x1 -= h;
    }
    return b;
}

} // namespace

// Walks the frames with an anchor A, the last frame kept so far, and accepts A only once a later
// frame proves clear of it. Accepted frames become the members of the one column, and their joint
// box becomes contentBox, from which AdjustSections later derives the margins. A page without
// frames gets one empty column inside the present margins; a page whose frames all float returns
// false.
bool CKOLT_Page::BuildSectionsFromBlocks() {
    if (framePositions.empty()) {
        std::unique_ptr<CKOLT_Section> section = KOLT_NewSection(width, height);
        contentBox = KOLT_Box{leftMargin, topMargin, width - rightMargin, height - bottomMargin};
        section->SetBox(contentBox);
        section->columnCount = 1;
        section->AddColumn(0, CKOLT_SectionColumn{contentBox, {}});
        EnterSection(std::move(section));
        return true;
    }
    const bool vertical = IsVertical();
    const KOLT_FrameOrder order = FrameOrder();
    size_t anchorPos = 0;
    CKOLT_TextFrame* A = nullptr;
    for (; anchorPos < order.size(); ++anchorPos) {
        A = FindFrame(order[anchorPos].id);
        if (A && !A->IsFloating())
            break;
        A = nullptr;
    }
    if (!A)
        return false;
    KOLT_Box box = KOLT_NormalizedBox(A->GetBox());
    for (double* v : {&box.x0, &box.y0, &box.x1, &box.y1})
        *v = std::max(*v, 0.1);
    box.x1 = std::min(box.x1, pageBox.x1);
    box.y1 = std::min(box.y1, pageBox.y1);
    std::vector<int> members;
    auto accept = [&](const KOLT_Box& anchorBox) {
        KOLT_ExtendBoxWithin(box, anchorBox, pageBox);
        members.push_back(A->id);
    };

    for (size_t oi = anchorPos + 1; oi < order.size(); ++oi) {
        CKOLT_TextFrame* O = FindFrame(order[oi].id);
        const bool last = oi + 1 == order.size();
        CKOLT_TextFrame* N = last ? O : FindFrame(order[oi + 1].id);
        if (!O || !N)
            return false;
        if (O->HasFlag(KOLT_FRAME_IN_REGION | KOLT_FRAME_FLOATING) || A->IsFloating())
            continue;
        KOLT_Box a = KOLT_NormalizedBox(A->GetBox());
        KOLT_Box o = KOLT_NormalizedBox(O->GetBox());
        if (vertical) {
            if (last)
                a = TrimmedForVertical(*A);
            else
                o = TrimmedForVertical(*O);
        }
        // The last frame has no neighbour of its own to overlap.
        const bool oOverlapsN = N != O && Overlap(o, KOLT_NormalizedBox(N->GetBox()), vertical);
        const bool aOverlapsO = Overlap(a, o, vertical);
        // O sits in a tangle with both neighbours, so dropping it alone may free the other two. In
        // horizontal writing with A at 100 to 200, O at 180 to 300 and N at 290 to 400, O overlaps
        // both and floats, and A then meets N without overlap.
        if (oOverlapsN && (aOverlapsO || Overlap(a, KOLT_NormalizedBox(N->GetBox()), vertical))) {
            MakeFloating(O);
        } else if (aOverlapsO) {
            // The frame with more characters stays and serves as anchor; on a tie A stays.
            // MakeSingleColumnSection decides a tie the other way, in favour of the later frame.
            if (A->charCount < O->charCount) {
                MakeFloating(A);
                A = O;
            } else {
                MakeFloating(O);
            }
        } else {
            accept(a);
            A = O;
        }
    }
    // The loop accepts an anchor only when moving on to the next, so the last one still has to be
    // added here.
    if (A && !A->IsFloating())
        accept(KOLT_NormalizedBox(A->GetBox()));

    std::unique_ptr<CKOLT_Section> section = KOLT_NewSection(width, height);
    contentBox = box;
    section->SetBox(box);
    section->columnCount = 1;
    section->AddColumn(0, CKOLT_SectionColumn{box, std::move(members)});
    EnterSection(std::move(section));
    return true;
}

// Stops at the first region that fails; sections entered before it stay in place.
bool CKOLT_Page::BuildSectionsFromRegions() {
    for (const auto& [index, region] : regions) {
        const bool made = region.columnCount == 1 ? MakeSingleColumnSection(region) : MakeMultiColumnSection(region);
        if (!made)
            return false;
    }
    return true;
}

// Also serves as the fallback of MakeMultiColumnSection. A member id without a frame makes it fail
// before anything is floated or entered.
bool CKOLT_Page::MakeSingleColumnSection(const CKOLT_LayoutRegion& R) {
    std::unique_ptr<CKOLT_Section> section = KOLT_NewSection(width, height);
    section->columnCount = 1;
    const bool vertical = IsVertical();
    std::vector<CKOLT_TextFrame*> frameList;
    for (const auto& [key, memberId] : R.members) {
        CKOLT_TextFrame* f = FindFrame(memberId);
        if (!f)
            return false;
        frameList.push_back(f);
    }
    std::vector<int> members;
    for (size_t i = 0; i < frameList.size(); ++i) {
        CKOLT_TextFrame* Q = frameList[i];
        // Besides frames that left the flow earlier, this skips those that an earlier turn of this
        // loop floated as the next frame.
        if (Q->IsFloating())
            continue;
        CKOLT_TextFrame* next = nullptr;
        for (size_t j = i + 1; j < frameList.size() && !next; ++j)
            if (!frameList[j]->IsFloating())
                next = frameList[j];
        if (next && Overlap(Q->GetBox(), next->GetBox(), vertical)) {
            if (next->charCount >= Q->charCount) {
                MakeFloating(Q);
                continue;
            }
            MakeFloating(next);
        }
        members.push_back(Q->id);
    }
    section->SetBox(R.box);
    section->AddColumn(0, CKOLT_SectionColumn{R.box, std::move(members)});
    EnterSection(std::move(section));
    return true;
}

// R is a copy because its column count is lowered for empty columns, while the region held by the
// page must keep its own. Each frame goes to the first edge pair whose widened span holds it, and
// member ids without a frame are skipped.
bool CKOLT_Page::MakeMultiColumnSection(CKOLT_LayoutRegion R) {
    std::unique_ptr<CKOLT_Section> section = KOLT_NewSection(width, height);
    const bool vertical = IsVertical();
    std::vector<CKOLT_TextFrame*> frameList;
    for (const auto& [key, memberId] : R.members)
        if (CKOLT_TextFrame* f = FindFrame(memberId); f && !f->IsFloating())
            frameList.push_back(f);
    std::vector<bool> assigned(frameList.size(), false);
    const std::vector<double> edges = R.columnEdges;
    const size_t pairs = edges.size() / 2;
    int columnIndex = 0;
    for (size_t p = 0; p < pairs; ++p) {
        const double spanStart = std::max(0.0, edges[2 * p] - 5);
        double spanEnd = edges[2 * p + 1] + 10;
        // The last of several columns reaches to the page edge. With edges {50, 290, 310, 550} on
        // a page 612 wide, the spans are 45 to 300 and 305 to 612, each with 3.6 of tolerance, so
        // a frame from 312 to 580 still lands in the second column.
        if (p + 1 == pairs && pairs > 1)
            spanEnd = vertical ? height : width;
        CKOLT_SectionColumn column;
        for (size_t i = 0; i < frameList.size(); ++i) {
            if (assigned[i])
                continue;
            const KOLT_Box b = KOLT_NormalizedBox(frameList[i]->GetBox());
            const KOLT_Span along = KOLT_Along(b, vertical);
            if (!(along.lo >= spanStart - 3.6 && along.hi <= spanEnd + 3.6))
                continue;
            assigned[i] = true;
            column.memberIds.push_back(frameList[i]->id);
            KOLT_ExtendBoxWithin(column.box, b, pageBox);
        }
        if (column.box.x1 - column.box.x0 < 1 || column.box.y1 - column.box.y0 < 1) {
            --R.columnCount; // an empty column: the next pair takes its place
            continue;
        }
        section->AddColumn(columnIndex++, std::move(column));
    }
    bool unassigned = false;
    for (size_t i = 0; i < frameList.size(); ++i)
        unassigned = unassigned || !assigned[i];
    // A frame from 200 to 400 fits neither of those spans. If two or more columns remain it
    // floats; if the count has dropped to one, the region is redone as a single column. Nothing
    // has been floated or entered by then, so the fallback starts from the same frames and no
    // section id is lost.
    if (unassigned) {
        if (R.columnCount == 1)
            return MakeSingleColumnSection(R); // this section is dropped
        for (size_t i = 0; i < frameList.size(); ++i)
            if (!assigned[i])
                MakeFloating(frameList[i]);
    }
    if (section->columns.empty()) // every member left the flow: the region stays one empty column
        section->AddColumn(0, CKOLT_SectionColumn{R.box, {}});
    // Keeps the count between 1 and the number of columns really made: a region counted as 3 whose
    // edges gave two filled columns ends with 2.
    section->columnCount = R.columnCount > 0 ? R.columnCount : 1;
    section->columnCount = std::min(section->columnCount, static_cast<int>(section->columns.size()));
    section->SetBox(R.box);
    EnterSection(std::move(section));
    return true;
}

// Needs the sections to be entered already. The previous box and the counter pass from one section
// to the next, since the first paragraph of a later section is measured from the end of the one
// before. Margins come last, from the final contentBox.
bool CKOLT_Page::AdjustSections() {
    KOLT_Box previous;
    int counter = 1;
    for (auto& [sectionId, section] : sections) {
        if (!section)
            continue;
        KOLT_Box box{0, 0, width, height};
        if (!section->columns.empty()) {
            box = section->columns.begin()->second.box;
            KOLT_ExtendBoxWithin(box, section->columns.rbegin()->second.box, pageBox);
        }
        section->MeasureParagraphSpacing(*this, counter, box, previous);
    }
    // Tables widen contentBox only after the spacing pass, which uses it as a limit, and before
    // the margins, so that these leave room for the tables.
    for (const auto& [tableId, table] : tables)
        if (table && !table->HasFlag(KOLT_FLAG_TAKEN))
            KOLT_ExtendBoxWithin(contentBox, table->GetBox(), pageBox);

    const KOLT_Box& c = contentBox;
    const bool vertical = IsVertical();
    if (headerFooterMode == 0) {
        topMargin = c.y0;
        bottomMargin = std::max(height - c.y1, 0.0);
        leftMargin = c.x0;
        rightMargin = std::max(width - c.x1, 0.0);
        // The margin at the end of the flow, bottom in horizontal writing and left in vertical, is
        // held to 30, as a short page would otherwise get a huge one: content ending at 400 on a
        // height of 792 would give 392.
        if (!vertical)
            bottomMargin = std::min(bottomMargin, 30.0);
        else
            leftMargin = std::min(leftMargin, 30.0);
    } else if (!vertical) {
        topMargin = headerBand > 0 ? headerBand : c.y0;
        bottomMargin = footerBand > 0 ? footerBand : std::max(height - c.y1, 0.0);
        leftMargin = c.x0;
        rightMargin = std::max(width - c.x1, 0.0);
    } else {
        // In vertical writing the header band takes the right margin and the footer band the left;
        // a band of zero falls back to the distance from the content.
        rightMargin = headerBand > 0 ? headerBand : width - c.x1;
        leftMargin = footerBand > 0 ? footerBand : std::max(c.x0, 0.0);
        topMargin = c.y0;
        bottomMargin = std::max(height - c.y1, 0.0);
    }
    return true;
}

} // namespace KOLT_ANALYZER
