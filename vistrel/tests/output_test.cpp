// What vistrel-ocr writes, and what it says when it writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "qxocr/OcrEngine.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/QpdfCheck.h"
#include "testsupport/TempDir.h"
#include "testsupport/TrailerDamage.h"
#include "OcrFixtures.h"

namespace {

// Status is the exit code, or -1 when the command did not end by a normal exit; err is all that
// was written to standard error.
struct ToolRun {
    int status = -1;
    std::string err;
};

// Runs the tool through the shell and waits for it. Standard error goes to err.txt in dir, which
// the next run in the same dir overwrites, so it is read back here before returning.
ToolRun runTool(const testsupport::TempDir& dir, const std::filesystem::path& in, const std::filesystem::path& out) {
    const auto err = dir.file("err.txt");
    const std::string command =
        std::string("'") + VISTREL_OCR_EXE + "' '" + in.string() + "' '" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream f(err);
    // std::system gives a wait status, not an exit code: an exit with 1 usually arrives as 256, so
    // it is unpacked before a test compares it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(f), {})};
}

// One page that is only an image, at 150 dpi, so its words can come from recognition alone.
std::string scannedPage() {
    std::vector<QXOCRNS::OcrImage> scans;
    scans.push_back(ocrtest::scan({.text = "Repaired scan"}));
    return ocrtest::imageOnlyPdf(scans, 150);
}

// One page with real text and no image, which leaves nothing to recognise.
std::string textPage() {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{});
    b.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (Text the page already has) Tj ET"}});
    return b.bytes();
}

// A source read by repairing it (its trailer without /Size, startxref without an offset) gives a
// sound file, whether a page was recognised or none was.
TEST(OcrOutput, WhatIsWrittenFromARepairedSourceIsSound) {
    if (QXOCRNS::OcrEngine::defaultDataPath().empty()) GTEST_SKIP() << "no OCR language data";
    struct Case {
        const char* name;
        std::string pdf;
    };
    const Case cases[] = {
        {"scanned page", scannedPage()},
        {"no page to recognise", textPage()},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto in = dir.write("in.pdf", testsupport::damage::withoutTrailerSize(c.pdf));
        // An empty report from qpdfCheck means a sound file. Were the input sound already, the
        // case would pass without any repair having taken place.
        ASSERT_NE(testsupport::qpdfCheck(in), "") << "the fixture is not damaged";
        const auto out = dir.file("out.pdf");
        // Both cases write to the same out.pdf; without this, the second could check the file left
        // by the first. On the first pass there is nothing to remove, which is no error.
        std::filesystem::remove(out);
        const ToolRun run = runTool(dir, in, out);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(testsupport::qpdfCheck(out), "");
    }
    // A sound source that needs no page recognised is copied as it is.
    const std::string sound = textPage();
    const auto in = dir.write("sound.pdf", sound);
    const auto out = dir.file("copy.pdf");
    ASSERT_EQ(runTool(dir, in, out).status, 0);
    std::ifstream f(out, std::ios::binary);
    // Compared byte for byte, so even a valid rewrite of the same page would fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), sound);
}

// Each failure must give exit status 1, state its reason on standard error and leave no file at
// the output path.
TEST(OcrOutput, AFailureNamesItsReason) {
    if (QXOCRNS::OcrEngine::defaultDataPath().empty()) GTEST_SKIP() << "no OCR language data";
    testsupport::TempDir dir;
    const auto good = dir.write("good.pdf", textPage());
    const auto notPdf = dir.write("not.pdf", "this is not a PDF at all");
    // The folder is never created, so opening the output fails although the source is good.
    const auto missing = dir.file("no-such-folder") / "out.pdf";
    struct Case {
        const char* name;
        std::filesystem::path in, out;
        std::string why;
    };
    const Case cases[] = {
        {"output folder missing", good, missing, "cannot write " + missing.string() + ": No such file or directory"},
        {"not a PDF", notPdf, dir.file("out.pdf"), notPdf.string() + ": not a PDF, or damaged beyond repair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(dir, c.in, c.out);
        EXPECT_EQ(run.status, 1);
        // The reason is looked for as a part of the message, so other text may stand around it.
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(c.out));
    }
}

} // namespace
