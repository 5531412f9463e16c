// The analysis-result walker over a hand-written PDF-XML set: frame texts and run counts,
// rejected frames, averages, and heading levels.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "corvane_recognition/CAnalyzeFrame.h"
#include "lorvex/QXPDFXMLReader.h"

namespace {

using namespace QXPDFXMLReaderNS;

// The prefix binding that every XML text below needs on its root element; without it a
// namespace-aware parser rejects the qxp: names.
const char* const kNs = "xmlns:qxp=\"http://www.corvane.org/names/PDF/QXPDFXML\"";

// Puts the binding in place of each $NS. The texts are raw string literals, which cannot take in a
// constant, so they carry the mark and get the binding when they are written to disk.
QString fill(const char* text) { return QString::fromUtf8(text).replace(QStringLiteral("$NS"), QString::fromLatin1(kNs)); }

// Run styles that the document names by s-id. s10b and s105 have the same size, 10.5, and differ
// only in bold, so a different result for them can come from boldness alone.
const char* const kStyles = R"(<qxp:styles $NS>
  <qxp:style qxp:style-type="run" qxp:name="s10"><qxp:font qxp:size="10"/></qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s10b"><qxp:font qxp:size="10.5" qxp:bold="true"/></qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s105"><qxp:font qxp:size="10.5"/></qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s115"><qxp:font qxp:size="11.5"/></qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s155"><qxp:font qxp:size="15.5"/></qxp:style>
  <qxp:style qxp:style-type="run" qxp:name="s165"><qxp:font qxp:size="16.5"/></qxp:style>
</qxp:styles>)";

// Page 1: one 10 pt text frame. Page 2: frames to read. Page 3: an image frame only.
const char* const kDocument = R"(<qxp:document $NS qxp:page-count="3">
 <qxp:page qxp:width="595" qxp:height="842"><qxp:section>
  <qxp:frame qxp:frame-type="text"><qxp:p><qxp:line><qxp:run qxp:s-id="s10">body</qxp:run></qxp:line></qxp:p></qxp:frame>
  <qxp:frame qxp:frame-type="image"/>
 </qxp:section></qxp:page>
 <qxp:page qxp:width="595" qxp:height="842"><qxp:section>
  <qxp:frame qxp:frame-type="text"><qxp:p><qxp:line><qxp:run qxp:s-id="s10"> A</qxp:run></qxp:line></qxp:p></qxp:frame>
  <qxp:frame qxp:frame-type="text"><qxp:p><qxp:line><qxp:run qxp:s-id="s10"> </qxp:run><qxp:run qxp:s-id="s10">A</qxp:run></qxp:line></qxp:p></qxp:frame>
  <qxp:frame qxp:frame-type="text"><qxp:p><qxp:line><qxp:run qxp:s-id="s10">A </qxp:run></qxp:line></qxp:p></qxp:frame>
  <qxp:frame qxp:frame-type="text" qxp:writing-mode="vertical">
   <qxp:p><qxp:line><qxp:run qxp:s-id="s10">a</qxp:run><qxp:run qxp:s-id="s10" qxp:z-order="-1">hidden</qxp:run></qxp:line>
          <qxp:line><qxp:run qxp:s-id="s10">b</qxp:run></qxp:line></qxp:p>
   <qxp:p><qxp:line><qxp:run qxp:s-id="s10">c</qxp:run></qxp:line><qxp:line><qxp:run qxp:s-id="s10">d</qxp:run></qxp:line></qxp:p>
   <qxp:p><qxp:line><qxp:run qxp:s-id="s10">e</qxp:run></qxp:line><qxp:line><qxp:run qxp:s-id="s10">f</qxp:run></qxp:line></qxp:p>
  </qxp:frame>
  <qxp:frame qxp:frame-type="text"><qxp:p>
   <qxp:line qxp:l="72" qxp:t="72" qxp:r="144" qxp:b="90"><qxp:run qxp:s-id="s165">six</qxp:run><qxp:run qxp:s-id="s10">x</qxp:run></qxp:line>
   <qxp:line qxp:l="72" qxp:t="100" qxp:r="144" qxp:b="118"><qxp:run qxp:s-id="s155">five</qxp:run></qxp:line>
   <qxp:line qxp:l="72" qxp:t="120" qxp:r="144" qxp:b="138"><qxp:run qxp:s-id="s115">two</qxp:run></qxp:line>
   <qxp:line qxp:l="72" qxp:t="140" qxp:r="144" qxp:b="158"><qxp:run qxp:s-id="s10b">bold</qxp:run></qxp:line>
   <qxp:line qxp:l="72" qxp:t="160" qxp:r="144" qxp:b="178"><qxp:run qxp:s-id="s105">plain</qxp:run></qxp:line>
   <qxp:line qxp:l="72" qxp:t="180" qxp:r="144" qxp:b="198"><qxp:run qxp:s-id="s165" qxp:z-order="-1">gone</qxp:run><qxp:run qxp:s-id="s165">late</qxp:run></qxp:line>
  </qxp:p></qxp:frame>
  <qxp:frame qxp:frame-type="text"><qxp:p><qxp:line><qxp:run qxp:s-id="s10"> </qxp:run></qxp:line></qxp:p></qxp:frame>
 </qxp:section></qxp:page>
 <qxp:page qxp:width="595" qxp:height="842"><qxp:section><qxp:frame qxp:frame-type="image"/></qxp:section></qxp:page>
