/*
 * Checks the bytes and files that the PDF builder puts out, together with the helpers around them:
 * a temporary directory, deliberately damaged copies and a cap on file size. The earlier tests
 * build a small document, take its bytes and compare them with the written file or a damaged
 * variant, which is reopened through QPDF where recovery matters. A further test puts many
 * features into one document and hands it to the qpdf command-line program. The size limit is
 * tried with plain bytes and needs no PDF.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "TestTools.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

TEST(PdfBuilderOutput, TempDirIsPrivateAndRemovedWithItsFiles) {
    // Declared outside the block so that the path can still be tested after the directory object
    // has been destroyed.
    std::filesystem::path kept;
    {
        ts::TempDir dir;
        kept = dir.path();
        struct stat st {};
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        ts::PdfBuilder pdf;
        pdf.addPage({});
        auto file = pdf.write(dir, "one.pdf");
        EXPECT_EQ(file, kept / "one.pdf");
        // The document is built a second time here, so this also relies on repeated builds having
        // the same length.
        EXPECT_EQ(std::filesystem::file_size(file), pdf.bytes().size());
        std::filesystem::create_directories(dir.path() / "sub");
        // A nested file makes the directory non-empty at two levels, so the removal checked at the
        // end has to be recursive.
        dir.write("sub/two.txt", "x");

        // After the move only the new object holds the path. The emptied source must not remove
        // the directory when both go out of scope.
        ts::TempDir moved = std::move(dir);
        EXPECT_EQ(moved.path(), kept);
        EXPECT_TRUE(dir.path().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(PdfBuilderOutput, DamagedCopies) {
    ts::PdfBuilder pdf;
    for (int i = 0; i < 3; ++i)
        pdf.addPage({.contents = {"0 0 m 100 100 l S"}});
    const std::string good = pdf.bytes();

    EXPECT_EQ(ts::damage::truncated(good, 0.5).size(), good.size() / 2);
    EXPECT_EQ(ts::damage::truncated(good, 2.0), good);
    EXPECT_TRUE(ts::damage::truncated(good, -1).empty());
    // One percent of the file leaves only a few leading bytes, with no objects from which QPDF
    // could rebuild a document.
    EXPECT_THROW(openPdf(ts::damage::truncated(good, 0.01)), QPDFExc);

    // Writing starts two bytes before the end, so X and Y fit and Z is dropped instead of making
    // the copy longer.
    std::string over = ts::damage::overwritten(good, good.size() - 2, "XYZ");
    EXPECT_EQ(over.size(), good.size());
    EXPECT_EQ(over.substr(good.size() - 2), "XY");
    EXPECT_EQ(ts::damage::overwritten(good, good.size() + 10, "X"), good);

    // QPDF recovers from a broken cross-reference table by scanning, with warnings.
    std::string broken = ts::damage::brokenXref(good);
    EXPECT_EQ(broken.size(), good.size());
    EXPECT_NE(broken, good);
    auto doc = openPdf(broken);
    EXPECT_EQ(QPDFPageDocumentHelper(*doc).getAllPages().size(), 3u);
    EXPECT_FALSE(doc->getWarnings().empty());

    // The same holds for cross-reference streams.
    std::string packed = pdf.objectStreams(true).bytes();
    std::string brokenPacked = ts::damage::brokenXref(packed);
    EXPECT_NE(brokenPacked, packed);
    EXPECT_EQ(brokenPacked.find("/XRef"), std::string::npos);
}

// Everything the builder can make, in one file, passes qpdf's own checks.
TEST(PdfBuilderOutput, RichDocumentPassesQpdfCheck) {
    if (!haveTool("/usr/bin/qpdf"))
        GTEST_SKIP() << "qpdf not installed";
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{});
    if (!ts::latinFontPath().empty())
        pdf.addFont("F2", ts::TrueTypeFont{.toUnicode = {{65, "A"}}});
    if (!ts::japaneseFontPath().empty()) {
        auto text = ts::encodeIdentity(ts::japaneseFontPath(), "日本");
        pdf.addFont("J1", ts::CidFont{.widths = text.widths, .toUnicode = text.toUnicode});
    }
    pdf.addFont("T3", ts::Type3Font{});
    pdf.addImage("Im1", {.jpeg = true});
    pdf.addForm("Fm1", {.content = "/Im1 Do"});
    pdf.pageTree().cropBox = ts::Rect{0, 0, 500, 800};
    pdf.addPage({.rotate = 180, .contents = {"/Fm1 Do", "BT /F1 10 Tf (x) Tj ET"}});
    pdf.addPage({.annotations = {"<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (note) >>"}});
    pdf.outlines({{.title = "Start", .dest = ts::Dest{.page = 2}}});
    pdf.thread({.beads = {{.page = 1}, {.page = 2}}});
    pdf.embeddedFile({.name = "a.txt", .data = "a"});
    pdf.info("Title", "Rich");
    // The plain round has to come first, because the encryption set in the second round stays in
    // the same builder.
    for (bool encrypted : {false, true}) {
        if (encrypted)
            pdf.encrypt({.userPassword = "u", .ownerPassword = "o"});
        auto result = runTool("/usr/bin/qpdf", encrypted ? "--password=u --check" : "--check", pdf.bytes());
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("No syntax or stream encoding errors"), std::string::npos)
            << result.output;
    }
}

TEST(PdfBuilderOutput, AFileSizeLimitFailsLargerWritesUntilItEnds) {
    ts::TempDir dir;
    const std::string bytes(4096, 'x');
    const auto writeAll = [&](const char* name) {
        const int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return errno;
        int error = 0;
        // A write may store only part of the data. Under the limit the first call can stop at 1000
        // bytes, and it is then the next call that reports the error.
        for (size_t done = 0; done < bytes.size() && error == 0;) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            // The error code is saved before the file is closed, since closing may change errno.
            if (wrote < 0) error = errno;
            else done += size_t(wrote);
        }
        ::close(fd);
        return error;
    };
    {
        ts::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(writeAll("limited"), EFBIG);
    }
    EXPECT_EQ(writeAll("free"), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("free")), bytes.size());
}
