// pathwen-dump: arguments, the JSON lines of small documents, and how the dump ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include <sys/wait.h>

#include <testsupport/FullOutput.h>
#include <testsupport/PdfBuilder.h>
#include <testsupport/PdfDamage.h>
#include <testsupport/TempDir.h>

#include "DumpRunner.h"
#include "JsonLine.h"
#include "RecordFormatter.h"

using namespace PathwenDump;

namespace {

struct Dump {
    int status = -1;
    std::string error;
    std::vector<std::string> lines;
};

// Runs a dump in memory. The caller passes options only, as the file name is put in front here;
// the document itself is handed over as a stream. EXPECT is used because the ASSERT macros cannot
// be used in a function that returns a value.
Dump dump(const std::string& pdf, std::vector<std::string> args = {}) {
    args.insert(args.begin(), "doc.pdf");
    DumpOptions options;
    std::string error;
    EXPECT_TRUE(parseArguments(args, options, error)) << error;
    std::istringstream in(pdf);
    std::ostringstream out;
    Dump d;
    d.status = runDump(in, options, out, d.error);
    std::istringstream lines(out.str());
    // getline takes the line ends off, and the one after the last record adds no empty entry.
    for (std::string line; std::getline(lines, line);) d.lines.push_back(line);
    return d;
}

// Two pages and one of each document-level item, so every record type appears. The first page has
// text, a filled rectangle and an image; the second is rotated, to test turned text. With the
// default options it gives nine lines, a count the password test relies on.
testsupport::PdfBuilder sample() {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    pdf.addImage("Im0", testsupport::Image{.width = 2, .height = 2, .colorSpace = testsupport::ColorSpace::DeviceGray});
    pdf.addPage({.contents = {"BT /F1 12 Tf 100 700 Td (Hi \"there\") Tj ET 1 0 0 rg 0 0 100 50 re f "
                              "q 20 0 0 10 5 5 cm /Im0 Do Q"}});
    pdf.addPage({.rotate = 90, .contents = {"BT /F1 10 Tf 100 200 Td (x) Tj ET"}});
    pdf.info("Title", "Sample");
    pdf.outlines({testsupport::OutlineItem{.title = "Start", .dest = testsupport::Dest{2, "/XYZ 10 20 0"}}});
    pdf.thread({.beads = {testsupport::Bead{1, {50, 100, 300, 700}}}, .info = {{"Title", "T"}}});
    pdf.embeddedFile({.name = "data.csv", .data = "a,b\n"});
    return pdf;
}

// The expected numbers can be checked by hand. Page 1 is 842 high, so the text at y 700 has its
// origin at 842 - 700 = 142. "ope" counts operators from 1: BT, Tf, Td, Tj makes the text 4, and
// the fill comes out as 8. Offsets add up the glyph widths: H is 0.722 of size 12, so the second
// glyph starts at 8.664.
TEST(PathwenDumpGolden, SampleDocument) {
    const Dump d = dump(sample().bytes());
    ASSERT_EQ(d.status, 0) << d.error;
    const std::vector<std::string> expected = {
        R"({"type":"text","page":1,"form":-1,"ope":4,"text":"Hi \"there\"","font":"Helvetica","family":"Helvetica","encoding":"WinAnsiEncoding","size":12,"origin":[100,142],"box":[100,133.384,150.532,144.484],"angle":0,"width":50.532,"vertical":false,"renderMode":0,"rise":0,"charSpacing":0,"wordSpacing":0,"fontWidthSize":12,"resource":"F1","oblique":false,"tj":false,"offsets":[0,8.664,11.328,14.664,18.924,22.26,28.932,35.604,39.6,46.272],"fill":"#000000"})",
        R"({"type":"graphic","page":1,"form":-1,"ope":8,"paint":13,"box":[0,792,100,842],"path":[[2,0,842,100,-50]],"lineWidth":1,"stroke":"#000000","fill":"#ff0000"})",
        R"({"type":"image","page":1,"form":-1,"ope":11,"kind":2,"box":[5,827,25,837],"matrix":[20,0,0,10,5,5],"width":2,"height":2,"object":)",
        R"({"type":"text","page":2,"form":-1,"ope":4,"text":"x","font":"Helvetica","family":"Helvetica","encoding":"WinAnsiEncoding","size":10,"origin":[200,100],"box":[197.93,100,207.18,105],"angle":-90,"width":5,"vertical":false,"renderMode":0,"rise":0,"charSpacing":0,"wordSpacing":0,"fontWidthSize":10,"resource":"F1","oblique":false,"tj":false,"offsets":[0],"fill":"#000000"})",
        R"({"type":"docinfo","pages":2,"version":107,"copyProtected":false,"title":"Sample","author":"","subject":"","keywords":"","creator":"","producer":"","creationDate":"","modDate":"","trapped":""})",
        R"({"type":"outline","index":0,"title":"","parent":0,"children":1,"first":1,"last":1,"previous":0,"next":0,"destType":"","destPage":0,"left":0,"top":0,"right":0,"bottom":0})",
        R"({"type":"outline","index":1,"title":"Start","parent":0,"children":0,"first":0,"last":0,"previous":0,"next":0,"destType":"XYZ","destPage":2,"left":10,"top":575,"right":0,"bottom":0})",
        R"({"type":"thread","index":0,"title":"T","author":"","subject":"","keywords":"","creator":"","creationDate":"","modDate":"","beadCount":1,"beads":[{"page":1,"rect":[50,142,300,742]}]})",
        R"({"type":"embedded","index":0,"name":"data.csv","fileName":"data.csv","bytes":4})",
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(d.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The expected image line ends just before the object number, which this test leaves open,
        // so only the start is compared. The colour space comes after that number and is searched
        // for separately.
        if (i == 2) {
            EXPECT_EQ(d.lines[i].rfind(expected[i], 0), 0u) << d.lines[i];
            EXPECT_NE(d.lines[i].find(R"("colorSpace":"DeviceGray")"), std::string::npos) << d.lines[i];
        } else {
            EXPECT_EQ(d.lines[i], expected[i]);
        }
    }
}

