// Loading, passwords, boxes, rotation, versions, page copies and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/ObjectStreamFile.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/QpdfCheck.h"
#include "testsupport/TempDir.h"
#include "testsupport/TrailerDamage.h"

using namespace QXToolkitNS;
namespace ts = testsupport;

namespace {

// Default PDF user space has 72 units to the inch and an inch is 25.4 mm, so the 600 unit wide
// page is expected as 600 * 25.4 / 72 = 211.67 mm.
constexpr double kMm = 25.4 / 72.0;

// The password goes in before load, which takes none itself; an empty one is set as well and
// stands for "none given". The input object ends with this function and many callers pass a
// temporary string, so a loaded document must not depend on either afterwards.
void loadBytes(PtlPDFDocument& doc, const std::string& bytes, std::u16string_view password = u"") {
    doc.setPassword(PtlParamString(password));
    PtlMemoryInput in(bytes);
    doc.load(in);
}

// PtlMemoryOutput fills the string it was given, so that string is declared first and outlives it.
std::string saveBytes(PtlPDFDocument& doc) {
    std::string out;
    PtlMemoryOutput o(out);
    doc.save(o);
    return out;
}

// Gives 0 when the file loads, so that one number can be compared with the PTL_ERR codes.
// Exceptions of other types are not caught and fail the calling test.
int loadError(const std::string& bytes, std::u16string_view password = u"") {
    PtlPDFDocument doc;
    try {
        loadBytes(doc, bytes, password);
    } catch (const PtlException& e) {
        return e.getErrorCode();
    }
    return 0;
}

// Page one may take more keys (firstExtra) and annotations.
ts::PdfBuilder threePages(const std::string& firstExtra = "", std::vector<std::string> firstAnnotations = {}) {
    ts::PdfBuilder b;
    b.compress(false);
    // Box, rotation and font stand on the page tree only. Page one sets none of them and has to
    // inherit all three; page two brings its own crop box and rotation, page three its own media
    // box and rotation.
    b.pageTree().mediaBox = ts::Rect{0, 0, 600, 800};
    b.pageTree().rotate = 90;
    b.pageTree().resources = ts::Resources().font("F1", b.font(ts::StandardFont{.baseFont = "Helvetica"}));
    b.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (PageOne) Tj ET"}, .annotations = std::move(firstAnnotations), .extra = firstExtra});
    // The link on page two names page three both as its /P and as its destination. A copy of page
    // two that followed these references would carry page three along, which the copy tests look
    // for. The placeholders count pages from 1, while getPages().get() counts from 0.
    b.addPage({.cropBox = ts::Rect{36, 72, 336, 472}, .rotate = 180, .contents = {"BT /F1 12 Tf 72 400 Td (PageTwo) Tj ET"}, .annotations = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P {{page:3}} "
                                                                                                                                             "/Dest [{{page:3}} /Fit] >>"}});
    // The marker occurs in the content of this page alone, so finding it in a copy shows that page
    // three came along.
    b.addPage({.mediaBox = ts::Rect{0, 0, 300, 300}, .rotate = -90, .contents = {"BT /F1 12 Tf 10 10 Td (PageThreeMarker) Tj ET"}});
    return b;
}

// The decoded data of every stream in the file, joined.
std::string allStreamData(const std::string& pdf) {
    QPDF q;
    q.setSuppressWarnings(true);
    // Opened without a password, so this works only for files that open with an empty one. QPDF
    // reads from the caller's buffer, which has to stay alive while q is used.
    q.processMemoryFile("t", pdf.data(), pdf.size());
    std::string out;
    for (auto& obj : q.getAllObjects()) {
        if (!obj.isStream()) continue;
        // Generalized decoding undoes filters such as Flate. Without it a search for a page's text
        // would run over compressed data and miss it.
        auto data = obj.getStreamData(qpdf_dl_generalized);
        out.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return out;
}

} // namespace

