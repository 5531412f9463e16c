// The command line: parsing, the check of the switch combination, and the exact console texts
// of the version, the usage and the argument error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "AppTestSupport.h"
#include "corvane_core/CCorvaneApp.h"
#include "corvane_cmdline/CKTCommandLineInfo.h"
#include "corvane_core/PasswordArgument.h"
#include "corvane_res/AppTexts.h"

namespace {

using Info = CKTCommandLineInfo;

// Cuts only at spaces and drops empty pieces, so "" gives an empty list, which stands for a start
// without arguments. An argument in the tables below can therefore never hold a space or be empty.
QStringList split(const char* line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); }

const std::string kError = "エラー:指定した引数に誤りがあります。";
// The error text with what it is about after it.
std::string error(const std::string& what) { return kError + " " + what + "\n"; }
// Ends with a blank line, as the usage does. The comparison is byte for byte, so a change of the
// version text in the program has to be made here as well.
const std::string kVersion = "CorvaneCmd\nバージョン情報:Corvane MR1 20241223(143739)\n\n";

// The refused name follows the closing ": " directly and the template hint comes after it, so for
// b.tvor the message reads prefix, "b.tvor", hint.
const std::string kBadOutputName = "/O の名前は .ivor (抽出情報)、.txt (/P @TEXT) または .html (/P @HTML) で終わります: ";
const std::string kTemplateHint = " (テンプレートはウィンドウで保存するか、抽出情報の Corvane/main.tvor を取り出します)";

// Built from the same lines the program takes its texts from, so rewording the usage doesn't break
// these tests. What they pin down is the layout: a newline after each line and one blank line at
// the end.
std::string usage() {
    std::string text;
    for (const QString& line : CorvaneText::UsageLines()) text += line.toStdString() + "\n";
    return text + "\n";
}

// What one run of the check leaves behind, copied out so that it outlives the app and its streams.
struct Checked {
    bool goesOn;
    std::string out;
    std::string err;
    int exitCode;
    bool commandLineMode;
};

// Parses and checks inside the test process, with string streams in place of the real console.
// Parsing has to come first because the check judges what it recorded, and the exit code is read
// only after the check has had its chance to set it.
Checked check(const QStringList& args) {
    std::ostringstream out, err;
    CConsole console(out, err);
    CCorvaneApp app(console);
    app.ParseCommandLine(args);
    const bool goesOn = app.CheckCommandLine();
    return {goesOn, out.str(), err.str(), app.ExitCode(), app.IsCommandLineMode()};
}

class CommandLineTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the sandbox is installed anew before each
    // body runs.
    void SetUp() override { sandbox.Install(); }
    apptest::Sandbox sandbox;
};

