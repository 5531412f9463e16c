// The area writers: paragraphs flowing across areas and their breaks, headings, escaping,
// tables as CSV files or HTML tables, edited texts and image elements.
#include <gtest/gtest.h>

#include <limits>

#include "ExportFixture.h"

using namespace exporttest;
using Tallowin::GleanerRect;

namespace {

// The bytes the HTML export must open with, CR LF line ends included. htmlBody() also uses the
// length of this string to cut the head off, so a change in the exporter's head has to be repeated
// here or the HTML checks fail.
const QString kHead = QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
                                     "content=\"text/html; charset=UTF-8\"/>\r\n</head>\r\n<body>\r\n");
const QString kTail = QStringLiteral("</body>\r\n</html>\r\n");

} // namespace

// The fixture of the writer tests: areas are put on a single page, the services hold their text by
// area id, and an export is compared as a whole string, so that a stray space or line end fails a
// test too.
class WriterTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        // Has to follow the base SetUp(); the tests then reach this page as page(0) or
        // model().pages[0].
        addPages(1);
    }
    // Body of the HTML export, between head and tail.
    QString htmlBody(const QString& name) {
        const QString all = ReadUtf8(out(name));
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        // After a mismatch the cut below still runs, so read these two messages before the one of
        // the comparison.
        EXPECT_TRUE(all.startsWith(kHead)) << all.toStdString();
        EXPECT_TRUE(all.endsWith(kTail)) << all.toStdString();
        return all.mid(kHead.size(), all.size() - kHead.size() - kTail.size());
    }
    // Adds a text area whose text the services give.
    void body(int id, const QString& text, int type = 0, int row = 0) {
        // The id also gives the output order and the place: id 1 lies at 150 to 190, id 2 at 200
        // to 240, so body areas follow one another down the page without touching.
        addArea(0, type, GleanerRect(100, 100 + id * 50, 900, 140 + id * 50), id, id);
        // Replaces the whole entry, boxes included. A test that wants its own box for a character
        // must set it after this call.
        services.texts[id] = Boxed(text, row);
    }
};

TEST_F(WriterTest, BodyAreasShareAParagraphUnlessBreakTextareaIsSet) {
    struct Case {
        int html;
        int breakTextarea;
        const char* expected;
    } cases[] = {
        {0, 0, "abc def\r\n"},
        {0, 1, "abc\r\ndef\r\n"},
        {1, 0, "<p>abc def</p>\r\n"},
        {1, 1, "<p>abc</p>\r\n<p>def</p>\r\n"},
    };
    body(1, "abc");
    body(2, "def");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.html) + "/" + std::to_string(c.breakTextarea));
        options().break_textarea = c.breakTextarea;
        // The format comes from the second argument and not from the file name: the same doc.out
        // is written as text for 0 and as HTML for 1.
        ASSERT_TRUE(exportTo("doc.out", c.html));
        EXPECT_EQ((c.html ? htmlBody("doc.out") : ReadUtf8(out("doc.out"))).toStdString(), c.expected);
    }
}

