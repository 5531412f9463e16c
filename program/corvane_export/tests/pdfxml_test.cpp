// The program's PDF-XML of its areas, from a model built in the test: a section per area in
// output order, frames of every kind with their boxes, paragraph names of headings, table cells
// from the area's CSV text, runs with the operators the sources name, what is left out, text the
// XML cannot hold, the export page range, and its files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ExportFixture.h"
#include "corvane_export/COutputPdfxml.h"
#include "corvane_export/PdfxmlSources.h"
#include "lorvex/QXPDFXMLReader.h"

using namespace exporttest;
using Tallowin::GleanerRect;
using namespace QXPDFXMLReaderNS;

namespace {

// Sources that name characters by their code (an operator per character, "B" and "C" in form 7,
// " " none of its own), and every picture by two operators; they record what they are asked.
class FakeSources : public CPdfxmlSources {
public:
    bool BeginPage(int page) override {
        pages.append(page);
        return true;
    }
    CContentSource FindCharacter(char16_t ch, const GleanerRect&) override {
        if (ch == u' ' || ch == u'?') return {};
        return CContentSource{ch == u'B' || ch == u'C' ? 7 : -1, ch == u'C' ? int(u'B') : int(ch)};
    }
    QList<CContentSource> FindDrawing(const GleanerRect&, const QList<CContentSource>& t) override {
        taken = t;
        return {{-1, 300}, {9, 4}};
    }
    void EndPage() override { ++ended; }

    QList<int> pages;
    QList<CContentSource> taken;
    int ended = 0;
};

std::string Characters(const QxpLine& line) {
    std::string out;
    for (int r = 0; r < line.getNumberOfRuns(); ++r) out += Utf8(line.getRun(r).getCharacters());
    return out;
}

} // namespace

class PdfxmlTest : public ExportTest {
protected:
    // A text area whose text is given with one box per unit (view pixels).
    Tallowin::CGleanerArea& text(int pageIndex, int type, int id, int order, const QString& chars, GleanerRect box) {
        Tallowin::CGleanerArea& a = addArea(pageIndex, type, GleanerRect(400, 800, 800, 1200), id, order);
        AreaText t{chars, {}};
        for (qsizetype i = 0; i < chars.size(); ++i) t.boxes.append(box);
        services.texts[id] = t;
        return a;
    }

    // Loads the written set and keeps it for the test's checks.
    const QxpDocument& load(COutputPdfxml& pdfxml) {
        reader.loadCatalogXML(icu::UnicodeString::fromUTF8(pdfxml.GetCatalogPath().toStdString()));
        return reader.getDocument();
    }

    QXPDFXMLReader reader;
};

