// The writing side: operator constructors and serialisation, contents written back to pages and
// forms, resources and new names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "TestUtil.h"
#include "testsupport/QpdfCheck.h"
#include "testsupport/TempDir.h"
#include "testsupport/TrailerDamage.h"

using namespace qxpdftest;
using QXCommonNS::QXTransMatrix;
using testsupport::PdfBuilder;

TEST(QXPDFWriting, OperatorsSerialiseAsContentSyntax) {
    auto dict = QXPDFObject::newDictionary();
    dict->setKey(QXPDFName(std::string_view("MCID")), *QXPDFObject::newInteger(3));
    struct Case {
        QXPtr<QXPDFOperator> op;
        std::string text;
    };
    // The space in "Sh 1" is written as #20, so /Sh#201 is #20 followed by the digit 1;
    // parentheses and backslashes in a string each gain a backslash. The first bool of the colour
    // operators chooses stroking: true gives CS, SC and G, false gives scn, rg and k. In the TJ
    // pairs the number stands before its string and a 0 is not written, so {0, A}, {-120, B}
    // becomes [(A) -120 (B)].
    const Case cases[] = {
        {new QXPDFOperatorConcatenateMatrix(QXTransMatrix(1, 0, 0, 1, 10.5f, -3)), "1 0 0 1 10.5 -3 cm"},
        {new QXPDFOperatorTextMatrix(QXTransMatrix(12, 0, 0, 12, 0.25f, 700)), "12 0 0 12 0.25 700 Tm"},
        {new QXPDFOperatorTextFont(QXPDFName(std::string_view("F1")), 9.5f), "/F1 9.5 Tf"},
        {new QXPDFOperatorXObjectImage(QXPDFName(std::string_view("Im1"))), "/Im1 Do"},
        {new QXPDFOperatorShadingPattern(QXPDFName(std::string_view("Sh 1"))), "/Sh#201 sh"},
        {new QXPDFOperatorBeginMarkedContent(QXPDFName(std::string_view("Span"))), "/Span BMC"},
        {new QXPDFOperatorBeginMarkedContentProperty(QXPDFName(std::string_view("P")), QXPDFName(std::string_view("MC0"))),
         "/P /MC0 BDC"},
        {new QXPDFOperatorBeginMarkedContentProperty(QXPDFName(std::string_view("P")), *dict), "/P << /MCID 3 >> BDC"},
        {new QXPDFOperatorColorSpace(true, QXPDFName(QXPDFNameEnum::DeviceRGB)), "/DeviceRGB CS"},
        {new QXPDFOperatorColor(false, true, {0.5f}, QXPDFName(std::string_view("P1"))), "0.5 /P1 scn"},
        {new QXPDFOperatorColor(true, false, {0, 1, 0.125f}), "0 1 0.125 SC"},
        {new QXPDFOperatorDeviceColor(false, std::vector<float>{1, 0, 0}), "1 0 0 rg"},
        {new QXPDFOperatorDeviceColor(true, QXCommonNS::QXColor(0.5)), "0.5 G"},
        {new QXPDFOperatorDeviceColor(false, QXCommonNS::QXColor::fromCMYK(0, 0, 0, 1)), "0 0 0 1 k"},
        {new QXPDFOperatorLineWidth(2.25f), "2.25 w"},
        {new QXPDFOperatorDashPattern(QXPDFDashPattern({3, 1}, 0)), "[3 1] 0 d"},
        {new QXPDFOperatorGraphicState(QXPDFName(std::string_view("GS1"))), "/GS1 gs"},
        {new QXPDFOperatorRectangle(0, 0, 100, 50.5f), "0 0 100 50.5 re"},
        {new QXPDFOperatorPathPainting(QXPDFNameEnum::fStar), "f*"},
        {new QXPDFOperatorClip(true), "W*"},
        {new QXPDFOperatorShowText(std::string_view("a(b)\\")), "(a\\(b\\)\\\\) Tj"},
        {new QXPDFOperatorShowText2(std::vector<std::pair<float, std::string>>{{0, "A"}, {-120, "B"}}), "[(A) -120 (B)] TJ"},
        {new QXPDFOperatorSaveState(), "q"},
        {new QXPDFOperatorRestoreState(), "Q"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.op->serialize(), k.text);
        EXPECT_EQ(k.op->clone()->serialize(), k.text);
        // The number is an operator's place in the content it was read from; one built directly
        // has no such place and answers 0.
        EXPECT_EQ(k.op->getOperatorNo(), 0);
    }
}

