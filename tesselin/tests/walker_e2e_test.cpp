// The analyser on real PDFs through the page walker: small fixtures made with the test PDF
// builder, and the whole corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <qxcommon/QXString.h>
#include <qxpdf/QXPDFParse.h>
#include <testsupport/PdfBuilder.h>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
namespace fs = std::filesystem;
namespace ts = testsupport;

namespace {

struct Snapshot {
    std::vector<std::string> texts; // in reading order
    std::vector<bool> bold;
    std::vector<bool> taken;
    std::vector<bool> vertical;
    size_t verticalRules = 0, horizontalRules = 0, ruleObjects = 0;
    std::vector<std::string> imageFiles;
    bool imageFilesExist = true;
};

// Converts the PDF and takes a snapshot of each page as loaded and put in reading order, just
// before the line pass (which trims and adds spaces) works on its texts. With sortWholePage the page's texts are also put through the full reading order
// (the one of the second layout pass) before they are looked at.
int Convert(const std::string& pdf, std::vector<Snapshot>& pages, int options = 0, bool sortWholePage = false) {
    KOLT_TEST::TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath());
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    lib.SetStageObserver([&](KOLT_PageStage stage, CKOLT_Lib&, CKOLT_Page& page) {
        if (stage != KOLT_PageStage::BuildTextLines)
            return;
        if (sortWholePage)
            page.OrderTexts(false);
        Snapshot s;
        for (const auto& [id, t] : page.texts) {
            s.texts.push_back(QXCommonNS::toUTF8(t->Chars()));
            s.bold.push_back(t->run.boldByRendering);
            s.taken.push_back(t->HasFlag(KOLT_FLAG_TAKEN));
            s.vertical.push_back(t->vertical);
        }
        s.verticalRules = page.rules.vertical.size();
        s.horizontalRules = page.rules.horizontal.size();
        s.ruleObjects = page.ruleObjects.size();
        for (const auto& [id, image] : page.images) {
            const fs::path p = QXCommonNS::toUTF8(image->filePath);
            s.imageFiles.push_back(p.filename().string());
            s.imageFilesExist = s.imageFilesExist && fs::exists(p);
        }
        pages.push_back(s);
    });
    std::istringstream in(pdf);
    return lib.Convert(&in);
}

ts::PdfBuilder WithHelvetica() {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    return pdf;
}

// The first page of a one-page PDF in Helvetica, as it would be written.
Snapshot PageOf(const std::string& contents, bool sortWholePage = false) {
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addPage({.contents = {contents}});
    std::vector<Snapshot> pages;
    EXPECT_EQ(Convert(pdf.bytes(), pages, 0, sortWholePage), KOLT_NO_ERROR);
    return pages.empty() ? Snapshot{} : pages.front();
}

} // namespace

TEST(TesselinWalker, ReadingOrderByBandsAndBaselines) {
    // Drawn right to left and out of line order; the second line's words sit 2 pt apart in y.
    const Snapshot page = PageOf("BT /F1 12 Tf 300 700 Td (world) Tj ET "
                                 "BT /F1 12 Tf 72 700 Td (Hello) Tj ET "
                                 "BT /F1 12 Tf 300 602 Td (line) Tj ET "
                                 "BT /F1 12 Tf 72 600 Td (Second) Tj ET "
                                 "BT /F1 12 Tf 72 650 Td (Middle) Tj ET");
    // Bands keep drawing order between lines and sort within a line.
    EXPECT_EQ(page.texts, (std::vector<std::string>{"Hello", "world", "Second", "line", "Middle"}));
}

