// The content marker on content read from text: painting steps, sequences that nest with save
// levels, text objects and kept marks, old tagging marks left out, and content written back as
// it was read with only the marks added.
#include <gtest/gtest.h>

#include "ContentMarker.h"
#include "qxpdf/QXPDFContent.h"

using QXCommonNS::QXPtr;
using tagged::ContentMarker;
using tagged::MarkSequence;

namespace {

// Callers use the marker after the local pointer c has gone out of scope. A failed read is only
// recorded here, because ASSERT_TRUE cannot be used in a function that returns a value; the marker
// is returned all the same.
ContentMarker Read(const std::string& content) {
    QXPtr<QXPDFNS::QXPDFContent> c(new QXPDFNS::QXPDFContent(content, nullptr));
    ContentMarker marker;
    EXPECT_TRUE(marker.Read(*c));
    return marker;
}

// Each sequence marked "/S<group> BMC".
std::string Marked(const ContentMarker& marker, const std::vector<int>& groups) {
    // groups holds one entry for each painting step, in content order.
    const std::vector<MarkSequence> sequences = marker.Sequences(groups);
    std::vector<std::string> begins;
    // Write takes the opening operators as a list parallel to sequences, so exactly one is pushed
    // for each, in the same order; group 2 gives "/S2 BMC".
    for (const MarkSequence& s : sequences) begins.push_back("/S" + std::to_string(s.group) + " BMC");
    std::string text = marker.Write(sequences, begins);
    // Line feeds become spaces so that an expected result fits on one line; this is also why the
    // expected strings end with a space.
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

struct Case {
    const char* name;
    std::string content;
    std::vector<int> groups;
    std::string expected;
};

} // namespace

TEST(ContentMarker, SequencesNestWithTheContent) {
    constexpr int none = ContentMarker::kNoMark;
    // In the case "q BT (a) Tj ET 1 w 0 0 m 5 5 l S Q" both steps are of group 0, yet they get two
    // sequences: the first must close before ET, and the second opens only at the path, leaving "1
    // w" outside both.
    const Case cases[] = {
        {"strings of one text object join, a second text object has its own",
         "BT (a) Tj (b) Tj ET BT (c) Tj ET",
         {0, 0, 0},
         "BT /S0 BMC (a) Tj (b) Tj EMC ET BT /S0 BMC (c) Tj EMC ET "},
        {"two groups in one text object", "BT (a) Tj 5 0 Td (b) Tj ET", {0, 1}, "BT /S0 BMC (a) Tj EMC 5 0 Td /S1 BMC (b) Tj EMC ET "},
        {"a path in its own save level, a rectangle outside it", "q 0 0 m 10 10 l S Q 0 0 10 10 re f", {2, 2}, "q /S2 BMC 0 0 m 10 10 l S EMC Q /S2 BMC 0 0 10 10 re f EMC "},
        {"a level opened before the text and closed after it", "q BT (a) Tj ET 1 w 0 0 m 5 5 l S Q", {0, 0}, "q BT /S0 BMC (a) Tj EMC ET 1 w /S0 BMC 0 0 m 5 5 l S EMC Q "},
        {"a clipping path paints nothing; one that is also filled does", "0 0 5 5 re W n 0 0 5 5 re W f", {4}, "0 0 5 5 re W n /S4 BMC 0 0 5 5 re W f EMC "},
        {"a step of no mark ends the sequence before it", "BT (a) Tj (b) Tj (c) Tj ET", {0, none, 0}, "BT /S0 BMC (a) Tj EMC (b) Tj /S0 BMC (c) Tj EMC ET "},
        {"kept marks stay and sequences nest inside them", "/OC /L BDC BT (a) Tj ET EMC BT (b) Tj ET", {0, 0}, "/OC /L BDC BT /S0 BMC (a) Tj EMC ET EMC BT /S0 BMC (b) Tj EMC ET "},
        {"marks of an earlier tagging go, their content stays",
         "/P <</MCID 3>> BDC BT (a) Tj ET EMC /Artifact BMC 0 0 1 1 re f EMC EMC",
         {none, 1},
         "BT (a) Tj ET /S1 BMC 0 0 1 1 re f EMC "},
        {"an old mark with a replacement text keeps it, without its MCID, and nests the new ones",
         "/P <</MCID 3 /ActualText (fi) /Lang (en)>> BDC BT (a) Tj ET EMC BT (b) Tj ET",
         {0, 0},
         "/Span << /ActualText (fi) /Lang (en) >> BDC BT /S0 BMC (a) Tj EMC ET EMC BT /S0 BMC (b) Tj EMC ET "},
        {"an old mark with a replacement text that does not nest goes",
         "q /Span <</MCID 0 /ActualText (x)>> BDC BT (a) Tj ET Q EMC /Span <</MCID 1 /Alt (y)>> BDC",
         {0},
         "q BT /S0 BMC (a) Tj EMC ET Q "},
        {"a kept mark that does not nest with the save levels goes, its content stays",
         "q BT (a) Tj ET /PlacedPDF /MC0 BDC Q q BT (b) Tj ET EMC Q",
         {0, 1},
         "q BT /S0 BMC (a) Tj EMC ET Q q BT /S1 BMC (b) Tj EMC ET Q "},
        {"a kept mark never ended goes, its content stays", "/OC /L BDC q BT (a) Tj ET Q", {0}, "q BT /S0 BMC (a) Tj EMC ET Q "},
        {"an inline image is one step", "q BI /W 1 /H 1 /CS /G /BPC 8 ID \x7f EI Q", {0}, "q /S0 BMC BI /W 1 /H 1 /CS /G /BPC 8 ID \x7f EI EMC Q "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContentMarker marker = Read(c.content);
        // A clipping path ended by n is no step, so "0 0 5 5 re W n 0 0 5 5 re W f" needs one
        // group, not two. A wrong count ends the whole test here, before groups of the wrong
        // length reach Sequences.
        ASSERT_EQ(marker.Steps().size(), c.groups.size());
        // The comparison is exact, so a lost operator or a changed operand fails as well as a
        // misplaced mark.
        EXPECT_EQ(Marked(marker, c.groups), c.expected);
    }
}

TEST(ContentMarker, ContentDrawnAgainstItsReadingStartsANewSequence) {
    const ContentMarker marker = Read("BT (c) Tj (a) Tj (b) Tj (d) Tj ET");
    // The second list gives each step's place in the reading. From 3 to 1 it goes back, which
    // starts a new sequence although the group stays 0; 1, 2, 4 only rise, so the gap at 3 does
    // not split them.
    const std::vector<MarkSequence> sequences = marker.Sequences({0, 0, 0, 0}, {3, 1, 2, 4});
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0].lastStep, 0);
    EXPECT_EQ(sequences[1].firstStep, 1);
    EXPECT_EQ(sequences[1].lastStep, 3);
}

TEST(ContentMarker, OldMarksAreReported) {
    EXPECT_FALSE(Read("/OC /L BDC 0 0 1 1 re f EMC").HasOldMarks());
    EXPECT_TRUE(Read("/Span <</MCID 0>> BDC EMC").HasOldMarks());
    // An EMC that closes nothing counts as an old mark too, while the balanced /OC mark without an
    // MCID above does not.
    EXPECT_TRUE(Read("EMC").HasOldMarks());
    const ContentMarker marker = Read("q 0 0 m 1 1 l S Q");
    ASSERT_EQ(marker.Steps().size(), 1u);
    // Operators count from 1: q 1, m 2, l 3, S 4, Q 5. The step runs from the path's first
    // operator to the one that paints it, without the q and Q around it.
    EXPECT_EQ(marker.OperatorNo(marker.Steps()[0].first), 2);
    EXPECT_EQ(marker.OperatorNo(marker.Steps()[0].last), 4);
}