TEST(QXPDFWriting, ReadOperatorsSerialiseToTheSameContent) {
    // The inline image is 2 by 1 samples of 8-bit grey, so its data is exactly the two bytes after
    // ID. The space after \x02 also ends the hex escape, which would otherwise take in the E of
    // EI.
    const std::string content =
        "q 1 0 0 1 5 5 cm /GS1 gs [3 1] 0 d 0.5 w BT /F1 12 Tf (x\\)y) Tj [<00ff> -5 (z)] TJ ET "
        "/P << /MCID 0 /ActualText (t) >> BDC 0 0 m 10 10 l S EMC "
        "BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI Q";
    PdfBuilder b;
    b.resources().extGState("GS1", "<< /LW 2 >>");
    b.addFont("F1", testsupport::StandardFont{});
    QXPtr<QXPDF> pdf;
    auto c = pageContent(b, content, &pdf);
    std::string written;
    for (auto& op : readAll(*c)) {
        // Keeping EI as well would end the image twice in the rewritten content.
        if (op->getOperatorEnum() == QXPDFNameEnum::EI) continue; // written by ID
        written += op->serialize() + "\n";
    }
    QXPtr<QXPDFContent> again(new QXPDFContent(written, pdf->getPage(1)->getResource()));
    // The page's content is begun afresh, because c has already been read to its end.
    QXPtr<QXPDFContent> first = pdf->getPage(1)->beginContent();
    auto a = readAll(*first), b2 = readAll(*again);
    // Equal sizes also show that the ID text alone brings back both ID and EI. The loop below
    // indexes both lists by the size of the first, so a difference has to stop the test here.
    ASSERT_EQ(a.size(), b2.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->serialize(), b2[i]->serialize());
        EXPECT_EQ(a[i]->getOperatorNo(), b2[i]->getOperatorNo());
    }
}

// Numbers read from a content are written as the same doubles, also those a float holds exactly
// (whose float text would be shorter and read back as another double).
TEST(QXPDFWriting, ReadNumbersAreWrittenAsTheSameDoubles) {
    // 1102.53125 is 1102 + 17/32, which a float holds exactly. Floats there lie 1/8192 apart, so
    // 1102.5312 would be enough to identify it as a float, but that text reads back as a different
    // double. Trailing zeros carry no value and go: 0.240000000 becomes 0.24.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1102.53125 -10012.2656 Td", "1102.53125 -10012.2656 Td"},
        {"0.240000000 0 0 -0.240000000 10.0800000 831.920000 cm", "0.24 0 0 -0.24 10.08 831.92 cm"},
        {"308.421875 0.5 m", "308.421875 0.5 m"},
        {"[(a) -2726.5 (b)] TJ", "[(a) -2726.5 (b)] TJ"},
    };
    for (const auto& k : cases) {
        // None of these operators names a resource, so the content can be read without a resource
        // dictionary.
        QXPtr<QXPDFContent> c(new QXPDFContent(k.in, nullptr));
        QXPtr<QXPDFOperator> op = c->nextOperator(OC_All);
        ASSERT_TRUE(op) << k.in;
        EXPECT_EQ(op->serialize(), k.out);
    }
}

