// The page tree: document, pages, bands, sections, frames, paragraphs, lines, runs, inline
// images and tables, read from document texts written as the analyser writes them.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "LorvexTestSupport.h"
#include "ModelDescription.h"
#include "ReaderDocuments.h"
#include "lorvex/QxpDocument.h"

using namespace QXPDFXMLReaderNS;
using namespace lorvex_test;

namespace {

// One page in the analyser's shape: a header band, a section with two columns, a floating
// image frame, a text frame with a styled paragraph, an inline image and an add-space run, and
// a table frame with a merged cell.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<qxp:document $NS qxp:page-count="2" qxp:modify-date="D:20240102" qxp:create-date="D:20230101"
    qxp:creator="Writer" qxp:producer="Maker" qxp:author="Ann" qxp:keyword="k1 k2" qxp:subject="Sub"
    qxp:title="Title &amp; more">
  <qxp:page qxp:width="595.28" qxp:height="841.89" qxp:margin-l="50.00" qxp:margin-r="2.00"
      qxp:margin-t="40.00" qxp:margin-b="30.00">
    <qxp:header qxp:l="50.00" qxp:r="545.00" qxp:t="20.00" qxp:b="35.00">
      <qxp:frame qxp:l="50.00" qxp:r="545.00" qxp:t="20.00" qxp:b="35.00" qxp:frame-type="textbox" qxp:z-order="-1">
        <qxp:p qxp:l="50.00" qxp:r="545.00" qxp:t="20.00" qxp:b="35.00">
          <qxp:line qxp:l="50.00" qxp:r="120.00" qxp:t="20.00" qxp:b="35.00">
            <qxp:run qxp:l="50.00" qxp:r="120.00" qxp:t="20.00" qxp:b="35.00" qxp:page-no="1" qxp:ope-no="4" qxp:z-order="7">Header</qxp:run>
          </qxp:line>
        </qxp:p>
      </qxp:frame>
    </qxp:header>
    <qxp:section qxp:l="50.00" qxp:r="545.00" qxp:t="40.00" qxp:b="800.00" qxp:margin-l="50.00"
        qxp:margin-r="50.00" qxp:margin-t="50.00" qxp:margin-b="50.00" qxp:writing-mode="horizontal"
        qxp:section-column-count="2">
      <qxp:section-column qxp:start="50.00" qxp:end="290.00"/>
      <qxp:section-column qxp:start="300.00" qxp:end="549.00"/>
      <qxp:frame qxp:l="400.00" qxp:r="500.00" qxp:t="60.00" qxp:b="160.00" qxp:frame-type="image"
          qxp:z-order="12" qxp:page-no="1" qxp:str-no="3" qxp:ope-no="55" qxp:file-id="f2"
          qxp:rotation="-90" qxp:flip-horizontal="true"/>
      <qxp:frame qxp:l="50.00" qxp:r="290.00" qxp:t="40.00" qxp:b="300.00" qxp:frame-type="text"
          qxp:z-order="20" qxp:writing-mode="horizontal">
        <qxp:p qxp:l="50.00" qxp:r="290.00" qxp:t="40.00" qxp:b="60.00" qxp:s-id="s3">
          <qxp:line qxp:l="50.00" qxp:r="290.00" qxp:t="40.00" qxp:b="60.00">
            <qxp:run qxp:l="50.00" qxp:r="90.00" qxp:t="40.00" qxp:b="60.00" qxp:page-no="1" qxp:ope-no="8"
                qxp:s-id="s4" qxp:c-id="#0041" qxp:z-order="21" qxp:changed-space="true">A  b</qxp:run>
            <qxp:frame qxp:l="95.00" qxp:r="110.00" qxp:t="40.00" qxp:b="60.00" qxp:frame-type="inline-image"
                qxp:z-order="22" qxp:file-id="f3"/>
            <qxp:run qxp:l="110.00" qxp:r="118.00" qxp:t="40.00" qxp:b="60.00" qxp:page-no="1" qxp:ope-no="-1"
                qxp:s-id="s2" qxp:add-space="true" qxp:z-order="-1">  </qxp:run>
            <qxp:run qxp:l="118.00" qxp:r="140.00" qxp:t="40.00" qxp:b="60.00" qxp:page-no="1" qxp:ope-no="9">日本語</qxp:run>
          </qxp:line>
        </qxp:p>
        <qxp:p qxp:l="50.00" qxp:r="50.00" qxp:t="60.00" qxp:b="70.50"/>
      </qxp:frame>
      <qxp:frame qxp:l="300.00" qxp:r="545.00" qxp:t="40.00" qxp:b="200.00" qxp:frame-type="table" qxp:z-order="30">
        <qxp:table qxp:l="300.00" qxp:r="545.00" qxp:t="40.00" qxp:b="200.00" qxp:table-column-count="3" qxp:table-row-count="2">
          <qxp:table-column qxp:width="100.00"/>
          <qxp:table-column qxp:width="80.00"/>
          <qxp:table-column qxp:width="0.00"/>
          <qxp:row qxp:l="300.00" qxp:r="545.00" qxp:t="40.00" qxp:b="100.00">
            <qxp:cell qxp:l="300.00" qxp:r="480.00" qxp:t="40.00" qxp:b="100.00" qxp:bound-first="true"
                qxp:bound-horizontal-num="2" qxp:bound-vertical-num="1" qxp:s-id="s5">
              <qxp:p qxp:l="300.00" qxp:r="480.00" qxp:t="40.00" qxp:b="60.00">
                <qxp:line qxp:l="300.00" qxp:r="480.00" qxp:t="40.00" qxp:b="60.00">
                  <qxp:run qxp:l="300.00" qxp:r="330.00" qxp:t="40.00" qxp:b="60.00" qxp:page-no="1" qxp:ope-no="30">Cell</qxp:run>
                </qxp:line>
              </qxp:p>
            </qxp:cell>
            <qxp:cell qxp:l="400.00" qxp:r="480.00" qxp:t="40.00" qxp:b="100.00" qxp:bound="true" qxp:s-id="s5"/>
            <qxp:cell qxp:l="480.00" qxp:r="545.00" qxp:t="40.00" qxp:b="100.00" qxp:s-id="s6"
                qxp:margin-l="1.50" qxp:margin-t="2.00"/>
          </qxp:row>
          <qxp:row qxp:l="300.00" qxp:r="545.00" qxp:t="100.00" qxp:b="200.00">
            <qxp:cell qxp:l="300.00" qxp:r="545.00" qxp:t="100.00" qxp:b="200.00"/>
          </qxp:row>
        </qxp:table>
        <qxp:p qxp:l="300.00" qxp:r="300.00" qxp:t="200.00" qxp:b="210.50"/>
      </qxp:frame>
    </qxp:section>
  </qxp:page>
  <qxp:page qxp:width="300" qxp:height="400"/>
</qxp:document>)";

