// The operators behind an area: every character of the area text found at the operator that
// shows it (in the page's content or inside a form XObject), on pages turned every way; and the
// operators that draw inside an image area.
#include <filesystem>
#include <sstream>

#include <QFile>

#include <qpdf/QPDF.hh>

#include "TaggedFixture.h"
#include "gleaner/GleanerAccess.h"
#include "corvane_tagged/CPageContentSources.h"
#include "corvane_tagged/CTaggedPdfMaker.h"
#include "qxpdf/QXPDF.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;
using namespace taggedtest;
using Tallowin::GleanerRect;

namespace {

constexpr double kW = 595.2756, kH = 841.8898;

// Operators: 1 q, 2 cm, 3 Do (the form), 4 Q, 5 BT, 6 Tf, 7 Td, 8 Tj, 9 ET, 10 q, 11 cm, 12 Do
// (the image), 13 Q, 14 re, 15 f; in the form: 1 BT, 2 Tf, 3 Td, 4 Tj, 5 ET.
std::string PageContent() {
    std::ostringstream s;
    s << "q 1 0 0 1 100 " << kH - 300 << " cm /Fm1 Do Q\n"
      << "BT /F1 12 Tf 100 " << kH - 150 << " Td (Hello) Tj ET\n"
      << "q 100 0 0 50 300 " << kH - 500 << " cm /Im1 Do Q\n"
      << "300 " << kH - 600 << " 80 20 re f\n";
    return s.str();
}

int FormObjectNumber(const QString& path) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    return page.getKey("/Resources").getKey("/XObject").getKey("/Fm1").getObjectID();
}

} // namespace

class SourcesTest : public TaggedTest, public ::testing::WithParamInterface<int> {};

TEST_P(SourcesTest, CharactersAreFoundAtTheirOperators) {
    ts::PdfBuilder b = docsvctest::helvetica();
    b.addForm("Fm1", ts::Form{.content = "BT /F1 12 Tf 0 10 Td (World) Tj ET", .bbox = {0, 0, 200, 30}});
    b.addImage("Im1", ts::Image{});
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .rotate = GetParam(), .contents = {PageContent()}});
    OpenDocument(b.bytes());
    const int form = FormObjectNumber(SourcePath());
    ASSERT_GT(form, 0);

    const Tallowin::CGleanerPage& record = pageData(0);
    Tallowin::CGleanerArea whole;
    whole.rect = GleanerRect(0, 0, record.page_width, record.page_height);
    QString text;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(services.GetAreaText(0, whole, text, boxes, true));
    ASSERT_TRUE(text.contains("Hello") && text.contains("World")) << text.toStdString();

    CPageContentSources sources(SourcePath(), QString(), host->GetGleanerAppData().gleaner_template);
    ASSERT_TRUE(sources.BeginPage(0));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) continue;
        SCOPED_TRACE(QString(text[i]).toStdString());
        const CContentSource s = sources.FindCharacter(char16_t(text[i].unicode()), boxes[i]);
        if (QStringLiteral("He").contains(text[i])) {
            EXPECT_EQ(s, (CContentSource{-1, 8}));
        } else if (QStringLiteral("Wrd").contains(text[i])) {
            EXPECT_EQ(s, (CContentSource{form, 4}));
        }
    }
    // Nothing is shown in the page's corner.
    EXPECT_FALSE(sources.FindCharacter(u'H', GleanerRect(0, 0, 20, 20)).IsValid());

    // The drawing of the whole page: the form as one picture while its text is not taken, the
    // image and the rectangle; the page's own text only while no area takes it.
    const QList<CContentSource> all = sources.FindDrawing(whole.rect, {});
    EXPECT_EQ(all, (QList<CContentSource>{{-1, 3}, {-1, 8}, {-1, 12}, {-1, 15}}));
    const QList<CContentSource> rest = sources.FindDrawing(whole.rect, {{-1, 8}, {form, 4}});
    EXPECT_EQ(rest, (QList<CContentSource>{{-1, 12}, {-1, 15}}));
    sources.EndPage();
    EXPECT_FALSE(sources.FindCharacter(u'H', boxes[0]).IsValid());
}

INSTANTIATE_TEST_SUITE_P(Rotations, SourcesTest, ::testing::Values(0, 90, 180, 270));

TEST_F(TaggedTest, SourcesOfADocumentThatCannotBeOpened) {
    ts::PdfBuilder b = docsvctest::helvetica();
    b.addPage({.contents = {"BT /F1 12 Tf 10 10 Td (x) Tj ET"}});
    b.encrypt(ts::Encryption{.userPassword = "secret"});
    OpenDocument(b.bytes(), QStringLiteral("secret"));
    // A file past the size the PDF layer reads is refused before a byte of it is read (the
    // file is sparse: it takes no room on the disk, and reading it would take gigabytes).
    const QString huge = dir.filePath(QStringLiteral("huge.pdf"));
    std::filesystem::copy_file(SourcePath().toStdString(), huge.toStdString());
    std::filesystem::resize_file(huge.toStdString(), QXPDFNS::QXPDF_MAX_FILE_SIZE + 1);
    const struct Case {
        const char* name;
        QString path, password;
        int error;
    } cases[] = {
        {"right password", SourcePath(), QStringLiteral("secret"), QXPDFNS::QXPDF_OK},
        {"wrong password", SourcePath(), QStringLiteral("nope"), QXPDFNS::QXPDF_ERR_PASSWORD_WRONG},
        {"missing file", dir.filePath(QStringLiteral("missing.pdf")), QString(), QXPDFNS::QXPDF_ERR_READ},
        {"a folder", dir.path(), QString(), QXPDFNS::QXPDF_ERR_READ},
        {"over the size bound", huge, QStringLiteral("secret"), QXPDFNS::QXPDF_ERR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageContentSources sources(c.path, c.password, host->GetGleanerAppData().gleaner_template);
        EXPECT_EQ(sources.OpenError(), c.error);
        EXPECT_EQ(sources.IsOpen(), c.error == QXPDFNS::QXPDF_OK);
        EXPECT_EQ(sources.BeginPage(0), c.error == QXPDFNS::QXPDF_OK);
        EXPECT_FALSE(sources.BeginPage(1)); // no such page
    }

    // The tagged-PDF command says the document could not be read, and writes nothing.
    host->GetGleanerAppData().work_pdf_path = huge;
    AddArea(0, 0, 0, 0, 100, 100);
    EXPECT_EQ(Tag(QStringLiteral("huge.tag.pdf")), CTaggedPdfMaker::SourceUnreadable);
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("huge.tag.pdf"))));
}