// Checks the order of the first lines rather than their full text. With the smaller mask the
// graphic is still written, but docinfo stands where page 1's image would be, which shows that the
// image was left out.
TEST(PathwenDumpGolden, PagesAndMask) {
    const Dump second = dump(sample().bytes(), {"--pages", "2-2"});
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.lines[0].rfind(R"({"type":"text","page":2,)", 0), 0u);
    const Dump textOnly = dump(sample().bytes(), {"--pages", "1", "--mask", "0x811A"});
    ASSERT_EQ(textOnly.status, 0);
    EXPECT_EQ(textOnly.lines[0].rfind(R"({"type":"text","page":1,)", 0), 0u);
    EXPECT_EQ(textOnly.lines[1].rfind(R"({"type":"graphic")", 0), 0u);
    EXPECT_EQ(textOnly.lines[2].rfind(R"({"type":"docinfo")", 0), 0u);
}

// The clipping rectangle, ended by n, gives no line of its own: the first record is the stroke,
// operator 7, and the rectangle appears in its "clips". The line from (10, 10) to (20, 20) becomes
// y 832 to 822, and the dash array is written without its phase.
TEST(PathwenDumpGolden, ClippingPathsAndDashes) {
    testsupport::PdfBuilder pdf;
    pdf.addPage({.contents = {"0 0 100 100 re W n [2 1] 0 d 10 10 m 20 20 l S"}});
    const Dump d = dump(pdf.bytes());
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.lines[0],
              R"({"type":"graphic","page":1,"form":-1,"ope":7,"paint":9,"box":[10,822,20,832],"path":[[6,10,832],[1,20,822]],"lineWidth":1,"stroke":"#000000","fill":"#000000","dash":[2,1],"clips":[{"kind":1,"path":[[2,0,842,100,-100]]}]})");
}

