// The outline file (bookmarks and destinations) and the article file (threads and beads).
#include <gtest/gtest.h>

#include <memory>

#include "LorvexTestSupport.h"
#include "lorvex/QxpOutlines.h"
#include "lorvex/QxpThreads.h"

using namespace QXPDFXMLReaderNS;
using namespace lorvex_test;

namespace {

// As the analyser writes it: the root entry's links on "outlines", one flat "outline" per
// bookmark.
const char* const kOutlines = R"(<qxp:outlines $NS qxp:outline-id="0" qxp:child-count="2" qxp:child-first="1" qxp:child-last="3">
  <qxp:outline qxp:outline-id="1" qxp:child-count="1" qxp:child-first="2" qxp:child-last="2" qxp:parent="0"
      qxp:next="3" qxp:title="Chapter 1">
    <qxp:destination qxp:page-no="1" qxp:destination-type="XYZ" qxp:l="72.00" qxp:t="100.50"/>
  </qxp:outline>
  <qxp:outline qxp:outline-id="2" qxp:parent="1" qxp:title="Section 1.1">
    <qxp:destination qxp:page-no="3" qxp:destination-type="Fit" qxp:l="0.00" qxp:t="0.00"/>
    <qxp:destination qxp:page-no="0" qxp:uri="https://example.org/" qxp:destination-type="URI" qxp:l="0.00" qxp:t="0.00"/>
  </qxp:outline>
  <qxp:outline qxp:outline-id="3" qxp:parent="0" qxp:previous="1" qxp:title="第二章"/>
</qxp:outlines>)";

// The fixture holds the awkward cases on purpose: a bead without r and b, beads whose pages run 2,
// 1, 2, a thread with no attributes, and two threads sharing id 0.
const char* const kThreads = R"(<qxp:threads $NS>
  <qxp:thread qxp:thread-id="0" qxp:title="Story" qxp:author="Ann" qxp:subject="S" qxp:keyword="K" qxp:creator="C">
    <qxp:bead qxp:l="10.00" qxp:r="200.00" qxp:t="30.00" qxp:b="400.00" qxp:page-no="2"/>
    <qxp:bead qxp:l="10.00" qxp:t="30.00" qxp:page-no="1"/>
    <qxp:bead qxp:l="1" qxp:r="2" qxp:t="3" qxp:b="4" qxp:page-no="2"/>
  </qxp:thread>
  <qxp:thread/>
  <qxp:thread qxp:thread-id="0" qxp:title="Second of id 0"/>
</qxp:threads>)";

} // namespace

// The fixture has three bookmarks but the list counts four, because parsing leaves one blank entry
// after them. Code that walks the list by index has to expect that last entry.
TEST(LorvexOutlines, FlatListWithTrailingEmptyEntry) {
    QxpOutlines outlines;
    outlines.parse(Parsed(kOutlines), false);
    // These four values come from the attributes of the root element itself, not from an entry in
    // the list. The child count of 2 covers the direct children, ids 1 and 3; id 2 hangs below id
    // 1.
    EXPECT_EQ(S(outlines.getOutlineId()), "0");
    EXPECT_EQ(outlines.getChildCount(), 2);
    EXPECT_EQ(S(outlines.getChildFirst()), "1");
    EXPECT_EQ(S(outlines.getChildLast()), "3");
    // An assertion that stops the test is needed here, since index 3 below is out of range if the
    // blank entry is missing.
    ASSERT_EQ(outlines.getNumberOfOutlines(), 4);
    EXPECT_EQ(S(outlines.getOutline(3).getOutlineId()), "");
    EXPECT_EQ(S(outlines.getOutline(3).getTitle()), "");

    // A text argument looks up by id, an integer by position. Id "1" sits at position 0, so the
    // two forms are not interchangeable.
    const QxpOutline& chapter = outlines.getOutline(U("1"));
    EXPECT_EQ(S(chapter.getTitle()), "Chapter 1");
    EXPECT_EQ(chapter.getChildCount(), 1);
    EXPECT_EQ(S(chapter.getChildFirst()), "2");
    EXPECT_EQ(S(chapter.getNext()), "3");
    EXPECT_EQ(S(chapter.getPrevious()), "");
    ASSERT_EQ(chapter.getNumberOfDestinations(), 1);
    const QxpDestination& dest = chapter.getDestination(0);
    EXPECT_EQ(dest.getPageNo(), 1);
    EXPECT_EQ(S(dest.getDestinationType()), "XYZ");
    EXPECT_FLOAT_EQ(dest.getRect().getL(), 72);
    EXPECT_FLOAT_EQ(dest.getRect().getT(), 100.5f);
    // The destination gives l and t but no r or b, and the absent edges read as 0. The rectangle
    // is therefore a target point, not an area with width and height.
    EXPECT_FLOAT_EQ(dest.getRect().getR(), 0);
    EXPECT_FLOAT_EQ(dest.getRect().getB(), 0);

    // Following the tree by ids.
    const QxpOutline& child = outlines.getOutline(chapter.getChildFirst());
    EXPECT_EQ(S(child.getTitle()), "Section 1.1");
    ASSERT_EQ(child.getNumberOfDestinations(), 2);
    EXPECT_EQ(S(child.getDestination(1).getUri()), "https://example.org/");
    EXPECT_EQ(S(outlines.getOutline(chapter.getNext()).getTitle()), "第二章");
    EXPECT_EQ(S(outlines.getOutline(U("3")).getPrevious()), "1");

    // Lookups: exact text; the empty id finds the trailing entry; unknown ids the default.
    EXPECT_EQ(&outlines.getOutline(U("")), &outlines.getOutline(3));
    // "01" equals 1 as a number but differs as text, so it finds nothing.
    const QxpOutline& missing = outlines.getOutline(U("01"));
    EXPECT_EQ(missing.getNumberOfDestinations(), 0);
    // The default entry for an unknown id is a different object from the blank one at the end of
    // the list, so a failed lookup can be told from a lookup of the empty id by address.
    EXPECT_NE(&missing, &outlines.getOutline(3));
    // Positions run from 0 to 3, so 4, the count itself, is the first one that throws. Lookup by
    // position has no default entry to fall back on.
    EXPECT_THROW(outlines.getOutline(4), std::out_of_range);
}

