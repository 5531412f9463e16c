// Text elements and items: items of parsed text, writing back, marks between items, removal,
// lookups by operator number, Td shortening, joining into TJ arrays, font runs (a Japanese CID
// font with a multi-byte CMap), and the item operations (matrix setting, text, characters).
#include <cmath>

#include <gtest/gtest.h>

#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditText.h"
#include "ElementsFixture.h"
#include "KanaComposition.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditTextImpl.h"
#include "QXPDFEditTextItemImpl.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextEncoding.h"

using namespace QXPDFEditNS;
using namespace elements_test;
using QXCommonNS::QXName;
using QXCommonNS::QXTransMatrix;
using icu::UnicodeString;

namespace {

// The first text element of a content.
QXPtr<QXPDFEditText> firstText(QXPDFEditContent& content) {
    // The type is checked before the element is wrapped as text, so other kinds of element are
    // passed over. The result is null when a content has no text, which callers have to check
    // before using it.
    for (int i = 0; i < content.getElementCount(); ++i)
        if (auto e = content.getElement(i); e && e->getType() == QXPDFEditObject::Text)
            return QXPtr<QXPDFEditText>(e);
    return nullptr;
}

// Builds a one-page document with Helvetica as its font resource, so the content strings passed in
// have to select the font as /F1.
testsupport::PdfBuilder helvetica(const std::string& content) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.contents = {content}});
    return pdf;
}

std::string u8(const UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// A text state with the font at a size, every value set.
QXPtr<QXPDFEditTextState> stateWith(QXPtr<QXPDFEditFont> font) {
    QXPtr<QXPDFEditTextState> ts(new QXPDFEditTextState());
    ts->setFont(font);
    ts->setSetFlags(0x7F);
    return ts;
}

// The matrix of every glyph of every item, in order.
std::vector<QXTransMatrix> glyphMatrices(QXPDFEditText& text, bool inForm) {
    // The list runs on across item borders. Splitting an item therefore changes neither its length
    // nor its order, and glyph i before the split can be compared with glyph i after it.
    std::vector<QXTransMatrix> out;
    for (int k = 0; k < text.getItemCount(); ++k)
        for (int i = 0; i < text.getItem(k)->getNumChars(); ++i) out.push_back(text.getItem(k)->getTextMatrixAtChar(i, inForm));
    return out;
}

void expectSamePlaces(const std::vector<QXTransMatrix>& after, const std::vector<QXTransMatrix>& before) {
    // The lengths have to agree before the loop indexes both lists. The assertion ends just this
    // helper, and the calling test runs on with the failure recorded.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Origins may differ by a thousandth, since the matrices have been through numbers written
        // as text and read back.
        EXPECT_NEAR(after[i].e, before[i].e, 1e-3) << "glyph " << i;
        EXPECT_NEAR(after[i].f, before[i].f, 1e-3) << "glyph " << i;
        EXPECT_NEAR(after[i].a, before[i].a, 1e-4) << "glyph " << i;
        EXPECT_NEAR(after[i].d, before[i].d, 1e-4) << "glyph " << i;
    }
}

// The font is found by its resource name on the page, so the document must have been built with
// that name. The size is attached here and is independent of the size used in the page's own
// content.
QXPtr<QXPDFEditFont> pageFont(OpenedPdf& doc, const char* name, float size) {
    auto content = doc.page->beginContent();
    return QXPtr<QXPDFEditFont>(new QXPDFEditFont(content->lookupFont(QXPDFNS::QXPDFName(name)), size));
}

} // namespace

