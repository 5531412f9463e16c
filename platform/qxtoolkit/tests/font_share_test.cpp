// One-page copies for readers in this process: they share their source's fonts (each font is
// read once for all copies, with the same text and widths as a font read from the copy alone),
// and go through one kept document without holding more than a fresh copy would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qxpdf/QXPDFLib.h"
#include "qxpdf/QXPDFFontShare.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/PdfBuilder.h"

using namespace QXToolkitNS;
using QXCommonNS::QXPtr;
namespace ts = testsupport;

namespace {

// Page 1 shows F1; page 2 shows F1, F2 (same base font, other widths and text) and a form
// drawing F3 with the text of F1 under another name.
std::string twoPages() {
    ts::PdfBuilder b;
    b.compress(false);
    const ts::Ref f1 = b.font(ts::NonEmbeddedFont{.baseFont = "Arial", .widths = std::vector<double>(95, 500.0), .toUnicode = {{65, "X"}}});
    const ts::Ref f2 = b.font(ts::NonEmbeddedFont{.baseFont = "Arial", .widths = std::vector<double>(95, 700.0), .toUnicode = {{65, "Y"}}});
    const ts::Ref f3 = b.font(ts::NonEmbeddedFont{.baseFont = "Courier", .widths = std::vector<double>(95, 600.0), .toUnicode = {{65, "Z"}}});
    const ts::Ref form = b.form(ts::Form{.content = "BT /F3 10 Tf (A) Tj ET", .resources = ts::Resources().font("F3", f3)});
    b.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (A) Tj ET"}, .resources = ts::Resources().font("F1", f1)});
    b.addPage({.contents = {"BT /F1 12 Tf (A) Tj /F2 12 Tf (A) Tj ET /Fm1 Do"},
               .resources = ts::Resources().font("F1", f1).font("F2", f2).xobject("Fm1", form)});
    return b.bytes();
}

std::string pageCopy(PtlPDFDocument& source, int index, int flags, int quarterTurns = 0) {
    PtlPDFDocument one;
    one.getPages().append(source.getPages().get(index), flags);
    PtlPage copy = one.getPages().get(0);
    copy.setRotate(copy.getRotateNative() + quarterTurns * 90);
    std::string out;
    PtlMemoryOutput o(out);
    one.save(o);
    return out;
}

struct Opened {
    QXPtr<QXPDFNS::QXPDF> pdf;
    QXPtr<QXPDFNS::QXPDFObject> resources;
    explicit Opened(const std::string& bytes) : pdf(new QXPDFNS::QXPDF()) {
        EXPECT_EQ(pdf->beginMemory(bytes.data(), bytes.size()), 0);
        resources = pdf->getPage(1)->getResource();
    }
    // A font of the page's resources, or of the resources of one of its forms.
    QXPtr<QXPDFNS::QXPDFFont> font(const char* name, const char* form = nullptr) const {
        QXPtr<QXPDFNS::QXPDFObject> res = resources;
        if (form) res = res->getKey(QXPDFNS::QXPDFName("XObject"))->getKey(QXPDFNS::QXPDFName(form))->getKey(QXPDFNS::QXPDFName("Resources"));
        QXPtr<QXPDFNS::QXPDFObject> dict = res->getKey(QXPDFNS::QXPDFName("Font"))->getKey(QXPDFNS::QXPDFName(name));
        return pdf->getFont(*dict);
    }
};

std::u16string textOf(const QXPDFNS::QXPDFFont& font) {
    icu::UnicodeString u;
    font.getUnicodeString("A", u);
    return std::u16string(u.getBuffer(), size_t(u.length()));
}

} // namespace

TEST(PtlPageCopyFonts, CopiesOfOneSourceShareItsFontsAndKeepEachFontApart) {
    auto source = std::make_unique<PtlPDFDocument>();
    const std::string bytes = twoPages();
    PtlMemoryInput in(bytes);
    source->load(in);
    const std::string shared1 = pageCopy(*source, 0, PTL_APPEND_SHARE_FONTS);
    const std::string shared2 = pageCopy(*source, 1, PTL_APPEND_SHARE_FONTS);
    const std::string alone2 = pageCopy(*source, 1, 0);
    EXPECT_EQ(alone2.find(QXPDFNS::QXPDFFontShare::entryKey()), std::string::npos); // nothing private in a plain copy

    const Opened one(shared1), two(shared2), plain(alone2);
    struct Case {
        const char* name;
        const char* form;
        std::u16string text;
        float width;
    };
    const Case cases[] = {{"F1", nullptr, u"X", 500}, {"F2", nullptr, u"Y", 700}, {"F3", "Fm1", u"Z", 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QXPtr<QXPDFNS::QXPDFFont> shared = two.font(c.name, c.form), own = plain.font(c.name, c.form);
        ASSERT_TRUE(shared && own);
        EXPECT_NE(shared.get(), own.get());
        EXPECT_EQ(textOf(*shared), c.text);
        EXPECT_EQ(textOf(*own), c.text);
        EXPECT_FLOAT_EQ(shared->getGlyphWidth('A'), c.width);
        EXPECT_FLOAT_EQ(own->getGlyphWidth('A'), c.width);
        EXPECT_EQ(shared->getBaseFont(), own->getBaseFont());
    }
    // The font both pages use is read once; fonts of other source objects stay apart, however
    // alike their dictionaries' names.
    EXPECT_EQ(one.font("F1").get(), two.font("F1").get());
    EXPECT_NE(two.font("F1").get(), two.font("F2").get());
    EXPECT_NE(two.font("F1").get(), two.font("F3", "Fm1").get());

    // A copy read after its source has gone reads its fonts itself, to the same results.
    const std::string kept = shared1;
    const QXPtr<QXPDFNS::QXPDFFont> before = one.font("F1");
    source.reset();
    const Opened later(kept);
    EXPECT_NE(later.font("F1").get(), before.get());
    EXPECT_EQ(textOf(*later.font("F1")), u"X");
    EXPECT_FLOAT_EQ(later.font("F1")->getGlyphWidth('A'), 500);
}

TEST(PtlPageCopyFonts, CopiesThroughTheKeptDocumentAreThoseOfAFreshOne) {
    const std::string bytes = twoPages();
    PtlPDFDocument source;
    PtlMemoryInput in(bytes);
    source.load(in);
    // The file identifier is made anew for every document written.
    const auto withoutId = [](std::string pdf) {
        const size_t at = pdf.find("/ID [");
        if (at != std::string::npos) pdf.erase(at, pdf.find(']', at) + 1 - at);
        return pdf;
    };
    // Enough copies to go through more than one kept document, pages and turns mixed.
    for (int n = 0; n < 70; ++n) {
        const int index = (n / 3) % 2, turns = n % 4;
        SCOPED_TRACE(n);
        std::string written;
        PtlMemoryOutput out(written);
        source.getPages().writeCopy(index, turns, out);
        EXPECT_EQ(withoutId(written), withoutId(pageCopy(source, index, PTL_APPEND_SHARE_FONTS, turns)));
    }
    std::string unused;
    PtlMemoryOutput out(unused);
    EXPECT_THROW(source.getPages().writeCopy(2, 0, out), PtlException);
}