// A missing and a wrong password share status 3. The right one must give the same nine lines as
// the unencrypted sample.
TEST(PathwenDumpEnd, PasswordsAndDamage) {
    testsupport::PdfBuilder pdf = sample();
    pdf.encrypt({.userPassword = "pw", .ownerPassword = "owner"});
    const std::string locked = pdf.bytes();
    Dump d = dump(locked);
    EXPECT_EQ(d.status, 3);
    EXPECT_EQ(d.error, "a password is needed (--password)");
    d = dump(locked, {"--password", "wrong"});
    EXPECT_EQ(d.status, 3);
    d = dump(locked, {"--password", "pw"});
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.lines.size(), 9u);

    // A header with nothing behind it must fail without writing any record, and the message must
    // stay on one line.
    d = dump("%PDF-1.7\nnothing else");
    EXPECT_NE(d.status, 0);
    EXPECT_EQ(d.error.find('\n'), std::string::npos);
    EXPECT_TRUE(d.lines.empty());
    // How much can be recovered from a cut file is left open: a completed dump and status 2 both
    // pass, any other status fails.
    d = dump(testsupport::damage::truncated(sample().bytes(), 0.3));
    EXPECT_TRUE(d.status == 0 || d.status == 2);
}

// Each way a dump ends early says why in one line: the PDF layer's reason, the pages the
// document has, or the system's reason for an output that takes nothing.
TEST(PathwenDumpEnd, FailuresSayWhy) {
    testsupport::PdfBuilder locked = sample();
    locked.encrypt({.userPassword = "pw", .ownerPassword = "owner"});
    // One row for each way of failing; name only labels the failure output, while status and error
    // must match exactly.
    struct Case {
        const char* name;
        std::string pdf;
        std::vector<std::string> args;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"not a PDF", "this is not a PDF at all", {}, 2, "cannot open the PDF: not a PDF, or damaged beyond repair"},
        {"wrong password", locked.bytes(), {"--password", "wrong"}, 3, "the password was not accepted"},
        {"pages past the end", sample().bytes(), {"--pages", "3-4"}, 4, "the document has only 2 page(s)"},
    };
    for (const Case& c : cases) {
        const Dump d = dump(c.pdf, c.args);
        EXPECT_EQ(d.status, c.status) << c.name;
        EXPECT_EQ(d.error, c.error) << c.name;
    }

    // The output error needs its own stream, so it bypasses dump(). FullOutput is a stream buffer
    // that refuses what is written, and the message has to carry the system's reason.
    DumpOptions options;
    options.file = "doc.pdf";
    std::istringstream in(sample().bytes());
    testsupport::FullOutput full;
    std::ostream out(&full);
    std::string error;
    EXPECT_EQ(runDump(in, options, out, error), 5);
    EXPECT_EQ(error, "cannot write the output: No space left on device");
}

TEST(PathwenDumpArguments, Parsing) {
    // For rows with ok false the three numbers are fillers and are not compared.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int first, last;
        unsigned mask;
    };
    // "4-" leaves the end open, stored as 0, while "4" sets both ends to 4. Options may stand
    // before the file name. 33050 is the decimal form of 0x811A, so both notations are covered.
    // Reversed ranges, page 0, a missing value, a second file and no file at all are refused.
    const std::vector<Case> cases = {
        {{"a.pdf"}, true, 1, 0, 0x1D91A},
        {{"a.pdf", "--pages", "3-7"}, true, 3, 7, 0x1D91A},
        {{"a.pdf", "--pages", "4"}, true, 4, 4, 0x1D91A},
        {{"a.pdf", "--pages", "4-"}, true, 4, 0, 0x1D91A},
        {{"--mask", "0xD11A", "a.pdf"}, true, 1, 0, 0xD11A},
        {{"a.pdf", "--mask", "33050"}, true, 1, 0, 33050},
        {{"a.pdf", "--pages", "7-3"}, false, 0, 0, 0},
        {{"a.pdf", "--pages", "0"}, false, 0, 0, 0},
        {{"a.pdf", "--mask", "zz"}, false, 0, 0, 0},
        {{"a.pdf", "--password"}, false, 0, 0, 0},
        {{"a.pdf", "b.pdf"}, false, 0, 0, 0},
        {{"a.pdf", "--verbose"}, false, 0, 0, 0},
        {{}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DumpOptions o;
        std::string error;
        const bool ok = parseArguments(c.args, o, error);
        EXPECT_EQ(ok, c.ok) << ::testing::PrintToString(c.args);
        if (!ok || !c.ok) {
            // Reached with ok false, this demands a non-empty message. The options are not looked
            // at after a refusal.
            EXPECT_EQ(ok, !!error.empty());
            continue;
        }
        EXPECT_EQ(o.file, "a.pdf");
        EXPECT_EQ(o.firstPage, c.first);
        EXPECT_EQ(o.lastPage, c.last);
        EXPECT_EQ(o.mask, c.mask);
    }
}

