// The toolkit handle and its stream adapters.
#include <gtest/gtest.h>

#include <sstream>

#include "corvane_docsvc/KeldTool.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;
using QXToolkitNS::PtlException;

TEST(KeldInbuf, ReportsTheWholeSizeAndReadsOnlyAfterPositioning) {
    std::istringstream s("0123456789");
    s.seekg(4);
    Keld::inbuf in(&s);
    EXPECT_TRUE(in.open());
    EXPECT_EQ(in.size(), 10);
    char buf[16] = {};
    EXPECT_EQ(in.read(buf, 4), -1); // still at the end where the size was measured
    EXPECT_EQ(in.seekoff(0, 0, 0), 0);
    EXPECT_EQ(in.read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(in.seekoff(0, 1, 0), 4); // only reports
    EXPECT_EQ(in.seekoff(-3, 2, 0), 7);
    EXPECT_EQ(in.read(buf, 16), 3); // no more than is left
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(in.read(buf, 1), -1);     // at the end
    EXPECT_EQ(in.seekoff(2, 1, 0), -1); // past the end of a string stream
    EXPECT_EQ(in.seekoff(0, 0, 0), 0);
    EXPECT_EQ(in.read(buf, 0), -1);
    EXPECT_EQ(in.read(nullptr, 4), -1);
    EXPECT_EQ(in.write(buf, 4), -1);
    EXPECT_EQ(in.seekoff(3, 9, 0), 0); // an unknown direction does not seek
    EXPECT_TRUE(in.getPath().isEmpty());
    EXPECT_TRUE(in.isInputParam());
    EXPECT_FALSE(in.isOutputParam());
    Keld::inbuf none(nullptr);
    EXPECT_FALSE(none.open());
}

TEST(KeldOutbuf, WritesOrSaysItCouldNot) {
    std::ostringstream s;
    Keld::outbuf out(&s);
    EXPECT_TRUE(out.isOutputParam());
    EXPECT_FALSE(out.isInputParam());
    EXPECT_EQ(out.write("abc", 3), 3);
    EXPECT_EQ(out.write(nullptr, 3), -1);
    EXPECT_EQ(out.write("abc", 0), -1);
    EXPECT_EQ(out.read(nullptr, 1), -1);
    EXPECT_EQ(out.seekoff(0, 0, 0), -1);
    EXPECT_EQ(s.str(), "abc");
    s.setstate(std::ios::badbit);
    EXPECT_EQ(out.write("abc", 3), -1); // a failed stream is not reported as written
    EXPECT_FALSE(out.close());
}

TEST(KeldTool, LoadsFilesAndStreamsWithPasswordsAndSaves) {
    ts::PdfBuilder b;
    b.addPage({});
    b.addPage({});
    b.encrypt({.userPassword = "u", .ownerPassword = "o"});
    ts::TempDir dir;
    const auto path = b.write(dir, "locked.pdf");

    Keld::KeldTool tool;
    EXPECT_FALSE(tool.IsLoaded());
    tool.SetPath(QString::fromStdString(path.string()));
    try {
        tool.Open();
        FAIL() << "opened without a password";
    } catch (const PtlException& e) {
        EXPECT_EQ(e.getErrorCode(), 110);
    }
    tool.SetPassword("x");
    EXPECT_THROW(tool.Open(), PtlException);
    EXPECT_FALSE(tool.IsLoaded());
    tool.SetPassword("o");
    tool.Open();
    EXPECT_TRUE(tool.IsLoaded());
    EXPECT_TRUE(tool.GetDocument().hasOwnerAuthority());
    EXPECT_EQ(tool.GetDocument().getPageCount(), 2);

    std::stringstream saved;
    tool.Save(saved);
    Keld::KeldTool again;
    again.SetPassword("u");
    again.Load(saved);
    EXPECT_EQ(again.GetDocument().getPageCount(), 2);
    EXPECT_FALSE(again.GetDocument().hasOwnerAuthority());

    Keld::KeldTool missing;
    missing.SetPath("/nonexistent/x.pdf");
    EXPECT_THROW(missing.Open(), PtlException);
}

TEST(KeldTool, ADocumentSharedBeforeANewLoadStaysAsItWas) {
    // A renderer reads the document it was handed; loading another file makes a new document
    // rather than changing that one under it, and a load that fails keeps the last.
    ts::PdfBuilder one, three;
    one.addPage({});
    for (int i = 0; i < 3; ++i) three.addPage({});
    const std::string first = one.bytes(), second = three.bytes();
    Keld::KeldTool tool;
    std::istringstream in(first);
    tool.Load(in);
    const std::shared_ptr<QXToolkitNS::PtlPDFDocument> shared = tool.SharedDocument();
    EXPECT_EQ(&*shared, &tool.GetDocument());
    std::istringstream next(second);
    tool.Load(next);
    EXPECT_EQ(shared->getPageCount(), 1);
    EXPECT_EQ(tool.GetDocument().getPageCount(), 3);
    std::istringstream broken("not a pdf");
    EXPECT_THROW(tool.Load(broken), PtlException);
    EXPECT_EQ(tool.GetDocument().getPageCount(), 3);
}