QxpDocument load(const char* text) {
    Parsed root(text);
    QxpDocument doc;
    doc.parse(root, false);
    return doc;
}

} // namespace

TEST(LorvexDocumentTree, DocumentPagesAndBands) {
    const QxpDocument doc = load(kDocument);
    EXPECT_EQ(S(doc.getTitle()), "Title & more");
    EXPECT_EQ(S(doc.getAuthor()), "Ann");
    EXPECT_EQ(S(doc.getSubject()), "Sub");
    EXPECT_EQ(S(doc.getKeyword()), "k1 k2");
    EXPECT_EQ(S(doc.getCreator()), "Writer");
    EXPECT_EQ(S(doc.getProducer()), "Maker");
    EXPECT_EQ(S(doc.getCreateDate()), "D:20230101");
    EXPECT_EQ(S(doc.getModifyDate()), "D:20240102");
    EXPECT_EQ(doc.getPageCount(), 2);
    ASSERT_EQ(doc.getNumberOfPages(), 2);

    const QxpPage& page = doc.getPage(0);
    EXPECT_FLOAT_EQ(page.getWidth(), 595.28f);
    EXPECT_FLOAT_EQ(page.getHeight(), 841.89f);
    EXPECT_FLOAT_EQ(page.getMargin().getL(), 50);
    EXPECT_FLOAT_EQ(page.getMargin().getR(), 2);
    EXPECT_FLOAT_EQ(page.getMargin().getT(), 40);
    EXPECT_FLOAT_EQ(page.getMargin().getB(), 30);
    ASSERT_EQ(page.getHeader().getNumberOfFrames(), 1);
    EXPECT_FLOAT_EQ(page.getHeader().getRect().getT(), 20);
    const QxpFrame& band = page.getHeader().getFrame(0);
    EXPECT_EQ(band.getFrameType(), FrameTypeTextbox);
    EXPECT_EQ(band.getZorder(), -1);
    EXPECT_EQ(S(band.getParagraph(0).getLine(0).getRun(0).getCharacters()), "Header");
    // No footer element: an empty footer all the same.
    EXPECT_EQ(page.getFooter().getNumberOfFrames(), 0);
    EXPECT_EQ(S(page.getFooter().getSid()), "");
    EXPECT_FLOAT_EQ(page.getFooter().getRect().getB(), 0);

    const QxpPage& second = doc.getPage(1);
    EXPECT_FLOAT_EQ(second.getWidth(), 300);
    EXPECT_EQ(second.getNumberOfSections(), 0);
    EXPECT_FLOAT_EQ(second.getMargin().getL(), 0);
}

