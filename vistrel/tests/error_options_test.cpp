// The error object, the option records, the zone template reader, page tests, content removal,
// the analysis run's page walk and output without recognition: everything short of OCR.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>

#include <qpdf/QPDF.hh>

#include "qxocr/OcrReadingOrder.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditPage.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"
#include "testsupport/PdfBuilder.h"
#include "vistrel/QXOCRIRIS.h"
#include "ContentWalk.h"
#include "TextLayerWriter.h"
#include "PageBudget.h"
#include "ZoneTemplate.h"

using namespace QXOCRIRISNS;
using QXCommonNS::QXPtr;

namespace {

// The message as UTF-8, so that it can be compared with plain literals and printed when a check
// fails.
std::string msg(const QXOIRError& e) {
    std::string s;
    e.getErrorMessage().toUTF8String(s);
    return s;
}

// Paints the image 100 points square at the origin. Im1 has to match the name pagesWith registers.
const char* kImage = "q 100 0 0 100 0 0 cm /Im1 Do Q";

// One page per string, in order, so entry i is page i + 1. The contents may use the font /F1 and
// the image /Im1.
testsupport::PdfBuilder pagesWith(const std::vector<std::string>& contents) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{});
    pdf.addImage("Im1", testsupport::Image{.width = 4, .height = 4});
    for (const auto& c : contents) pdf.addPage({.contents = {c}});
    return pdf;
}

// A plug-in opened on the bytes.
struct Opened {
    QXOCRIRIS ocr;
    QXOIRError error;
    // The password is set first because opening needs it. Opening throws for some failures, and
    // then so does this constructor; others are just left in error. The password is widened
    // character by character, which suits ASCII alone.
    explicit Opened(const std::string& bytes, const std::string& password = {}) {
        std::u16string pw(password.begin(), password.end());
        ocr.setPdfPassword(pw, error);
        std::istringstream in(bytes);
        ocr.OIR_OpenPdf(in, error);
    }
};

bool progressRecorder(std::pair<int32_t, int32_t>& p);
// Global because the callback is a plain function without state of its own; a test has to clear it
// before each run.
std::vector<std::pair<int32_t, int32_t>> g_progress;
// Keeps each pair it is given and returns true, with which the runs below are expected to end
// without a cancellation.
bool progressRecorder(std::pair<int32_t, int32_t>& p) {
    g_progress.push_back(p);
    return true;
}

} // namespace

TEST(OIRError, CodesClassesAndMessages) {
    struct Row {
        OIRErrorCode code;
        const char* arg;
        const char* message;
        bool fatal, warning, info;
    };
    // The rows sit at the edges of the code ranges: 1 to 1023 are fatal, 1024 to 2047 warnings,
    // 2049 is information, and 0 and negative codes are none of these. A code without a text of
    // its own falls back to its number, and one whose text has no place for the argument ignores
    // it, as the "x" shows.
    const Row rows[] = {
        {OIR_NOERROR, "", "", false, false, false},
        {OIR_PAGE_NOT_FOUND, "12", "Not found page : 12", true, false, false},
        {OIR_CONTENT_PARSE_FAILED, "3", "Content parse has failed : 3", true, false, false},
        {OIR_PDF_NULL, "x", "QXPDF_NULL", true, false, false},
        {OIRErrorCode(1), "", "SYSTEM ERROR: Unknown error 1", true, false, false},
        {OIRErrorCode(1023), "", "SYSTEM ERROR: Unknown error 1023", true, false, false},
        {OIRErrorCode(1024), "", "SYSTEM ERROR: Unknown error 1024", false, true, false},
        {OIR_UNEXPECTED_EXCEPTION, "", "SYSTEM ERROR: Unknown error 1025", false, true, false},
        {OIRErrorCode(2047), "", "SYSTEM ERROR: Unknown error 2047", false, true, false},
        {OIR_CANCELLED, "", "SYSTEM ERROR: Unknown error 2049", false, false, true},
        {OIRErrorCode(-5), "", "SYSTEM ERROR: Unknown error -5", false, false, false},
    };
    for (const auto& r : rows) {
        // A new object for each row, so that no flag or message carries over from the row before.
        QXOIRError e;
        e.setErrorCode(r.code, icu::UnicodeString::fromUTF8(r.arg));
        EXPECT_EQ(msg(e), r.message) << r.code;
        EXPECT_EQ(e.isFatal(), r.fatal) << r.code;
        EXPECT_EQ(e.isWarning(), r.warning) << r.code;
        EXPECT_EQ(e.isInfo(), r.info) << r.code;
    }
    // The constructor given a code alone leaves the message empty; setErrorCode is what fills it
    // in.
    QXOIRError bare(OIR_PDF_NULL);
    EXPECT_TRUE(msg(bare).empty());
    bare.setErrorCode(OIR_PDF_NULL);
    try {
        bare.throwError();
    } catch (const std::exception& caught) { // callers that know only the standard base
        // The cast succeeds only if the error was thrown as its own type and not cut down to a
        // base.
        const auto* thrown = dynamic_cast<const QXOIRError*>(&caught);
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->getErrorCode(), OIR_PDF_NULL);
        EXPECT_EQ(msg(*thrown), "QXPDF_NULL");
        EXPECT_STREQ(caught.what(), "QXPDF_NULL");
    }
    bare.clear();
    EXPECT_EQ(bare.getErrorCode(), OIR_NOERROR);
    EXPECT_TRUE(msg(bare).empty());
}