TEST_F(CommandLineTest, ParsingRecordsValuesFlagsAndTheFirstError) {
    // The flags are compared as a whole mask, so a switch recorded by mistake fails a row just as
    // a lost one does. An error of 0 means the line parsed cleanly.
    struct Case {
        const char* line;
        uint32_t flags;
        int error;
    };
    // A switch is recorded even when its value is missing, and parsing carries on: "/D /O b.ivor"
    // yields both flags plus ErrorMissingValue, because /O is not taken as the value of /D. Help
    // instead drops all other flags and the error, wherever it stands. /QXCmdLunch counts only in
    // this exact spelling, as the first argument and with no value after it; otherwise it is a bad
    // switch and leaves no flag.
    const Case cases[] = {
        {"/D a.pdf /O b.ivor", Info::FlagPdf | Info::FlagOutput, 0},
        {"-d a.pdf -o b.ivor", Info::FlagPdf | Info::FlagOutput, 0},
        {"/D a.pdf /O b.txt /T t.tvor /P @TEXT /TR /TO /TE",
         Info::FlagPdf | Info::FlagOutput | Info::FlagTemplate | Info::FlagFormat | Info::FlagRepeat |
             Info::FlagApplyOptions | Info::FlagApplyEdits,
         0},
        {"/D a.pdf /PASSWORD pw /O b.ivor", Info::FlagPdf | Info::FlagPassword | Info::FlagOutput, 0},
        {"/D a.pdf /O b.ivor /TR /TR", Info::FlagPdf | Info::FlagOutput | Info::FlagRepeat, 0}, // repeatable
        {"/D /O b.ivor", Info::FlagPdf | Info::FlagOutput, Info::ErrorMissingValue},
        {"/D a.pdf /O", Info::FlagPdf | Info::FlagOutput, Info::ErrorMissingValue},
        {"/D a.pdf /PASSWORD", Info::FlagPdf | Info::FlagPassword, Info::ErrorMissingValue},
        {"/D a.pdf /D b.pdf", Info::FlagPdf, Info::ErrorBadUse},
        {"/D a.pdf /PASSWORD x /PASSWORD y", Info::FlagPdf | Info::FlagPassword, Info::ErrorBadUse},
        {"/X", 0, Info::ErrorBadSwitch},
        {"/XYZ a", 0, Info::ErrorBadSwitch},
        {"/V now", Info::FlagVersion, Info::ErrorBadSwitch},
        {"/TR yes", Info::FlagRepeat, Info::ErrorBadSwitch},
        {"/QXCmdLunch /D a.pdf /O b.ivor", Info::FlagLauncher | Info::FlagPdf | Info::FlagOutput, 0},
        {"/qxcmdlunch /D a.pdf", Info::FlagPdf, Info::ErrorBadSwitch},
        {"/D a.pdf /QXCmdLunch", Info::FlagPdf, Info::ErrorBadSwitch},
        {"/QXCmdLunch x /D a.pdf", Info::FlagPdf, Info::ErrorBadSwitch},
        {"a.pdf", Info::FlagPlain, 0},
        {"a.pdf b.pdf", Info::FlagPlain, Info::ErrorBadUse},
        {"a.pdf /D b.pdf", Info::FlagPlain | Info::FlagPdf, Info::ErrorBadUse},
        {"/D a.pdf b.pdf", Info::FlagPdf | Info::FlagPlain, Info::ErrorBadUse},
        {"/H /D a.pdf /X", Info::FlagHelp, 0},
        {"/D a.pdf /?", Info::FlagHelp, 0},
        {"/X /H", Info::FlagHelp, 0}, // help clears an earlier error
        // Absolute paths are values, not switches; a bare "/name" stays a switch.
        {"/D /home/u/a.pdf /O /tmp/b.ivor", Info::FlagPdf | Info::FlagOutput, 0},
        {"-D /a.pdf -O /x/y", Info::FlagPdf | Info::FlagOutput, 0},
        {"/home/u/a.pdf", Info::FlagPlain, 0},
        {"/D /data /O b.ivor", Info::FlagPdf | Info::FlagOutput, Info::ErrorMissingValue},
    };
    // The line is appended to each expectation, since all rows share the same two checks and a
    // failure would not otherwise tell which row it came from.
    for (const Case& c : cases) {
        Info info;
        info.Parse(split(c.line));
        EXPECT_EQ(info.Flags(), c.flags) << c.line;
        EXPECT_EQ(info.Error(), c.error) << c.line;
    }

    // The parser stores values without judging whether they fit together: out.txt beside @HTML is
    // kept as given here, while CheckCommandLine refuses such a pair.
    Info info;
    info.Parse(split("/D in.pdf /PASSWORD secret /O out.txt /T t.tvor /P @HTML /TE"));
    EXPECT_EQ(info.PdfPath(), QStringLiteral("in.pdf"));
    EXPECT_EQ(info.Password(), QStringLiteral("secret"));
    EXPECT_EQ(info.OutputPath(), QStringLiteral("out.txt"));
    EXPECT_EQ(info.TemplatePath(), QStringLiteral("t.tvor"));
    EXPECT_EQ(info.Format(), QStringLiteral("@HTML"));
    EXPECT_EQ(info.ApplyEditedTexts(), 1);
    EXPECT_EQ(info.RepeatTemplate(), 0);
    EXPECT_EQ(info.FileName(), QStringLiteral("in.pdf"));

    // An argument without a switch is always kept as the file name, but it becomes the PDF path
    // only for some endings. Upper-case .IVOR qualifies, whereas notes.txt leaves the path empty.
    Info plain;
    plain.Parse(split("Report.IVOR"));
    EXPECT_EQ(plain.PdfPath(), QStringLiteral("Report.IVOR"));
    Info text;
    text.Parse(split("notes.txt"));
    EXPECT_TRUE(text.PdfPath().isEmpty());
    EXPECT_EQ(text.FileName(), QStringLiteral("notes.txt"));

    // /P may stand without a value, unlike /D, /O and /PASSWORD. The flag is then set with an
    // empty format, which the check treats as @HTML: the table below refuses "/O b.txt /P" with
    // the @HTML message.
    Info format;
    format.Parse(split("/D a.pdf /O b.html /T t.tvor /P"));
    EXPECT_TRUE(format.Has(Info::FlagFormat));
    EXPECT_TRUE(format.Format().isEmpty());
}