TEST(PtlPDFDocument, PagesGiveInheritedBoxesInMillimetresAndRotation) {
    PtlPDFDocument doc;
    loadBytes(doc, threePages().bytes());
    ASSERT_EQ(doc.getPageCount(), 3);
    EXPECT_FALSE(doc.isEncrypted());
    EXPECT_EQ(doc.getEncrypt(), nullptr);
    // An unencrypted file restricts nothing, so full authority is reported although there is no
    // encryption object to ask.
    EXPECT_TRUE(doc.hasOwnerAuthority());

    // Boxes are given in PDF units and scaled by kMm when compared. The size w by h follows the
    // media box and not the crop box: page 1 is cropped to 300 by 400 and still measures 600 by
    // 800. Rotation does not swap the sides either, as page 0 shows with 600 by 800 at 90 degrees.
    struct Case {
        int page;
        double l, b, r, t;
        double w, h;
        int rotate;
    };
    const Case cases[] = {
        {0, 0, 0, 600, 800, 600, 800, 90},    // media box and rotation from the page tree
        {1, 36, 72, 336, 472, 600, 800, 180}, // own crop box and rotation
        {2, 0, 0, 300, 300, 300, 300, 270},   // -90 reads as 270
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        PtlPage page = doc.getPages().get(c.page);
        PtlRect crop = page.getCropBox();
        EXPECT_NEAR(crop.getLeft(), c.l * kMm, 1e-9);
        EXPECT_NEAR(crop.getBottom(), c.b * kMm, 1e-9);
        EXPECT_NEAR(crop.getRight(), c.r * kMm, 1e-9);
        EXPECT_NEAR(crop.getTop(), c.t * kMm, 1e-9);
        EXPECT_NEAR(page.getSize().width, c.w * kMm, 1e-9);
        EXPECT_NEAR(page.getSize().height, c.h * kMm, 1e-9);
        EXPECT_EQ(page.getRotateNative(), c.rotate);
    }
}

TEST(PtlPDFDocument, CropBoxIsClippedToTheMediaBoxAndOddRotationsReadAsZero) {
    ts::PdfBuilder b;
    // The expected box is the intersection of the two: left max(-50, 0) = 0, bottom max(50, 0) =
    // 50, right min(100, 200) = 100, top min(400, 100) = 100. A rotation of 45 in a file is read
    // as 0, whereas setRotate(45) throws.
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .cropBox = ts::Rect{-50, 50, 100, 400}, .rotate = 45});
    b.addPage({.mediaBox = ts::Rect{0, 0, 200, 100}, .cropBox = ts::Rect{300, 300, 400, 400}});
    PtlPDFDocument doc;
    loadBytes(doc, b.bytes());
    PtlRect c = doc.getPages().get(0).getCropBox();
    EXPECT_NEAR(c.getLeft(), 0, 1e-9);
    EXPECT_NEAR(c.getBottom(), 50 * kMm, 1e-9);
    EXPECT_NEAR(c.getRight(), 100 * kMm, 1e-9);
    EXPECT_NEAR(c.getTop(), 100 * kMm, 1e-9);
    EXPECT_EQ(doc.getPages().get(0).getRotateNative(), 0);
    // A crop box wholly outside the media box gives the media box.
    EXPECT_NEAR(doc.getPages().get(1).getCropBox().getWidth(), 200 * kMm, 1e-9);
}

TEST(PtlPDFDocument, VersionCodesComeFromHeaderAndCatalog) {
    struct Case {
        std::string header;
        std::string catalogVersion;
        int code;
    };
    // The code is the major version times 100 plus the minor one, so 1.7 gives 107 and 2.0 gives
    // 200. Where the catalog has a version too, the higher of the two counts: 1.4 with /1.7 and
    // 1.7 with /1.4 both give 107.
    const Case cases[] = {
        {"1.2", "", 102},
        {"1.3", "", 103},
        {"1.7", "", 107},
        {"2.0", "", 200},
        {"1.4", "/1.7", 107},
        {"1.7", "/1.4", 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header + " " + c.catalogVersion);
        ts::PdfBuilder b;
        b.version(c.header);
        if (!c.catalogVersion.empty()) b.catalog("Version", c.catalogVersion);
        b.addPage({});
        PtlPDFDocument doc;
        loadBytes(doc, b.bytes());
        EXPECT_EQ(doc.getDocProperty().getVersion(), c.code);
    }
    // A header without a version is none, not the 1.2 QPDF reads such a file as.
    ts::PdfBuilder b;
    b.addPage({});
    std::string bytes = b.bytes();
    // The new text is exactly as long as the eight characters it replaces, so the offsets in the
    // cross-reference table still hold and only the version is lost.
    bytes.replace(0, 8, "%PDF-x.y");
    PtlPDFDocument doc;
    loadBytes(doc, bytes);
    EXPECT_EQ(doc.getDocProperty().getVersion(), 0);
}