// Every code names its kind of failure, and the category follows the code as it is set.
TEST(OIRError, CategoriesFollowTheCode) {
    using QXCommonNS::QXErrorCategory;
    const std::pair<OIRErrorCode, QXErrorCategory> rows[] = {
        {OIR_PASSWORD_REQUIRED, QXErrorCategory::Password},
        {OIR_OWNER_PASSWORD_NEEDED, QXErrorCategory::Password},
        {OIR_PAGE_NOT_FOUND, QXErrorCategory::Argument},
        {OIR_PDF_NULL, QXErrorCategory::Input},
        {OIR_CANT_CREATE_FSTREAM, QXErrorCategory::Output},
        {OIR_CANCELLED, QXErrorCategory::Cancelled},
        {OIR_UNEXPECTED_EXCEPTION, QXErrorCategory::Internal},
    };
    // One object serves all the rows, so a category left over from the previous code would show
    // up.
    QXOIRError e;
    for (const auto& [code, category] : rows) {
        e.setErrorCode(code, icu::UnicodeString(u"7"));
        EXPECT_EQ(e.category(), category) << code;
        EXPECT_EQ(e.errorCode(), code);
        // The reason given through the base interface must be the same text as the Unicode
        // message.
        EXPECT_EQ(std::string(e.reason()), msg(e)) << code;
    }
    try {
        // Here the constructor takes the argument as well and fills in the message itself, without
        // setErrorCode; the error is then caught by its base class.
        QXOIRError(OIR_PAGE_NOT_FOUND, 0, icu::UnicodeString(u"9"), {}, {}, {}).throwError();
    } catch (const QXCommonNS::QXError& caught) {
        EXPECT_EQ(caught.category(), QXErrorCategory::Argument);
        EXPECT_STREQ(caught.what(), "Not found page : 9");
    }
    // Clearing has to reset the code and also the text that what() returns.
    e.clear();
    EXPECT_EQ(e.errorCode(), OIR_NOERROR);
    EXPECT_STREQ(e.what(), "");
}

