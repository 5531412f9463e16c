// tesselin-text: arguments, the reading order of small built documents, and how a run ends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <testsupport/FullOutput.h>
#include <testsupport/PdfBuilder.h>

#include "TextRunner.h"
#include "qxcommon/QXUtil.h"

using namespace TesselinText;
namespace ts = testsupport;

namespace {

struct Result {
    int status = -1;
    std::string error;
    std::string text;
};

// parseArguments insists on a file, so a name is put first; no such file is opened, since the
// bytes come from a string stream. The check is an EXPECT because an ASSERT cannot be used in a
// function that returns a value.
Result run(const std::string& pdf, std::vector<std::string> args = {}) {
    args.insert(args.begin(), "doc.pdf");
    TextOptions options;
    std::string error;
    EXPECT_TRUE(parseArguments(args, options, error)) << error;
    std::istringstream in(pdf);
    std::ostringstream out;
    Result r;
    r.status = runText(in, options, out, r.error);
    r.text = out.str();
    return r;
}

// Lines of text in Helvetica at the given size, one Td each from (x, y) down by `leading`.
std::string block(double x, double y, double size, double leading, const std::vector<std::string>& lines) {
    std::string s;
    // PDF heights grow upward, so later lines get a smaller y: 12 lines from 760 with a leading of
    // 12 end at 628. Each line has its own BT and ET, which makes its Td count from the origin and
    // not from the line before. The words go in unescaped, so they must hold no backslash or
    // unbalanced parenthesis.
    for (size_t i = 0; i < lines.size(); ++i)
        s += "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " +
             std::to_string(y - leading * static_cast<double>(i)) + " Td (" + lines[i] + ") Tj ET\n";
    return s;
}

// Each string is the content of one page, and an empty string makes an empty page. The font name
// must match the one that block writes.
ts::PdfBuilder document(const std::vector<std::string>& pages) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    for (const std::string& contents : pages)
        pdf.addPage({.contents = {contents}});
    return pdf;
}

// The number makes each line different, so a line out of order or missing shows in the comparison.
std::vector<std::string> numbered(const std::string& word, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(word + " line " + std::to_string(i) + " of the running text here");
    return lines;
}

// Gives a paragraph as the writer does, one line each, without the blank line after it; the tests
// add that themselves.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

} // namespace

// Both columns use the same heights, so reading straight across the page would mix Left and Right
// lines. The expected text has the whole left paragraph, a blank line, then the right one.
TEST(TesselinTextGolden, TwoColumnsReadOneAfterTheOther) {
    const std::vector<std::string> left = numbered("Left", 12), right = numbered("Right", 12);
    const Result r = run(document({block(56, 760, 10, 12, left) + block(310, 760, 10, 12, right)}).bytes());
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.text, joined(left) + "\n" + joined(right) + "\n\f\n");
}

TEST(TesselinTextGolden, HeadingComesBeforeItsBodyAndPagesEndWithAFormFeed) {
    const std::vector<std::string> body = {"The body text of the first page follows its heading",
                                           "and goes on for a second line of the same size"};
    // The heading differs from the body in size, 20 against 10, and is expected as a paragraph of
    // its own, with a blank line between them.
    const std::string page1 = block(72, 760, 20, 24, {"A Heading"}) + block(72, 720, 10, 12, body);
    const std::string page2 = block(72, 760, 10, 12, {"Second page"});
    const Result r = run(document({page1, page2}).bytes());
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.text, "A Heading\n\n" + joined(body) + "\n\f\nSecond page\n\n\f\n");

    // One page of the two; an empty page is a form feed alone.
    EXPECT_EQ(run(document({page1, page2}).bytes(), {"--pages", "2"}).text, "Second page\n\n\f\n");
    // "1-1" takes the range form to a single page, where "2" above takes the short form.
    EXPECT_EQ(run(document({"", page2}).bytes(), {"--pages", "1-1"}).text, "\f\n");
}