TEST(PtlPDFDocument, PasswordsDecideLoadingAndOwnerAuthority) {
    struct Case {
        const char* name;
        ts::Encryption enc;
        // Held as a string and not as a pointer so that a row can contain a NUL: built with the
        // length 3, u"a\0b" keeps all three units, where a plain literal would end after the
        // first.
        std::u16string password;
        int error; // 0: loads
        bool ownerAuthority;
        // True when the file has an owner password apart from the user password, whichever of them
        // was given. With "u" and "o" it is true even when opened with "u"; with "s" for both it
        // is false, although "s" then gives owner authority.
        bool ownerPassword; // hasOwnerPassword of the standard handler
    };
    // A file with only an owner password opens with none given, but without owner authority. A
    // missing password and a wrong one have different codes, so that a caller can tell a first
    // question from a repeated one.
    const Case cases[] = {
        {"both, none given", {.userPassword = "u", .ownerPassword = "o"}, u"", PTL_ERR_PASSWORD_REQUIRED, false, false},
        {"both, wrong", {.userPassword = "u", .ownerPassword = "o"}, u"x", PTL_ERR_PASSWORD_INCORRECT, false, false},
        {"both, user", {.userPassword = "u", .ownerPassword = "o"}, u"u", 0, false, true},
        {"both, owner", {.userPassword = "u", .ownerPassword = "o"}, u"o", 0, true, true},
        {"rc4 both, user", {.userPassword = "u", .ownerPassword = "o", .cipher = ts::Cipher::RC4_128}, u"u", 0, false, true},
        {"rc4 both, owner", {.userPassword = "u", .ownerPassword = "o", .cipher = ts::Cipher::RC4_40}, u"o", 0, true, true},
        {"owner only, none given", {.ownerPassword = "o"}, u"", 0, false, true},
        {"owner only, owner", {.ownerPassword = "o"}, u"o", 0, true, true},
        {"same passwords", {.userPassword = "s", .ownerPassword = "s"}, u"s", 0, true, false},
        {"non-ASCII owner", {.userPassword = "u", .ownerPassword = "\xe7\xa7\x98\xe5\xaf\x86"}, u"\u79d8\u5bc6", 0, true, true},
        {"password with NUL", {.userPassword = "u", .ownerPassword = "o"}, std::u16string(u"a\0b", 3), PTL_ERR_PASSWORD_UNUSABLE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder b;
        b.addPage({});
        b.encrypt(c.enc);
        PtlPDFDocument doc;
        int error = 0;
        try {
            loadBytes(doc, b.bytes(), c.password);
        } catch (const PtlException& e) {
            error = e.getErrorCode();
            // The refusals occupy the codes 110 to 112. The range, isPasswordRefusal() and the
            // Password category have to agree for whatever code is thrown.
            EXPECT_EQ(e.isPasswordRefusal(), error >= 110 && error <= 112);
            EXPECT_EQ(e.category() == QXCommonNS::QXErrorCategory::Password, e.isPasswordRefusal());
        }
        ASSERT_EQ(error, c.error);
        // A refused document has no encryption to ask about, so the remaining checks are for rows
        // that load.
        if (error) continue;
        EXPECT_TRUE(doc.isEncrypted());
        ASSERT_NE(doc.getEncrypt(), nullptr);
        // The cast below is unchecked, so the handler type has to be established first, and a
        // mismatch has to end the test.
        ASSERT_EQ(doc.getEncrypt()->getFilterType(), PtlEncrypt::FilterStandard);
        EXPECT_EQ(static_cast<const PtlEncryptStandard*>(doc.getEncrypt())->hasOwnerPassword(), c.ownerPassword);
        EXPECT_EQ(doc.hasOwnerAuthority(), c.ownerAuthority);
    }
}

TEST(PtlPDFDocument, DamagedOrMissingInputsThrowWithoutCrashing) {
    const std::string good = threePages().bytes();
    EXPECT_EQ(loadError("not a pdf at all"), PTL_ERR_DAMAGED);
    EXPECT_EQ(loadError(""), PTL_ERR_DAMAGED);
    // Truncated files either come back through repair or are refused; neither crashes.
    for (double f : {0.1, 0.5, 0.9}) {
        int e = loadError(ts::damage::truncated(good, f));
        EXPECT_TRUE(e == 0 || e == PTL_ERR_DAMAGED) << f << " " << e;
    }
    // A broken cross-reference table alone must be repaired: the objects are still there to be
    // found, so refusing the file would be an error here, unlike for the truncated ones.
    EXPECT_EQ(loadError(ts::damage::brokenXref(good)), 0);

    PtlPDFDocument doc;
    PtlParamInput missing(PtlParamString(u"/nonexistent/folder/file.pdf"));
    try {
        doc.load(missing);
        FAIL() << "loaded a missing file";
    } catch (const PtlException& e) {
        EXPECT_EQ(e.getErrorCode(), PTL_ERR_OPEN);
        // PTL_ERR_OPEN is also what a failed output gives, so a caller needs the category to know
        // which side could not be opened.
        EXPECT_EQ(e.category(), QXCommonNS::QXErrorCategory::Input);
    }
    EXPECT_EQ(doc.getPageCount(), 0); // the document stays as it was
}

TEST(PtlPDFDocument, FilesAreReadAndReplacedWhole) {
    ts::TempDir dir;
    const auto src = threePages().write(dir, "in.pdf");
    const auto dst = dir.file("out.pdf");
    { std::ofstream(dst) << "old contents"; }

    PtlPDFDocument doc;
    EXPECT_FALSE(doc.getLoadedBytes()) << "a new document has none";
    PtlParamInput in(PtlParamString::fromUTF8(src.string()));
    doc.load(in);
    // Page one inherits 90, so reading 270 back shows that the changed document reached the file
    // and that the old contents of the target are gone.
    doc.getPages().get(0).setRotate(270);
    PtlParamOutput out(PtlParamString::fromUTF8(dst.string()));
    doc.save(out);

    PtlPDFDocument again;
    PtlParamInput in2(PtlParamString::fromUTF8(dst.string()));
    again.load(in2);
    EXPECT_EQ(again.getPageCount(), 3);
    EXPECT_EQ(again.getPages().get(0).getRotateNative(), 270);
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

    PtlParamOutput bad(PtlParamString::fromUTF8((dir.path() / "missing" / "x.pdf").string()));
    try {
        doc.save(bad);
        FAIL() << "saved into a missing folder";
    } catch (const PtlException& e) {
        EXPECT_EQ(e.getErrorCode(), PTL_ERR_OPEN);
        EXPECT_EQ(e.category(), QXCommonNS::QXErrorCategory::Output) << "the same code, but the output failed";
    }
}

// Inputs are read whole whether they tell their size or not and however little one read gives.
TEST(PtlPDFDocument, InputsOfUnknownSizeOrShortReadsLoadWhole) {
    // Hands out at most `step` bytes a read; with sized false it cannot seek to its end.
    class Trickle : public PtlParamInput {
    public:
        // Keeps a reference to the string, which therefore has to outlive the stream.
        Trickle(const std::string& bytes, int64_t step, bool sized) : m_bytes(bytes), m_step(step), m_sized(sized) {}
        bool open() override { return true; }
        bool close() override { return true; }
        int64_t read(void* buffer, int64_t length) override {
            // The smallest of what is asked for, the step and what is left. With 2000 bytes, a
            // step of 777 and position 1500, a request for 4096 gives 500; the next one gives 0,
            // which marks the end.
            const int64_t n = std::min({length, m_step, int64_t(m_bytes.size()) - m_pos});
            if (n <= 0) return 0;
            std::memcpy(buffer, m_bytes.data() + m_pos, size_t(n));
            m_pos += n;
            return n;
        }
        int64_t seekoff(int64_t offset, int direction, int) override {
            // With sized false the seek fails with -1 and leaves the position alone, so the reader
            // cannot learn the length in advance and has to read until it gets 0. Otherwise the
            // new position is returned, which is the size when the offset is 0.
            if (direction == PTL_SEEK_END) {
                if (!m_sized) return -1;
                return m_pos = int64_t(m_bytes.size()) + offset;
            }
            if (direction == PTL_SEEK_BEGIN) return m_pos = offset;
            return m_pos += offset;
        }

    private:
        const std::string& m_bytes;
        int64_t m_pos = 0, m_step;
        bool m_sized;
    };

    const std::string bytes = threePages().bytes();
    // The steps cover everything in one read, uneven pieces and single bytes. A reader that took a
    // short read for the end of the file would pass the first and fail the others.
    for (int64_t step : {int64_t(1) << 30, int64_t(777), int64_t(1)})
        for (bool sized : {true, false}) {
            PtlPDFDocument doc;
            Trickle in(bytes, step, sized);
            doc.load(in);
            EXPECT_EQ(doc.getPageCount(), 3) << step << " " << sized;
            // Decoded streams are compared because saving writes the file anew and need not repeat
            // its bytes; the loaded bytes below are compared exactly.
            EXPECT_EQ(allStreamData(saveBytes(doc)), allStreamData(bytes)) << step << " " << sized;
            // The bytes read are what the document hands on, as read.
            ASSERT_TRUE(doc.getLoadedBytes()) << step << " " << sized;
            EXPECT_EQ(*doc.getLoadedBytes(), bytes) << step << " " << sized;
        }
}

TEST(PtlPDFDocument, BytesHandedOverAreReadWhereTheyAreAndKeptWhileLoaded) {
    ts::PdfBuilder locked;
    locked.addPage({});
    locked.encrypt({.userPassword = "u", .ownerPassword = "o"});
    struct Case {
        const char* name;
        std::shared_ptr<const std::string> bytes;
        std::u16string password;
        int error; // 0: loads
        int pages;
    };
    const Case cases[] = {
        {"three pages", std::make_shared<const std::string>(threePages().bytes()), u"", 0, 3},
        {"encrypted, user password", std::make_shared<const std::string>(locked.bytes()), u"u", 0, 1},
        {"encrypted, none given", std::make_shared<const std::string>(locked.bytes()), u"", PTL_ERR_PASSWORD_REQUIRED, 0},
        {"password with NUL", std::make_shared<const std::string>(threePages().bytes()), std::u16string(u"a\0b", 3),
         PTL_ERR_PASSWORD_UNUSABLE, 0},
        {"no bytes", nullptr, u"", PTL_ERR_DAMAGED, 0},
        {"not a pdf", std::make_shared<const std::string>("not a pdf"), u"", PTL_ERR_DAMAGED, 0},
    };
    // Taken by reference on purpose: a copy of the row would hold another share of the bytes and
    // upset the use counts checked below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtlPDFDocument doc;
        doc.setPassword(PtlParamString(c.password));
        int error = 0;
        try {
            doc.load(c.bytes);
        } catch (const PtlException& e) {
            error = e.getErrorCode();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(doc.getPageCount(), c.pages);
        // A loaded document holds the caller's bytes, not a copy of them, and hands them on.
        if (c.bytes) {
            // The table holds one share. A loaded document adds a second; a refused load must have
            // given its share up again by the time the exception arrives, which leaves 1.
            EXPECT_EQ(c.bytes.use_count(), error ? 1 : 2);
        }
        if (!error) {
            // Compares the pointers, so a separate string with equal contents would not do.
            EXPECT_EQ(doc.getLoadedBytes(), c.bytes);
        }
    }
}

// The output gets the file in blocks, not a token at a time; an output that fails, early or
// after many blocks, fails the save.
TEST(PtlPDFDocument, SavesReachTheOutputInBlocksAndItsFailuresStopThem) {
    // Takes `room` bytes, then fails every write.
    class Limited : public PtlParamOutput {
    public:
        explicit Limited(int64_t room) : m_room(room) {}
        bool open() override { return true; }
        bool close() override { return true; }
        int64_t write(const void* data, int64_t length) override {
            ++writes;
            // A block is taken whole or refused with -1, never in part: with 1000 bytes of room a
            // block of 16 KB fails at once.
            if (length > m_room) return -1;
            m_room -= length;
            bytes.append(static_cast<const char*>(data), size_t(length));
            return length;
        }
        PtlParamString getPath() const override { return {}; }
        std::string bytes;
        int writes = 0;

    private:
        int64_t m_room;
    };

    // Half a megabyte of tokens that do not compress much: numbers drawn one by one.
    ts::PdfBuilder b;
    std::string content;
    // The generator starts from a fixed value and its unsigned arithmetic wraps by definition, so
    // each run builds the same half megabyte.
    for (uint32_t x = 1; content.size() < (size_t(512) << 10);) {
        x = x * 1664525u + 1013904223u;
        // Draws x from 0 to 16777215 and y from 0 to 255 out of one number, as the corner of a
        // rectangle of one by one.
        content += std::to_string(x >> 8) + " " + std::to_string(x & 0xFF) + " 1 1 re f\n";
    }
    b.addPage({.contents = {content}});
    PtlPDFDocument doc;
    loadBytes(doc, b.bytes());
    const std::string whole = saveBytes(doc);
    // Guards the fixture: were the saved file small, it would fit into a few writes and the limit
    // on their number below would show nothing.
    ASSERT_GT(whole.size(), size_t(128) << 10);

    Limited roomy(int64_t(whole.size()));
    doc.save(roomy);
    // Holds only if saving one document twice gives the same bytes, so nothing that changes from
    // save to save, such as the time or a random identifier, may enter the file.
    EXPECT_EQ(roomy.bytes, whole);
    // Allows one write for each full 16 KB and two more. A file of 200 KB is 204800 / 16384 = 12
    // full blocks, so at most 14 writes; writing token by token would take many thousands.
    EXPECT_LE(roomy.writes, int(whole.size() / (size_t(16) << 10)) + 2);

    // The output fails at the first write, early on, halfway, and for want of a single byte at the
    // very end. The last case catches a save that does not check its final write.
    for (int64_t room : {int64_t(0), int64_t(1000), int64_t(whole.size() / 2), int64_t(whole.size()) - 1}) {
        Limited full(room);
        int error = 0;
        try {
            doc.save(full);
        } catch (const PtlException& e) {
            error = e.getErrorCode();
            EXPECT_EQ(e.category(), QXCommonNS::QXErrorCategory::Output);
        }
        // If save returned normally, error would still be 0 and the failure swallowed would show
        // here.
        EXPECT_EQ(error, PTL_ERR_WRITE) << room;
    }
}

TEST(PtlPDFDocument, SavingAnEncryptedDocumentKeepsItsEncryption) {
    ts::PdfBuilder b;
    b.addPage({});
    b.encrypt({.userPassword = "u", .ownerPassword = "o"});
    PtlPDFDocument doc;
    loadBytes(doc, b.bytes(), u"o");
    const std::string saved = saveBytes(doc);
    // The document was loaded with the owner password, yet the saved file asks for a password
    // again and opens with the user one: the encryption is carried over as a whole, whichever
    // password opened the source.
    EXPECT_EQ(loadError(saved), PTL_ERR_PASSWORD_REQUIRED);
    EXPECT_EQ(loadError(saved, u"u"), 0);
}

TEST(PtlPDFDocument, ADocumentReadByRepairingItIsSavedSound) {
    ts::PdfBuilder b;
    b.addPage({.contents = {"0 0 10 10 re f"}});
    const std::string damaged = ts::damage::withoutTrailerSize(b.bytes());
    ts::TempDir dir;
    // qpdfCheck gives an empty string for a sound file. This makes sure that loading really has
    // something to repair; otherwise the checks below would pass for no reason.
    ASSERT_NE(ts::qpdfCheck(dir.write("damaged.pdf", damaged)), "") << "the fixture is not damaged";
    PtlPDFDocument doc;
    loadBytes(doc, damaged);
    EXPECT_EQ(ts::qpdfCheck(dir.write("saved.pdf", saveBytes(doc))), "");
    std::string copy;
    PtlMemoryOutput out(copy);
    // A page copy is written on another path than a save of the whole document, so it is checked
    // separately from the same repaired source.
    doc.getPages().writeCopy(0, 0, out);
    EXPECT_EQ(ts::qpdfCheck(dir.write("copy.pdf", copy)), "");
}

TEST(PtlPDFDocument, RotationAcceptsQuarterTurnsOnly) {
    PtlPDFDocument doc;
    loadBytes(doc, threePages().bytes());
    PtlPage page = doc.getPages().get(0);
    struct Case {
        int given;
        int stored;
    };
    // Values are brought into 0 to 270 by whole turns: 450 - 360 = 90 and -90 + 360 = 270.
    for (Case c : {Case{0, 0}, Case{450, 90}, Case{-90, 270}, Case{180, 180}}) {
        page.setRotate(c.given);
        EXPECT_EQ(page.getRotateNative(), c.stored) << c.given;
    }
    EXPECT_THROW(page.setRotate(45), PtlException);
    // Valid indexes run from 0 to the page count less one, here 0 to 2, so both neighbours of that
    // range have to throw.
    EXPECT_THROW(doc.getPages().get(-1), PtlException);
    EXPECT_THROW(doc.getPages().get(3), PtlException);
}

TEST(PtlPages, AppendedCopyTakesInheritedAttributesAndLeavesOtherPagesBehind) {
    PtlPDFDocument src;
    loadBytes(src, threePages().bytes());
    PtlPDFDocument copy;
    // Page two is appended before page one, so the checks below also show that the copy's order
    // follows the calls and not the source.
    copy.getPages().append(src.getPages().get(1), 0);
    copy.getPages().append(src.getPages().get(0), 0);
    ASSERT_EQ(copy.getPageCount(), 2);
    const std::string bytes = saveBytes(copy);
    EXPECT_EQ(allStreamData(bytes).find("PageThreeMarker"), std::string::npos);

    PtlPDFDocument back;
    loadBytes(back, bytes);
    ASSERT_EQ(back.getPageCount(), 2);
    PtlPage p = back.getPages().get(0);
    EXPECT_EQ(p.getRotateNative(), 180);
    EXPECT_NEAR(p.getCropBox().getLeft(), 36 * kMm, 1e-9);
    // Page two has no media box of its own. The copy has a page tree of its own, so the inherited
    // 600 by 800 must be written onto the page, or its size would be lost.
    EXPECT_NEAR(p.getSize().width, 600 * kMm, 1e-9);
    EXPECT_EQ(back.getPages().get(1).getRotateNative(), 90); // inherited in the source
    EXPECT_NE(allStreamData(bytes).find("PageTwo"), std::string::npos);
    // Searches the raw file, since a font dictionary is not stream data; the name can be found
    // only while the copy's dictionaries are written outside compressed object streams.
    EXPECT_NE(bytes.find("/Helvetica"), std::string::npos); // resources inherited in the source
    EXPECT_EQ(back.getDocProperty().getVersion(), 107);
    // The source is unchanged.
    EXPECT_EQ(src.getPageCount(), 3);
    EXPECT_NE(allStreamData(saveBytes(src)).find("PageThreeMarker"), std::string::npos);
}

TEST(PtlPages, CopiesLeaveTheSourceAsItWasAndOtherPagesBehind) {
    // Page one points at page three from its own dictionary and from an annotation; the copies
    // carry neither page three nor its content, and the source gets no new objects from them.
    ts::PdfBuilder b = threePages("<< /PieceInfo << /Other {{page:3}} >> /Thumb {{page:3}} >>",
                                  {"<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /Other {{page:3}} >>"});
    PtlPDFDocument src;
    loadBytes(src, b.bytes());
    QPDF& source = src.getPages().get(0).getQPDF();
    // Counted before any copying and again after both rounds. A copy that prepared the page inside
    // the source, for example by making direct objects indirect, would raise the number.
    const size_t objects = source.getObjectCount();
    // The second round would show whether the first copy left the source changed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PtlPDFDocument copy;
        copy.getPages().append(src.getPages().get(0), 0);
        copy.getPages().append(src.getPages().get(1), 0);
        const std::string bytes = saveBytes(copy);
        EXPECT_EQ(allStreamData(bytes).find("PageThreeMarker"), std::string::npos);
        EXPECT_NE(allStreamData(bytes).find("PageOne"), std::string::npos);
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("copy", bytes.data(), bytes.size());
        ASSERT_EQ(q.getAllPages().size(), 2u);
        QPDFObjectHandle page = q.getAllPages().at(0);
        // getKey gives null for a missing key as well as for a null value, so the copy may either
        // drop the reference or blank it.
        EXPECT_TRUE(page.getKey("/Thumb").isNull());
        EXPECT_TRUE(page.getKey("/PieceInfo").getKey("/Other").isNull());
        QPDFObjectHandle annot = page.getKey("/Annots").getArrayItem(0);
        EXPECT_TRUE(annot.getKey("/Other").isNull());
        // The annotation has to belong to the page in the new file, so /P is compared by object
        // number and generation with the copied page itself.
        EXPECT_EQ(annot.getKey("/P").getObjGen(), page.getObjGen());
        // Both pages share the font of the page tree: one copy of it.
        QPDFObjectHandle second = q.getAllPages().at(1);
        // The pages come from two separate append calls, so equal object numbers mean that the
        // copy remembers what it has already taken from this source.
        EXPECT_EQ(page.getKey("/Resources").getKey("/Font").getKey("/F1").getObjGen(),
                  second.getKey("/Resources").getKey("/Font").getKey("/F1").getObjGen());
    }
    EXPECT_EQ(source.getObjectCount(), objects);
}