TEST(TextElement, ParsedItemsTextsAndOperatorNumbers) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    auto text = firstText(*content);
    ASSERT_TRUE(text);
    // Each Tj makes an item of its own, while the Td between them just moves the second item; both
    // stay in the same text element.
    ASSERT_EQ(text->getItemCount(), 2);
    EXPECT_EQ(u8(text->getItem(0)->getText()), "Hello");
    EXPECT_EQ(u8(text->getItem(1)->getText()), "World");
    EXPECT_FLOAT_EQ(text->getItem(0)->getFontSize(), 12);
    const int opeNo = text->getItem(1)->getOpeNo();
    EXPECT_GT(opeNo, 0);
    int index = -1;
    // The lookup returns the item and also writes its position into index, which starts at -1 so
    // that an untouched value would show.
    EXPECT_EQ(text->getItemFromOpeNo(opeNo, index), text->getItem(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(text->getItemCountFromOpeNo(opeNo), 1);
    // One operator made one item, so position 0 is the last valid one and position 1 finds
    // nothing.
    EXPECT_FALSE(text->getItemFromOpeNoPos(opeNo, 1));
    EXPECT_FALSE(text->getItem(2));
    EXPECT_FALSE(text->getTextState(-1));
    // The item box spans the string from the baseline's font box.
    const auto box = text->getItem(0)->getBBox(false);
    EXPECT_NEAR(box.x0, 72, 0.01);
    // The widths 722, 556, 222, 222 and 556 add up to 2278 thousandths of the font size, so at
    // size 12 the string is about 27.3 wide.
    EXPECT_NEAR(box.x1, 72 + 2.278 * 12, 0.01); // Helvetica: H e l l o
    EXPECT_LT(box.y0, 700);
    EXPECT_GT(box.y1, 705);
    // The text stands directly on the page and not in a form, so asking for page coordinates or
    // for its own gives the same quadrilateral.
    EXPECT_EQ(text->getItem(0)->getQuadPoint(true), text->getItem(0)->getQuadPoint(false));
}

TEST(TextElement, ParsedTextWritesBackUnchanged) {
    // The rows go from plain Tj over TJ adjustments and the line moves T* and ' to spacing,
    // scaling, render mode and colours under a cm, then to a rotated Tm with a text rise, and last
    // to two separate BT blocks.
    const char* cases[] = {
        "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET",
        "BT /F1 10 Tf 14 TL 100 600 Td [(AB) -200 (CD) 300 (EF)] TJ T* (next) Tj (more) ' ET",
        "q 2 0 0 2 10 10 cm BT /F1 8 Tf 2 Tc 3 Tw 80 Tz 1 Tr 1 0 0 RG 0 0 1 rg 20 30 Td (Styled text) Tj ET Q",
        "BT /F1 9 Tf 0.7071 0.7071 -0.7071 0.7071 200 200 Tm (Turned) Tj 2 Ts (raised) Tj ET",
        "BT /F1 12 Tf 72 500 Td (one) Tj ET BT /F1 12 Tf 72 480 Td (two) Tj ET",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        auto doc = OpenedPdf::from(helvetica(c));
        // The effect has to be recorded before setContent replaces the page's content. The
        // comparison is on what is drawn, so different operators with the same result pass.
        const auto before = effectOfPage(*doc.page);
        auto content = doc.edit->getContent(0xFFFFFFFFu);
        ASSERT_TRUE(content);
        doc.edit->setContent(content.get());
        EXPECT_EQ(effectOfPage(*doc.reopened().page), before);
    }
}

TEST(TextElement, MarksBetweenItems) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (a) Tj (b) Tj (c) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto text = firstText(*content);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->getItemCount(), 3);
    // With three items, index 3 is past the end and is refused, and so is -2. The value -1 is
    // different: it is accepted further down and stands for the place after the last item.
    EXPECT_FALSE(text->insertEndContainer(3));
    EXPECT_FALSE(text->insertBeginContainer(-2, QXName("Span")));
    for (int i = 0; i < 3; ++i) {
        auto props = QXPDFNS::QXPDFObject::newDictionary();
        props->setKey(QXPDFNS::QXPDFName("MCID"), *QXPDFNS::QXPDFObject::newInteger(i));
        ASSERT_TRUE(text->insertBeginContainer(i, QXName("Span"), props));
        // The end mark of item i is placed before item i + 1. The last item has no successor, so
        // its end mark is appended after the loop. Index 1 then holds both the EMC of the first
        // span and the BDC of the second, and the EMC has to be written first or the spans would
        // nest.
        if (i < 2) {
            ASSERT_TRUE(text->insertEndContainer(i + 1));
        }
    }
    ASSERT_TRUE(text->appendEndContainer());
    EXPECT_TRUE(text->insertEndContainer(-1)); // a second mark under the same index is dropped
    std::vector<std::string> seen;
    // Keeps the marks and the show operators and leaves out BT, Tf, positioning and ET, so the
    // test depends on the order of the marks around the strings and on nothing else.
    for (const auto& op : operatorsOf(written(*content))) {
        if (op.find("BDC") != std::string::npos || op == "EMC" || op.find("Tj") != std::string::npos) seen.push_back(op);
    }
    const std::vector<std::string> expected = {"/Span <</MCID 0>> BDC", "(a) Tj", "EMC", "/Span <</MCID 1>> BDC",
                                               "(b) Tj", "EMC", "/Span <</MCID 2>> BDC", "(c) Tj", "EMC"};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].find("BDC") != std::string::npos) {
            // The expected list has three entries per item, so i / 3 is the item's number: entries
            // 0, 3 and 6 carry MCID 0, 1 and 2. Searching for the number leaves the spacing inside
            // the written dictionary open.
            EXPECT_NE(seen[i].find("MCID " + std::to_string(i / 3)), std::string::npos) << seen[i];
        } else {
            EXPECT_EQ(seen[i], expected[i]);
        }
    }
}

TEST(TextElement, RemovingItems) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (a) Tj 3 Tc (b) Tj (c) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto text = firstText(*content);
    ASSERT_TRUE(text);
    // Remembered before the removal, so that the lookup by this number can be seen to find nothing
    // afterwards.
    const int opeNoB = text->getItem(1)->getOpeNo();
    // Refused are a count of 0, a negative count other than -1, a start at the item count, and a
    // range that runs past the end, as 1 + 3 does with three items. A count of -1 is used further
    // down to mean everything from the start index on.
    EXPECT_FALSE(text->removeItems(1, 0));
    EXPECT_FALSE(text->removeItems(1, -2));
    EXPECT_FALSE(text->removeItems(3, 1));
    EXPECT_FALSE(text->removeItems(1, 3));
    ASSERT_TRUE(text->removeItems(1, 1));
    EXPECT_EQ(text->getItemCount(), 2);
    EXPECT_FALSE(text->getItemFromOpeNo(opeNoB));
    // The item after the removed one restates the character spacing the removed one set.
    doc.edit->setContent(content.get());
    auto again = doc.reopened();
    const auto effect = effectOfPage(*again.page);
    ASSERT_EQ(effect.size(), 2u);
    // The second string left is (c). It was drawn with the spacing of 3 that came in before (b),
    // so the value has to survive although (b) is gone.
    EXPECT_NE(effect[1].find("tc3.0000"), std::string::npos) << effect[1];
    // Removing everything keeps the last text state: BT, its operators, ET.
    auto c2 = again.edit->getContent(0xFFFFFFFFu);
    auto t2 = firstText(*c2);
    ASSERT_TRUE(t2->removeItems(0, -1));
    EXPECT_EQ(t2->getItemCount(), 0);
    const auto ops = operatorsOf(written(*c2));
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops.front(), "BT");
    EXPECT_EQ(ops.back(), "ET");
    for (const auto& op : ops) EXPECT_EQ(op.find("Tj"), std::string::npos);
}

