// The program's PDF-XML of its areas, from a model built in the test: pages, frames and runs
// with their boxes and numbers, what is left out, text the XML cannot hold, and its files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ExportFixture.h"
#include "export/COutputPdfxml.h"
#include "lorvex/QXPDFXMLReader.h"

using namespace exporttest;
using Tallowin::GleanerRect;

class PdfxmlTest : public ExportTest {
protected:
    // A text area of one character whose box is the given view-pixel rectangle.
    void character(int pageIndex, int id, const QString& text, GleanerRect box) {
        addArea(pageIndex, 0, GleanerRect(400, 800, 800, 1200), id, id);
        AreaText t{text, {}};
        for (qsizetype i = 0; i < text.size(); ++i) t.boxes.append(box);
        services.texts[id] = t;
    }
};

TEST_F(PdfxmlTest, PagesFramesAndRunsReadBack) {
    addPages(3);
    services.scale = 2.0;
    // Page 1: two areas and the kinds of area that are never written.
    character(0, 1, "A", GleanerRect(80, 160, 100, 180));
    character(0, 2, "<", GleanerRect(80, 160, 100, 180));
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(0, 0, 100, 100), 1, 3);
    addArea(0, Tallowin::GleanerAreaBreak, GleanerRect(0, 0, 100, 100), 1);
    addArea(0, Tallowin::GleanerAreaBorder, GleanerRect(0, 0, 2000, 2000), 1);
    addArea(0, Tallowin::GleanerAreaExclude, GleanerRect(0, 0, 100, 100), 1);
    // Page 2: a character outside the BMP (one run of two units), one XML cannot hold, and an
    // area whose text cannot be had.
    character(1, 3, QStringLiteral(u"😀"), GleanerRect(0, 0, 20, 20));
    character(1, 4, QStringLiteral("\x01"), GleanerRect(0, 0, 20, 20));
    addArea(1, 0, GleanerRect(0, 0, 400, 400), 99, 3);
    // Page 3 has no area.

    QString catalog, base;
    {
        COutputPdfxml pdfxml(services);
        ASSERT_TRUE(pdfxml.OutputFiles());
        EXPECT_GE(services.clearCalls, 1);
        catalog = pdfxml.GetCatalogPath();
        base = pdfxml.GetBasePath();
        EXPECT_TRUE(QFileInfo::exists(base + ".xml"));
        EXPECT_TRUE(QFileInfo::exists(base + "_style.xml"));

        QXPDFXMLReaderNS::QXPDFXMLReader reader;
        reader.loadCatalogXML(icu::UnicodeString::fromUTF8(catalog.toStdString()));
        const QXPDFXMLReaderNS::QxpDocument& doc = reader.getDocument();
        ASSERT_EQ(doc.getNumberOfPages(), 3);
        EXPECT_EQ(doc.getPageCount(), 3);

        // A4 stored as 210 × 297 mm.
        EXPECT_NEAR(doc.getPage(2).getWidth(), 595.28, 0.01);
        EXPECT_NEAR(doc.getPage(2).getHeight(), 841.89, 0.01);
        ASSERT_EQ(doc.getPage(2).getNumberOfSections(), 1);
        EXPECT_EQ(doc.getPage(2).getSection(0).getNumberOfSectionColumns(), 1);
        EXPECT_EQ(doc.getPage(2).getSection(0).getNumberOfFrames(), 0);

        const auto& first = doc.getPage(0).getSection(0);
        EXPECT_EQ(Utf8(first.getWritingMode()), "horizontal");
        ASSERT_EQ(first.getNumberOfFrames(), 2);
        // 400 display units at 400 dpi are 72 pt.
        const auto& frame = first.getFrame(0).getRect();
        EXPECT_NEAR(frame.getL(), 72, 0.01);
        EXPECT_NEAR(frame.getR(), 144, 0.01);
        EXPECT_NEAR(frame.getT(), 144, 0.01);
        EXPECT_NEAR(frame.getB(), 216, 0.01);

        const auto& second = doc.getPage(1).getSection(0);
        ASSERT_EQ(second.getNumberOfFrames(), 3);
        EXPECT_EQ(second.getFrame(2).getParagraph(0).getLine(0).getNumberOfRuns(), 0);

        // One run per character: z-order within the area, page numbers, a running ope-no.
        struct Expected {
            int page, frame;
            const char* text;
            int pageNo, opeNo;
        } runs[] = {
            {0, 0, "A", 1, 1},
            {0, 1, "<", 1, 2},
            {1, 0, "\xF0\x9F\x98\x80", 2, 3},
            {1, 1, "\xEF\xBF\xBD", 2, 4},
        };
        for (const Expected& e : runs) {
            SCOPED_TRACE(e.opeNo);
            const auto& line = doc.getPage(e.page).getSection(0).getFrame(e.frame).getParagraph(0).getLine(0);
            ASSERT_EQ(line.getNumberOfRuns(), 1);
            const auto& run = line.getRun(0);
            EXPECT_EQ(Utf8(run.getCharacters()), e.text);
            EXPECT_EQ(run.getPageNo(), e.pageNo);
            EXPECT_EQ(run.getOpeNo(), e.opeNo);
            EXPECT_EQ(run.getZorder(), 1);
            EXPECT_EQ(Utf8(run.getSid()), "standard-text");
        }
        // The box of a character: view pixels (scale 2) back to display units, then points.
        const auto& box = first.getFrame(0).getParagraph(0).getLine(0).getRun(0).getRect();
        EXPECT_NEAR(box.getL(), 7.2, 0.01);
        EXPECT_NEAR(box.getT(), 14.4, 0.01);
        EXPECT_NEAR(box.getR(), 9.0, 0.01);
        EXPECT_NEAR(box.getB(), 16.2, 0.01);
    }
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_FALSE(QFileInfo::exists(base + "_style.xml"));
    EXPECT_FALSE(QFileInfo::exists(base + ".xml"));
}

TEST_F(PdfxmlTest, AFailedWriteStopsAndItsFilesStillGo) {
    addPages(1);
    character(0, 1, "A", GleanerRect(0, 0, 10, 10));
    QString base;
    {
        COutputPdfxml pdfxml(services);
        base = pdfxml.GetBasePath();
        ASSERT_FALSE(base.isEmpty());
        // A folder where the document file belongs.
        ASSERT_TRUE(QDir().mkdir(base + ".xml"));
        EXPECT_FALSE(pdfxml.OutputFiles());
        EXPECT_TRUE(QFileInfo::exists(pdfxml.GetCatalogPath()));
        EXPECT_GE(services.clearCalls, 1);
    }
    EXPECT_FALSE(QFileInfo::exists(base + "_catalog.xml"));
    EXPECT_FALSE(QFileInfo::exists(base + "_style.xml"));
    EXPECT_TRUE(QFileInfo(base + ".xml").isDir()); // not ours to remove
    ASSERT_TRUE(QDir().rmdir(base + ".xml"));

    // Without a work folder nothing can be written.
    const QString work = host->WorkFolder();
    ASSERT_TRUE(QDir(work).removeRecursively());
    COutputPdfxml none(services);
    EXPECT_TRUE(none.GetCatalogPath().isEmpty());
    EXPECT_FALSE(none.OutputFiles());
}