TEST(LorvexDocumentTree, SectionsFramesParagraphsLinesRuns) {
    const QxpDocument doc = load(kDocument);
    const QxpSection& section = doc.getPage(0).getSection(0);
    EXPECT_EQ(section.getSectionColumnCount(), 2);
    ASSERT_EQ(section.getNumberOfSectionColumns(), 2);
    EXPECT_FLOAT_EQ(section.getSectionColumn(1).getStart(), 300);
    EXPECT_FLOAT_EQ(section.getSectionColumn(1).getEnd(), 549);
    EXPECT_FLOAT_EQ(section.getRect().getB(), 800);
    EXPECT_FLOAT_EQ(section.getMargin().getT(), 50);
    EXPECT_EQ(S(section.getWritingMode()), "horizontal");
    ASSERT_EQ(section.getNumberOfFrames(), 3);

    const QxpFrame& image = section.getFrame(0);
    EXPECT_EQ(image.getFrameType(), FrameTypeImage);
    EXPECT_EQ(S(image.getFileId()), "f2");
    EXPECT_EQ(image.getPageNo(), 1);
    EXPECT_EQ(image.getStrNo(), 3);
    EXPECT_EQ(image.getOpeNo(), 55);
    EXPECT_EQ(image.getZorder(), 12);
    EXPECT_FLOAT_EQ(image.getRotation(), -90);
    EXPECT_TRUE(image.getFlipHorizontal());
    EXPECT_FALSE(image.getFlipVertical());
    EXPECT_EQ(image.getNumberOfParagraphs(), 0);
    EXPECT_EQ(image.getTable().getNumberOfTableRows(), 0);

    const QxpFrame& text = section.getFrame(1);
    EXPECT_EQ(text.getFrameType(), FrameTypeText);
    EXPECT_EQ(text.getStrNo(), -1);
    ASSERT_EQ(text.getNumberOfParagraphs(), 2);
    const QxpParagraph& para = text.getParagraph(0);
    EXPECT_EQ(S(para.getSid()), "s3");
    EXPECT_EQ(S(para.getName()), "s3");
    // The spacer paragraph: no style, so named by the standard paragraph style.
    EXPECT_EQ(S(text.getParagraph(1).getName()), "standard-p");
    EXPECT_EQ(text.getParagraph(1).getNumberOfLines(), 0);
    EXPECT_FLOAT_EQ(text.getParagraph(1).getRect().getHeight(), 10.5f);

    const QxpLine& line = para.getLine(0);
    ASSERT_EQ(line.getNumberOfRuns(), 3);
    const QxpRun& first = line.getRun(0);
    EXPECT_EQ(S(first.getCharacters()), "A  b");
    EXPECT_EQ(S(first.getSid()), "s4");
    EXPECT_EQ(S(first.getCid()), "#0041");
    EXPECT_TRUE(first.getChangedSpace());
    EXPECT_FALSE(first.getAddSpace());
    EXPECT_EQ(first.getZorder(), 21);
    EXPECT_EQ(first.getOpeNo(), 8);
    EXPECT_EQ(first.getStrNo(), -1);
    const QxpRun& space = line.getRun(1);
    EXPECT_TRUE(space.getAddSpace());
    EXPECT_EQ(S(space.getCharacters()), "  ");
    EXPECT_EQ(S(space.getSid()), "s2");
    EXPECT_EQ(space.getOpeNo(), -1);
    EXPECT_EQ(S(line.getRun(2).getCharacters()), "日本語");
    EXPECT_EQ(S(line.getRun(2).getSid()), "standard-text");
    // The inline image standing in the line is kept with its file id.
    ASSERT_EQ(line.getNumberOfFrames(), 1);
    EXPECT_EQ(line.getFrame(0).getFrameType(), FrameTypeInlineImage);
    EXPECT_EQ(S(line.getFrame(0).getFileId()), "f3");
    EXPECT_FLOAT_EQ(line.getFrame(0).getRect().getL(), 95);
}