TEST(TextElement, NewTextElementWritesBTandETOnly) {
    auto content = scratchContent();
    QXPtr<QXPDFEditText> text(new QXPDFEditText());
    text->getTextImpl()->writeElement(content->getImpl(), nullptr);
    EXPECT_EQ(operatorsOf(content->getQXPDFContent()->getAppendedContent()), (std::vector<std::string>{"BT", "ET"}));
    // An end mark needs an item to stand after, and this element has none.
    EXPECT_FALSE(text->appendEndContainer());
}

TEST(TextElement, CallerItemsOnOneColumnWriteTd) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 1 Tf (x) Tj ET"));
    auto font = pageFont(doc, "F1", 1);
    QXPtr<QXPDFEditText> text(new QXPDFEditText());
    auto ts = stateWith(font);
    // The matrices carry the full size, 10 across and 20 up, and the font is at size 1. The second
    // item is 20 lower in the same column, which is one unit of text space and becomes "0 -1 Td".
    // The third is also shifted to x 73, so it gets a full Tm.
    text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("one", nullptr, ts, QXTransMatrix(10, 0, 0, 20, 72, 700))), nullptr);
    text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("two", nullptr, ts, QXTransMatrix(10, 0, 0, 20, 72, 680))), nullptr);
    text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("three", nullptr, ts, QXTransMatrix(10, 0, 0, 20, 73, 660))), nullptr);
    ASSERT_EQ(text->getItemCount(), 3);
    QXPtr<QXPDFEditContent> content(new QXPDFEditContent());
    content->appendElement(QXPtr<QXPDFEditElement>(text.get()));
    doc.edit->setContent(content.get());
    const auto ops = operatorsOf(written(*content));
    int tm = 0, td = 0;
    for (const auto& op : ops) {
        // The length check comes first because op.size() - 3 would wrap around for a shorter
        // operator.
        if (op.size() > 3 && op.compare(op.size() - 3, 3, " Tm") == 0) ++tm;
        if (op == "0 -1 Td") ++td;
    }
    EXPECT_EQ(tm, 2); // the first and the shifted third
    EXPECT_EQ(td, 1);
    const auto effect = effectOfPage(*doc.reopened().page);
    ASSERT_EQ(effect.size(), 3u);
    // Checks that the short Td leads back to the place asked for: 700 - 1 * 20 = 680, with the
    // size of 10 by 20 unchanged.
    EXPECT_NE(effect[1].find("trm[10.0000 0.0000 0.0000 20.0000 72.0000 680.0000]"), std::string::npos) << effect[1];
}

TEST(TextElement, CallerItemsOnOneBaselineJoinIntoTJ) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 1 Tf (x) Tj ET"));
    auto font = pageFont(doc, "F1", 10);
    auto ts = stateWith(font);
    QXPtr<QXPDFEditText> text(new QXPDFEditText());
    text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("AB", nullptr, ts, QXTransMatrix(10, 0, 0, 10, 100, 700))), nullptr);
    // The string AB ends at 100 + 13.34 = 113.34, as A and B are 667 wide each. CD lies on the
    // same baseline further right, so it joins the first item, and the remaining gap of 16.66
    // becomes an adjustment inside the TJ array.
    text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("CD", nullptr, ts, QXTransMatrix(10, 0, 0, 10, 130, 700))), nullptr);
    ASSERT_EQ(text->getItemCount(), 1);
    auto item = text->getItem(0);
    ASSERT_TRUE(item->isTJ());
    QXPtr<QXPDFEditContent> content(new QXPDFEditContent());
    content->appendElement(QXPtr<QXPDFEditElement>(text.get()));
    // Both strings stand where they were placed: CD starts at x 130.
    auto again = rewrite(doc, *content);
    auto t2 = firstText(*again.content);
    ASSERT_TRUE(t2);
    auto joined = t2->getItem(0);
    // Characters are counted through all strings of the array, so index 2 is the C, the first
    // glyph of the second string.
    EXPECT_NEAR(joined->getTextMatrixAtChar(2, false).e, 130, 1e-3);
    // Another baseline, or a place left of the last item, gives items of their own.
    const QXTransMatrix others[] = {{10, 0, 0, 10, 130, 701}, {10, 0, 0, 10, 100, 700}};
    for (const auto& m : others) {
        // A new element for each matrix, because appendItem compares with the item already there
        // and would otherwise see the one from the round before.
        QXPtr<QXPDFEditText> t(new QXPDFEditText());
        t->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("AB", nullptr, ts, QXTransMatrix(10, 0, 0, 10, 100, 700))), nullptr);
        t->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem("CD", nullptr, ts, m)), nullptr);
        EXPECT_EQ(t->getItemCount(), 2);
    }
}