</qxp:document>)";

// Each test gets its own folder with a document, its styles and a catalog that names both, and a
// reader that has loaded the catalog. The reader is declared after the folder, so it is destroyed
// first, while the files still exist.
class AnalyzeFrameTest : public ::testing::Test {
protected:
    // The catalog refers to its two parts by bare file name, so all three files go into the same
    // folder, and the load comes last. A fatal failure here or in write() makes googletest skip
    // the test body.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write(QStringLiteral("set.xml"), kDocument);
        write(QStringLiteral("set_style.xml"), kStyles);
        write(QStringLiteral("set_catalog.xml"), R"(<?xml version="1.0" encoding="UTF-8"?><qxp:contents $NS>
            <qxp:content qxp:href="set.xml" qxp:file-type="DOCUMENT" qxp:id="f0"/>
            <qxp:content qxp:href="set_style.xml" qxp:file-type="STYLE" qxp:id="f1"/></qxp:contents>)");
        reader.loadCatalogXML(QFile::encodeName(dir.filePath(QStringLiteral("set_catalog.xml"))).constData());
    }
    // Returns void because ASSERT_TRUE needs it. The file is closed when f goes out of scope, so
    // its bytes are on disk before the reader opens it.
    void write(const QString& name, const char* text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fill(text).toUtf8());
    }
    // Page and frame indices count from 0: frame(1, 4) is the fifth frame of the second page. Each
    // page of the document has one section, hence getSection(0). The reference points into the
    // reader's document and must not outlive the reader.
    const QxpFrame& frame(int page, int index) { return reader.getDocument().getPage(page).getSection(0).getFrame(index); }

    QTemporaryDir dir;
    QXPDFXMLReader reader;
};