TEST(OIROptions, DefaultsAndTheForcedResolution) {
    OCROPT o;
    EXPECT_EQ(o.pageRanges, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(o.language, 47);
    // The name has full-width letters with a plain space between them; a half-width spelling would
    // compare unequal.
    EXPECT_EQ(o.font1, u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
    PDFOUTOPT out;
    // Tests elsewhere that use a default PDFOUTOPT rest on these values, the invisible text layer
    // among them.
    EXPECT_TRUE(out.textLayer && out.replaceLines && out.keepAnnotations && out.invisibleText);
    EXPECT_FALSE(out.keepOldText || out.pageImage || out.removeOldImages || out.targetPagesOnly);
    // Copies are independent.
    OCROPT copy = o;
    // Changing the copy's list must leave the original with its single range.
    copy.pageRanges.push_back({3, 4});
    EXPECT_EQ(o.pageRanges.size(), 1u);
}

TEST(ZoneTemplateFile, ReadsRecordsAndRefusesCountsBeyondTheFile) {
    // Builds one record. The zone count written to the header is separate from the number of zones
    // appended, so that a record can claim more than it holds.
    auto record = [](int32_t zones, int32_t extras, int32_t zoneCountField) {
        std::string r(40, '\0');
        const int32_t resolution = 300, rotation = 2;
        // Offsets in the 40-byte header: resolution at 16, rotation at 20, the deskew flag at 24
        // and the zone count at 36. They must follow the order in which parse reads.
        std::memcpy(&r[16], &resolution, 4);
        std::memcpy(&r[20], &rotation, 4);
        r[24] = 1;
        std::memcpy(&r[36], &zoneCountField, 4);
        for (int32_t i = 0; i < zones; ++i) {
            // Stored as left, top, right, bottom, type; type 3 is a picture.
            const int32_t z[5] = {10, 20, 351, 400, 3};
            r.append(reinterpret_cast<const char*>(z), 20);
        }
        r.append(reinterpret_cast<const char*>(&extras), 4);
        r.append(static_cast<size_t>(extras) * 56, '\0');
        return r;
    };
    auto file = [](const char* version, int32_t count, const std::string& records) {
        // The version text is padded with zeros to 32 bytes, and the record count follows it.
        std::string f(32, '\0');
        std::memcpy(&f[0], version, std::strlen(version));
        f.append(reinterpret_cast<const char*>(&count), 4);
        return f + records;
    };
    ZoneTemplate t;
    // The first record has a zone and an extra item, so it takes 40 + 20 + 4 + 56 = 120 bytes. The
    // second is read properly only if all of these are passed over.
    ASSERT_TRUE(t.parse(file("2", 2, record(1, 1, 1) + record(0, 0, 0))));
    EXPECT_EQ(t.version, 2);
    ASSERT_EQ(t.pages.size(), 2u);
    EXPECT_EQ(t.pages[0].zones.size(), 1u);
    EXPECT_EQ(t.pages[0].zones[0].right, 351);
    OCROPT o;
    applyTemplatePage(t.pages[0], o);
    EXPECT_EQ(o.rotateType, ROTATE_180);
    // 351 * 300 / 350 = 300.86, which the cast cuts to 300.
    EXPECT_EQ(static_cast<int>(351 * ZoneTemplate::zoneScale(3, 300)), 300);

    // Each entry fails at a different check. A million pages would need 44,000,000 bytes where 44
    // are there, and 50,000,000 zones would need 1,000,000,000 where 4 are left. The last entry
    // ends after a count of 0x0FFFFFFF, which is positive and so has to be caught by the length
    // check, not by the sign check.
    const struct {
        const char* name;
        std::string bytes;
    } hostile[] = {
        {"short header", std::string(20, '1')},
        {"more pages than bytes", file("2", 1000000, record(0, 0, 0))},
        {"zone count past the end", file("2", 1, record(0, 0, 50000000))},
        {"negative zone count", file("2", 1, record(0, 0, -1))},
        {"extras past the end", file("2", 1, record(0, 0, 0).substr(0, 40) + std::string("\xff\xff\xff\x0f", 4))},
    };
    for (const auto& h : hostile) {
        ZoneTemplate bad;
        EXPECT_FALSE(bad.parse(h.bytes)) << h.name;
        // A refused file must leave no partly read pages behind.
        EXPECT_TRUE(bad.pages.empty()) << h.name;
    }
}

TEST(ZoneTemplateFile, ZonesBecomePixelRequestsWithinRange) {
    TemplatePage page;
    // An ordinary picture zone, a vertical one with its left and right exchanged, and a table
    // whose corners leave the range of int once scaled.
    page.zones = {{10, 20, 351, 400, 3}, {400, 0, 10, 100, 1},
                  // Corners far outside any page, scaled up by a version 3 template at 1200 dpi.
                  {-2000000000, 0, 2000000000, INT32_MAX, 2}};
    const auto requests = zoneRequests(page, 3, 1200);
    ASSERT_EQ(requests.size(), 3u);
    // About 3.43, so 10 becomes 34 and 400 becomes 1371.
    const double f = 1200 / 350.0;
    EXPECT_EQ(requests[0].rect.left, static_cast<int>(10 * f));
    EXPECT_EQ(requests[0].rect.bottom, static_cast<int>(400 * f));
    EXPECT_EQ(requests[0].type, QXOCRNS::OcrZonePicture);
    // Left and right given the wrong way round are put in order.
    EXPECT_LT(requests[1].rect.left, requests[1].rect.right);
    EXPECT_EQ(requests[1].direction, QXOCRNS::OcrVertical);
    // 2,000,000,000 * 3.43 is about 6.9 billion, so the corners must stop at the ends of int
    // instead of wrapping.
    EXPECT_EQ(requests[2].rect.left, INT_MIN);
    EXPECT_EQ(requests[2].rect.right, INT_MAX);
    EXPECT_EQ(requests[2].rect.bottom, INT_MAX);
    EXPECT_EQ(requests[2].type, QXOCRNS::OcrZoneTable);
}

TEST(PageBudget, LargePagesAreDrawnSmallerAndFewerAtOnce) {
    // At 300 dpi A2 comes to about 35 million pixels and A1 to about 70 million, so the limit is
    // expected to lie between them.
    const struct {
        const char* name;
        double width, height; // points
        int dpi;              // asked
        bool lowered;
    } pages[] = {
        {"A4", 595, 842, 300, false},
        {"A2", 1191, 1684, 300, false},
        {"A1", 1684, 2384, 300, true},
        {"A4 at a template's 1,200 dpi", 595, 842, 1200, true},
        {"3,000 points square", 3000, 3000, 300, true},
        {"200 inches square", 14400, 14400, 300, true},
    };
    for (const auto& p : pages) {
        // Three things are checked for each page: whether the resolution was lowered, that the
        // result fits the limit, and that one dpi more would not fit. For a page that wasn't
        // lowered the last check compares with 0 and so asks for nothing.
        const int dpi = PageBudget::resolutionFor(p.dpi, p.width, p.height);
        EXPECT_EQ(dpi < p.dpi, p.lowered) << p.name;
        EXPECT_LE(PageBudget::pixelsOf(dpi, p.width, p.height), PageBudget::kMaxPixels) << p.name;
        // No lower than it must be.
        EXPECT_GT(PageBudget::pixelsOf(dpi + 1, p.width, p.height), p.lowered ? PageBudget::kMaxPixels : 0) << p.name;
    }
    // Two A4 pages at once, one page of the largest size alone.
    EXPECT_EQ(PageBudget::workersFor(PageBudget::pixelsOf(300, 595, 842)), 2);
    EXPECT_EQ(PageBudget::workersFor(PageBudget::kMaxPixels), 1);
    // A page without pixels must still get a worker.
    EXPECT_GE(PageBudget::workersFor(0), 1);
}

TEST(PageTests, ImageAndInvisibleTextPages) {
    // An image page may hold the image alone: marked content around it is accepted, while a
    // clipping path, a marked point or even hidden text rules it out. An invisible text page is
    // one without visible text, so an empty page passes both tests. In the last row the switch
    // from mode 3 to mode 0 makes the "b" visible.
    const struct {
        const char* content;
        bool image, invisible;
    } rows[] = {
        {"", true, true},
        {kImage, true, true},
        {"/Span <<>> BDC q 100 0 0 100 0 0 cm /Im1 Do Q EMC", true, true},
        {"q 0 0 50 50 re W n 100 0 0 100 0 0 cm /Im1 Do Q", false, true},
        {"/P MP q 100 0 0 100 0 0 cm /Im1 Do Q", false, true},
        {"q 100 0 0 100 0 0 cm /Im1 Do Q BT 3 Tr /F1 12 Tf (hidden) Tj ET", false, true},
        {"0 0 m 10 10 l S", false, true},
        {"BT 3 Tr /F1 12 Tf (a) Tj 0 Tr (b) Tj ET", false, false},
    };
    std::vector<std::string> contents;
    for (const auto& r : rows) contents.push_back(r.content);
    // All the rows go into one document, with row i on page i + 1.
    Opened doc(pagesWith(contents).bytes());
    ASSERT_EQ(doc.error.getErrorCode(), OIR_NOERROR);
    for (size_t i = 0; i < std::size(rows); ++i) {
        QXOIRError e;
        EXPECT_EQ(doc.ocr.OIR_IsImagePage(static_cast<int>(i) + 1, e), rows[i].image) << rows[i].content;
        EXPECT_EQ(doc.ocr.OIR_IsInvisibleTextPage(static_cast<int>(i) + 1, e), rows[i].invisible) << rows[i].content;
    }
    // Page numbers outside the document, 0 and below included, are refused.
    for (int page : {0, -1, static_cast<int>(std::size(rows)) + 1}) {
        QXOIRError e;
        EXPECT_THROW(doc.ocr.OIR_IsImagePage(page, e), QXOIRError) << page;
        // The failure is thrown and also left in the caller's error object, so both have to agree.
        EXPECT_EQ(e.getErrorCode(), OIR_UNEXPECTED_EXCEPTION) << page;
    }
    // With no document opened the same call fails with a code of its own.
    QXOCRIRIS none;
    QXOIRError e;
    EXPECT_THROW(none.OIR_IsImagePage(1, e), QXOIRError);
    EXPECT_EQ(e.getErrorCode(), OIR_PDF_NULL);
}

TEST(Opening, MissingFilesPasswordsAndDamage) {
    QXOCRIRIS ocr;
    QXOIRError e;
    std::u16string missing = u"/nonexistent/file.pdf";
    // A missing file is reported through the error object without a throw, unlike the missing
    // password below.
    ocr.OIR_OpenPdf(missing, e);
    EXPECT_EQ(e.getErrorCode(), OIR_CANT_CREATE_FSTREAM);

    auto locked = pagesWith({kImage});
    // Opening without a password must fail even though the user and owner passwords are both known
    // to the test.
    locked.encrypt({.userPassword = "secret", .ownerPassword = "owner"});
    const std::string bytes = locked.bytes();
    {
        QXOCRIRIS o;
        QXOIRError err;
        std::istringstream in(bytes);
        EXPECT_THROW(o.OIR_OpenPdf(in, err), QXOIRError);
        EXPECT_EQ(err.getErrorCode(), OIR_PASSWORD_REQUIRED);
    }
    // The wrong password makes the opening throw inside the constructor of Opened.
    EXPECT_THROW(Opened(bytes, "nope"), QXOIRError);
    Opened right(bytes, "secret");
    EXPECT_EQ(right.error.getErrorCode(), OIR_NOERROR);
    QXOIRError t;
    // The content has to be readable after unlocking, not just the file opened.
    EXPECT_TRUE(right.ocr.OIR_IsImagePage(1, t));

    // Damage doesn't throw: the object is built and the failure is found in its error.
    Opened damaged(std::string("%PDF-1.4 nothing else"));
    EXPECT_EQ(damaged.error.getErrorCode(), OIR_OPEN_UNEXPECTED);
}

TEST(AnalysisRun, VisitsRangesOnceEachAndCountsProgress) {
    Opened doc(pagesWith(std::vector<std::string>(10, "BT /F1 12 Tf (text) Tj ET")).bytes());
    OCROPT o;
    o.pageSelectMode = 3; // visit, recognise nothing
    // The first two ranges share pages 2 and 3, which count once; the third lies wholly past the
    // document's ten pages.
    o.pageRanges = {{1, 3}, {2, 5}, {12, 15}};
    doc.ocr.OIR_SetOCROption(o, doc.error);
    g_progress.clear();
    doc.ocr.OIR_ImagePageAnalyze(progressRecorder, doc.error);
    EXPECT_EQ(doc.error.getErrorCode(), OIR_NOERROR);
    // Seven calls are expected, numbered from 1. The total they name is 9, because it also counts
    // the four listed pages that don't exist: 5 + 4.
    ASSERT_EQ(g_progress.size(), 7u);
    for (size_t i = 0; i < g_progress.size(); ++i) {
        EXPECT_EQ(g_progress[i].first, 9); // pages 1 to 5 and 12 to 15
        EXPECT_EQ(g_progress[i].second, static_cast<int32_t>(i) + 1);
    }
    // Nothing recognised: the output is the source byte for byte.
    std::ostringstream out;
    doc.ocr.OIR_OutputPdf(out, doc.error);
    // The source is built a second time for the comparison, so the builder has to give the same
    // bytes for the same contents.
    EXPECT_EQ(out.str(), pagesWith(std::vector<std::string>(10, "BT /F1 12 Tf (text) Tj ET")).bytes());

    // The same document and ranges under mode 2: the run ends with OIR_NOT_PROCESSED and makes no
    // progress call.
    o.pageSelectMode = 2;
    doc.ocr.OIR_SetOCROption(o, doc.error);
    // Needed because the seven entries of the first run would still be in the list.
    g_progress.clear();
    doc.ocr.OIR_ImagePageAnalyze(progressRecorder, doc.error);
    EXPECT_EQ(doc.error.getErrorCode(), OIR_NOT_PROCESSED);
    EXPECT_TRUE(g_progress.empty());
}

TEST(Output, FailuresAreReported) {
    Opened doc(pagesWith({kImage}).bytes());
    PDFOUTOPT out;
    // The parent folder doesn't exist, so the failure comes when the output file is created.
    out.outputPath = u"/nonexistent-folder/out.pdf";
    doc.ocr.OIR_SetPdfOutOption(out, doc.error);
    QXOIRError e;
    EXPECT_THROW(doc.ocr.OIR_OutputPdf(e), QXOIRError);
    EXPECT_EQ(e.getErrorCode(), OIR_CANT_CREATE_OFSTREAM);
    // A folder in place of the output file is not removed.
    out.outputPath = u"/tmp";
    doc.ocr.OIR_SetPdfOutOption(out, doc.error);
    // The same error object is used again, so the new code has to replace the one from the first
    // failure.
    EXPECT_THROW(doc.ocr.OIR_OutputPdf(e), QXOIRError);
    EXPECT_EQ(e.getErrorCode(), OIR_CANT_REMOVE_FILE);
}

TEST(ContentRemoval, SharedFormIsCopiedForThePageThatLosesText) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{});
    // One text and one line in a single form, which both pages draw. Removing text from page 1 in
    // the form itself would change page 2 as well.
    pdf.addForm("Fm1", testsupport::Form{.content = "BT /F1 12 Tf 10 10 Td (shared) Tj ET 0 0 m 5 5 l S"});
    pdf.addPage({.contents = {"/Fm1 Do"}});
    pdf.addPage({.contents = {"/Fm1 Do"}});
    const std::string bytes = pdf.bytes();
    QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    ASSERT_EQ(doc->beginMemory(bytes.data(), bytes.size()), 0);
    // Gives each page its own copy of attributes held higher in the page tree, such as resources,
    // before a page is edited.
    QXPDFNS::qpdfOf(*doc)->pushInheritedAttributesToPage();
    // Opens the page anew for each count, so that the checks see what was written to the document
    // and not the edited objects. A page without content gives -1, which no expected count
    // matches.
    auto countIn = [&](int page, unsigned kinds) {
        QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(doc, doc->getPage(page)));
        auto content = edit->getContent(0xFFFFFFFFu);
        return content ? ContentWalk::countKinds(*content, kinds) : -1;
    };
    {
        QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(doc, doc->getPage(1)));
        auto content = edit->getContent(0xFFFFFFFFu);
        ASSERT_TRUE(content);
        EXPECT_EQ(ContentWalk::removeKinds(*content, ContentWalk::RemoveText), 1);
        // The removal takes effect in the document here; until then just the content object has
        // changed.
        edit->setContent(content.get());
    }
    EXPECT_EQ(countIn(1, ContentWalk::RemoveText), 0);
    // The line in the copied form must survive the removal of the text.
    EXPECT_EQ(countIn(1, ContentWalk::RemoveLines), 1);
    EXPECT_EQ(countIn(2, ContentWalk::RemoveText), 1); // the other page keeps its form
}