TEST(TesselinTextGolden, TableCellsRowByRowApartByTabs) {
    // A ruled 3 x 2 grid with a word in every cell.
    std::string grid = "0.5 w ";
    // Four horizontal rules at heights 700, 680, 660 and 640 make the three rows.
    for (int i = 0; i <= 3; ++i)
        grid += "72 " + std::to_string(700 - 20 * i) + " m 372 " + std::to_string(700 - 20 * i) + " l S ";
    // Three vertical rules at 72, 222 and 372 make the two columns.
    for (int i = 0; i <= 2; ++i)
        grid += std::to_string(72 + 150 * i) + " 700 m " + std::to_string(72 + 150 * i) + " 640 l S ";
    const char* cells[3][2] = {{"Name", "Value"}, {"alpha", "1"}, {"beta", "2"}};
    // Each word starts 8 to the right of its cell's left rule and 14 below its upper rule: the
    // last one, in row 2 and column 1, stands at 230, 646.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            grid += block(80 + 150 * col, 686 - 20 * row, 10, 12, {cells[row][col]});
    const Result r = run(document({grid}).bytes());
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.text, "Name\tValue\nalpha\t1\nbeta\t2\n\n\f\n");
}

TEST(TesselinTextGolden, RunningHeadersAndFootersWithBands) {
    // The footer is drawn first: the bands put it last all the same.
    std::vector<std::string> pages;
    std::string expected;
    for (int n = 1; n <= 3; ++n) {
        const std::string body = "Body text of page " + std::to_string(n) + " in its own words";
        // The same header and footer recur on all three pages while the body changes with the page
        // number, so they can be told apart as running text.
        pages.push_back(block(72, 40, 9, 11, {"Printed by the society press"}) +
                        block(72, 800, 9, 11, {"Annual report of the society"}) + block(72, 700, 10, 12, {body}));
        expected += "Annual report of the society\n\n" + body + "\n\nPrinted by the society press\n\n\f\n";
    }
    const std::string bytes = document(pages).bytes();
    // The text must be the same with and without --bands. The empty string stands for no argument
    // and is not passed on.
    for (const char* args : {"", "--bands"}) {
        const Result r = run(bytes, *args ? std::vector<std::string>{args} : std::vector<std::string>{});
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(r.text, expected) << args;
    }
    const std::string boxes = run(bytes, {"--bands", "--boxes"}).text;
    // Searching backward from position 0 can match only at the start, so the header's marker must
    // be the very first output.
    EXPECT_EQ(boxes.rfind("[header ", 0), 0u) << boxes;
    EXPECT_NE(boxes.find("[footer "), std::string::npos) << boxes;
    // Without --bands no header marker may appear, as writeBand marks only a band that has frames.
    EXPECT_EQ(run(bytes, {"--boxes"}).text.find("[header "), std::string::npos);
}

