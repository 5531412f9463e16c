/*
 * Checks the image XObjects, form XObjects and resource dictionaries that PdfBuilder writes. Each
 * test builds one document, reopens it with QPDF and follows the resources of the first page to
 * the objects in question. Streams are compared either as stored or after decoding, depending on
 * whether the filter itself is under test. Forms that refer to each other are compared by object
 * number, since following their content would never end.
 */
#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "TestTools.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

namespace {

QPDFObjectHandle xobject(QPDF& pdf, const char* name) {
    return QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Resources").getKey("/XObject").getKey(name);
}

// Gives the bytes as stored, with the filters still applied, which is what the JPEG checks need.
std::string rawData(QPDFObjectHandle stream) {
    auto data = stream.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// Undoes general filters such as Flate but not DCTDecode, so it fits sample data and form content,
// not JPEG images.
std::string decodedData(QPDFObjectHandle stream) {
    auto data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

} // namespace

TEST(PdfBuilderImages, SampleLayoutsJpegAndMasks) {
    ts::PdfBuilder pdf;
    // The two masks are made with image, which gives back a reference without naming it in the
    // resources. They are reached only through the image that uses them.
    ts::Ref soft = pdf.image({.width = 4, .height = 4, .colorSpace = ts::ColorSpace::DeviceGray});
    ts::Ref stencil = pdf.image({.width = 4, .height = 4, .imageMask = true});
    pdf.addImage("Gray1", {.width = 10, .height = 3, .colorSpace = ts::ColorSpace::DeviceGray, .bitsPerComponent = 1});
    pdf.addImage("Rgb", {.width = 4, .height = 4, .softMask = soft, .stencilMask = stencil});
    pdf.addImage("Cmyk", {.width = 16, .height = 8, .colorSpace = ts::ColorSpace::DeviceCMYK, .jpeg = true});
    // A colour key mask is an array with a lowest and a highest value for each of the three
    // components, in place of a mask stream.
    pdf.addImage("Jpeg", {.width = 16, .height = 16, .jpeg = true, .colorKeyMask = "[0 10 0 10 0 10]"});
    // The samples hold a zero byte, so their length is passed along. They are the palette indexes
    // 0 and 1.
    pdf.addImage("Indexed", {.width = 2, .height = 1, .samples = std::string("\x00\x01", 2), .rawColorSpace = "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]", .decode = "[1 0]"});
    pdf.addPage({.contents = {"q 100 0 0 100 0 0 cm /Rgb Do Q\n"
                              "BI /W 2 /H 1 /CS /G /BPC 8 ID \x10\x20 EI"}});
    auto doc = openPdf(pdf.bytes());

    auto gray1 = xobject(*doc, "/Gray1");
    EXPECT_EQ(gray1.getDict().getKey("/BitsPerComponent").getIntValue(), 1);
    // Ten one-bit pixels take 10 bits, so each row fills two bytes, and three rows make 6.
    EXPECT_EQ(decodedData(gray1).size(), 2u * 3u) << "rows padded to whole bytes";
    EXPECT_EQ(decodedData(gray1), ts::patternSamples(10, 3, 1, 1));

    auto rgb = xobject(*doc, "/Rgb");
    EXPECT_EQ(rgb.getDict().getKey("/ColorSpace").getName(), "/DeviceRGB");
    // Without a colour space given, the image is RGB with 8 bits: 4 x 4 pixels of 3 bytes make 48.
    EXPECT_EQ(decodedData(rgb).size(), 4u * 4u * 3u);
    EXPECT_EQ(rgb.getDict().getKey("/SMask").getDict().getKey("/ColorSpace").getName(), "/DeviceGray");
    auto mask = rgb.getDict().getKey("/Mask");
    EXPECT_TRUE(mask.getDict().getKey("/ImageMask").getBoolValue());
    // A stencil mask has one bit per pixel and must not name a colour space.
    EXPECT_FALSE(mask.getDict().hasKey("/ColorSpace"));
    // Four one-bit pixels still take a whole byte per row, so four rows make 4 bytes.
    EXPECT_EQ(decodedData(mask).size(), 4u);

    for (const char* name : {"/Cmyk", "/Jpeg"}) {
        auto jpeg = xobject(*doc, name);
        EXPECT_EQ(jpeg.getDict().getKey("/Filter").getName(), "/DCTDecode");
        std::string bytes = rawData(jpeg);
        ASSERT_GT(bytes.size(), 4u);
        // A JPEG file starts with the marker FFD8 and ends with FFD9, so this shows that the
        // stream is a whole file.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
    }
    // Both JPEG images share the checks above, and here they differ: one has four components, the
    // other a colour key.
    EXPECT_EQ(xobject(*doc, "/Cmyk").getDict().getKey("/ColorSpace").getName(), "/DeviceCMYK");
    EXPECT_EQ(xobject(*doc, "/Jpeg").getDict().getKey("/Mask").unparse(), "[ 0 10 0 10 0 10 ]");

    auto indexed = xobject(*doc, "/Indexed");
    EXPECT_EQ(indexed.getDict().getKey("/ColorSpace").getArrayItem(0).getName(), "/Indexed");
    EXPECT_EQ(indexed.getDict().getKey("/Decode").unparse(), "[ 1 0 ]");
    // /Decode changes how a viewer reads the samples, not the stored bytes, so the indexes come
    // back in the order they were given.
    EXPECT_EQ(decodedData(indexed), std::string("\x00\x01", 2));
}

TEST(PdfBuilderForms, NestedAndCyclicForms) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{});
    // Registered in the document resources, so each form can call the others and itself.
    pdf.addForm("Self", {.content = "/Self Do"});
    pdf.addForm("A", {.content = "/B Do", .matrix = std::array<double, 6>{1, 0, 0, 1, 10, 20}});
    pdf.addForm("B", {.content = "/A Do"});
    // A form with its own resources, nesting a form that has none at all.
    ts::Ref inner = pdf.form({.content = "BT /F1 9 Tf (inner) Tj ET", .omitResources = true});
    // The name F1 also stands for a font in the document resources. A different base font here
    // shows which of the two the form really got.
    ts::Ref innerFont = pdf.font(ts::StandardFont{.baseFont = "Courier"});
    pdf.addForm("Outer", {.content = "/In Do",
                          .bbox = {0, 0, 50, 60},
                          .resources = ts::Resources().xobject("In", inner).font("F1", innerFont),
                          .extra = "<< /Group << /S /Transparency >> >>"});
    // Two forms in a ring through their own resources, built with a reserved reference.
    ts::Ref ringB = pdf.newRef();
    // ringA names ringB while that number is only reserved and has no object yet.
    ts::Ref ringA = pdf.form({.content = "/Next Do", .resources = ts::Resources().xobject("Next", ringB)});
    // Passing ringB as the second argument writes this form under the reserved number, which
    // closes the ring.
    pdf.form({.content = "/Next Do", .resources = ts::Resources().xobject("Next", ringA)}, ringB);
    // Only one form of the ring gets a name on the page. The other can be reached only through
    // /Next.
    pdf.resources().xobject("Ring", ringA);
    pdf.addPage({.contents = {"/Self Do /A Do /Outer Do /Ring Do"}});
    auto doc = openPdf(pdf.bytes());