TEST_F(WriterTest, AreasContinuingAParagraphJoinWithASpaceUnlessCjkMeets) {
    struct Case {
        const char* name;
        QString first, second, expected;
    } cases[] = {
        {"Latin", "the report", "Sales rose", "the report Sales rose"},
        {"Japanese", QStringLiteral(u"日本語の"), QStringLiteral(u"文章"), QStringLiteral(u"日本語の文章")},
        {"Latin before Japanese", "PDF", QStringLiteral(u"ファイル"), QStringLiteral(u"PDFファイル")},
        {"a hyphen breaking a word", "adip-", "iscing", "adip-iscing"},
        {"a space already there", "ends ", "here", "ends here"},
        {"after a heading", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the areas of the case before would still be on the page and be exported
        // too. The texts in services stay, but body() overwrites those it uses again.
        model().pages[0].text_areas.clear();
        // The last case leaves its strings empty, and that selects a heading followed by a body
        // area: the two must stay separate paragraphs, with no joining space.
        if (c.first.isEmpty()) {
            body(1, "Title", 1);
            body(2, "body");
        } else {
            body(1, c.first);
            body(2, c.second);
        }
        ASSERT_TRUE(exportTo("doc.txt", 0));
        // A heading in a text export is framed by U+3013 and the full-width digit of its level
        // (U+FF11 is 1), here 〓１:Title:１〓.
        const QString heading = QString(QChar(0x3013)) + QChar(0xFF11) + ":Title:" + QChar(0xFF11) + QChar(0x3013) + "\r\n";
        EXPECT_EQ(ReadUtf8(out("doc.txt")), c.first.isEmpty() ? heading + "body\r\n" : c.expected + "\r\n");
    }
    // Edited texts continue the paragraph the same way.
    model().pages[0].text_areas.clear();
    body(1, "first");
    Tallowin::CGleanerArea& edited = addArea(0, 0, GleanerRect(100, 300, 900, 340), 2, 2);
    edited.use_edited_text = 1;
    // The services still hold "body" for id 2 from the last case above, so finding "second" in the
    // result shows that the edited text is taken instead of theirs.
    edited.edited_text = "second";
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(htmlBody("doc.html").toStdString(), "<p>first second</p>\r\n");
}

TEST_F(WriterTest, HtmlEscapesTextFromThePdf) {
    // The line feed inside the area is a line break and not a paragraph end: <br/> in HTML, and a
    // bare LF in the text export, where paragraphs end in CR LF.
    body(1, "a<b & c\nd>");
    body(2, "<script>alert(1)</script>", 2);
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(htmlBody("doc.html").toStdString(),
              "<p>a&lt;b &amp; c<br/>d&gt;</p>\r\n<h2>&lt;script&gt;alert(1)&lt;/script&gt;</h2>\r\n");
    // A text export keeps the text as it is.
    ASSERT_TRUE(exportTo("doc.txt", 0));
    // The escaped bytes are UTF-8 for 〓 (E3 80 93) and the full-width 2 (EF BC 92), the frame of a
    // level 2 heading.
    EXPECT_EQ(ReadUtf8(out("doc.txt")).toStdString(),
              "a<b & c\nd>\r\n\xE3\x80\x93\xEF\xBC\x92:<script>alert(1)</script>:\xEF\xBC\x92\xE3\x80\x93\r\n");
}

TEST_F(WriterTest, HeadingsOfEveryLevel) {
    // The area type is the heading level: types 1 to 6 give h1 to h6, and type 0, the default of
    // body(), gives a paragraph.
    for (int level = 1; level <= 6; ++level) body(level, QStringLiteral(u"見出し%1").arg(level), level);
    body(7, "text");

    ASSERT_TRUE(exportTo("doc.html", 1));
    QString html;
    for (int level = 1; level <= 6; ++level) html += QStringLiteral(u"<h%1>見出し%1</h%1>\r\n").arg(level);
    EXPECT_EQ(htmlBody("doc.html"), html + "<p>text</p>\r\n");

    ASSERT_TRUE(exportTo("doc.txt", 0));
    QString text;
    // U+FF10 is the full-width zero, so adding the level gives its digit: level 3 is U+FF13.
    for (int level = 1; level <= 6; ++level)
        text += QString(QChar(0x3013)) + QChar(0xFF10 + level) + u':' + QStringLiteral(u"見出し%1").arg(level) + u':' +
                QChar(0xFF10 + level) + QChar(0x3013) + "\r\n";
    EXPECT_EQ(ReadUtf8(out("doc.txt")), text + "text\r\n");

    // headline_to_body makes headings body text in a text export only.
    options().headline_to_body = 1;
    ASSERT_TRUE(exportTo("doc.txt", 0));
    EXPECT_EQ(ReadUtf8(out("doc.txt")), QStringLiteral(u"見出し1見出し2見出し3見出し4見出し5見出し6 text\r\n"));
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(htmlBody("doc.html"), html + "<p>text</p>\r\n");
}

TEST_F(WriterTest, BreakCharacterEndsOrStartsAParagraph) {
    body(1, QStringLiteral(u"あ。い"));
    struct Case {
        QString breakCharacter;
        int position;
        QString expected;
    } cases[] = {
        {QStringLiteral(u"。"), 0, QStringLiteral(u"あ。\r\nい\r\n")},
        {QStringLiteral(u"。"), 1, QStringLiteral(u"あ\r\n。い\r\n")},
        {QStringLiteral(u"。い"), 0, QStringLiteral(u"あ。い\r\n")}, // two characters never match
        {QString(), 0, QStringLiteral(u"あ。い\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakCharacter.toStdString());
        options().break_character = c.breakCharacter;
        // 0 leaves the character at the end of the paragraph it closes (あ。 then い), 1 moves it to
        // the start of the next one (あ then 。い).
        options().break_position = c.position;
        ASSERT_TRUE(exportTo("doc.txt", 0));
        EXPECT_EQ(ReadUtf8(out("doc.txt")), c.expected);
    }
}

TEST_F(WriterTest, BreakMarkerBreaksOnceAtTheCharacterItSitsOn) {
    // View pixels = (display units + page offset) × scale: the marker at display (15, 35)-(20, 40)
    // with offset (5, 5) and scale 2 sits on the box (40, 80)-(50, 90).
    services.scale = 2.0;
    page(0).page_offset_x = 5;
    page(0).page_offset_y = 5;
    addArea(0, Tallowin::GleanerAreaBreak, GleanerRect(15, 35, 20, 40), 1);
    body(1, "abcdef");
    // Box 1 belongs to "b", and the paragraph ends after that character: "ab", then "cdef". This
    // must come after body(), which fills in all the boxes.
    services.texts[1].boxes[1] = GleanerRect(40, 80, 50, 90);
    body(2, "xyz");
    services.texts[2].boxes[0] = GleanerRect(40, 80, 50, 90); // the same place: no second break
    // Keeps the area boundary from starting a paragraph, so the one break in the result is the
    // marker's. A second use of the marker would split "xyz" after its "x".
    options().break_textarea = 0;

    ASSERT_TRUE(exportTo("doc.txt", 0));
    EXPECT_EQ(ReadUtf8(out("doc.txt")).toStdString(), "ab\r\ncdef xyz\r\n");
    // Every export starts from the page's stored markers.
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(htmlBody("doc.html").toStdString(), "<p>ab</p>\r\n<p>cdef xyz</p>\r\n");
}

TEST_F(WriterTest, TextExportWritesATableAsItsCsvFileAndACaption) {
    body(1, "abc");
    // The id (5) and the output order (2) differ on purpose of the check: the file name
    // csv-001-005 is made from the page number and the id, while the order decides where the
    // caption stands.
    Tallowin::CGleanerArea& table = addArea(0, 0, GleanerRect(100, 500, 900, 900), 5, 2);
    table.is_table = 1;
    // CSV rows as the text services give them: separators without boxes.
    AreaText csv;
    // Two rows of two cells. The second cell reads b,"q": its comma is protected by the quotes
    // around the cell, and its own quotes are doubled.
    csv.text = QStringLiteral("\"a\",\"b,\"\"q\"\"\"\n\"c\",\"d\"\n");
    // One box per character, so text and boxes stay equally long. Quotes, commas and line feeds
    // get an empty one, even the comma that belongs to a cell.
    for (QChar ch : csv.text) csv.boxes.append(ch == u'"' || ch == u',' || ch == u'\n' ? GleanerRect() : GleanerRect(1, 1, 5, 5));
    services.texts[5] = csv;
    body(3, "after");
    page(0).text_areas[2].output_order = 3;
    options().break_textarea = 1;

    ASSERT_TRUE(exportTo("doc.txt", 0));
    const QString caption = QStringLiteral(u"〓表:csv-001-005.csv:表〓");
    EXPECT_EQ(ReadUtf8(out("doc.txt")), "abc\r\n" + caption + "\r\nafter\r\n");
    EXPECT_EQ(ReadBytes(out("doc_csv/csv-001-005.csv")), csv.text.toStdString());

    options().exclude_csv_filename = 1;
    // Even with areas flowing together and no caption written, the table still ends the paragraph:
    // "abc" and "after" are not joined.
    options().break_textarea = 0;
    ASSERT_TRUE(exportTo("doc.txt", 0));
    EXPECT_EQ(ReadUtf8(out("doc.txt")).toStdString(), "abc\r\nafter\r\n");
    EXPECT_EQ(ReadBytes(out("doc_csv/csv-001-005.csv")), csv.text.toStdString());
}

TEST_F(WriterTest, HtmlExportWritesATableFromItsCellsEscaped) {
    Tallowin::CGleanerArea& table = addArea(0, 0, GleanerRect(100, 100, 300, 200), 1, 1);
    table.is_table = 1;
    // Dividers are measured from the area's top left corner: 100 + 100 puts the column edge at
    // 200, and 100 + 50 the row edge at 150, which gives the four cells asked for below.
    table.table.x = {100};
    table.table.y = {50};
    services.cells = [](const GleanerRect& r, AreaText& t) {
        if (r == GleanerRect(100, 100, 200, 150)) t = Boxed("<b>&");
        else if (r == GleanerRect(200, 100, 300, 150)) t = Boxed("x");
        else if (r == GleanerRect(100, 150, 200, 200)) return false;
        else if (r == GleanerRect(200, 150, 300, 200)) t = Boxed("y");
        else ADD_FAILURE() << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        return true;
    };
    ASSERT_TRUE(exportTo("doc.html", 1));
    // A cell without text keeps its column.
    EXPECT_EQ(htmlBody("doc.html").toStdString(),
              "<table border=\"1\"><tbody><tr><td>&lt;b&gt;&amp;</td><td>x</td></tr>"
              "<tr><td></td><td>y</td></tr></tbody></table>");
    // The HTML export holds the table itself, so no CSV folder is made.
    EXPECT_FALSE(Exists(out("doc_csv")));

    // Dividers outside the area, or not numbers, are taken at its edges: no cell leaves it.
    table.table.x = {500, std::numeric_limits<float>::quiet_NaN()};
    table.table.y = {-20};
    QList<GleanerRect> asked;
    services.cells = [&asked](const GleanerRect& r, AreaText& t) {
        asked.append(r);
        t = Boxed("c");
        return true;
    };
    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(asked, (QList<GleanerRect>{GleanerRect(100, 100, 300, 100), GleanerRect(300, 100, 100, 100),
                                         GleanerRect(100, 100, 300, 100), GleanerRect(100, 100, 300, 200),
                                         GleanerRect(300, 100, 100, 200), GleanerRect(100, 100, 300, 200)}));
}

TEST_F(WriterTest, EditedTexts) {
    Tallowin::CGleanerArea& b = addArea(0, 0, GleanerRect(100, 100, 300, 200), 1, 1);
    b.use_edited_text = 1;
    // CR LF in an edited text ends a paragraph, unlike the line feed in a text from the services,
    // which becomes <br/>.
    b.edited_text = QStringLiteral("one\r\ntwo & <three>");
    Tallowin::CGleanerArea& t = addArea(0, 0, GleanerRect(100, 300, 300, 400), 2, 2);
    t.is_table = 1;
    t.use_edited_text = 1;
    // For HTML this is parsed as CSV: the quoted comma stays in its cell, and the shorter second
    // row gets one td without being filled up. For a text export it goes to the CSV file
    // unchanged, CR LF included.
    t.edited_text = QStringLiteral("\"x,1\",\"<y>\"\r\n\"z\"\r\n");

    ASSERT_TRUE(exportTo("doc.html", 1));
    EXPECT_EQ(htmlBody("doc.html").toStdString(),
              "<p>one</p>\r\n<p>two &amp; &lt;three&gt;</p>\r\n"
              "<table border=\"1\"><tbody><tr><td>x,1</td><td>&lt;y&gt;</td></tr><tr><td>z</td></tr></tbody></table>");

    ASSERT_TRUE(exportTo("doc.txt", 0));
    EXPECT_EQ(ReadUtf8(out("doc.txt")), QStringLiteral(u"one\r\ntwo & <three>\r\n〓表:csv-001-002.csv:表〓\r\n"));
    EXPECT_EQ(ReadBytes(out("doc_csv/csv-001-002.csv")), "\"x,1\",\"<y>\"\r\n\"z\"\r\n");
}

TEST_F(WriterTest, ImageAreasGiveAFileAnElementAndASummaryRow) {
    body(1, "before");
    Tallowin::CGleanerArea& plain = addArea(0, Tallowin::GleanerAreaImage, GleanerRect(400, 400, 800, 600), 1, 2);
    plain.image_type = Tallowin::GleanerImageJpeg;
    Tallowin::CGleanerArea& titled = addArea(0, Tallowin::GleanerAreaImage, GleanerRect(0, 0, 400, 400), 2, 3);
    // Makes the area's text its alternative text. The first picture does not set it and gets no
    // alt attribute and an empty AltText, although the services have a text under its id, 1.
    titled.save_text = 1;
    titled.image_type = Tallowin::GleanerImageBmp;
    // Quotes, a comma, angle brackets and a line feed in one text: the alt attribute needs
    // entities, the CSV field doubled quotes, and both keep the final line feed.
    services.texts[2] = Boxed("say \"hi\", <now>\n");

    ASSERT_TRUE(exportTo("doc.html", 1));
    // 400 display units at 400 dpi are 72 pt, 96 screen pixels; 300 pixels at image_dpi 300.
    EXPECT_EQ(htmlBody("doc.html").toStdString(),
              "<p>before</p>\r\n"
              "<img src=\"./doc_image/img-001-001.jpg\" width=\"96px\" height=\"48px\" />\r\n"
              "<img src=\"./doc_image/img-001-002.bmp\" width=\"96px\" height=\"96px\" "
              "alt=\"say &quot;hi&quot;, &lt;now&gt;\n\" />\r\n");
    EXPECT_EQ(ReadBytes(out("doc_image/img-001-001.jpg")), "PNGDATA");
    // The summary lies in the CSV folder, not beside the pictures. Its sizes are pixels of the
    // saved file: 200 units high is 200 / 400 × 300 = 150, where the element above says 48.
    EXPECT_EQ(ReadBytes(out("doc_csv/doc_image_summary.csv")),
              "\"PageNo\",\"FileName\",\"Width\",\"Height\",\"AltText\"\n"
              "\"1\",\"img-001-001.jpg\",\"300px\",\"150px\",\"\"\n"
              "\"1\",\"img-001-002.bmp\",\"300px\",\"300px\",\"say \"\"hi\"\", <now>\n\"\n");

    // A text export writes the files and the summary but nothing of the image in the text.
    ASSERT_TRUE(exportTo("doc.txt", 0));
    EXPECT_EQ(ReadUtf8(out("doc.txt")).toStdString(), "before\r\n");
    EXPECT_TRUE(Exists(out("doc_csv/doc_image_summary.csv")));
}