TEST_F(AnalyzeFrameTest, FrameTextsCountVisibleRunsAndRejectALoneBlankRun) {
    std::vector<CFrameRect> frames;
    CAnalyzeFrame walker(false, 400, &frames, &reader);
    struct Case {
        int index;
        bool accepted;
        const char* text;
        int count;
    };
    // The index is the frame's place on the second page. Frame 5 is refused, yet its text and
    // count are still filled in. Frame 1 starts with a blank run too but is accepted, as a second
    // run follows. Frame 3 has seven runs in six lines; the one with z-order -1 adds neither text
    // nor count, which leaves "abcdef" and 6.
    const Case cases[] = {
        // A lone run that starts with a blank still holds text ("A" would be in no area).
        {0, true, " A", 1},
        {5, false, " ", 1},
        {1, true, " A", 2},
        {2, true, "A ", 1},
        {3, true, "abcdef", 6},
    };
    for (const Case& c : cases) {
        QString text;
        int count = 0;
        EXPECT_EQ(walker.GetFrameText(frame(1, c.index), text, count), c.accepted) << c.index;
        EXPECT_EQ(text.toStdString(), c.text) << c.index;
        EXPECT_EQ(count, c.count) << c.index;
    }
    // Heading detection off: no line becomes a frame of its own.
    QString text;
    int count = 0;
    // Frame 4 has the large and bold lines that yield four headings in the heading test, so an
    // empty list here is due to the switch and not to the text.
    walker.GetFrameText(frame(1, 4), text, count);
    EXPECT_TRUE(frames.empty());
}

TEST_F(AnalyzeFrameTest, AveragesAreMeansOfMeansOfTextFrames) {
    CAnalyzeFrame walker(false, 400, nullptr, &reader);
    // Read before any call of GetAverageFontSize, so this is the value a new walker starts with.
    EXPECT_FLOAT_EQ(walker.AverageFontSize(), 10.0f);
    EXPECT_FLOAT_EQ(walker.GetAverageFontSize(reader.getDocument().getPage(0)).AverageFontSize(), 10.0f);
    // A page without text frames has no average; no size compares with it.
    EXPECT_TRUE(std::isnan(walker.GetAverageFontSize(reader.getDocument().getPage(2)).AverageFontSize()));
}

TEST_F(AnalyzeFrameTest, LargeOrBoldFirstRunsMakeHeadingLines) {
    std::vector<CFrameRect> frames;
    // At 72 dots per inch a point is one pixel, so the rectangles come out with the numbers
    // written in the XML.
    CAnalyzeFrame walker(true, 72, &frames, &reader);
    // The walker keeps this average, 10 pt, and GetFrameText compares run sizes with it, so the
    // page must be measured before the frame is read.
    walker.GetAverageFontSize(reader.getDocument().getPage(0));
    QString text;
    int count = 0;
    EXPECT_TRUE(walker.GetFrameText(frame(1, 4), text, count));
    EXPECT_EQ(text, QStringLiteral("sixxfivetwoboldplainlate"));
    // Six lines give four headings. "plain" at 10.5 pt stays below 11 and is not bold. The last
    // line has a visible 16.5 pt run, but its first run is hidden, and that keeps it from being a
    // heading although "late" is in the text.
    ASSERT_EQ(frames.size(), 4u);
    // 16.5 and 15.5 pt clear 1.6 and 1.5 times the average; 11.5 pt clears only 1.1 times.
    const int levels[] = {6, 5, 1, 1};
    // Tops of the four heading lines as in the XML; each line is 18 points high, so the bottom is
    // the top plus 18.
    const int tops[] = {72, 100, 120, 140};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].areaType, levels[i]) << i;
        EXPECT_EQ(frames[i].rect, Tallowin::GleanerRect(72, tops[i], 144, tops[i] + 18)) << i;
    }
    // Both runs of the first line are counted, though the first alone, at 16.5 pt, sets the level;
    // the second is 10 pt.
    EXPECT_EQ(frames[0].runs, 2);

    // Without an average only bold first runs count.
    frames.clear();
    // The third page has only an image frame, so the average becomes NaN and each size comparison
    // is false. The list is emptied first because the walker adds to it.
    walker.GetAverageFontSize(reader.getDocument().getPage(2));
    text.clear();
    count = 0;
    walker.GetFrameText(frame(1, 4), text, count);
    ASSERT_EQ(frames.size(), 1u);
    // The bold line keeps level 1, the level it also had with an average.
    EXPECT_EQ(frames[0].areaType, 1);
}

} // namespace