    auto self = xobject(*doc, "/Self");
    // The form's own resources list the form itself, so the inner entry must have the same object
    // number.
    EXPECT_EQ(self.getDict().getKey("/Resources").getKey("/XObject").getKey("/Self").getObjGen(),
              self.getObjGen());
    auto a = xobject(*doc, "/A");
    EXPECT_EQ(a.getDict().getKey("/Matrix").unparse(), "[ 1 0 0 1 10 20 ]");
    // Goes from A to B and back to A through the resources of each form, and must end at the
    // object where it began.
    EXPECT_EQ(a.getDict().getKey("/Resources").getKey("/XObject").getKey("/B").getDict().getKey("/Resources").getKey("/XObject").getKey("/A").getObjGen(),
              a.getObjGen());

    auto outer = xobject(*doc, "/Outer");
    EXPECT_EQ(outer.getDict().getKey("/BBox").unparse(), "[ 0 0 50 60 ]");
    // The extra dictionary text is merged into the form's dictionary, so /Group sits beside /BBox.
    EXPECT_EQ(outer.getDict().getKey("/Group").getKey("/S").getName(), "/Transparency");
    auto outerRes = outer.getDict().getKey("/Resources");
    // Courier shows that the form's own resources were used and not the document's F1.
    EXPECT_EQ(outerRes.getKey("/Font").getKey("/F1").getKey("/BaseFont").getName(), "/Courier");
    // omitResources leaves the key out altogether. An empty dictionary would be a different case
    // for a reader, which has to look elsewhere for F1 when there is none.
    EXPECT_FALSE(outerRes.getKey("/XObject").getKey("/In").getDict().hasKey("/Resources"));
    EXPECT_EQ(decodedData(outerRes.getKey("/XObject").getKey("/In")), "BT /F1 9 Tf (inner) Tj ET");