TEST_F(PdfxmlTest, SectionsFramesAndRunsReadBack) {
    addPages(3);
    services.scale = 2.0;
    // Page 1 in output order: the body (listed second), the heading, the table and the picture;
    // the kinds of area that are never written.
    text(0, 2, 1, 2, "T", GleanerRect(80, 160, 100, 180));
    text(0, 0, 2, 1, "A<", GleanerRect(80, 160, 100, 180));
    Tallowin::CGleanerArea& table = addArea(0, 0, GleanerRect(400, 1600, 1200, 2000), 3, 3);
    table.is_table = 1;
    table.table.x = {400};
    table.table.y = {200};
    // Two rows of two cells, a doubled quote in the first; the separators have no boxes.
    AreaText csv;
    const GleanerRect none, box(900, 3300, 920, 3320);
    for (const auto& [c, b] : std::vector<std::pair<QChar, GleanerRect>>{
             {'"', none}, {'a', box}, {'"', box}, {'"', none}, {'"', none}, {',', none}, {'"', none}, {'b', box}, {'"', none}, {'\n', none}, {'"', none}, {'"', none}, {',', none}, {'"', none}, {'d', box}, {'"', none}, {'\n', none}}) {
        csv.text.append(c);
        csv.boxes.append(b);
    }
    services.texts[3] = csv;
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(0, 0, 100, 100), 1, 4);
    addArea(0, Tallowin::GleanerAreaBreak, GleanerRect(0, 0, 100, 100), 1);
    addArea(0, Tallowin::GleanerAreaBorder, GleanerRect(0, 0, 4000, 4000), 1);
    addArea(0, Tallowin::GleanerAreaExclude, GleanerRect(0, 0, 10, 10), 1);
    // Page 2: a character outside the BMP (one of two units), one XML cannot hold, a vertical
    // area, and an area whose text cannot be had.
    text(1, 0, 4, 1, QStringLiteral(u"😀"), GleanerRect(0, 0, 20, 20));
    text(1, 0, 5, 2, QStringLiteral("\x01"), GleanerRect(0, 0, 20, 20)).tate = 1;
    addArea(1, 0, GleanerRect(0, 0, 400, 400), 99, 3);
    // Page 3 has no area.

    QString catalog, base;
    {
        COutputPdfxml pdfxml(services);
        ASSERT_TRUE(pdfxml.OutputFiles());
        EXPECT_GE(services.clearCalls, 3); // after every page
        catalog = pdfxml.GetCatalogPath();
        base = pdfxml.GetBasePath();
        EXPECT_TRUE(QFileInfo::exists(base + ".xml"));
        EXPECT_TRUE(QFileInfo::exists(base + "_style.xml"));
        const QxpDocument& doc = load(pdfxml);
        ASSERT_EQ(doc.getNumberOfPages(), 3);
        EXPECT_EQ(doc.getPageCount(), 3);

        // A4 stored as 210 × 297 mm; a page without areas keeps one empty section.
        EXPECT_NEAR(doc.getPage(2).getWidth(), 595.28, 0.01);
        EXPECT_NEAR(doc.getPage(2).getHeight(), 841.89, 0.01);
        ASSERT_EQ(doc.getPage(2).getNumberOfSections(), 1);
        EXPECT_EQ(doc.getPage(2).getSection(0).getNumberOfSectionColumns(), 1);
        EXPECT_EQ(doc.getPage(2).getSection(0).getNumberOfFrames(), 0);

        // One section of one frame per area, in output order.
        const QxpPage& first = doc.getPage(0);
        ASSERT_EQ(first.getNumberOfSections(), 4);
        const FrameType types[] = {FrameTypeText, FrameTypeText, FrameTypeTable, FrameTypeImage};
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(first.getSection(s).getNumberOfFrames(), 1);
            EXPECT_EQ(first.getSection(s).getFrame(0).getFrameType(), types[s]);
            EXPECT_EQ(Utf8(first.getSection(s).getWritingMode()), "horizontal");
        }
        const QxpFrame& body = first.getSection(0).getFrame(0);
        EXPECT_EQ(Utf8(body.getParagraph(0).getName()), "standard-p"); // no name: a paragraph
        EXPECT_EQ(Utf8(first.getSection(1).getFrame(0).getParagraph(0).getName()), "H2");
        // 400 display units at 400 dpi are 72 pt.
        EXPECT_NEAR(body.getRect().getL(), 72, 0.01);
        EXPECT_NEAR(body.getRect().getR(), 144, 0.01);
        EXPECT_NEAR(body.getRect().getT(), 144, 0.01);
        EXPECT_NEAR(body.getRect().getB(), 216, 0.01);
        // Without sources the characters of an area make one run that names no operator.
        const QxpLine& line = body.getParagraph(0).getLine(0);
        ASSERT_EQ(line.getNumberOfRuns(), 1);
        EXPECT_EQ(Utf8(line.getRun(0).getCharacters()), "A<");
        EXPECT_EQ(line.getRun(0).getPageNo(), 1);
        EXPECT_EQ(line.getRun(0).getOpeNo(), -1);
        EXPECT_EQ(line.getRun(0).getZorder(), 1);
        EXPECT_EQ(Utf8(line.getRun(0).getSid()), "standard-text");
        // The box of a character: view pixels (scale 2) back to display units, then points.
        const QxpRect& box = line.getRun(0).getRect();
        EXPECT_NEAR(box.getL(), 7.2, 0.01);
        EXPECT_NEAR(box.getT(), 14.4, 0.01);
        EXPECT_NEAR(box.getR(), 9.0, 0.01);
        EXPECT_NEAR(box.getB(), 16.2, 0.01);

        // The table: its grid of two by two cells, the quote in its cell once, an empty cell
        // without a paragraph.
        const QxpTable& t = first.getSection(2).getFrame(0).getTable();
        ASSERT_EQ(t.getNumberOfTableRows(), 2);
        EXPECT_EQ(t.getTableColumnCount(), 2);
        ASSERT_EQ(t.getNumberOfTableColumns(), 2);
        EXPECT_NEAR(t.getTableColumn(0).getWidth(), 72, 0.01);
        ASSERT_EQ(t.getTableRow(0).getNumberOfTableCells(), 2);
        EXPECT_EQ(Characters(t.getTableRow(0).getTableCell(0).getParagraph(0).getLine(0)), "a\"");
        EXPECT_EQ(Characters(t.getTableRow(0).getTableCell(1).getParagraph(0).getLine(0)), "b");
        EXPECT_EQ(t.getTableRow(1).getTableCell(0).getNumberOfParagraphs(), 0);
        EXPECT_EQ(Characters(t.getTableRow(1).getTableCell(1).getParagraph(0).getLine(0)), "d");
        EXPECT_NEAR(t.getTableRow(1).getTableCell(1).getRect().getL(), 144, 0.01);
        EXPECT_NEAR(t.getTableRow(1).getRect().getT(), 324, 0.01);

        // A picture without sources names nothing.
        EXPECT_EQ(first.getSection(3).getFrame(0).getOpeNo(), -1);

        const QxpPage& second = doc.getPage(1);
        ASSERT_EQ(second.getNumberOfSections(), 3);
        EXPECT_EQ(Characters(second.getSection(0).getFrame(0).getParagraph(0).getLine(0)), "\xF0\x9F\x98\x80");
        EXPECT_EQ(Characters(second.getSection(1).getFrame(0).getParagraph(0).getLine(0)), "\xEF\xBF\xBD");
        EXPECT_EQ(Utf8(second.getSection(1).getWritingMode()), "vertical");
        EXPECT_EQ(Utf8(second.getSection(1).getFrame(0).getWritingMode()), "vertical");
        EXPECT_EQ(second.getSection(2).getFrame(0).getParagraph(0).getLine(0).getNumberOfRuns(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_FALSE(QFileInfo::exists(base + "_style.xml"));
    EXPECT_FALSE(QFileInfo::exists(base + ".xml"));
}

TEST_F(PdfxmlTest, RunsNameTheOperatorsTheSourcesFind) {
    addPages(3);
    text(0, 0, 1, 1, "AB C?", GleanerRect(0, 0, 10, 10));
    addArea(0, Tallowin::GleanerAreaImage, GleanerRect(0, 0, 100, 100), 1, 2);
    text(2, 0, 2, 1, "A", GleanerRect(0, 0, 10, 10));
    FakeSources sources;
    COutputPdfxml pdfxml(services, &sources);
    ASSERT_TRUE(pdfxml.OutputFiles());
    // Only pages with areas are read, each released again.
    EXPECT_EQ(sources.pages, (QList<int>{0, 2}));
    EXPECT_EQ(sources.ended, 2);
    // The picture leaves out what the text areas show.
    EXPECT_EQ(sources.taken, (QList<CContentSource>{{-1, 'A'}, {7, 'B'}, {7, 'B'}, {7, 'B'}}));

    const QxpDocument& doc = load(pdfxml);
    // "A", then "B", the space and "C" (one operator in form 7: the space goes with the
    // character before it), then "?" which no operator shows.
    const QxpLine& line = doc.getPage(0).getSection(0).getFrame(0).getParagraph(0).getLine(0);
    ASSERT_EQ(line.getNumberOfRuns(), 3);
    struct Expected {
        const char* text;
        int opeNo, strNo, zOrder;
    } runs[] = {{"A", 'A', -1, 1}, {"B C", 'B', 7, 2}, {"?", -1, -1, 5}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Utf8(line.getRun(r).getCharacters()), runs[r].text);
        EXPECT_EQ(line.getRun(r).getOpeNo(), runs[r].opeNo);
        EXPECT_EQ(line.getRun(r).getStrNo(), runs[r].strNo);
        EXPECT_EQ(line.getRun(r).getZorder(), runs[r].zOrder);
        EXPECT_EQ(line.getRun(r).getPageNo(), 1);
    }
    // The picture names its first operator and lists all of them.
    const QxpFrame& picture = doc.getPage(0).getSection(1).getFrame(0);
    EXPECT_EQ(picture.getFrameType(), FrameTypeImage);
    EXPECT_EQ(picture.getOpeNo(), 300);
    EXPECT_EQ(picture.getStrNo(), -1);
    EXPECT_EQ(picture.getPageNo(), 1);
    const QxpLine& parts = picture.getParagraph(0).getLine(0);
    ASSERT_EQ(parts.getNumberOfRuns(), 2);
    EXPECT_EQ(parts.getRun(1).getOpeNo(), 4);
    EXPECT_EQ(parts.getRun(1).getStrNo(), 9);
    EXPECT_EQ(doc.getPage(2).getSection(0).getFrame(0).getParagraph(0).getLine(0).getRun(0).getPageNo(), 3);
}