TEST(LorvexDocumentTree, TablesRowsCellsColumns) {
    const QxpDocument doc = load(kDocument);
    const QxpFrame& frame = doc.getPage(0).getSection(0).getFrame(2);
    EXPECT_EQ(frame.getFrameType(), FrameTypeTable);
    EXPECT_EQ(frame.getNumberOfParagraphs(), 1); // the spacer after the table
    const QxpTable& table = frame.getTable();
    EXPECT_EQ(table.getTableColumnCount(), 3);
    EXPECT_EQ(table.getTableRowCount(), 2);
    ASSERT_EQ(table.getNumberOfTableColumns(), 3);
    EXPECT_FLOAT_EQ(table.getTableColumn(1).getWidth(), 80);
    EXPECT_FLOAT_EQ(table.getTableColumn(2).getWidth(), 0);
    ASSERT_EQ(table.getNumberOfTableRows(), 2);
    EXPECT_FLOAT_EQ(table.getRect().getR(), 545);

    const QxpRow& row = table.getTableRow(0);
    ASSERT_EQ(row.getNumberOfTableCells(), 3);
    EXPECT_FLOAT_EQ(row.getRect().getB(), 100);
    const QxpCell& merged = row.getTableCell(0);
    EXPECT_TRUE(merged.getBoundFirst());
    EXPECT_FALSE(merged.getBound());
    EXPECT_EQ(merged.getBoundHorizontalNum(), 2);
    EXPECT_EQ(merged.getBoundVerticalNum(), 1);
    EXPECT_EQ(S(merged.getSid()), "s5");
    EXPECT_EQ(S(merged.getParagraph(0).getLine(0).getRun(0).getCharacters()), "Cell");
    const QxpCell& covered = row.getTableCell(1);
    EXPECT_TRUE(covered.getBound());
    EXPECT_FALSE(covered.getBoundFirst());
    EXPECT_EQ(covered.getBoundHorizontalNum(), 0);
    EXPECT_EQ(covered.getBoundVerticalNum(), 0);
    const QxpCell& plain = row.getTableCell(2);
    EXPECT_EQ(plain.getNumberOfParagraphs(), 0);
    EXPECT_FLOAT_EQ(plain.getMargin().getL(), 1.5f);
    EXPECT_FLOAT_EQ(plain.getMargin().getT(), 2);
    EXPECT_FLOAT_EQ(plain.getRect().getL(), 480);
    EXPECT_EQ(table.getTableRow(1).getNumberOfTableCells(), 1);
}