TEST(TesselinWalker, VerticalWritingByColumnsAndRightToLeft) {
    const fs::path font = ts::japaneseFontPath();
    if (font.empty())
        GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText text = ts::encodeIdentity(font, "縦書二行");
    ts::CidFont cidFont{.file = font, .encoding = "Identity-V", .widths = text.widths, .toUnicode = text.toUnicode};
    ts::PdfBuilder pdf;
    pdf.addFont("F2", cidFont);
    auto glyph = [&](size_t i, int x, int y) {
        return "BT /F2 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " +
               ts::pdfHex(text.bytes.substr(2 * i, 2)) + " Tj ET ";
    };
    // The left column first, each column bottom glyph first.
    pdf.addPage({.contents = {glyph(3, 300, 688) + glyph(2, 300, 700) + glyph(1, 400, 688) + glyph(0, 400, 700)}});
    std::vector<Snapshot> bands, whole;
    ASSERT_EQ(Convert(pdf.bytes(), bands), KOLT_NO_ERROR);
    ASSERT_EQ(Convert(pdf.bytes(), whole, 0, true), KOLT_NO_ERROR);
    // Bands: each column read downwards, the columns in drawing order.
    EXPECT_EQ(bands[0].texts, (std::vector<std::string>{"二", "行", "縦", "書"}));
    // The whole-page order reads the columns right to left.
    EXPECT_EQ(whole[0].texts, (std::vector<std::string>{"縦", "書", "二", "行"}));
    for (bool v : whole[0].vertical)
        EXPECT_TRUE(v);
}

TEST(TesselinWalker, HorizontalWholePageOrderFollowsBaselines) {
    const Snapshot page = PageOf("BT /F1 12 Tf 72 600 Td (third) Tj ET "
                                 "BT /F1 12 Tf 300 701 Td (second) Tj ET "
                                 "BT /F1 12 Tf 72 700 Td (first) Tj ET",
                                 true);
    EXPECT_EQ(page.texts, (std::vector<std::string>{"first", "second", "third"}));
}

// A conversion run on the same thread while another is between its pages reads its own
// document, and the other's later pages are still its own.
TEST(TesselinWalker, ConversionsOnOneThreadReadTheirOwnDocuments) {
    ts::PdfBuilder outer = WithHelvetica();
    outer.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (outer1) Tj ET"}});
    outer.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (outer2) Tj ET"}});
    ts::PdfBuilder inner = WithHelvetica();
    inner.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (inner) Tj ET"}});
    KOLT_TEST::TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath());
    lib.SetBaseName(u"doc");
    std::vector<std::string> seen;
    std::vector<Snapshot> innerPages;
    lib.SetStageObserver([&](KOLT_PageStage stage, CKOLT_Lib&, CKOLT_Page& page) {
        if (stage != KOLT_PageStage::BuildTextLines)
            return;
        for (const auto& [id, t] : page.texts)
            seen.push_back(QXCommonNS::toUTF8(t->Chars()));
        if (innerPages.empty()) {
            EXPECT_EQ(Convert(inner.bytes(), innerPages), KOLT_NO_ERROR);
        }
    });
    std::istringstream in(outer.bytes());
    EXPECT_EQ(lib.Convert(&in), KOLT_NO_ERROR);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer1", "outer2"}));
    ASSERT_EQ(innerPages.size(), 1u);
    EXPECT_EQ(innerPages[0].texts, std::vector<std::string>{"inner"});
}

// A conversion of a parse handle reads the PDF the handle holds, with the parse a reader before
// left there (taken out while the conversion walks), and leaves its own parse there after.
TEST(TesselinWalker, AConversionOfAParseHandleTakesAndLeavesItsParse) {
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (handed) Tj ET"}});
    const auto handle = std::make_shared<QXPDFNS::QXPDFParse>(std::make_shared<const std::string>(pdf.bytes()));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(handle->holdsParse(), round > 0);
        KOLT_TEST::TempDir dir;
        CKOLT_Lib lib;
        lib.SetOutFolder(dir.UPath());
        lib.SetBaseName(u"doc");
        std::vector<std::string> seen;
        lib.SetStageObserver([&](KOLT_PageStage stage, CKOLT_Lib&, CKOLT_Page& page) {
            if (stage != KOLT_PageStage::BuildTextLines)
                return;
            EXPECT_FALSE(handle->holdsParse()) << round;
            for (const auto& [id, t] : page.texts)
                seen.push_back(QXCommonNS::toUTF8(t->Chars()));
        });
        EXPECT_EQ(lib.Convert(KOLT_PdfInput{nullptr, handle}), KOLT_NO_ERROR) << round;
        EXPECT_EQ(seen, std::vector<std::string>{"handed"}) << round;
        EXPECT_TRUE(handle->holdsParse()) << round;
    }
}