TEST(LorvexOutlines, EmptyRootRepeatedParseAndCopies) {
    QxpOutlines empty;
    empty.parse(Parsed("<qxp:outlines $NS/>"), false);
    // Even a root without bookmarks yields the blank entry, so a count of 1 means an empty
    // outline.
    EXPECT_EQ(empty.getNumberOfOutlines(), 1);
    EXPECT_EQ(empty.getChildCount(), 0);

    auto source = std::make_unique<QxpOutlines>();
    source->parse(Parsed(kOutlines), false);
    // With true the second parse replaces what the first one loaded and the count stays 4. The
    // later parse with false appends: 4 + 3 bookmarks + 1 blank entry = 8.
    source->parse(Parsed(kOutlines), true);
    EXPECT_EQ(source->getNumberOfOutlines(), 4);
    source->parse(Parsed(kOutlines), false);
    EXPECT_EQ(source->getNumberOfOutlines(), 8);

    QxpOutlines copy(*source);
    QxpOutlines assigned;
    assigned = *source;
    // The source is destroyed before either copy is read, so copies that still leaned on its
    // entries or destinations would fail below.
    source.reset();
    EXPECT_EQ(copy.getNumberOfOutlines(), 8);
    EXPECT_EQ(S(assigned.getOutline(U("2")).getDestination(1).getUri()), "https://example.org/");
    EXPECT_EQ(S(assigned.getChildLast()), "3");
}

TEST(LorvexThreads, ThreadsAndBeadsInFileOrder) {
    QxpThreads threads;
    threads.parse(Parsed(kThreads), false);
    // Three elements give three threads: unlike outlines, threads get no blank entry at the end.
    ASSERT_EQ(threads.getNumberOfThreads(), 3);
    // Two threads carry id 0. The lookup returns the first in file order, "Story", and the other
    // one can be reached by position 2.
    const QxpThread& story = threads.getThread(U("0"));
    EXPECT_EQ(S(story.getTitle()), "Story");
    EXPECT_EQ(S(story.getAuthor()), "Ann");
    EXPECT_EQ(S(story.getSubject()), "S");
    EXPECT_EQ(S(story.getKeyword()), "K");
    EXPECT_EQ(S(story.getCreator()), "C");
    EXPECT_EQ(S(story.getCreateDate()), "");
    EXPECT_EQ(S(story.getModifyDate()), "");
    ASSERT_EQ(story.getNumberOfBeads(), 3);
    // Pages 2, 1, 2 come back in the order written. Sorting beads by page would break the reading
    // order of the article.
    EXPECT_EQ(story.getBead(0).getPageNo(), 2);
    EXPECT_EQ(story.getBead(1).getPageNo(), 1);
    EXPECT_EQ(story.getBead(2).getPageNo(), 2);
    EXPECT_FLOAT_EQ(story.getBead(0).getRect().getB(), 400);
    EXPECT_FLOAT_EQ(story.getBead(1).getRect().getR(), 0);
    EXPECT_FLOAT_EQ(story.getBead(1).getRect().getT(), 30);
    EXPECT_THROW(story.getBead(3), std::out_of_range);

    // The thread without an id answers the empty id; unknown ids give the default thread.
    EXPECT_EQ(&threads.getThread(U("")), &threads.getThread(1));
    const QxpThread& missing = threads.getThread(U("7"));
    EXPECT_EQ(missing.getNumberOfBeads(), 0);
    EXPECT_EQ(S(missing.getTitle()), "");

    QxpThreads empty;
    empty.parse(Parsed("<qxp:threads $NS/>"), false);
    EXPECT_EQ(empty.getNumberOfThreads(), 0);
}

TEST(LorvexThreads, CopiesAreDeep) {
    auto source = std::make_unique<QxpThreads>();
    source->parse(Parsed(kThreads), false);
    QxpThreads assigned;
    assigned = *source;
    // This is a copy by value of one thread, taken so that it can be read after its owner is gone.
    QxpThread thread = source->getThread(0);
    // A further parse of the copy's bead leaves the source's bead alone.
    assigned.getThread(0).getBead(0).parse(Parsed(R"(<qxp:bead $NS qxp:page-no="9"/>)"), false);
    EXPECT_EQ(source->getThread(0).getBead(0).getPageNo(), 2);
    source.reset();
    // The copy keeps its changed page 9 after the source is gone, while the source still showed 2
    // above.
    EXPECT_EQ(assigned.getThread(0).getBead(0).getPageNo(), 9);
    EXPECT_EQ(thread.getNumberOfBeads(), 3);
    EXPECT_FLOAT_EQ(thread.getBead(0).getRect().getR(), 200);
}