TEST_F(CommandLineTest, CheckAnswersWithTheExactConsoleTexts) {
    // goesOn and exitCode are separate answers: version and help stop the run with code 0, while
    // each refusal stops it with 2.
    struct Case {
        const char* line;
        bool goesOn;
        const std::string out;
        const std::string err;
        int exitCode;
    };
    // Endings are matched without regard to case but format values are not, so b.HTML passes with
    // @HTML while @html is refused. The input and output are compared as files rather than as
    // spellings, which is why ./a.pdf collides with a.pdf. Messages about a repeated or unknown
    // switch quote it as typed, hence "/d" in lower case.
    const Case cases[] = {
        {"/D a.pdf /O b.ivor", true, "", "", 0},
        {"/D a.pdf /O b.whatever", true, "", "", 0},      // the package goes where it is told
        {"/D a.pdf /O b.ivor /P @JUNK", true, "", "", 0}, // a package whatever the format
        // Without a template, a format exports the analysed pages: the output must fit it.
        {"/D a.pdf /O b.html /P", true, "", "", 0},
        {"/D a.pdf /O b.txt /P @TEXT", true, "", "", 0},
        {"/D a.pdf /O b.txt /P", false, "", error("/P @HTML の /O は .html で終わる名前にしてください: b.txt"), 2},
        {"/D a.pdf /O b.html /P @html", false, "", error("/P の値は @TEXT または @HTML です (大文字): @html"), 2},
        {"/D a.pdf /O ./a.pdf", false, "", error("/O が入力ファイルと同じです: ./a.pdf"), 2}, // never over the document itself
        {"/D a.pdf /O b.txt /T t.tvor /P @TEXT", true, "", "", 0},
        {"/D a.pdf /O b.HTML /T t.tvor /P @HTML", true, "", "", 0},
        {"/D a.pdf /O b.html /T t.tvor /P", true, "", "", 0},
        {"/D a.pdf /O b.txt /T t.tvor /P @TEXT /TR /TO /TE", true, "", "", 0},
        {"/D a.pdf /O b.txt /T t.tvor /P @text", false, "", error("/P の値は @TEXT または @HTML です (大文字): @text"), 2},
        {"/D a.pdf /O b.html /T t.tvor /P @TEXT", false, "", error("/P @TEXT の /O は .txt で終わる名前にしてください: b.html"), 2},
        {"/D a.pdf /O b.txt /T t.tvor", false, "", error("/T には /P が必要です。"), 2},
        {"/D a.pdf /O b.ivor /TR", false, "", error("/TR には /T が必要です。"), 2},
        {"/D a.pdf /O b.ivor /TO", false, "", error("/TO には /T が必要です。"), 2},
        {"/D a.pdf", false, "", error("/D と /O の両方が必要です。"), 2},
        {"/O b.ivor", false, "", error("/D と /O の両方が必要です。"), 2},
        {"/QXCmdLunch", false, "", error("/D と /O の両方が必要です。"), 2},
        {"/D /O b.ivor", false, "", error("/D の値がありません。"), 2},
        {"/X", false, "", error("不明なスイッチです: /X (使い方は /H で表示します)"), 2},
        {"--help", false, "", error("不明なスイッチです: --help (使い方は /H で表示します)"), 2},
        {"/D a.pdf /d c.pdf /O b.ivor", false, "", error("/d が二度指定されています。"), 2},
        {"/D a.pdf /O b.ivor /TR x", false, "", error("/TR は値をとりません: x"), 2},
        // A package under the name of another kind of file would be refused where that kind is read.
        {"/D a.pdf /O b.tvor", false, "", error(kBadOutputName + "b.tvor" + kTemplateHint), 2},
        {"/D a.pdf /O b.txt", false, "", error(kBadOutputName + "b.txt" + kTemplateHint), 2},
        {"a.pdf b.pdf", false, "", error("余分な引数です: b.pdf"), 2},
        {"/V", false, kVersion, "", 0},
        {"/V /X", false, kVersion, "", 0}, // the version whatever the check found
        {"/H", false, usage(), "", 0},
        {"/? /D a.pdf /X", false, usage(), "", 0},
        {"a.pdf", true, "", "", 0},
        {"", true, "", "", 0},
    };
    // Each row gets its own app and streams, so neither text nor exit code carries over from the
    // row before.
    for (const Case& c : cases) {
        const Checked r = check(split(c.line));
        EXPECT_EQ(r.goesOn, c.goesOn) << c.line;
        EXPECT_EQ(r.out, c.out) << c.line;
        EXPECT_EQ(r.err, c.err) << c.line;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.line;
    }
}