TEST(QXPDFWriting, AppendedContentCanBeReadBack) {
    PdfBuilder b;
    b.addPage({});
    auto pdf = openBuilt(b);
    QXPtr<QXPDFContent> c(new QXPDFContent(pdf->getPage(1).get()));
    c->append(QXPDFOperatorSaveState());
    c->append(QXPDFOperatorDeviceColor(true, std::vector<float>{1, 0, 0}));
    // With true the raw text is followed by a newline, as each appended operator is, so the next
    // operator cannot run into it.
    c->append("0 0 m 10 10 l S", true);
    c->append(QXPDFOperatorRestoreState());
    EXPECT_EQ(c->getAppendedContent(), "q\n1 0 0 RG\n0 0 m 10 10 l S\nQ\n");
    // Makes the appended text the content that nextOperator reads from here on.
    c->makeBufferFromAppendedContent();
    auto op = c->nextOperator(OC_PathPainting);
    ASSERT_TRUE(op);
    // The filter passes over q, RG, m and l, but they still count, so S is number 5.
    EXPECT_EQ(op->getOperatorNo(), 5);
    // The RG that was passed over has still acted on the graphics state: 1 0 0 gives 0xFF0000.
    EXPECT_EQ(c->getGraphicState()->getStrokeColor()->getRGB(), 0xFF0000u);
}

TEST(QXPDFWriting, PageContentIsReplacedOrExtendedAndSaved) {
    PdfBuilder b;
    b.addPage({.contents = {"0 0 10 10 re f"}});
    auto pdf = openBuilt(b);
    auto page = pdf->getPage(1);
    QXPtr<QXPDFContent> before(new QXPDFContent(page.get()));
    before->append("1 w", true);
    QXPtr<QXPDFContent> after(new QXPDFContent(page.get()));
    after->append("0 0 m S", true);
    // Position -1 puts the content after what the page has, and 0 puts it in front. The page then
    // reads "1 w", "0 0 10 10 re f", "0 0 m S", which makes the five operators w, re, f, m and S.
    ASSERT_TRUE(page->insertContent(after.get(), -1));
    ASSERT_TRUE(page->insertContent(before.get(), 0));
    std::ostringstream out;
    ASSERT_EQ(pdf->output(out), QXPDF_OK);
    auto saved = open(out.str());
    auto ops = readAll(*saved->getPage(1)->beginContent());
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0]->getOperatorEnum(), QXPDFNameEnum::w);
    EXPECT_EQ(ops[1]->getOperatorEnum(), QXPDFNameEnum::re);
    EXPECT_EQ(ops[4]->getOperatorEnum(), QXPDFNameEnum::S);
    // Operator numbers run on across the joined pieces instead of starting again in each.
    EXPECT_EQ(ops[4]->getOperatorNo(), 5);

    QXPtr<QXPDFContent> replacement(new QXPDFContent(page.get()));
    replacement->append("q Q", true);
    // Unlike insertContent this discards what the page had, so q and Q are the two operators left.
    // The change shows when the page is read again, without saving first.
    ASSERT_TRUE(page->setContent(replacement.get()));
    EXPECT_EQ(readAll(*page->beginContent()).size(), 2u);
}