namespace {

// A text zone of one line of one word with this many characters.
QXOCRNS::OcrZone textZone(int direction, const QXOCRNS::OcrRect& rect, int characters) {
    QXOCRNS::OcrZone z;
    z.direction = direction;
    z.rect = rect;
    // No characters means no lines either, just a zone with a box and a direction.
    if (characters == 0) return z;
    QXOCRNS::OcrWord word;
    // The characters stay empty; the reading order tests need just their number.
    word.chars.resize(static_cast<size_t>(characters));
    z.lines.emplace_back().words.push_back(word);
    return z;
}

} // namespace

TEST(ReadingOrder, VerticalZonesTierByTierRightToLeftAndTiesStable) {
    // Corners are given top, left, bottom, right, in the order of OcrRect.
    struct Zone {
        int top, left, bottom, right;
        int direction = QXOCRNS::OcrVertical;
        int characters = 0; // in one line of one word
    };
    constexpr int down = QXOCRNS::OcrVertical, across = QXOCRNS::OcrHorizontal;
    struct Case {
        const char* name;
        std::vector<Zone> zones;
        std::vector<int> order; // indexes into zones
    };
    // Within a tier columns go from right to left: in the first case the lefts 0, 200 and 100 are
    // read as 1, 2, 0. Where zones overlap in height they form one tier, also through a zone
    // between them: 0 to 450 meets 400 to 900, which meets 600 to 900. Equal boxes keep the order
    // they have on the page.
    const std::vector<Case> cases = {
        {"one tier", {{0, 0, 500, 100}, {0, 200, 400, 300}, {50, 100, 450, 200}}, {1, 2, 0}},
        // Two tiers: the upper one is read whole before the lower, whose right edge lies further right.
        {"two tiers", {{0, 100, 400, 200}, {500, 0, 900, 400}, {0, 300, 400, 380}, {520, 400, 880, 420}}, {2, 0, 3, 1}},
        // A zone reaching into the next tier joins it.
        {"overlap joins", {{0, 0, 450, 100}, {400, 200, 900, 300}, {600, 100, 900, 150}}, {1, 2, 0}},
        {"ties", {{0, 0, 50, 500}, {0, 0, 50, 500}, {0, 0, 50, 500}, {0, 0, 50, 500}}, {0, 1, 2, 3}},
        // A header across the top and a heading over a tier: tiers of their own, before it.
        {"header and heading",
         {{100, 200, 500, 260, down, 30}, {0, 10, 30, 300, across, 20}, {100, 100, 500, 160, down, 30}, {50, 150, 80, 260, across, 12}},
         {1, 3, 0, 2}},
        // Headings inside a tier come before the first column they head (the piece of a line over
        // the next column before that one); a caption under columns after the last of them.
        {"lines in a tier",
         {{0, 250, 400, 300, down, 30},
          {60, 120, 300, 170, down, 30},
          {0, 60, 30, 240, across, 15},
          {60, 40, 300, 90, down, 30},
          {340, 40, 370, 170, across, 10},
          {0, 10, 30, 55, across, 3}},
         {0, 2, 1, 5, 3, 4}},
    };
    for (const auto& c : cases) {
        QXOCRNS::OcrPage page;
        for (const auto& r : c.zones)
            page.zones.push_back(textZone(r.direction, QXOCRNS::OcrRect{r.top, r.left, r.bottom, r.right}, r.characters));
        std::vector<int> got;
        // The results point into page.zones, so subtracting its start gives the index. The zones
        // must all be added before the call, since growing the vector would move them.
        for (const auto* z : QXOCRNS::textZonesInReadingOrder(page)) got.push_back(static_cast<int>(z - page.zones.data()));
        EXPECT_EQ(got, c.order) << c.name;
    }
}