// The mode depends on a switch being present, not on the line being acceptable: /QXCmdLunch alone
// is refused by the check and still selects it.
TEST_F(CommandLineTest, OnlySwitchesSelectTheCommandLineMode) {
    EXPECT_FALSE(check(split("a.pdf")).commandLineMode);
    EXPECT_FALSE(check(split("")).commandLineMode);
    EXPECT_TRUE(check(split("/V")).commandLineMode);
    EXPECT_TRUE(check(split("/H")).commandLineMode);
    EXPECT_TRUE(check(split("/QXCmdLunch")).commandLineMode);
}

// Repeats a few of the answers above through the real program, to show that texts and exit codes
// survive the way out to the process's own streams.
TEST_F(CommandLineTest, TheProgramPrintsAndEndsWithItsExitCodes) {
    const apptest::RunResult version = apptest::runCorvane(sandbox, {QStringLiteral("/V")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.toStdString(), kVersion);

    const apptest::RunResult help = apptest::runCorvane(sandbox, {QStringLiteral("-h")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.toStdString(), usage());

    const apptest::RunResult bad = apptest::runCorvane(sandbox, {QStringLiteral("/D"), QStringLiteral("/O"), QStringLiteral("x.ivor")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.out.toStdString(), "");
    EXPECT_EQ(bad.err.toStdString(), error("/D の値がありません。"));

    // Without switches and without a display there is no window to open: it shows how the
    // batch is used.
    const apptest::RunResult none = apptest::runCorvane(
        sandbox, {}, {}, {QStringLiteral("DISPLAY="), QStringLiteral("WAYLAND_DISPLAY="), QStringLiteral("QT_QPA_PLATFORM=")});
    // The same usage text as for /H, but with code 2, so a calling script can tell it from help
    // that was asked for.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out.toStdString(), usage());

    // An input that cannot be read is told once, on standard error, with its path and why, in
    // the words every file the program reads is refused with.
    const std::pair<QString, std::string> unreadable[] = {
        {sandbox.path(QStringLiteral("absent.pdf")), "ファイルまたはフォルダーがありません。"},
        {QStringLiteral("/dev/zero"), "通常のファイルではありません。"},
        {sandbox.path(QStringLiteral("fifo.pdf")), "通常のファイルではありません。"},
        {sandbox.path(QStringLiteral("folder.pdf")), "ファイルではなくフォルダーです。"},
    };
    // Indexes 2 and 3 refer to the order of the array above, so a new entry belongs at its end.
    // Opening a FIFO for reading normally waits for a writer and none ever comes here, so a
    // program that opened the input before looking at its type would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(unreadable[2].first).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(unreadable[3].first));
    for (const auto& [input, why] : unreadable) {
        const apptest::RunResult missing =
            apptest::runCorvane(sandbox, {QStringLiteral("/D"), input, QStringLiteral("/O"), sandbox.path(QStringLiteral("o.ivor"))});
        // Code 1 marks a valid command line whose work failed, as against 2 for a line that is
        // itself refused.
        EXPECT_EQ(missing.exitCode, 1) << input.toStdString();
        EXPECT_EQ(missing.out.toStdString(), "") << input.toStdString();
        // Comparing the whole stream also proves that the message appears once and nothing else is
        // written.
        EXPECT_EQ(missing.err.toStdString(), "PDF ファイルを開けませんでした。 " + input.toStdString() + ": " + why + "\n");
    }
}

} // namespace

namespace {

// An argument block laid out as the kernel lays it out, with argv pointing into it.
struct ArgumentBlock {
    // Fills all the bytes before taking any pointer, because a growing vector may move its
    // storage. Each argument keeps its closing zero: "corvane" takes 8 bytes, so the next argument
    // starts at offset 8.
    explicit ArgumentBlock(const std::vector<std::string>& arguments) {
        for (const std::string& a : arguments) bytes.insert(bytes.end(), a.c_str(), a.c_str() + a.size() + 1);
        size_t at = 0;
        for (const std::string& a : arguments) {
            argv.push_back(bytes.data() + at);
            at += a.size() + 1;
        }
        original = argv;
    }
    // An entry that no longer equals its original was replaced by Hide with a copy, which is
    // released here. Those copies therefore have to come from malloc or a relative of it, one
    // allocation per argument.
    ~ArgumentBlock() {
        for (size_t i = 0; i < argv.size(); ++i)
            if (argv[i] != original[i]) std::free(argv[i]);
    }
    // Takes the full length, zeros included; a C string would end at the first argument and miss
    // whatever is left behind it.
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
    int argc() const { return int(argv.size()); }

    // Must not grow or shrink once built, since argv points into it.
    std::vector<char> bytes;
    // argv is handed to the code under test and may be repointed; original keeps the pointers as
    // built, for the comparison and the destructor.
    std::vector<char*> argv, original;
};

} // namespace

TEST(PasswordArgument, LeavesTheBlockWithoutThePasswordOrItsLength) {
    const std::vector<std::string> arguments = {"corvane", "/D", "a.pdf", "/PASSWORD", "s3cret-pw", "/O", "b.ivor"};
    ArgumentBlock block(arguments);
    // The block is 47 bytes and the line shown is 36, so 10 zeros and the final space fill the
    // rest.
    const size_t size = block.bytes.size();
    CorvanePasswordArgument::Hide(block.argc(), block.argv.data());
    const std::string shown = "corvane /D a.pdf /PASSWORD /O b.ivor";
    // The line, zeros, and a last byte that is not zero: the kernel shows only the line, and
    // the block's size tells nothing of the password.
    EXPECT_EQ(block.text(), shown + std::string(size - shown.size() - 1, '\0') + " ");
    // The program reads its arguments from their copies.
    for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(std::string(block.argv[i]), arguments[i]);
    // Wiping empties only the copy of the password, so it has to wait until the program has read
    // the value. The switch before it stays readable.
    CorvanePasswordArgument::Wipe(block.argc(), block.argv.data());
    EXPECT_EQ(std::string(block.argv[4]), "");
    EXPECT_EQ(std::string(block.argv[3]), "/PASSWORD");

    // Nothing to hide, standard input ("-"), or a block not laid out as one: untouched.
    const std::vector<std::vector<std::string>> untouched = {
        {"corvane", "/D", "a.pdf"}, {"corvane", "-password", "-", "/D", "a.pdf"}};
    for (const auto& args : untouched) {
        ArgumentBlock other(args);
        const std::string before = other.text();
        CorvanePasswordArgument::Hide(other.argc(), other.argv.data());
        EXPECT_EQ(other.text(), before);
        // Equal pointers show that no copies were made either, which the unchanged bytes alone
        // would not prove.
        EXPECT_EQ(other.argv, other.original);
    }
    ArgumentBlock scattered({"corvane", "/PASSWORD", "x"});
    std::string elsewhere = "x";
    scattered.argv[2] = elsewhere.data();
    // original is changed along with argv, or the destructor would take the string's own buffer
    // for a copy and free it.
    scattered.original[2] = elsewhere.data();
    const std::string before = scattered.text();
    CorvanePasswordArgument::Hide(scattered.argc(), scattered.argv.data());
    EXPECT_EQ(scattered.text(), before);
}