    auto ring = xobject(*doc, "/Ring");
    auto next = ring.getDict().getKey("/Resources").getKey("/XObject").getKey("/Next");
    // The two forms must be separate objects, or the ring would be no more than a form that calls
    // itself.
    EXPECT_NE(next.getObjGen(), ring.getObjGen());
    EXPECT_EQ(next.getDict().getKey("/Resources").getKey("/XObject").getKey("/Next").getObjGen(),
              ring.getObjGen());
}

TEST(PdfBuilderResources, RawEntriesAndMerges) {
    ts::PdfBuilder pdf;
    // The pattern is a stream and so must be an object of its own. The other entries below are
    // given as plain dictionary or array text.
    ts::Ref tile = pdf.stream("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                              "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >> >>",
                              "0 0 5 5 re f");
    // These resources are given to the page itself, unlike in the other tests here, which register
    // theirs with the document.
    pdf.addPage({.contents = {"/GS1 gs"},
                 .resources = ts::Resources()
                                  .extGState("GS1", "<< /CA 0.5 /ca 0.25 >>")
                                  .colorSpace("CS1", "[/Indexed /DeviceRGB 0 <00ff00>]")
                                  .pattern("P1", tile)
                                  .shading("Sh1", "<< /ShadingType 2 /ColorSpace /DeviceGray "
                                                  "/Coords [0 0 1 0] /Function << /FunctionType 2 "
                                                  "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>")
                                  .properties("MC0", "<< /Type /OCG /Name (Layer) >>")
                                  .merge("<< /ProcSet [/PDF /Text] /ExtGState << /GS2 << /LW 3 >> >> >>")});
    auto doc = openPdf(pdf.bytes());
    auto res = QPDFPageDocumentHelper(*doc).getAllPages().at(0).getObjectHandle().getKey("/Resources");
    // 0.25 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(res.getKey("/ExtGState").getKey("/GS1").getKey("/ca").getNumericValue(), 0.25);
    // GS1 was set by name and GS2 came in through merge. Both are found, so merging adds to an
    // existing category instead of replacing it.
    EXPECT_EQ(res.getKey("/ExtGState").getKey("/GS2").getKey("/LW").getIntValue(), 3);
    EXPECT_TRUE(res.getKey("/ColorSpace").getKey("/CS1").isArray());
    EXPECT_EQ(decodedData(res.getKey("/Pattern").getKey("/P1")), "0 0 5 5 re f");
    EXPECT_EQ(res.getKey("/Shading").getKey("/Sh1").getKey("/ShadingType").getIntValue(), 2);
    EXPECT_EQ(res.getKey("/Properties").getKey("/MC0").getKey("/Name").getUTF8Value(), "Layer");
    EXPECT_EQ(res.getKey("/ProcSet").unparse(), "[ /PDF /Text ]");
}