TEST(PtlPages, ACopyKeepsAnnotationsThatDrawAndNotWithoutBound) {
    // Links draw nothing of their own and go; the others stay, up to a thousand.
    struct Case {
        int links, squares;
        int kept;
    };
    // In the first row the squares stand behind 5000 links and must still be kept, so dropped
    // links do not use up the thousand. In the second row 1500 squares are cut to 1000.
    const Case cases[] = {{5000, 3, 3}, {0, 1500, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        ts::PdfBuilder b;
        std::vector<std::string> annotations;
        for (int i = 0; i < c.links; ++i)
            annotations.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.com/) >> >>");
        for (int i = 0; i < c.squares; ++i) annotations.push_back("<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] >>");
        b.addPage({.contents = {"BT ET"}, .annotations = annotations});
        PtlPDFDocument src;
        loadBytes(src, b.bytes());
        PtlPDFDocument copy;
        copy.getPages().append(src.getPages().get(0), 0);
        const std::string bytes = saveBytes(copy);
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("copy", bytes.data(), bytes.size());
        QPDFObjectHandle page = q.getAllPages().at(0);
        QPDFObjectHandle annots = page.getKey("/Annots");
        ASSERT_TRUE(annots.isArray());
        EXPECT_EQ(annots.getArrayNItems(), c.kept);
        EXPECT_EQ(bytes.find("/Link"), std::string::npos);
    }
}