// Splitting an item at a character leaves every glyph where it was drawn.
TEST(TextItem, SplitKeepsGlyphPositionsExact) {
    struct Case {
        // The number of glyphs that stay in the first item.
        std::string content;
        int at;
    };
    // Each row adds something that moves glyphs: character and word spacing, with the space as the
    // last glyph of the first part; horizontal scaling; a rotated Tm; a cut inside the second
    // string of a TJ array; an array that begins with an adjustment; and a shear that comes from
    // the cm outside the text.
    const Case cases[] = {
        {"BT /F1 12 Tf 72 700 Td (Hello) Tj ET", 2},
        {"BT /F1 12 Tf 2 Tc 4 Tw 72 700 Td (Hello world) Tj ET", 6},
        {"BT /F1 12 Tf 150 Tz 72 700 Td (Hello) Tj ET", 1},
        {"BT /F1 10 Tf 0 1 -1 0 300 300 Tm (Rotated) Tj ET", 3},
        {"BT /F1 10 Tf 100 600 Td [(AB) -200 (CD) 300 (EF)] TJ ET", 3},
        {"BT /F1 10 Tf 100 600 Td [-500 (AB) -200 (CD)] TJ ET", 1},
        {"q 1 0 0.3 1 0 0 cm BT /F1 14 Tf 50 50 Td (Sheared) Tj ET Q", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        auto doc = OpenedPdf::from(helvetica(c.content));
        auto content = doc.edit->getContent(0xFFFFFFFFu);
        auto text = firstText(*content);
        ASSERT_TRUE(text);
        auto item = text->getItem(0);
        // Count and places are taken before the split, since afterwards the item holds just its
        // first part.
        const int n = item->getNumChars();
        // Page coordinates are needed here so that the cm in the last row is part of the
        // comparison.
        const auto before = glyphMatrices(*text, true);
        ASSERT_TRUE(item->split(c.at));
        ASSERT_EQ(text->getItemCount(), 2);
        EXPECT_EQ(text->getItem(0)->getNumChars(), c.at);
        EXPECT_EQ(text->getItem(1)->getNumChars(), n - c.at);
        // The places are measured again on text that has been written and parsed, so the check
        // covers the positioning operators of the second part and not just the values kept in
        // memory.
        auto again = rewrite(doc, *content);
        auto t2 = firstText(*again.content);
        ASSERT_TRUE(t2);
        expectSamePlaces(glyphMatrices(*t2, true), before);
    }
}

TEST(TextItem, SplitRefusesBadPositions) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (ab) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto item = firstText(*content)->getItem(0);
    // A cut at 0 or at the length of 2 would leave one part empty, and the range from 1 to 1 would
    // leave an empty middle part. These are refused like a position past the end.
    EXPECT_FALSE(item->split(0));
    EXPECT_FALSE(item->split(2));
    EXPECT_FALSE(item->split(1, 1));
    EXPECT_FALSE(item->split2(5));
    // split2 hands back the new second part, while the item it is called on keeps the first.
    auto second = item->split2(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(u8(item->getText()), "a");
    EXPECT_EQ(u8(second->getText()), "b");
    // Both halves come from the same Tj, so they keep its operator number, and one number can then
    // stand for more than one item.
    EXPECT_EQ(second->getOpeNo(), item->getOpeNo());
    // This item has no text and belongs to no element, so there is nothing to cut and nowhere to
    // put a second part.
    QXPDFEditTextItem loose;
    EXPECT_FALSE(loose.split(1));
}

TEST(TextItem, RemovingCharacters) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (xy) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto item = firstText(*content)->getItem(0);
    // The arguments are a start index and a count. A count of 0, a start at the end and a negative
    // start are refused and leave the two characters in place, as the next removal shows.
    EXPECT_FALSE(item->removeChars(0, 0));
    EXPECT_FALSE(item->removeChars(2, 1));
    EXPECT_FALSE(item->removeChars(-1, 1));
    ASSERT_TRUE(item->removeChars(0, 1));
    EXPECT_EQ(item->getNumChars(), 1);
    EXPECT_EQ(u8(item->getText()), "y");
    // Taking out the last character is allowed: the item stays, with no characters and an empty
    // string.
    ASSERT_TRUE(item->removeChars(0, 1));
    EXPECT_EQ(item->getNumChars(), 0);
    EXPECT_EQ(item->getString(), "");
}

TEST(TextItem, SettingTheMatrixTakesOutSizeAndScale) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (ab) Tj ET"));
    auto font = pageFont(doc, "F1", 12);
    for (float scale : {1.0f, 0.5f}) {
        auto ts = stateWith(font);
        ts->setHScale(scale);
        QXPtr<QXPDFEditTextItem> item(new QXPDFEditTextItem("ab", nullptr, ts, QXTransMatrix()));
        item->setTextMatrix(QXTransMatrix(12, 0, 0, 12, 72, 700), false);
        EXPECT_EQ(item->getTextMatrix(false), QXTransMatrix(12, 0, 0, 12, 72, 700));
        ASSERT_EQ(item->getOpeTextPos().size(), 1u);
        // The matrix set on the item includes font size and horizontal scale, but in the content
        // those are given by Tf and Tz. The written Tm must therefore leave them out: for a scale
        // of 0.5, a is 12 / (12 * 0.5) = 2 and d is 12 / 12 = 1. The cast relies on the one
        // positioning operator being a Tm.
        const auto tm = static_cast<QXPDFNS::QXPDFOperatorTextMatrix*>(item->getOpeTextPos()[0].get())->getMatrix();
        EXPECT_EQ(tm, QXTransMatrix(1 / scale, 0, 0, 1, 72, 700));
    }
}