// A page is read as vertical writing when most of its characters are, however many zones its
// horizontal lines make.
TEST(ReadingOrder, VerticalPageCountsCharactersNotZones) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> zones; // direction, characters
        bool vertical;
    };
    constexpr int down = QXOCRNS::OcrVertical, across = QXOCRNS::OcrHorizontal;
    // The zone counts point the other way in the first two cases: three horizontal zones with 55
    // characters lose to two vertical ones with 200, and two vertical zones with 20 lose to one
    // horizontal with 300.
    const std::vector<Case> cases = {
        {"headings over tiers", {{across, 20}, {across, 30}, {across, 5}, {down, 120}, {down, 80}}, true},
        {"a vertical caption", {{across, 300}, {down, 12}, {down, 8}}, false},
        {"zones without characters count one each", {{down, 0}, {down, 0}, {across, 0}}, true},
    };
    for (const auto& c : cases) {
        QXOCRNS::OcrPage page;
        for (const auto& [direction, characters] : c.zones) page.zones.push_back(textZone(direction, {}, characters));
        EXPECT_EQ(QXOCRNS::mostlyVertical(page), c.vertical) << c.name;
    }
}

// The invisible layer's fonts decode without CMap files (Identity-H) and say what their codes
// are (ToUnicode); a word of letters beyond ASCII is placed letter by letter, each letter
// reaching the next, so that readers take the letters as one word; a word of ASCII is one run
// as wide as the word.
TEST(TextLayer, WordsGlyphsAbutInFontsEveryReaderDecodes) {
    const std::string bytes = pagesWith({""}).bytes();
    QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    ASSERT_EQ(doc->beginMemory(bytes.data(), bytes.size()), 0);
    QXPtr<QXPDFEditNS::QXPDFEditPage> edit(new QXPDFEditNS::QXPDFEditPage(doc, doc->getPage(1)));
    QXPtr<QXPDFEditNS::QXPDFEditContent> content = edit->getContent(0xFFFFFFFFu);
    // The page is empty and may have no content object; the writer needs one to append to.
    if (!content) content = QXPtr<QXPDFEditNS::QXPDFEditContent>(new QXPDFEditNS::QXPDFEditContent());

    // One line at 72 dpi (a pixel a point): "Lorem" and "numérotée", letters 8 pixels wide with
    // 2 pixels between them, as an engine boxes their ink.
    QXOCRNS::OcrZone zone;
    QXOCRNS::OcrLine line;
    line.rect = QXOCRNS::OcrRect{100, 10, 112, 200};
    int x = 10;
    for (const std::u16string word : {u"Lorem", u"num\u00E9rot\u00E9e"}) {
        QXOCRNS::OcrWord w;
        for (char16_t ch : word) {
            QXOCRNS::OcrChar c;
            c.text = std::u16string(1, ch);
            c.rect = QXOCRNS::OcrRect{100, x, 112, x + 8};
            c.fontName = "Arial";
            w.chars.push_back(c);
            // 8 pixels of letter and 2 of gap. "Lorem" starts at 10 and its last letter covers 50
            // to 58.
            x += 10;
        }
        w.rect = QXOCRNS::OcrRect{100, w.chars.front().rect.left, 112, w.chars.back().rect.right};
        line.words.push_back(w);
        // The space between the words: the next one starts at 60 + 10 = 70, and its ninth letter
        // covers 150 to 158.
        x += 10;
    }
    zone.lines = {line};
    QXOCRNS::OcrPage page;
    page.width = 612;
    page.height = 792;
    // Page and image have the same size at 72 dpi, so x positions in the checks below are the
    // pixel positions above.
    const PagePlacement placement = PagePlacement::make(page, QXPDFNS::QXPDFRect{0, 0, 612, 792}, 0, 72);
    FontCache cache;
    FontChooser fonts(*doc, cache, true);
    const OCROPT ocr;
    // The defaults write an invisible text layer and don't look for old text, so no word is left
    // out.
    const PDFOUTOPT output;
    TextLayerWriter writer(*doc, ocr, output, fonts, placement, *content);
    writer.writeZone(zone);
    // One run for the ASCII word and one for each of the nine letters of the other, its ASCII
    // letters included.
    ASSERT_EQ(writer.runsWritten(), 1 + 9);

    std::vector<QXPtr<QXPDFEditNS::QXPDFEditTextItem>> items;
    for (int i = 0; i < content->getElementCount(); ++i) {
        auto e = content->getElement(i);
        if (e && e->getType() == QXPDFEditNS::QXPDFEditObject::Text)
            items.push_back(static_cast<QXPDFEditNS::QXPDFEditText&>(*e).getItem(0));
    }
    ASSERT_EQ(items.size(), 10u);
    QXPDFNS::QXPDFRect lorem = items[0]->getBBox(false);
    lorem.normalize();
    EXPECT_NEAR(lorem.x0, 10, 0.5);
    // The run must end with the ink of the last letter at 58, not at 60 where a further letter
    // would start.
    EXPECT_NEAR(lorem.x1, 58, 0.5);
    for (size_t i = 1; i < items.size(); ++i) {
        QXPDFNS::QXPDFRect box = items[i]->getBBox(false);
        box.normalize();
        // Letter i starts at 70, 80 and so on to 150. Each but the last must reach the next start,
        // which closes the 2-pixel gaps; the last ends with its own box at 158.
        EXPECT_NEAR(box.x0, 70 + 10.0 * double(i - 1), 0.5) << i;
        EXPECT_NEAR(box.x1, i + 1 < items.size() ? 80 + 10.0 * double(i - 1) : 158, 0.5) << i;
        const QXPDFNS::QXPDFFont* font = items[i]->getFont()->getQXPDFFont();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->getEncodingName(), icu::UnicodeString(u"Identity-H"));
        QPDFObjectHandle dict = QXPDFNS::qpdfHandle(font->getDictionary()->getHandle());
        EXPECT_TRUE(dict.getKey("/ToUnicode").isStream());
        // The text read back must be the letter itself. The accented letters are single UTF-16
        // units here, so indexing the literal by item works.
        EXPECT_EQ(items[i]->getText(), icu::UnicodeString(u"num\u00E9rot\u00E9e"[i - 1]));
    }
}