TEST(LorvexDocumentTree, DeepCopiesOutliveTheirSource) {
    auto source = std::make_unique<QxpDocument>(load(kDocument));
    QxpPage page = source->getPage(0);
    QxpFrame frame = source->getPage(0).getSection(0).getFrame(2);
    QxpTable table;
    table = frame.getTable();
    QxpDocument assigned;
    assigned = *source;
    QxpRun run = source->getPage(0).getSection(0).getFrame(1).getParagraph(0).getLine(0).getRun(0);
    source.reset();

    EXPECT_EQ(S(page.getHeader().getFrame(0).getParagraph(0).getLine(0).getRun(0).getCharacters()), "Header");
    EXPECT_EQ(page.getSection(0).getNumberOfFrames(), 3);
    EXPECT_EQ(S(page.getSection(0).getFrame(1).getParagraph(0).getLine(0).getFrame(0).getFileId()), "f3");
    EXPECT_EQ(S(frame.getTable().getTableRow(0).getTableCell(0).getParagraph(0).getLine(0).getRun(0).getCharacters()),
              "Cell");
    EXPECT_EQ(table.getNumberOfTableColumns(), 3);
    EXPECT_EQ(table.getTableRow(0).getTableCell(0).getBoundHorizontalNum(), 2);
    EXPECT_EQ(assigned.getNumberOfPages(), 2);
    EXPECT_EQ(S(assigned.getTitle()), "Title & more");
    EXPECT_EQ(S(run.getCid()), "#0041");

    // Copies share nothing: a change of one (through a further parse) leaves the other alone.
    QxpDocument copy(assigned);
    Parsed more("<qxp:document $NS><qxp:page/></qxp:document>");
    copy.parse(more, false);
    EXPECT_EQ(copy.getNumberOfPages(), 3);
    EXPECT_EQ(assigned.getNumberOfPages(), 2);
    EXPECT_NE(&copy.getPage(0), &assigned.getPage(0));
}

TEST(LorvexDocumentTree, AssigningFromOwnDescendantIsSafe) {
    // A frame assigned from an inline frame of its own line, and a table from a table nested in
    // one of its own cells: the source dies with the old children while the target is rebuilt.
    QxpFrame frame;
    frame.parse(Parsed(R"(<qxp:frame $NS qxp:frame-type="text"><qxp:p><qxp:line>
        <qxp:frame qxp:frame-type="inline-image" qxp:file-id="f9"/></qxp:line></qxp:p></qxp:frame>)"),
                false);
    frame = frame.getParagraph(0).getLine(0).getFrame(0);
    EXPECT_EQ(frame.getFrameType(), FrameTypeInlineImage);
    EXPECT_EQ(S(frame.getFileId()), "f9");
    EXPECT_EQ(frame.getNumberOfParagraphs(), 0);

    QxpTable table;
    table.parse(Parsed(R"(<qxp:table $NS><qxp:row><qxp:cell><qxp:p><qxp:line><qxp:frame>
        <qxp:table qxp:table-row-count="7"><qxp:row/></qxp:table></qxp:frame></qxp:line></qxp:p></qxp:cell></qxp:row></qxp:table>)"),
                false);
    table = table.getTableRow(0).getTableCell(0).getParagraph(0).getLine(0).getFrame(0).getTable();
    EXPECT_EQ(table.getTableRowCount(), 7);
    EXPECT_EQ(table.getNumberOfTableRows(), 1);
    EXPECT_EQ(table.getTableRow(0).getNumberOfTableCells(), 0);

    QxpPage self;
    self.parse(Parsed("<qxp:page $NS><qxp:section/></qxp:page>"), false);
    self = *&self;
    EXPECT_EQ(self.getNumberOfSections(), 1);
}

TEST(LorvexDocumentTree, DeeplyNestedInlineFramesParseCopyAndDie) {
    // Frames inside lines inside paragraphs inside frames, as deep as the parser allows.
    constexpr int levels = 80;
    std::string text = "<qxp:frame $NS>";
    for (int i = 0; i < levels; ++i)
        text += "<qxp:p><qxp:line><qxp:frame qxp:z-order=\"" + std::to_string(i + 1) + "\">";
    for (int i = 0; i < levels; ++i)
        text += "</qxp:frame></qxp:line></qxp:p>";
    text += "</qxp:frame>";
    auto frame = std::make_unique<QxpFrame>();
    frame->parse(Parsed(text), false);
    QxpFrame copy(*frame);
    frame.reset();
    const QxpFrame* at = &copy;
    for (int i = 0; i < levels; ++i)
        at = &at->getParagraph(0).getLine(0).getFrame(0);
    EXPECT_EQ(at->getZorder(), levels);
}