TEST(PtlPages, ObjectsOfAVeryLargeObjectStreamAreReadWhenNeeded) {
    // A page of 10,100 links in one object stream, as some writers store them; the 10,001st
    // is a square, the last one damaged. QPDF reads a stream's objects all at once, with the
    // first of them it needs (and warns of the damage): here loading, the page's boxes and its
    // copy read none of the annotations past the first 10,000, so the square is not kept.
    constexpr int kAnnotations = 10100, kFirst = 5;
    ts::ObjectStreamFile file;
    file.trailer = "/Root 1 0 R";
    // Kept outside the object stream because PDF does not allow a stream inside one.
    file.plain[4] = "<< /Length 5 >>\nstream\nBT ET\nendstream";
    std::string annots;
    for (int i = 0; i < kAnnotations; ++i) annots += std::to_string(kFirst + i) + " 0 R ";
    file.packed = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                   {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + annots + "] >>"}};
    for (int i = 0; i < kAnnotations; ++i) {
        std::string text = "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.com/) >> >>";
        // Index 10000 is the 10,001st annotation, object 10005: the first one past the limit. A
        // square would be kept if it were read, so its absence from the copy shows where reading
        // stopped.
        if (i == 10000) text = "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] >>";
        if (i == kAnnotations - 1) text = "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] ] >>";
        file.packed.push_back({kFirst + i, text});
    }
    const std::string bytes = file.bytes();

    PtlPDFDocument doc;
    loadBytes(doc, bytes);
    PtlPage page = doc.getPages().get(0);
    EXPECT_GT(page.getCropBox().getWidth(), 0);
    PtlPDFDocument copy;
    copy.getPages().append(page, 0);
    const std::string copied = saveBytes(copy);
    // QPDF names the object whose damage it warns of.
    QPDF& q = page.getQPDF();
    const std::string damaged = "object " + std::to_string(kFirst + kAnnotations - 1) + " 0";
    // getWarnings hands over the collected warnings and empties the list, so each call reports
    // only what came up since the one before.
    const auto warnedOfDamage = [&q, &damaged] {
        for (const QPDFExc& w : q.getWarnings())
            if (std::string(w.what()).find(damaged) != std::string::npos) return true;
        return false;
    };
    // Has to come after loading, the box and the copy but before the list is touched below, since
    // looking at the last annotation brings the warning about.
    EXPECT_FALSE(warnedOfDamage());
    EXPECT_EQ(copied.find("/Square"), std::string::npos);
    QPDFObjectHandle list = page.getObject().getKey("/Annots");
    ASSERT_EQ(list.getArrayNItems(), kAnnotations);
    // Counting the array reads only its references; asking for the type of the last item makes
    // QPDF read object 10104. The warning that follows proves that the earlier check could have
    // seen one.
    EXPECT_TRUE(list.getArrayItem(kAnnotations - 1).isDictionary());
    EXPECT_TRUE(warnedOfDamage());

    // Saved, the objects go back into object streams.
    const std::string saved = saveBytes(doc);
    QPDF reading;
    reading.setSuppressWarnings(true);
    reading.processMemoryFile("saved", saved.data(), saved.size());
    int inStreams = 0;
    // Type 2 in the cross-reference table marks an object stored inside an object stream. More
    // than 10100 of them means that all annotations, or nearly all along with other objects, were
    // packed again.
    for (const auto& [og, entry] : reading.getXRefTable()) inStreams += entry.getType() == 2;
    EXPECT_GT(inStreams, kAnnotations);
}