// A file read by repairing it (its trailer without /Size, startxref without an offset) is
// written sound, and says it was repaired: a copy of its bytes would not be.
TEST(QXPDFWriting, ARepairedFileIsWrittenSound) {
    PdfBuilder b;
    b.addPage({.contents = {"0 0 10 10 re f"}});
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool repaired;
    };
    const Case cases[] = {
        {"sound", b.bytes(), false},
        {"without /Size", testsupport::damage::withoutTrailerSize(b.bytes()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        auto pdf = open(c.bytes, &result);
        ASSERT_EQ(result, QXPDF_OK);
        EXPECT_EQ(pdf->wasRepaired(), c.repaired);
        // qpdfCheck answers an empty text for a sound file. Checking the input too proves that the
        // damaged case really is damaged; otherwise the check of the written file would show
        // nothing about repairing.
        EXPECT_EQ(testsupport::qpdfCheck(dir.write("read.pdf", c.bytes)) != "", c.repaired);
        std::ostringstream out;
        ASSERT_EQ(pdf->output(out), QXPDF_OK);
        EXPECT_EQ(testsupport::qpdfCheck(dir.write("written.pdf", out.str())), "");
    }
}

TEST(QXPDFWriting, NewResourceNamesAndPrivateResources) {
    PdfBuilder b;
    // Both pages share one indirect resource dictionary.
    auto shared = b.object("<< /ExtGState << /GS1 << /CA 1 >> /GS2 << /CA 0.5 >> >> /XObject << /Im1 1 0 R >> >>");
    b.addPage({.extra = "<< /Resources " + testsupport::objRef(shared) + " >>"});
    b.addPage({.extra = "<< /Resources " + testsupport::objRef(shared) + " >>"});
    auto pdf = openBuilt(b);
    auto p1 = pdf->getPage(1), p2 = pdf->getPage(2);
    // New names continue after those present in their own category: GS1 and GS2 lead to GS3, Im1
    // leads to Im2, and with no fonts at all the numbering starts at F1.
    EXPECT_EQ(p1->getNewResourceName(QXPDFResourceExtGState).getText(), "GS3");
    EXPECT_EQ(p1->getNewResourceName(QXPDFResourceImage).getText(), "Im2");
    EXPECT_EQ(p1->getNewResourceName(QXPDFResourceFont).getText(), "F1");

    auto gs = QXPDFObject::newDictionary();
    gs->setKey(QXPDFName(std::string_view("ca")), *QXPDFObject::newReal(0.25));
    QXPtr<QXPDFContent> c(new QXPDFContent(p1.get()));
    // A taken name is not reused for another object.
    QXPDFName name = c->setResourceGS(*gs, QXPDFName(std::string_view("GS1")));
    EXPECT_EQ(name.getText(), "GS3");
    EXPECT_EQ(c->setResourceGS(*gs).getText(), "GS3"); // the same object keeps its name
    // The dictionaries are fetched after the entry was made. Page 1 has GS3 and page 2 does not,
    // so entering a resource through one page must not write into the dictionary both pages refer
    // to.
    auto r1 = p1->getResource(), r2 = p2->getResource();
    EXPECT_TRUE(p1->lookupDictionary(*p1->lookupDictionary(*r1, QXPDFName(QXPDFNameEnum::ExtGState)),
                                     QXPDFName(std::string_view("GS3"))));
    EXPECT_FALSE(p2->lookupDictionary(*p2->lookupDictionary(*r2, QXPDFName(QXPDFNameEnum::ExtGState)),
                                      QXPDFName(std::string_view("GS3"))));
    // An equal direct object proposed again under a taken name keeps its entry: the category
    // grows by the one entry added.
    for (int i = 0; i < 50; ++i) {
        // Each round builds a new object, so it can be matched by its value but not by identity.
        // GS1 holds /CA 1, a different state, and so cannot be the answer.
        auto again = QXPDFObject::newDictionary();
        again->setKey(QXPDFName(std::string_view("ca")), *QXPDFObject::newReal(0.25));
        EXPECT_EQ(c->setResourceGS(*again, QXPDFName(std::string_view("GS1"))).getText(), "GS3");
    }
    auto gsCategory = p1->lookupDictionary(*p1->getResource(), QXPDFName(QXPDFNameEnum::ExtGState));
    ASSERT_TRUE(gsCategory);
    // The three are GS1, GS2 and GS3, although setResourceGS has been called 52 times by now.
    EXPECT_EQ(gsCategory->getDictionarySize(), 3);
    // The new entry is usable by written content.
    c->append("/GS3 gs 0 0 m S", true);
    c->makeBufferFromAppendedContent();
    ASSERT_TRUE(c->nextOperator(OC_PathPainting));
    // The argument false asks for the non-stroking alpha, which is the /ca of the new entry; /CA
    // would be the stroking one.
    EXPECT_FLOAT_EQ(c->getGraphicState()->getAlphaConstant(false), 0.25f);

    // Colour spaces already present are found by their parameters.
    auto cs = QXPDFObject::newArray();
    cs->appendArrayItem(*QXPDFObject::newName(QXPDFName(QXPDFNameEnum::ICCBased)));
    // The page has no colour spaces yet, so the first name made is CS1.
    QXPDFName csName = c->setResourceCS(*cs);
    EXPECT_EQ(csName.getText(), "CS1");
    EXPECT_EQ(c->getResourceCS(*cs), csName);

    // Without a page the entries are kept for the caller.
    QXPtr<QXPDFContent> loose(new QXPDFContent());
    // Nothing holds X here, so the proposed name is used as it stands, unlike GS1 above.
    EXPECT_EQ(loose->setResourceGS(*gs, QXPDFName(std::string_view("X"))).getText(), "X");
    // The pending entries are grouped by category, in the same shape as a page's resource
    // dictionary.
    EXPECT_TRUE(loose->getPendingResources()->hasKey(QXPDFName(QXPDFNameEnum::ExtGState)));
}

// An indirect object entered again is found under the name that holds it now, also when the
// resources changed between two writes of one content.
TEST(QXPDFWriting, IndirectResourceFoundWhereItIsNow) {
    PdfBuilder b;
    auto state = b.object("<< /CA 0.5 >>");
    b.addPage({.extra = "<< /Resources << /ExtGState << /B " + testsupport::objRef(state) + " >> >> >>"});
    auto pdf = openBuilt(b);
    ASSERT_TRUE(pdf);
    auto page = pdf->getPage(1);
    auto category = page->lookupDictionary(*page->getResource(), QXPDFName(QXPDFNameEnum::ExtGState));
    ASSERT_TRUE(category);
    auto gs = category->getKey(QXPDFName(std::string_view("B")));
    // The rest of the test depends on gs being indirect, since it is then recognised by its object
    // and not by comparing values.
    ASSERT_TRUE(gs && gs->getObjectId().isIndirect());
    QXPtr<QXPDFContent> c(new QXPDFContent(page.get()));
    EXPECT_EQ(c->setResourceGS(*gs).getText(), "B");
    // A proposed name that already holds this very object does not count as taken.
    EXPECT_EQ(c->setResourceGS(*gs, QXPDFName(std::string_view("B"))).getText(), "B");
    // The entry is moved from B to A directly in the dictionary, without telling the content. An
    // answer remembered from the calls above would still say B, a name that no longer exists.
    category->setKey(QXPDFName(std::string_view("A")), *gs);
    category->eraseEntry(QXPDFName(std::string_view("B")));
    EXPECT_EQ(c->setResourceGS(*gs).getText(), "A");
    category->eraseEntry(QXPDFName(std::string_view("A")));
    // With the object under no name at all, it is entered anew, and the proposed C is free.
    EXPECT_EQ(c->setResourceGS(*gs, QXPDFName(std::string_view("C"))).getText(), "C");
    EXPECT_EQ(c->setResourceGS(*gs).getText(), "C");
    // Five calls have left the single entry C. It is seen through the category fetched at the
    // start, so the content has to add to that dictionary and not to a copy of it.
    EXPECT_EQ(category->getDictionarySize(), 1);
}

TEST(QXPDFWriting, NewFormWrittenAndDrawn) {
    PdfBuilder b;
    b.addPage({});
    auto pdf = openBuilt(b);
    auto page = pdf->getPage(1);
    QXPtr<QXPDFForm> form(new QXPDFForm(*pdf));
    ASSERT_TRUE(form->isForm());
    form->setBBox(QXPDFRect(0, 0, 20, 20));
    form->setMatrix(QXTransMatrix(1, 0, 0, 1, 5, 5));
    QXPtr<QXPDFContent> fc(new QXPDFContent(form.get()));
    fc->append("0 0 20 20 re f", true);
    ASSERT_TRUE(form->setContent(fc.get()));
    QXPtr<QXPDFContent> pc(new QXPDFContent(page.get()));
    // The page has no forms, so the first name is Fm1. The form has to be entered before the
    // operator below can name it.
    QXPDFName fm = pc->setResourceForm(*form);
    EXPECT_EQ(fm.getText(), "Fm1");
    pc->append(QXPDFOperatorXObject(fm));
    ASSERT_TRUE(page->setContent(pc.get()));
    std::ostringstream out;
    ASSERT_EQ(pdf->output(out), QXPDF_OK);
    auto saved = open(out.str());
    auto sp = saved->getPage(1);
    auto content = sp->beginContent();
    // The filter lets through form XObjects alone, which is what makes the conversion to the form
    // operator fit.
    auto op = QXPtr<QXPDFOperatorXObjectForm>(content->nextOperator(OC_XObjectForm));
    ASSERT_TRUE(op);
    // The page's content is passed as the outer one, so the form starts from the graphics state in
    // force at its Do.
    auto inner = sp->beginContent(op->getForm().get(), content.get());
    ASSERT_TRUE(inner->nextOperator(OC_PathPainting));
    // The page leaves the matrix at identity, so inside the form it is the form's own matrix, a
    // shift by (5, 5). The BBox below is in the form's own space and is not shifted.
    EXPECT_EQ(inner->getGraphicState()->getCTM(), QXTransMatrix(1, 0, 0, 1, 5, 5));
    EXPECT_EQ(op->getForm()->getBBox(), QXPDFRect(0, 0, 20, 20));
}

TEST(QXPDFWriting, NumbersReadAndWrittenBackKeepTheirValue) {
    // Shortest forms come back as the same text; longer forms settle after the first writing
    // and keep the value read.
    const std::vector<std::string> same = {"0.1234567", "-0.000001", "9007199254740994", "123456789.125",
                                           "100000000000000000000", "0.30000000000000004", "-2.5", "7"};
    // Above 2^53 = 9007199254740992 doubles lie 2 apart, so 9007199254740993.7 is read as
    // 9007199254740994. Above 2^55 they lie 8 apart, so -36028797018963971 is read as
    // -36028797018963968.
    const std::vector<std::string> longer = {"9007199254740993.7", "12345678901234567890.123456789",
                                             "0.100000000000000000000000001", "-36028797018963971"};
    std::string numbers;
    for (const auto& n : same) numbers += n + " ";
    for (const auto& n : longer) numbers += n + " ";
    // The same numbers go through both a property dictionary and a plain array operand.
    const std::string content = "/P << /A [" + numbers + "] >> DP [" + numbers + "] 0 d";
    PdfBuilder b;
    QXPtr<QXPDF> pdf;
    auto c = pageContent(b, content, &pdf);
    auto resources = pdf->getPage(1)->getResource();
    std::string text;
    std::vector<QXPDFOperand> values;
    for (auto& op : readAll(*c)) {
        text += op->serialize() + "\n";
        values.insert(values.end(), op->getOperands().begin(), op->getOperands().end());
    }
    std::string sameText;
    // The bracket stays open because the longer numbers follow in the same array. The space added
    // in the search ends the last number, so that 7 cannot match the start of a longer one.
    for (const auto& n : same) sameText += (sameText.empty() ? "[" : " ") + n;
    EXPECT_NE(text.find("/A " + sameText + " "), std::string::npos) << text;
    // The four operands are /P and the dictionary of DP, then the array and the 0 of d, which puts
    // the dictionary at index 1.
    ASSERT_EQ(values.size(), 4u);
    ASSERT_TRUE(values[1].find("A"));
    const auto& array = values[1].find("A")->getItems();
    ASSERT_EQ(array.size(), same.size() + longer.size());
    // The longer numbers come after the others in the array, hence the offset. They are compared
    // exactly with what strtod makes of the original text, so a difference in the last bit fails.
    for (size_t i = 0; i < longer.size(); ++i)
        EXPECT_EQ(array[same.size() + i].getNumber(), std::strtod(longer[i].c_str(), nullptr)) << longer[i];
    // Each further round gives the same text.
    for (int round = 0; round < 3; ++round) {
        QXPtr<QXPDFContent> again(new QXPDFContent(text, resources));
        std::string next;
        for (auto& op : readAll(*again)) next += op->serialize() + "\n";
        EXPECT_EQ(next, text);
        // A mismatch does not end the test, so the next round starts from the new text and shows
        // whether it goes on changing.
        text = next;
    }
}