TEST(LorvexDocumentTree, DefaultsOfEmptyElements) {
    QxpFrame frame;
    frame.parse(Parsed("<qxp:frame $NS/>"), false);
    EXPECT_EQ(frame.getFrameType(), FrameTypeOther);
    EXPECT_EQ(S(frame.getWritingMode()), "horizontal");
    EXPECT_EQ(frame.getPageNo(), -1);
    EXPECT_EQ(frame.getOpeNo(), -1);
    EXPECT_EQ(frame.getStrNo(), -1);
    EXPECT_EQ(S(frame.getTable().getSid()), "");
    EXPECT_EQ(frame.getTable().getTableRowCount(), 0);
    EXPECT_FLOAT_EQ(frame.getTable().getRect().getWidth(), 0);

    QxpSection section;
    section.parse(Parsed("<qxp:section $NS/>"), false);
    EXPECT_EQ(S(section.getWritingMode()), "horizontal");
    EXPECT_EQ(section.getSectionColumnCount(), 0);

    QxpRun run;
    run.parse(Parsed("<qxp:run $NS/>"), false);
    EXPECT_EQ(S(run.getSid()), "standard-text");
    EXPECT_FALSE(run.getAddSpace());
    EXPECT_EQ(S(run.getCharacters()), "");

    // A run's name, destination and link and its character style, read or not, copied with it;
    // an empty style id keeps the standard one.
    QxpRun marked;
    marked.parse(Parsed(R"(<qxp:run $NS qxp:s-id="" qxp:c-id="#0042" qxp:name="n1" qxp:dest="d1" qxp:hlink="https://example.org/">x</qxp:run>)"),
                 false);
    for (const QxpRun& r : {marked, QxpRun(marked)}) {
        EXPECT_EQ(S(r.getSid()), "standard-text");
        EXPECT_EQ(S(r.getCid()), "#0042");
        EXPECT_EQ(S(r.getName()), "n1");
        EXPECT_EQ(S(r.getDest()), "d1");
        EXPECT_EQ(S(r.getHlink()), "https://example.org/");
        EXPECT_EQ(S(r.getCharacters()), "x");
    }
    EXPECT_EQ(S(run.getCid()) + S(run.getName()) + S(run.getDest()) + S(run.getHlink()), "");

    QxpParagraph para;
    para.parse(Parsed("<qxp:p $NS/>"), false);
    EXPECT_EQ(S(para.getName()), "standard-p");

    // Present but empty values keep the defaults.
    QxpFrame empty;
    empty.parse(Parsed(R"(<qxp:frame $NS qxp:writing-mode="" qxp:page-no="" qxp:z-order=""/>)"), false);
    EXPECT_EQ(S(empty.getWritingMode()), "horizontal");
    EXPECT_EQ(empty.getPageNo(), -1);
    EXPECT_EQ(empty.getZorder(), 0);

    // Every counting getter of a new object is 0.
    EXPECT_EQ(QxpDocument().getNumberOfPages(), 0);
    EXPECT_EQ(QxpPage().getNumberOfSections(), 0);
    EXPECT_EQ(QxpSection().getNumberOfFrames() + QxpSection().getNumberOfSectionColumns(), 0);
    EXPECT_EQ(QxpLine().getNumberOfRuns() + QxpLine().getNumberOfFrames(), 0);
    EXPECT_EQ(QxpCell().getNumberOfParagraphs() + QxpRow().getNumberOfTableCells(), 0);
}

TEST(LorvexDocumentTree, FrameTypeTexts) {
    const std::pair<const char*, FrameType> cases[] = {
        {"text", FrameTypeText},
        {"table", FrameTypeTable},
        {"image", FrameTypeImage},
        {"inline-image", FrameTypeInlineImage},
        {"textbox", FrameTypeTextbox},
        {"textbox-table", FrameTypeTextboxTable},
        {"Text", FrameTypeOther},
        {"figure", FrameTypeOther},
        {"", FrameTypeOther},
        {"page", FrameTypeOther},
        {"TEXT", FrameTypeOther},
    };
    for (const auto& [text, type] : cases) {
        QxpFrame frame;
        frame.parse(Parsed(std::string("<qxp:frame $NS qxp:frame-type=\"") + text + "\"/>"), false);
        EXPECT_EQ(frame.getFrameType(), type) << text;
    }
    // The kind is set on every parse: a second element without it makes the frame "other".
    QxpFrame frame;
    frame.parse(Parsed(R"(<qxp:frame $NS qxp:frame-type="image"/>)"), false);
    frame.parse(Parsed("<qxp:frame $NS/>"), false);
    EXPECT_EQ(frame.getFrameType(), FrameTypeOther);
}

TEST(LorvexDocumentTree, ParsesAppendAndSkipReadsNothing) {
    QxpPage page;
    page.parse(Parsed(R"(<qxp:page $NS qxp:width="100"><qxp:header qxp:s-id="s1"><qxp:frame/></qxp:header>
        <qxp:section/><qxp:section/><qxp:header qxp:l="5"><qxp:frame/></qxp:header></qxp:page>)"),
               false);
    // Two header elements add up in the page's one header; the later one's values win.
    EXPECT_EQ(page.getHeader().getNumberOfFrames(), 2);
    EXPECT_EQ(S(page.getHeader().getSid()), "s1");
    EXPECT_FLOAT_EQ(page.getHeader().getRect().getL(), 5);
    page.parse(Parsed(R"(<qxp:page $NS qxp:height="50"><qxp:section/><qxp:section/></qxp:page>)"), false);
    EXPECT_EQ(page.getNumberOfSections(), 4);
    EXPECT_FLOAT_EQ(page.getWidth(), 100);
    EXPECT_FLOAT_EQ(page.getHeight(), 50);
    page.parse(Parsed(R"(<qxp:page $NS qxp:width="1"><qxp:section/></qxp:page>)"), true);
    EXPECT_EQ(page.getNumberOfSections(), 4);
    EXPECT_FLOAT_EQ(page.getWidth(), 100);
    page.parse(nullptr, false);

    QxpFrame frame;
    frame.parse(Parsed(R"(<qxp:frame $NS><qxp:table qxp:table-row-count="1"><qxp:row/></qxp:table>
        <qxp:table><qxp:table-column/><qxp:row/></qxp:table></qxp:frame>)"),
                false);
    EXPECT_EQ(frame.getTable().getNumberOfTableRows(), 2);
    EXPECT_EQ(frame.getTable().getNumberOfTableColumns(), 1);
    EXPECT_EQ(frame.getTable().getTableRowCount(), 1);

    // A run's text is replaced on every parse.
    QxpRun run;
    run.parse(Parsed("<qxp:run $NS>abc</qxp:run>"), false);
    run.parse(Parsed("<qxp:run $NS/>"), false);
    EXPECT_EQ(S(run.getCharacters()), "");

    // Stray elements and elements outside the vocabulary give nothing.
    QxpDocument doc;
    doc.parse(Parsed("<qxp:document $NS><qxp:section/><qxp:unknown><qxp:page/></qxp:unknown></qxp:document>"), false);
    EXPECT_EQ(doc.getNumberOfPages(), 0);
}

TEST(LorvexDocumentTree, IndexesAreChecked) {
    const QxpDocument doc = load(kDocument);
    EXPECT_THROW(doc.getPage(2), std::out_of_range);
    EXPECT_THROW(doc.getPage(-1), std::out_of_range);
    EXPECT_THROW(doc.getPage(1).getSection(0), std::out_of_range);
    const QxpTable& table = doc.getPage(0).getSection(0).getFrame(2).getTable();
    EXPECT_THROW(table.getTableRow(2), std::out_of_range);
    EXPECT_THROW(table.getTableColumn(3), std::out_of_range);
    EXPECT_THROW(table.getTableRow(1).getTableCell(1), std::out_of_range);
    EXPECT_THROW(doc.getPage(0).getHeader().getFrame(1), std::out_of_range);
}

TEST(LorvexGeometry, RectReadTurned) {
    QxpRect rect;
    rect.parse(Parsed(R"(<qxp:x $NS qxp:l="10" qxp:r="30" qxp:t="5" qxp:b="45"/>)"), false);
    EXPECT_FLOAT_EQ(rect.getWidth(), 20);
    EXPECT_FLOAT_EQ(rect.getHeight(), 40);
    EXPECT_FLOAT_EQ(rect.getWidth(true), 20);
    EXPECT_FLOAT_EQ(rect.getWidth(false), 40);
    EXPECT_FLOAT_EQ(rect.getHeight(false), -20);
    EXPECT_FLOAT_EQ(rect.getT(false), 30);
    EXPECT_FLOAT_EQ(rect.getL(false), 5);
    EXPECT_FLOAT_EQ(rect.getR(false), 45);
    EXPECT_FLOAT_EQ(rect.getB(false), 10);
    QxpMargin margin;
    margin.parse(Parsed(R"(<qxp:x $NS qxp:margin-l="1" qxp:margin-r="2" qxp:margin-t="3" qxp:margin-b="4" qxp:l="9"/>)"),
                 false);
    EXPECT_FLOAT_EQ(margin.getL() + margin.getR() * 10 + margin.getT() * 100 + margin.getB() * 1000, 4321);
}

TEST(LorvexDocumentTree, RecordedAndParsedTextsReadIntoEqualModels) {
    const struct {
        const char* name;
        std::string text;
        int pages;
    } cases[] = {
        {"the analyser's shape", kDocument, 2},
        {"run text in pieces",
         R"(<qxp:document $NS><qxp:page><qxp:section><qxp:frame qxp:frame-type="text"><qxp:p><qxp:line>
            <qxp:run qxp:l="1.00">a<!-- c -->b<![CDATA[<x> & y]]>&amp;&#x65E5;&#13;
 z<?pi data?></qxp:run><qxp:run>  </qxp:run><qxp:run/></qxp:line></qxp:p></qxp:frame></qxp:section></qxp:page></qxp:document>)",
         1},
        {"numbers in every form",
         R"(<qxp:document $NS qxp:page-count="2.9"><qxp:page qxp:width=" 72 " qxp:height="12pt" qxp:margin-l="1e3"
            qxp:margin-r="-0.00" qxp:margin-t="1e400" qxp:margin-b="007.50"><qxp:section qxp:section-column-count="-3">
            <qxp:frame qxp:rotation="-90.125" qxp:z-order="2147483648" qxp:page-no="+4" qxp:ope-no="0x10"
            qxp:str-no="1234567890123456789" qxp:l="123456789012345.6" qxp:r="0.1" qxp:t="1." qxp:b=".5"/>
            </qxp:section></qxp:page></qxp:document>)",
         1},
        // Children are told by their local names alone: the page of another namespace counts.
        {"other namespaces and unknown elements between",
         R"(<qxp:document $NS xmlns:x="urn:x"><x:page qxp:width="1"/><qxp:page qxp:width="2"><qxp:unknown>
            <qxp:section/></qxp:unknown><x:section/><qxp:section qxp:l="3"><x:frame/><qxp:frame x:l="4" qxp:r="5"/>
            </qxp:section></qxp:page></qxp:document>)",
         2},
        {"the namespace as default",
         R"(<document xmlns="http://www.corvane.org/names/PDF/QXPDFXML" page-count="3"><page width="4"/>
            <page/></document>)",
         2},
        {"a root of another name around the document",
         R"(<x:wrap xmlns:x="urn:x"><x:document/><qxp:document $NS qxp:title="t"><qxp:page/></qxp:document></x:wrap>)",
         1},
    };
    for (const auto& c : cases) {
        const ReadBothWays<DocumentXml> read(c.text);
        const std::string parsed = ModelDescription().of(read.parsed.document);
        EXPECT_EQ(parsed, ModelDescription().of(read.recorded.document)) << c.name;
        EXPECT_EQ(read.parsed.document.getNumberOfPages(), c.pages) << c.name;
    }
    // The description tells apart what the reader reads.
    EXPECT_NE(ModelDescription().of(ReadBothWays<DocumentXml>(cases[0].text).parsed.document),
              ModelDescription().of(ReadBothWays<DocumentXml>(cases[1].text).parsed.document));
}