TEST(TextItem, SyntheticBoldAndItalic) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::NonEmbeddedFont{.baseFont = "Arial", .extra = ""});
    // The descriptor of this font gives a FontWeight of 700, so it counts as bold already. That is
    // what makes the second case differ from the first, whose font has no descriptor.
    pdf.addFont("F2", testsupport::NonEmbeddedFont{.baseFont = "Arial,Bold",
                                                   .extra = "<< /FontDescriptor << /Type /FontDescriptor /FontName /Arial,Bold /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontWeight 700 >> >>"});
    pdf.addPage({.contents = {"BT /F1 14 Tf (x) Tj ET"}});
    auto doc = OpenedPdf::from(pdf);
    auto content = doc.page->beginContent();
    struct Case {
        const char* font;
        bool boldApplied;
    };
    for (const Case c : {Case{"F1", true}, Case{"F2", false}}) {
        // Both cases ask for bold and italic through the last two arguments, so the difference in
        // the result comes from the font and not from the request.
        QXPtr<QXPDFEditFont> font(new QXPDFEditFont(content->lookupFont(QXPDFNS::QXPDFName(c.font)), 14, true, true));
        QXPtr<QXPDFEditGraphicState> gs(new QXPDFEditGraphicState());
        gs->setFillColor(QXPtr<QXPDFEditColor>(new QXPDFEditColor(QXCommonNS::QXColor(255, 0, 0))));
        QXPtr<QXPDFEditTextItem> item(new QXPDFEditTextItem("x", gs, stateWith(font), QXTransMatrix(14, 0, 0, 14, 10, 10)));
        QXPtr<QXPDFEditText> text(new QXPDFEditText());
        text->appendItem(item, nullptr);
        auto ts = item->getTextState();
        if (c.boldApplied) {
            // Bold is imitated by filling and stroking, which is render mode 2. The stroke has to
            // take the fill colour, or the thickened edge would show in another one; with a red
            // fill the stroke is 0xFF0000.
            EXPECT_EQ(ts->getRenderMode(), 2);
            EXPECT_FLOAT_EQ(item->getGraphicState()->getLineWidth(), 0.4f);
            ASSERT_TRUE(item->getGraphicState()->getStrokeColor());
            EXPECT_EQ(item->getGraphicState()->getStrokeColor()->getColorValue()->getQXColor().getRGB(), 0xFF0000u);
        } else {
            EXPECT_EQ(ts->getRenderMode(), 0);
        }
        // Italic shears the Tm: [1 0 0.20943952 1 0 0] x M with M's size taken out.
        const auto tm = static_cast<QXPDFNS::QXPDFOperatorTextMatrix*>(item->getOpeTextPos()[0].get())->getMatrix();
        EXPECT_FLOAT_EQ(tm.c, 0.20943952f);
        // The shear acts around the glyph origin, so the item's x stays at 10.
        EXPECT_FLOAT_EQ(tm.e, 10 + 0.20943952f * 0);
    }
}

TEST(TextItem, KanaComposition) {
    struct Case {
        std::u16string in, out;
    };
    // A base and one voicing mark become a single character where Unicode has one. U+304B with the
    // semi-voiced mark has none and stays as two units. Three units with two marks stay as they
    // are too, where NFC would have composed the first pair.
    const Case cases[] = {
        {u"\u304B\u3099", u"\u304C"},
        {u"\u306F\u309A", u"\u3071"},
        {u"\u304B\u309A", u"\u304B\u309A"},
        {u"\u30A6\u3099", u"\u30F4"},
        {u"\u3046\u3099", u"\u3094"},
        {u"\u30EF\u3099", u"\u30F7"},
        {u"\u309D\u3099", u"\u309E"},
        {u"\u304B\u3099\u3099", u"\u304B\u3099\u3099"},
        {u"ab", u"ab"},
    };
    for (const auto& c : cases) {
        const UnicodeString in(c.in.data(), static_cast<int32_t>(c.in.size()));
        const UnicodeString out(c.out.data(), static_cast<int32_t>(c.out.size()));
        EXPECT_EQ(KanaComposition::compose(in), out);
    }
    // Through an item: a code that a font maps to the two units.
    testsupport::PdfBuilder pdf;
    // The single code 65 maps to two Unicode units, U+304B and the combining mark U+3099, so the
    // item has one character whose raw text is two units long.
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica", .toUnicode = {{65, "\xE3\x81\x8B\xE3\x82\x99"}}});
    pdf.addPage({.contents = {"BT /F1 12 Tf (A) Tj ET"}});
    auto doc = OpenedPdf::from(pdf);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    EXPECT_EQ(u8(firstText(*content)->getItem(0)->getText()), "\xE3\x81\x8C");
    EXPECT_EQ(u8(firstText(*content)->getItem(0)->getTextAtChar(0)), "\xE3\x81\x8C");
    // The index counts the font's codes and not Unicode units, so the item ends after character 0.
    EXPECT_THROW(firstText(*content)->getItem(0)->getTextAtChar(1), std::out_of_range);
}