TEST(TesselinText, ArgumentsAndFailures) {
    struct Bad {
        std::vector<std::string> args;
        const char* error;
    };
    // The page cases cover an end before the start, a number below 1 and a missing value.
    for (const Bad& c : std::vector<Bad>{{{}, "no PDF file given"},
                                         {{"a.pdf", "b.pdf"}, "more than one file given"},
                                         {{"a.pdf", "--pages", "3-2"}, "--pages needs FROM-TO or N"},
                                         {{"a.pdf", "--pages", "0"}, "--pages needs FROM-TO or N"},
                                         {{"a.pdf", "--pages"}, "--pages needs FROM-TO or N"},
                                         {{"a.pdf", "--password"}, "--password needs a value"},
                                         {{"a.pdf", "--raw"}, "unknown option --raw"}}) {
        // New for each case, because a failed parse leaves in place what it had already read.
        TextOptions options;
        std::string error;
        EXPECT_FALSE(parseArguments(c.args, options, error));
        EXPECT_EQ(error, c.error);
    }
    TextOptions options;
    std::string error;
    // "-" passes as a file name, and the open range "2-" leaves the last page at 0, meaning the
    // end of the document.
    ASSERT_TRUE(parseArguments({"-", "--pages", "2-", "--password", "pw", "--bands"}, options, error)) << error;
    EXPECT_TRUE(options.bands);
    EXPECT_EQ(options.file, "-");
    EXPECT_EQ(options.firstPage, 2);
    EXPECT_EQ(options.lastPage, 0);
    EXPECT_EQ(options.password, "pw");

    // This one needs a password just to open. The next has only an owner password, so it opens
    // without one but forbids copying.
    ts::PdfBuilder locked = document({block(72, 720, 12, 14, {"Secret"})});
    locked.encrypt({.userPassword = "open-sesame", .ownerPassword = "owner"});
    const std::string lockedBytes = locked.bytes();
    ts::PdfBuilder noCopy = document({block(72, 720, 12, 14, {"Kept"})});
    noCopy.encrypt({.ownerPassword = "owner", .allowCopy = false});
    // Each failure says why, the PDF layer's reason where the analyser gives only a code.
    struct Case {
        std::string pdf;
        std::vector<std::string> args;
        int status;
        std::string text;
        std::string error;
    };
    // Both password trouble and forbidden copying are expected as status 3, a page past the end as
    // 4, and unreadable bytes as 2.
    for (const Case& c : std::vector<Case>{
             {lockedBytes, {}, 3, "", "a password is needed (--password)"},
             {lockedBytes, {"--password", "wrong"}, 3, "", "the password was not accepted"},
             {lockedBytes, {"--password", "open-sesame"}, 0, "Secret\n\n\f\n", ""},
             {noCopy.bytes(), {}, 3, "", "its permissions forbid copying its text (give the owner password with --password)"},
             {"%PDF-1.4 not really", {}, 2, "", "not a PDF, or damaged beyond repair"},
             {document({""}).bytes(), {"--pages", "2"}, 4, "", "the document has only 1 page(s)"},
         }) {
        const Result r = run(c.pdf, c.args);
        EXPECT_EQ(r.status, c.status) << r.error;
        // The failing cases expect no text at all, since runText writes only after the analysis
        // has been read back.
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.error, c.error);
    }
}

// The input and the output: a folder or a missing file is refused with why, and so is an output
// that takes nothing, with the system's reason.
TEST(TesselinText, InputAndOutputFailuresSayWhy) {
    const std::string folder = ::testing::TempDir();
    struct Case {
        std::string file;
        std::string why;
    };
    // Here the opening helper itself refuses the input; the part below goes past it and gives
    // runText the folder directly.
    for (const Case& c : std::vector<Case>{{folder, "it is a folder"},
                                           {folder + "/no-such-file.pdf", "No such file or directory"}}) {
        std::ifstream in;
        std::string why;
        EXPECT_FALSE(QXCommonNS::QXUtil::openForReading(c.file, in, why)) << c.file;
        EXPECT_EQ(why, c.why) << c.file;
    }
    // Reading a folder through a stream throws from its buffer: the run fails with why.
    std::ifstream folderStream(folder, std::ios::binary);
    TextOptions options;
    options.file = folder;
    std::ostringstream out;
    std::string error;
    EXPECT_EQ(runText(folderStream, options, out, error), 2);
    // Only the start of the message is compared, because the rest comes from the stream library's
    // exception.
    EXPECT_EQ(error.rfind("cannot read the PDF", 0), 0u) << error;

    // An output whose writes fail with a full disk.
    ts::FullOutput full;
    std::ostream sink(&full);
    std::istringstream pdf(document({block(72, 720, 12, 14, {"Words"})}).bytes());
    // Status 74 shows that the analysis went through and only the writing failed. runText clears
    // errno before it writes, so the reason in the message must come from the write itself.
    EXPECT_EQ(runText(pdf, options, sink, error), 74);
    EXPECT_EQ(error, "cannot write the text: No space left on device");
}