TEST(PtlPages, CopiesFromEncryptedDocumentsAreWrittenInTheClear) {
    ts::PdfBuilder b = threePages();
    b.encrypt({.userPassword = "u", .ownerPassword = "o", .cipher = ts::Cipher::AES_128});
    PtlPDFDocument src;
    loadBytes(src, b.bytes(), u"o");
    PtlPDFDocument copy;
    copy.getPages().append(src.getPages().get(0));
    const std::string bytes = saveBytes(copy);
    // Read without a password: the streams must be decrypted on their way into the copy, which has
    // neither the source's key nor its encryption.
    EXPECT_NE(allStreamData(bytes).find("PageOne"), std::string::npos);
    EXPECT_EQ(loadError(bytes), 0);
}

TEST(PtlPages, PagesOfSignedDocumentsAreNotCopied) {
    struct Case {
        const char* name;
        std::string fields;
        std::string perms;
        bool signedDoc;
    };
    // Nothing could be verified from this dictionary, so the results below rest on the structure
    // of the document alone and not on a valid signature.
    const std::string sigValue = "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents <00> >>";
    // A signature field counts once it has a value, and /FT may come from its parent. /DocMDP
    // under /Perms counts even when there are no fields, while usage rights under /UR3 do not.
    const Case cases[] = {
        {"signed field", "[<< /FT /Sig /T (s) /V " + sigValue + " >>]", "", true},
        {"signed kid inherits /FT", "[<< /FT /Sig /T (p) /Kids [<< /T (k) /V " + sigValue + " >>] >>]", "", true},
        {"empty signature field", "[<< /FT /Sig /T (s) >>]", "", false},
        {"text field", "[<< /FT /Tx /T (t) /V (hello) >>]", "", false},
        {"certified", "[]", "<< /DocMDP " + sigValue + " >>", true},
        {"usage rights only", "[]", "<< /UR3 " + sigValue + " >>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder b;
        b.addPage({});
        b.catalog("AcroForm", "<< /Fields " + c.fields + " >>");
        if (!c.perms.empty()) b.catalog("Perms", c.perms);
        PtlPDFDocument src;
        loadBytes(src, b.bytes());
        // What the program tells a signed file apart from one whose page cannot be copied by.
        EXPECT_EQ(src.isDigitallySigned(), c.signedDoc);
        PtlPDFDocument copy;
        int error = 0;
        try {
            copy.getPages().append(src.getPages().get(0));
        } catch (const PtlException& e) {
            error = e.getErrorCode();
        }
        EXPECT_EQ(error, c.signedDoc ? PTL_ERR_SIGNED : 0);
        // A private copy may be asked for all the same.
        copy.getPages().append(src.getPages().get(0), PTL_APPEND_ALLOW_SIGNED);
    }
}