// A new item whose font cannot show all its text is cut into runs, each with a font that can.
TEST(TextElement, FontRunsWithAJapaneseCIDFont) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    // With UniJIS-UCS2-H each character of the text is a two-byte code, which the byte counts
    // further down rely on.
    pdf.addFont("F2", testsupport::CidFont{.embed = false, .encoding = "UniJIS-UCS2-H", .baseFont = "IPAGothic"});
    pdf.addPage({.contents = {"BT /F1 1 Tf (x) Tj ET"}});
    auto doc = OpenedPdf::from(pdf);
    // The literal is cut before CD because C and D are hexadecimal digits and would otherwise be
    // read as part of the escape \xAC.
    const UnicodeString mixed = UnicodeString::fromUTF8("AB\xE6\x97\xA5\xE6\x9C\xAC"
                                                        "CD");
    // Helvetica shows A B C D but not the two kanji: three runs, the middle one in a new font.
    {
        auto ts = stateWith(pageFont(doc, "F1", 10));
        QXPtr<QXPDFEditText> text(new QXPDFEditText());
        // The document is passed here, where tests that stay within one font pass nullptr, since
        // the middle run gets a font that is not the one in the text state.
        text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem(mixed, nullptr, ts, QXTransMatrix(10, 0, 0, 10, 100, 700))), doc.doc.get());
        ASSERT_EQ(text->getItemCount(), 3);
        EXPECT_EQ(u8(text->getItem(1)->getText()), "\xE6\x97\xA5\xE6\x9C\xAC");
        auto runFont = text->getItem(1)->getFont();
        ASSERT_TRUE(runFont);
        EXPECT_NE(runFont->getQXPDFFont(), ts->getFont()->getQXPDFFont());
        EXPECT_TRUE(runFont->getAttrs()->isCIDFont());
        EXPECT_EQ(runFont->getAttrs()->getOrdering(), QXName("Japan1"));
        // Each run starts where the one before it ends.
        const double abWidth = (667 + 667) / 1000.0 * 10;
        // A and B take 13.34 at size 10, so the kanji start at 113.34. The two kanji are one em
        // wide each, which adds 20 and puts the third run at 133.34.
        EXPECT_NEAR(text->getItem(1)->getTextMatrix(false).e, 100 + abWidth, 1e-3);
        EXPECT_NEAR(text->getItem(2)->getTextMatrix(false).e, 100 + abWidth + 20, 1e-3);
        QXPtr<QXPDFEditContent> content(new QXPDFEditContent());
        content->appendElement(QXPtr<QXPDFEditElement>(text.get()));
        auto again = rewrite(doc, *content);
        auto t2 = firstText(*again.content);
        ASSERT_TRUE(t2);
        UnicodeString all;
        // The texts are joined before comparing, so the check holds however many items the parser
        // makes of the written runs.
        for (int i = 0; i < t2->getItemCount(); ++i) all += t2->getItem(i)->getText();
        EXPECT_EQ(all, mixed);
    }
    // A multi-byte CMap font that covers the text keeps one item, two bytes per character.
    {
        auto ts = stateWith(pageFont(doc, "F2", 10));
        QXPtr<QXPDFEditText> text(new QXPDFEditText());
        const UnicodeString japanese = UnicodeString::fromUTF8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
        text->appendItem(QXPtr<QXPDFEditTextItem>(new QXPDFEditTextItem(japanese, nullptr, ts, QXTransMatrix(10, 0, 0, 10, 100, 600))), doc.doc.get());
        ASSERT_EQ(text->getItemCount(), 1);
        EXPECT_EQ(text->getItem(0)->getString().size(), 6u);
        EXPECT_EQ(text->getItem(0)->getNumChars(), 3);
        EXPECT_EQ(text->getItem(0)->getText(), japanese);
        // The position is a character index: cutting after one character takes two bytes and
        // leaves four for the second item, which starts one em further on, at 100 + 10.
        ASSERT_TRUE(text->getItem(0)->split(1));
        EXPECT_EQ(text->getItem(1)->getString().size(), 4u);
        EXPECT_NEAR(text->getItem(1)->getTextMatrix(false).e, 110, 1e-3);
    }
}

TEST(TextElement, CopyPlacesItemsWithFontsAtSizeOne) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 2 Tc 72 700 Td (Hello) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto text = firstText(*content);
    ASSERT_TRUE(text);
    auto copied = text->copy(0x5, false);
    ASSERT_TRUE(copied);
    auto* t = static_cast<QXPDFEditText*>(copied.get());
    ASSERT_EQ(t->getItemCount(), 1);
    EXPECT_FLOAT_EQ(t->getItem(0)->getFont()->getFontSize(), 1);
    // At font size 1 the matrix carries the 12 and scales the spacing as well. Character spacing
    // is therefore divided by the size: 2 / 12 here, times 12 in the matrix, gives 2 on the page
    // again.
    EXPECT_FLOAT_EQ(t->getItem(0)->getTextState()->getCharSpacing(), 2.0f / 12);
    EXPECT_EQ(t->getItem(0)->getOpeNo(), text->getItem(0)->getOpeNo());
    // Written in place of the original, it draws the same.
    const auto before = effectOfPage(*doc.page);
    // The original has to go, or the string would be drawn twice. Its index is asked for at the
    // moment of removal, while the element is still in the content.
    content->removeElement(text->getIndexAtContent());
    content->appendElement(copied);
    doc.edit->setContent(content.get());
    const auto after = effectOfPage(*doc.reopened().page);
    ASSERT_EQ(after.size(), before.size());
    // Same place and size on the page, though the font is set at size 1.
    auto trm = [](const std::string& line) { return line.substr(line.find("trm"), line.find(" font") - line.find("trm")); };
    EXPECT_NE(trm(after[0]), trm(before[0])); // the matrix now carries the size
    auto copyDoc = doc.reopened();
    auto c2 = copyDoc.edit->getContent(0xFFFFFFFFu);
    // Index 5 is one past the last of the five glyphs, so this is the end of the string. An error
    // in the scaled widths or spacing would add up there.
    EXPECT_NEAR(firstText(*c2)->getItem(0)->getTextMatrixAtChar(5, false).e,
                text->getItem(0)->getTextMatrixAtChar(5, false).e, 1e-3);
}