TEST_F(PdfxmlTest, OnlyThePagesOfTheExportRangeHaveFrames) {
    addPages(3);
    for (int p = 0; p < 3; ++p) text(p, 0, p + 1, 1, "x", GleanerRect(0, 0, 10, 10));
    options().exp_pageno_mode = 2;
    options().exp_pageno_top = 2;
    options().exp_pageno_end = 3;
    COutputPdfxml pdfxml(services);
    ASSERT_TRUE(pdfxml.OutputFiles());
    const QxpDocument& doc = load(pdfxml);
    ASSERT_EQ(doc.getNumberOfPages(), 3);
    EXPECT_EQ(doc.getPage(0).getSection(0).getNumberOfFrames(), 0);
    EXPECT_EQ(doc.getPage(1).getSection(0).getNumberOfFrames(), 1);
    EXPECT_EQ(doc.getPage(2).getSection(0).getNumberOfFrames(), 1);
}

TEST_F(PdfxmlTest, AFailedWriteStopsAndItsFilesStillGo) {
    addPages(1);
    text(0, 0, 1, 1, "A", GleanerRect(0, 0, 10, 10));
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

// The writing mode of each area: vertical when the area is set so, or when its characters step
// down the page more often than across it.
TEST_F(PdfxmlTest, WritingModeOfEachArea) {
    struct Case {
        const char* name;
        int tate;
        int dx, dy; // from one character's box to the next
        int count;
        const char* mode;
    } cases[] = {
        {"a line across", 0, 12, 0, 4, "horizontal"},
        {"a column down", 0, 0, 12, 4, "vertical"},
        {"set vertical, whatever its characters", 1, 12, 0, 4, "vertical"},
        {"two columns down, the second to the left of the first", 0, -12, 0, 1, "vertical"},
        {"one character", 0, 0, 0, 1, "horizontal"},
    };
    addPages(1);
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        Tallowin::CGleanerArea& a = addArea(0, 0, GleanerRect(400, 800, 800, 1200), id, id);
        a.tate = c.tate;
        AreaText t;
        // The columns: four characters down, then four more down beside them on the left.
        const bool columns = c.dx < 0;
        for (int i = 0; i < (columns ? 8 : c.count); ++i) {
            const int x = columns ? (i < 4 ? 100 : 80) : 10 + i * c.dx;
            const int y = columns ? 10 + (i % 4) * 12 : 10 + i * c.dy;
            t.text.append(QChar(u'あ'));
            t.boxes.append(GleanerRect(x, y, x + 10, y + 10));
        }
        services.texts[id] = t;
    }
    COutputPdfxml pdfxml(services);
    ASSERT_TRUE(pdfxml.OutputFiles());
    const QxpDocument& doc = load(pdfxml);
    ASSERT_EQ(doc.getPage(0).getNumberOfSections(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QxpSection& section = doc.getPage(0).getSection(int(i));
        EXPECT_EQ(Utf8(section.getWritingMode()), cases[i].mode);
        EXPECT_EQ(Utf8(section.getFrame(0).getWritingMode()), cases[i].mode);
    }
}