TEST(TesselinWalker, OverprintedTextBecomesBold) {
    const Snapshot page = PageOf("BT /F1 14 Tf 72 700 Td (Heading) Tj ET "
                                 "BT /F1 14 Tf 72.3 700 Td (Heading) Tj ET "
                                 "BT /F1 10 Tf 72 650 Td (Body) Tj ET");
    ASSERT_EQ(page.texts.size(), 3u);
    EXPECT_EQ(page.texts[0], "Heading");
    EXPECT_EQ(page.texts[1], "Heading");
    // One copy is taken up, the other is the bold text that stays.
    EXPECT_NE(page.taken[0], page.taken[1]);
    EXPECT_TRUE(page.taken[0] ? page.bold[1] : page.bold[0]);
    EXPECT_FALSE(page.bold[2]);
}

TEST(TesselinWalker, WordSpacedRunsAreTrimmedAndSplit) {
    EXPECT_EQ(PageOf("BT /F1 10 Tf 12 Tw 72 700 Td ( two words) Tj ET").texts,
              (std::vector<std::string>{"two", " ", "words"}));
}

TEST(TesselinWalker, RuleLinesFromStrokesAndThinFilledRectangles) {
    const Snapshot page = PageOf("1 w 100 100 m 100 400 l S " // a stroked vertical line
                                 "72 500 400 0.5 re f "       // a thin filled bar, long
                                 "72 520 100 0.5 re f "       // a short one
                                 "200 200 150 100 re f");     // a filled block: no rules
    EXPECT_EQ(page.verticalRules, 1u);
    EXPECT_EQ(page.horizontalRules, 2u);
    EXPECT_EQ(page.ruleObjects, 1u); // the bar longer than half the page
}

TEST(TesselinWalker, PageImagesAreWrittenUnderTheirRegisteredNames) {
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addImage("Im1", ts::Image{.width = 16, .height = 16});
    pdf.addImage("Im2", ts::Image{.width = 8, .height = 8, .jpeg = true});
    pdf.addPage({.contents = {"q 200 0 0 100 50 600 cm /Im1 Do Q "
                              "q 50 0 0 50 300 300 cm /Im2 Do Q "
                              "q 200 0 0 100 50 100 cm /Im1 Do Q"}});
    std::vector<Snapshot> pages;
    ASSERT_EQ(Convert(pdf.bytes(), pages), KOLT_NO_ERROR);
    ASSERT_EQ(pages[0].imageFiles.size(), 3u);
    EXPECT_TRUE(pages[0].imageFilesExist);
    std::vector<std::string> names = pages[0].imageFiles;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names.size(), 2u); // the XObject drawn twice has one file
    for (const auto& n : names)
        EXPECT_EQ(n.rfind("doc_", 0), 0u) << n;
}

TEST(TesselinWalker, EncryptedDocumentsNeedTheirPassword) {
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (Secret) Tj ET"}});
    pdf.encrypt({.userPassword = "user", .ownerPassword = "owner"});
    const std::string bytes = pdf.bytes();
    std::vector<Snapshot> pages;
    EXPECT_EQ(Convert(bytes, pages), KOLT_PASSWORD_ERROR);

    KOLT_TEST::TempDir dir;
    KOLT_Converter converter;
    converter.KOLT_SetOutFolder(dir.UPath());
    converter.KOLT_SetBaseName(u"doc");
    converter.KOLT_SetPassword(u"user");
    std::istringstream in(bytes);
    EXPECT_EQ(converter.KOLT_Convert(&in), KOLT_NO_ERROR);
    std::istringstream again(bytes);
    EXPECT_EQ(converter.KOLT_GetPageCount(&again), 1);
}
