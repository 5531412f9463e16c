// Colours, graphics states and text states: their flag words and the operators they write.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditExtGState.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditTextState.h"
#include "QXPDFEditColorImpl.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditTextStateImpl.h"

using namespace QXPDFEditNS;
using namespace core_test;
using QXCommonNS::QXColor;
using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFName;
using E = QXPDFNS::QXPDFNameEnum;

namespace {

// The operators a colour writes for the fill (1) or the stroke (8).
std::string colourText(QXPDFEditColor& c, int which) {
    // A new content object for each call, so the returned text holds only what this colour wrote.
    QXPDFNS::QXPDFContent out;
    implOf(&c)->writeOperators(out, which);
    return out.getAppendedContent();
}

// Fills the colour through its implementation object, setting only family and components. The
// resource name, the operand name and the mark for an explicit colour space operator stay at their
// defaults, and a test sets them itself when it needs them.
QXPtr<QXPDFEditColor> colour(const QXPDFName& family, std::vector<float> components) {
    QXPtr<QXPDFEditColor> c(new QXPDFEditColor);
    implOf(c.get())->space()->family = family;
    implOf(c.get())->value()->components = std::move(components);
    return c;
}

TEST(QuilletColour, OperatorsByFamilyAndName) {
    auto rgb = colour(QXPDFName(E::DeviceRGB), {1, 0, 0});
    EXPECT_EQ(colourText(*rgb, 1), "1 0 0 rg\n");
    EXPECT_EQ(colourText(*rgb, 8), "1 0 0 RG\n");
    // A space marked as chosen by an operator is named again with cs and its components follow
    // with sc, although the short rg would give the same colour.
    implOf(rgb.get())->space()->fromOperator = true;
    implOf(rgb.get())->space()->operandName = QXName("DeviceRGB");
    EXPECT_EQ(colourText(*rgb, 1), "/DeviceRGB cs\n1 0 0 sc\n");
    // With no family, three components are taken as DeviceRGB and the space is written out.
    auto bare = colour(QXPDFName(), {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(colourText(*bare, 1), "/DeviceRGB cs\n0.1 0.2 0.3 sc\n");
    // Two components match no device space, so no space is named and only the components are
    // written.
    auto two = colour(QXPDFName(), {0.1f, 0.2f});
    EXPECT_EQ(colourText(*two, 1), "0.1 0.2 sc\n");
    auto iccb = colour(QXPDFName(E::ICCBased), {0.5f});
    EXPECT_EQ(colourText(*iccb, 8), "0.5 SCN\n");
    // Components that do not fit a device family are written with the operator of their count.
    auto misfit = colour(QXPDFName(E::DeviceCMYK), {0.5f});
    EXPECT_EQ(colourText(*misfit, 1), "0.5 g\n");
}

// A colour made from a QXColor has no components of its own, so by itself it writes nothing.
// Putting it into a graphics state works them out from the colour.
TEST(QuilletColour, DeviceColourGetsComponentsInAState) {
    QXPtr<QXPDFEditColor> c(new QXPDFEditColor(QXColor(51, 102, 153)));
    EXPECT_EQ(colourText(*c, 1), "");
    EXPECT_EQ(c->getColorValue()->getQXColor().getRGB(), QXColor(51, 102, 153).getRGB());
    QXPDFEditGraphicState gs;
    // The components appear in the caller's own object, not just in a copy held by the state.
    gs.setFillColor(c);
    ASSERT_EQ(c->getColorValue()->getColorValue().size(), 3u);
    // 51 / 255 is 0.2 and 153 / 255 is 0.6; the middle value, 102 / 255 = 0.4, shows in the
    // serialized text below.
    EXPECT_FLOAT_EQ(c->getColorValue()->getColorValue()[0], 0.2f);
    EXPECT_FLOAT_EQ(c->getColorValue()->getColorValue()[2], 0.6f);
    EXPECT_EQ(gs.serialize(false), "0.2 0.4 0.6 rg\n");
    // The same device colour in a CMYK space gets no components.
    QXPtr<QXPDFEditColor> cmyk(new QXPDFEditColor(QXColor(51, 102, 153)));
    implOf(cmyk.get())->space()->family = QXPDFName(E::DeviceCMYK);
    gs.setStrokeColor(cmyk);
    EXPECT_TRUE(cmyk->getColorValue()->getColorValue().empty());
}

TEST(QuilletColour, ConversionEqualityAndBaseComponents) {
    QXPDFEditColorValue value;
    // The value starts with a PDF colour but no converted one; the first getQXColor call converts
    // it and sets colorCached.
    value.getImplObject()->pdfColor = QXPtr<QXPDFNS::QXPDFColor>(new QXPDFNS::QXPDFColor(QXColor(51, 102, 153)));
    const QXColor qc = value.getQXColor();
    EXPECT_NEAR(qc.getComponent(0), 0.2, 1e-6);
    EXPECT_NEAR(qc.getComponent(2), 0.6, 1e-6);
    EXPECT_TRUE(value.getImplObject()->colorCached);
    EXPECT_EQ(QXPDFEditColorValue().getQXColor().getRGB(), 0u); // no PDF colour: black

    QXPDFEditColorSpace indexed{QXPDFName(E::Indexed)};
    indexed.setBaseColorSpaceName(QXPDFName(E::DeviceCMYK));
    EXPECT_EQ(indexed.getBaseNumComps(), 4);
    indexed.setBaseColorSpaceName(QXPDFName(E::Lab));
    EXPECT_EQ(indexed.getBaseNumComps(), 0);

    auto a = colour(QXPDFName(E::DeviceRGB), {1, 0, 0});
    auto b = colour(QXPDFName(E::DeviceRGB), {1, 0, 0});
    EXPECT_TRUE(a->isSameColor(*b));
    // Family and components still match here. The differing resource names alone make the colours
    // unequal, since two names may stand for two spaces.
    implOf(a.get())->space()->resourceName = QXName("CS0");
    implOf(b.get())->space()->resourceName = QXName("CS1");
    EXPECT_FALSE(a->isSameColor(*b));
    // With no components there is nothing to compare by value: the colour equals itself, but not a
    // copy of it.
    auto empty = colour(QXPDFName(E::DeviceRGB), {});
    QXPDFEditColor copy(*empty);
    EXPECT_TRUE(empty->isSameColor(*empty));
    EXPECT_FALSE(empty->isSameColor(copy));
    // A copy is deep.
    QXPDFEditColor deep(*a);
    implOf(&deep)->value()->components[0] = 0;
    EXPECT_EQ(a->getColorValue()->getColorValue()[0], 1.0f);
}

// The getters answer with the PDF default values while no flag is set, and serialize goes by the
// flags and not by the values, so a fresh state writes nothing.
TEST(QuilletGraphicState, FreshStateAndFullWrites) {
    QXPDFEditGraphicState gs;
    EXPECT_EQ(gs.getSetFlags(), 0u);
    EXPECT_EQ(gs.getLineWidth(), 1.0f);
    EXPECT_EQ(gs.getMiterLimit(), 10.0f);
    EXPECT_EQ(gs.getFlatness(), 0.0f);
    EXPECT_EQ(gs.getRenderingIntent(), QXName("RelativeColorimetric"));
    EXPECT_FALSE(gs.getFillColor());
    EXPECT_EQ(gs.serialize(false), "");
    // Setting the flag alone is enough to give the state a fill colour, black, which is then
    // written.
    gs.setSetFlags(GS_FillColor);
    ASSERT_TRUE(gs.getFillColor());
    EXPECT_EQ(gs.serialize(false), "0 g\n");

    QXPDFEditGraphicState lines;
    lines.setLineWidth(2);
    lines.setLineCap(1);
    EXPECT_EQ(lines.serialize(false), "2 w 1 J\n");
    lines.setFlatness(3);
    lines.setRenderingIntent(QXName("Perceptual"));
    // The line parameters share one line, while flatness and intent each end their own. In this
    // full write flatness comes before the intent.
    EXPECT_EQ(lines.serialize(false), "2 w 1 J\n3 i\n/Perceptual ri\n");
    lines.setLineCap(-7); // stored as given
    EXPECT_EQ(lines.getLineCap(), -7);
}

// Writing the difference to an earlier state uses the opposite order from serialize: the intent
// comes first. Both fields differ between the two states, so both are written.
TEST(QuilletGraphicState, RelativeWriteOrdersIntentBeforeFlatness) {
    QXPDFEditGraphicState before, next;
    before.setFlatness(1);
    before.setRenderingIntent(QXName("Perceptual"));
    next.setFlatness(2);
    next.setRenderingIntent(QXName("Saturation"));
    QXPtr<QXPDFNS::QXPDFContent> out(new QXPDFNS::QXPDFContent);
    // The context writes into out, which is why the result can be read from out afterwards.
    QXPDFEditContent ctx(out);
    implOf(&next)->writeStateDifferences(ctx.getImpl(), next.getSetFlags(), *implOf(&before), true);
    EXPECT_EQ(out->getAppendedContent(), "/Saturation ri\n2 i\n");
}

// Entries are matched by resource name. Adding a2 replaces the first GSa at its old place, so the
// count stays 2 and index 0 now has the opacity 0.5.
TEST(QuilletGraphicState, ExtGStatesInPlaceAndMovedToTheEnd) {
    QXPtr<QXPDFEditExtGState> a1(new QXPDFEditExtGState(QXName("GSa")));
    QXPtr<QXPDFEditExtGState> b(new QXPDFEditExtGState(QXName("GSb")));
    QXPtr<QXPDFEditExtGState> a2(new QXPDFEditExtGState(QXName("GSa")));
    a2->setOpacityFill(0.5f);
    QXPDFEditGraphicState gs;
    gs.setExtGState(a1);
    gs.setExtGState(b);
    gs.setExtGState(a2);
    ASSERT_EQ(gs.getExtGStateCount(), 2);
    EXPECT_EQ(gs.getExtGState(0)->getResourceName(), QXName("GSa"));
    EXPECT_EQ(gs.getExtGState(0)->getOpacityFill(), 0.5f);
    EXPECT_NE(gs.getExtGState(0).get(), a2.get()); // a copy
    EXPECT_EQ(implOf(&gs)->extGStateNames.size(), 2u);
    // With true the entry of that name goes to the end instead of keeping its place. The getter
    // without an index then gives GSa, and index 2 is still out of range, so nothing was added
    // twice.
    implOf(&gs)->addExtGState(a1, true);
    EXPECT_EQ(gs.getExtGState()->getResourceName(), QXName("GSa"));
    EXPECT_EQ(implOf(&gs)->extGStateNames.back(), QXName("GSa"));
    // An index past the end or below zero gives a null pointer.
    EXPECT_FALSE(gs.getExtGState(2));
    EXPECT_FALSE(gs.getExtGState(-1));
}

// The gs operator can only name an entry of the page's resources, so writing an unnamed state has
// to choose a name, store the dictionary under it and use that same name in the content.
TEST(QuilletGraphicState, UnnamedExtGStateGetsANameOfThePage) {
    EditDoc d = EditDoc::open(pageWith("0 0 5 5 re f").bytes());
    QXPtr<QXPDFNS::QXPDFContent> out(new QXPDFNS::QXPDFContent(d.page.get()));
    QXPDFEditContent ctx(out);
    // The context is built by hand here, so it must be told which page it writes for.
    ctx.getImpl()->page = d.edit->getImplObject();
    QXPDFEditGraphicState gs;
    // Only the flag is set and no ExtGState is supplied; after the write the state holds one.
    gs.setSetFlags(GS_ExtGState);
    implOf(&gs)->writeState(ctx.getImpl(), GS_ExtGState, 0xFFFFFFFFu);
    ASSERT_EQ(gs.getExtGStateCount(), 1);
    const QXName name = gs.getExtGState()->getResourceName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(out->getAppendedContent(), "/" + QXPDFName::fromQXName(name).getText() + " gs\n");
    auto dict = d.page->getResource()->getKey(QXPDFName("ExtGState"))->getKey(QXPDFName::fromQXName(name));
    ASSERT_TRUE(dict);
    // The stored dictionary spells out default values: opacity 1 and overprint mode 0.
    EXPECT_EQ(dict->getKey(QXPDFName("CA"))->getNumber(), 1.0);
    EXPECT_EQ(dict->getKey(QXPDFName("OPM"))->getNumber(), 0.0);
}

TEST(QuilletGraphicState, ChangedExtGStateIsWrittenUnderANewName) {
    // A page whose GS1 is used twice: changing one use leaves the other as it was.
    testsupport::Resources r;
    r.extGState("GS1", "<< /Type /ExtGState /ca 0.5 >>");
    // One gs serves both rectangles, so the two elements begin with the same opacity of 0.5.
    const std::string original = pageWith("/GS1 gs 0 0 10 10 re f 20 20 10 10 re f", r).bytes();
    EditDoc d = EditDoc::open(original);
    auto content = d.edit->getContent(0xFFFFFFFFu);
    ASSERT_EQ(content->getElementCount(), 2);
    QXPtr<QXPDFEditGraphicState> gs = content->getElement(1)->getGraphicState();
    // The change is made on a copy, which is then handed back through setExtGState.
    QXPtr<QXPDFEditExtGState> changed(new QXPDFEditExtGState(*gs->getExtGState()));
    changed->setOpacityFill(0.25f);
    // The state was fetched from the element and is changed in place, so it is not set on the
    // element again.
    gs->setExtGState(changed);
    d.edit->setContent(content.get());
    const std::string written = d.save();
    EXPECT_EQ(checkWithQpdf(written), "");
    auto trace = traceOf(written);
    ASSERT_EQ(trace.size(), 2u);
    // The fill opacity stands before the slash and the stroke opacity after it. GS1 gives only ca,
    // so the stroke stays at 1.
    EXPECT_NE(trace[0].find("alpha 0.500/1.000"), std::string::npos) << trace[0];
    EXPECT_NE(trace[1].find("alpha 0.250/1.000"), std::string::npos) << trace[1];
}

// Writing moves the pending flags aside: writeFlags loses its field bits and savedWriteFlags keeps
// them. The next setter brings them back together with its own, so width and join are pending
// again along with the cap.
TEST(QuilletGraphicState, PendingWritesSaveAndFoldTheirFlags) {
    QXPtr<QXPDFNS::QXPDFContent> out(new QXPDFNS::QXPDFContent);
    QXPDFEditContent ctx(out);
    QXPDFEditGraphicState gs;
    gs.setLineWidth(2);
    gs.setLineJoin(1);
    QXPDFEditGraphicStateImpl& g = *implOf(&gs);
    EXPECT_TRUE(g.writePending(ctx.getImpl(), true));
    EXPECT_EQ(g.writeFlags & GS_AllFields, 0u);
    EXPECT_EQ(g.savedWriteFlags, unsigned(GS_LineWidth | GS_LineJoin));
    gs.setLineCap(1);
    EXPECT_EQ(g.writeFlags, unsigned(GS_LineWidth | GS_LineJoin | GS_LineCap));
}

// A field counts as changed when the later state has set it and the earlier one has not, even if
// the values agree. Here both hold flatness 0, and the difference only goes away once the earlier
// state sets it too.
TEST(QuilletGraphicState, ChangesAndAssignment) {
    QXPDFEditGraphicState earlier, next;
    implOf(&next)->flatness = 0;
    next.setFlatness(0);
    EXPECT_EQ(implOf(&earlier)->getChangedFlags(*implOf(&next), false), unsigned(GS_Flatness));
    earlier.setFlatness(0);
    EXPECT_EQ(implOf(&earlier)->getChangedFlags(*implOf(&next), false), 0u);

    QXPDFEditGraphicState target;
    target.setFillColor(QXPtr<QXPDFEditColor>(new QXPDFEditColor(QXColor(1.0))));
    target.setExtGState(QXPtr<QXPDFEditExtGState>(new QXPDFEditExtGState(QXName("A"))));
    target.setExtGState(QXPtr<QXPDFEditExtGState>(new QXPDFEditExtGState(QXName("B"))));
    QXPDFEditGraphicState source;
    source.setExtGState(QXPtr<QXPDFEditExtGState>(new QXPDFEditExtGState(QXName("C"))));
    // Keeps the pointer, so the check after the assignment can tell the same object from an equal
    // one.
    QXPtr<QXPDFEditColor> kept = target.getFillColor();
    // Assignment treats the fields differently. The source has no fill colour, so the target keeps
    // its own, but the ExtGState list is replaced and not merged: A and B give way to a copy of C.
    target = source;
    EXPECT_EQ(target.getFillColor(), kept);
    ASSERT_EQ(target.getExtGStateCount(), 1);
    EXPECT_EQ(target.getExtGState()->getResourceName(), QXName("C"));
    EXPECT_NE(target.getExtGState().get(), source.getExtGState().get());
}

TEST(QuilletTextState, FreshStateAndFullWrite) {
    QXPDFEditTextState ts;
    EXPECT_EQ(ts.getCharSpacing(), 0.0f);
    EXPECT_EQ(ts.getHScale(), 1.0f);
    EXPECT_FALSE(ts.getFont());
    EXPECT_EQ(ts.serialize(), "");
    // Even with all flags set no Tf is written, because there is no font. The horizontal scale is
    // held as a fraction and written as a percentage, so 1 becomes 100 Tz.
    ts.setSetFlags(0xFFFFFFFFu);
    EXPECT_EQ(ts.serialize(), "0 Tc 0 Tw 100 Tz 0 TL 0 Tr 0 Ts\n");
}

TEST(QuilletTextState, ChangedFlagsAndFonts) {
    QXPDFEditTextState a, b;
    a.setCharSpacing(2);
    b.setCharSpacing(2);
    EXPECT_EQ(implOf(&a)->getChangedFlags(nullptr, *implOf(&b)), 0u);
    b.setCharSpacing(3);
    EXPECT_EQ(implOf(&a)->getChangedFlags(nullptr, *implOf(&b)), unsigned(TS_CharSpacing));

    QXPtr<QXPDFEditFont> f1(new QXPDFEditFont), f2(new QXPDFEditFont);
    f1->setResourceName(QXName("F1"));
    // A separate font object with the same resource name. Fonts are compared by name and size and
    // not by address, so changing between the two needs no new Tf.
    f2->setResourceName(QXName("F1"));
    QXPDFEditTextState x, y;
    x.setFont(f1);
    y.setFont(f1);
    EXPECT_EQ(implOf(&x)->getChangedFlags(nullptr, *implOf(&y)) & TS_Font, 0u);
    y.setFont(f2); // another object, same name and size
    EXPECT_EQ(implOf(&x)->getChangedFlags(nullptr, *implOf(&y)) & TS_Font, 0u);
    // Going from no font to a font always counts as a change.
    QXPDFEditTextState none;
    EXPECT_EQ(implOf(&none)->getChangedFlags(nullptr, *implOf(&y)) & TS_Font, unsigned(TS_Font));
}

// savedWriteFlags records what was written and belongs to one object. A copy starts with it
// cleared, and assignment takes over the values but leaves the target's own record alone.
TEST(QuilletTextState, SavedFlagsOnCopyAndAssignment) {
    QXPDFEditTextState ts;
    ts.setLeading(12);
    QXPtr<QXPDFNS::QXPDFContent> out(new QXPDFNS::QXPDFContent);
    QXPDFEditContent ctx(out);
    implOf(&ts)->writeState(ctx.getImpl(), 0xFFFFFFFFu);
    EXPECT_EQ(out->getAppendedContent(), "12 TL\n");
    EXPECT_NE(implOf(&ts)->savedWriteFlags, 0u);
    QXPDFEditTextState copy(ts);
    EXPECT_EQ(implOf(&copy)->savedWriteFlags, 0u);
    QXPDFEditTextState assigned;
    // A mark that the source does not carry, so the check below can tell keeping the flags from
    // copying them.
    implOf(&assigned)->savedWriteFlags = TS_Rise;
    assigned = ts;
    EXPECT_EQ(implOf(&assigned)->savedWriteFlags, unsigned(TS_Rise));
    EXPECT_EQ(assigned.getLeading(), 12.0f);
}

} // namespace