TEST(PathwenDumpJson, Values) {
    // The cases cover each branch of number(): zeros and point dropped, a tiny negative value
    // without its sign, rounding to three decimals, and an overflow to infinity written as null.
    EXPECT_EQ(JsonLine::number(100.0), "100");
    EXPECT_EQ(JsonLine::number(-0.0001), "0");
    EXPECT_EQ(JsonLine::number(2.5), "2.5");
    EXPECT_EQ(JsonLine::number(1.0 / 3), "0.333");
    EXPECT_EQ(JsonLine::number(1e300 * 1e300), "null");
    EXPECT_EQ(JsonLine::quote(std::string_view("a\"b\\c\n\x01")), R"("a\"b\\c\n\u0001")");
    // The lone surrogate becomes the three bytes EF BF BD, the UTF-8 form of U+FFFD, and the x
    // after it must survive.
    EXPECT_EQ(JsonLine::quote(icu::UnicodeString(u"\xD800x")), "\"\xEF\xBF\xBDx\"");
}

// With no angle set, the run goes straight down from (100, 50) for its width of 30, so y ends at
// 80, and half the font size lies on either side, so x is 95 to 105. Exact comparison works
// because the cosine and sine of 0 are exact.
TEST(PathwenDumpJson, VerticalTextBox) {
    CQXPW_Text run;
    run.fontInfo.vertical = true;
    run.fontSize = 10;
    run.totalWidth = 30;
    run.originX = 100, run.originY = 50;
    EXPECT_EQ(RecordFormatter::textBox(run), (std::array<double, 4>{95, 50, 105, 80}));
}

// The program itself: status and one line on stderr.
TEST(PathwenDumpProcess, ExitStatusAndMessage) {
    testsupport::TempDir dir;
    const auto good = sample().write(dir, "good.pdf");
    testsupport::PdfBuilder locked = sample();
    locked.encrypt({.userPassword = "pw", .ownerPassword = "owner"});
    const auto bad = locked.write(dir, "locked.pdf");
    // Runs the program through the shell and returns its exit status, with stderr in err; err is
    // cleared on each call, so one string serves all runs.
    auto run = [](const std::string& args, std::string& err) {
        // The order of the redirections matters: stderr is first sent to the pipe, then stdout
        // alone is discarded. The other way round both would be lost.
        const std::string cmd = std::string(PATHWEN_DUMP) + " " + args + " 2>&1 >/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        err.clear();
        char buf[256];
        while (p && fgets(buf, sizeof buf, p)) err += buf;
        const int status = p ? pclose(p) : -1;
        // A program ended by a signal, or one that could not be started or waited for, gives -1,
        // which cannot be mistaken for an exit status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string err;
    EXPECT_EQ(run(good.string(), err), 0);
    EXPECT_EQ(err, "");
    EXPECT_NE(run(bad.string(), err), 0);
    // Exactly one line end means one complete message line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(run((dir.path() / "missing.pdf").string(), err), 0);
    EXPECT_NE(run("--nonsense", err), 0);
}

} // namespace