// Two-byte codes of an embedded Japanese font, across and down the page.
TEST(TextItem, SplitKeepsPositionsInAJapaneseCIDFont) {
    const auto font = testsupport::japaneseFontPath();
    // The test needs a real font file to embed, so it is skipped where the machine has none.
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    // The first encoding sets glyphs across and the second one down the page, so the same split is
    // checked along both axes.
    for (const char* encoding : {"Identity-H", "Identity-V"}) {
        SCOPED_TRACE(encoding);
        // Identity encodings use codes that belong to the font file, so the string is encoded from
        // the file itself. The widths place the glyphs, and the toUnicode map lets getText return
        // the Japanese text.
        const auto encoded = testsupport::encodeIdentity(font, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99");
        testsupport::PdfBuilder pdf;
        pdf.addFont("J1", testsupport::CidFont{.file = font, .encoding = encoding, .widths = encoded.widths, .toUnicode = encoded.toUnicode});
        pdf.addPage({.contents = {"BT /J1 16 Tf 1 Tc 100 500 Td " + encoded.pdf() + " Tj ET"}});
        auto doc = OpenedPdf::from(pdf);
        auto content = doc.edit->getContent(0xFFFFFFFFu);
        auto text = firstText(*content);
        ASSERT_TRUE(text);
        auto item = text->getItem(0);
        ASSERT_EQ(item->getNumChars(), 5);
        const auto before = glyphMatrices(*text, false);
        // With two arguments the item is cut before characters 1 and 3, which leaves parts of 1, 2
        // and 2 characters. The middle part is two characters of two bytes each.
        ASSERT_TRUE(item->split(1, 3));
        ASSERT_EQ(text->getItemCount(), 3);
        EXPECT_EQ(u8(text->getItem(1)->getText()), "\xE6\x9C\xAC\xE8\xAA\x9E");
        EXPECT_EQ(text->getItem(1)->getString().size(), 4u);
        auto again = rewrite(doc, *content);
        auto t2 = firstText(*again.content);
        ASSERT_TRUE(t2);
        UnicodeString all;
        for (int k = 0; k < t2->getItemCount(); ++k) all += t2->getItem(k)->getText();
        EXPECT_EQ(u8(all), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99");
        expectSamePlaces(glyphMatrices(*t2, false), before);
    }
}

TEST(TextElement, MovedTextIsDrawnAtItsNewPlace) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto text = firstText(*content);
    for (int i = 0; i < text->getItemCount(); ++i) {
        auto item = text->getItem(i);
        QXTransMatrix m = item->getTextMatrix(false);
        m.e += 100;
        m.f -= 300;
        // Both items are moved one by one, because a position is set for an item and not for the
        // whole element.
        item->setTextMatrix(m, false);
    }
    doc.edit->setContent(content.get());
    const auto effect = effectOfPage(*doc.reopened().page);
    ASSERT_EQ(effect.size(), 2u);
    // The string Hello goes from (72, 700) to (172, 400), and World from y 686, which is 700 - 14,
    // to 386. The matrix has a scale of 1 because the size of 12 stays with the font.
    EXPECT_NE(effect[0].find("trm[1.0000 0.0000 0.0000 1.0000 172.0000 400.0000] font F1 12.0000"), std::string::npos)
        << effect[0];
    EXPECT_NE(effect[1].find("trm[1.0000 0.0000 0.0000 1.0000 172.0000 386.0000] font F1 12.0000"), std::string::npos)
        << effect[1];
    // Removed, the text is gone and the rest of the page is unchanged.
    auto again = doc.reopened();
    auto c2 = again.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(c2->removeElement(firstText(*c2)->getIndexAtContent()));
    // Removing the element leaves no operators at all, unlike removing its items, which keeps BT
    // and ET.
    EXPECT_EQ(operatorsOf(written(*c2)), std::vector<std::string>{});
}

TEST(TextItem, SetUpFromAShowOperatorAddsThePaintingColours) {
    QXPtr<QXPDFNS::QXPDFOperatorShowText> op(new QXPDFNS::QXPDFOperatorShowText(std::string_view("ab")));
    struct Case {
        int mode;
        bool fill, stroke;
    };
    // Mode 0 fills, 1 strokes, 2 does both and 3 paints nothing, so the colours added to the state
    // follow the mode.
    for (const Case c : {Case{3, false, false}, Case{2, true, true}, Case{0, true, false}, Case{1, false, true}}) {
        QXPtr<QXPDFEditGraphicState> given(new QXPDFEditGraphicState());
        QXPtr<QXPDFEditTextState> ts(new QXPDFEditTextState());
        ts->setRenderMode(c.mode);
        auto item = QXPDFEditTextItemImpl::fromOperator(op, given, ts, QXTransMatrix());
        // The given state gets the colours too, before the item copies it.
        EXPECT_EQ(static_cast<bool>(given->getFillColor()), c.fill) << c.mode;
        EXPECT_EQ(static_cast<bool>(given->getStrokeColor()), c.stroke) << c.mode;
        EXPECT_EQ(static_cast<bool>(item->getGraphicState()->getFillColor()), c.fill);
        // The item works on a state object of its own, so the caller's one is not tied to the
        // item.
        EXPECT_NE(item->getGraphicState(), given);
        // Without a state: a new one whose colours are known but not written.
        auto bare = QXPDFEditTextItemImpl::fromOperator(op, nullptr, ts, QXTransMatrix());
        EXPECT_EQ(static_cast<bool>(bare->getGraphicState()->getFillColor()), c.fill);
        // Without a given state the colours are there to be asked for, but no write flag is set,
        // so the item does not claim them as something to be written.
        EXPECT_EQ(bare->getGraphicState()->getImplObject()->writeFlags, 0u);
    }
}

TEST(TextItem, CloneMeasuresLikeItsSource) {
    testsupport::PdfBuilder pdf;
    pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    // The form doubles its content and the page moves it by (100, 100), so coordinates inside the
    // form differ clearly from those on the page.
    pdf.addForm("Fm1", testsupport::Form{.content = "BT /F1 10 Tf 5 5 Td (inside) Tj ET", .bbox = {0, 0, 200, 50}, .matrix = std::array<double, 6>{2, 0, 0, 2, 0, 0}});
    pdf.addPage({.contents = {"q 1 0 0 1 100 100 cm /Fm1 Do Q"}});
    auto doc = OpenedPdf::from(pdf);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    QXPtr<QXPDFEditForm> form(content->getElement(0));
    ASSERT_TRUE(form);
    auto nested = form->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(nested);
    auto text = firstText(*nested);
    ASSERT_TRUE(text);
    auto item = text->getItem(0);
    auto clone = item->clone();
    EXPECT_EQ(text->getItemCount(), 1);
    // The clone is not added to the element, whose item count stays at 1, but it keeps the same
    // owner. Through the owner it reaches the matrices of the form and the page, and so gives the
    // same page quadrilateral.
    EXPECT_EQ(clone->getImplObject()->owner, item->getImplObject()->owner);
    EXPECT_EQ(clone->getQuadPoint(true), item->getQuadPoint(true));
    // On the page: the form's matrix (2x) and its placement at (100, 100).
    const auto page = item->getTextMatrix(true);
    // The text starts at x 5 in the form: 5 * 2 + 100 = 110. The size of 10 is doubled to 20.
    EXPECT_FLOAT_EQ(page.e, 110);
    EXPECT_FLOAT_EQ(page.a, 20);
    EXPECT_NE(item->getQuadPoint(true), item->getQuadPoint(false));
}

TEST(TextItem, RemovingCharactersOfATJKeepsTheAdjustments) {
    auto doc = OpenedPdf::from(helvetica("BT /F1 10 Tf 100 600 Td [(AB) -500 (CD)] TJ ET"));
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    auto item = firstText(*content)->getItem(0);
    ASSERT_EQ(item->getNumChars(), 4);
    // The distance from B to C is the width of B, 6.67 at size 10, plus 5 from the adjustment of
    // -500.
    const float gapBefore = item->getTextMatrixAtChar(2, false).e - item->getTextMatrixAtChar(1, false).e;
    ASSERT_TRUE(item->removeChars(0, 1));
    EXPECT_TRUE(item->isTJ());
    EXPECT_EQ(u8(item->getText()), "BCD");
    // With A gone, B and C are characters 0 and 1. Their distance has to be the same as before,
    // which shows that the adjustment between the two strings was kept.
    EXPECT_NEAR(item->getTextMatrixAtChar(1, false).e - item->getTextMatrixAtChar(0, false).e, gapBefore, 1e-3);
    // The whole second string and its adjustment.
    ASSERT_TRUE(item->removeChars(1, 2));
    EXPECT_EQ(u8(item->getText()), "B");
}

TEST(TextItem, ACloneOutlivesItsTextElement) {
    // Declared outside the block, so it is still held when the document, the content and the text
    // element made inside are released.
    QXPtr<QXPDFEditTextItem> clone;
    {
        auto doc = OpenedPdf::from(helvetica("BT /F1 12 Tf 72 700 Td (Hello) Tj ET"));
        auto content = doc.edit->getContent(0xFFFFFFFFu);
        clone = firstText(*content)->getItem(0)->clone();
        // Adopted by another element and given back: it follows its new owner.
        QXPtr<QXPDFEditText> other(new QXPDFEditText());
        auto second = firstText(*content)->getItem(0)->clone();
        other->appendItem(second, nullptr);
        // Appending sets the owner to the new element, even though the clone was made from an item
        // of another one.
        EXPECT_EQ(second->getImplObject()->owner, other->getTextImpl());
    }
    // The element is gone: the clone measures on its own.
    EXPECT_EQ(clone->getImplObject()->owner, nullptr);
    // With no owner there is no form or page matrix to apply, so both calls give the item's own
    // matrix.
    EXPECT_EQ(clone->getTextMatrix(true), clone->getTextMatrix(false));
}
