// Images: XObjects and inline images, their parameters and data.
#include <gtest/gtest.h>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include "TestUtil.h"

using namespace qxpdftest;
using testsupport::PdfBuilder;

namespace {

// Compresses data the way FlateDecode expects it. The pipeline writes into out through the sink,
// and finish has to run before the return, since it flushes what the compressor still holds;
// without it the stream would be cut short.
std::string deflate(const std::string& data) {
    std::string out;
    Pl_String sink("sink", nullptr, out);
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    flate.finish();
    return out;
}

// Returns the image operator of a page that draws Im1, or null when the page content cannot be
// had. The document goes to keep, so the caller holds it for as long as it works with the image.
// Asking for image operators alone passes over the q and cm in front.
QXPtr<QXPDFOperatorXObjectImage> firstImage(PdfBuilder& b, QXPtr<QXPDF>& keep) {
    auto c = pageContent(b, "q 20 0 0 10 5 5 cm /Im1 Do Q", &keep);
    if (!c) return nullptr;
    return QXPtr<QXPDFOperatorXObjectImage>(c->nextOperator(OC_XObjectImage));
}

} // namespace

TEST(QXPDFImage, DecodedSamplesOfImageXObjects) {
    struct Case {
        testsupport::Image image;
        QXPDFNameEnum family;
        int components;
    };
    // The components are those of the stored samples, not of the final colour: an Indexed image
    // has one, the palette index, although its base space is RGB. A mask carries no colour space
    // and is expected to report gray.
    const Case cases[] = {
        {{.width = 8, .height = 8, .colorSpace = testsupport::ColorSpace::DeviceRGB}, QXPDFNameEnum::DeviceRGB, 3},
        {{.width = 5, .height = 3, .colorSpace = testsupport::ColorSpace::DeviceGray, .bitsPerComponent = 1},
         QXPDFNameEnum::DeviceGray,
         1},
        {{.width = 4, .height = 4, .colorSpace = testsupport::ColorSpace::DeviceCMYK}, QXPDFNameEnum::DeviceCMYK, 4},
        {{.width = 2, .height = 2, .rawColorSpace = "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]"}, QXPDFNameEnum::Indexed, 1},
        {{.width = 9, .height = 2, .imageMask = true}, QXPDFNameEnum::DeviceGray, 1},
    };
    for (const auto& k : cases) {
        PdfBuilder b;
        b.addImage("Im1", k.image);
        QXPtr<QXPDF> pdf;
        auto img = firstImage(b, pdf);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->getWidth(), k.image.width);
        EXPECT_EQ(img->getHeight(), k.image.height);
        EXPECT_EQ(img->getColorSpace(), k.family);
        EXPECT_TRUE(img->getObjectId().isIndirect());
        auto image = img->getImage();
        EXPECT_EQ(image->isImageMask(), k.image.imageMask);
        EXPECT_EQ(image->getColorSpace()->getColorComponentCount(), k.components);
        QXPDFBuffer data;
        ASSERT_EQ(img->getResultStream(data), QXPDFImageDataKind::Raw);
        // A mask has one bit per sample whatever the request's field says. Rows are padded to
        // whole bytes, so the mask 9 samples wide needs (9 + 7) / 8 = 2 bytes per row and 4 for
        // its two rows.
        int bpc = k.image.imageMask ? 1 : k.image.bitsPerComponent;
        size_t row = size_t((k.image.width * k.components * bpc + 7) / 8);
        EXPECT_EQ(data.getSize(), row * size_t(k.image.height));
        // The pattern is compared for plain colour spaces alone. The Indexed image and the mask
        // are checked by size.
        if (k.image.rawColorSpace.empty() && !k.image.imageMask) {
            EXPECT_EQ(data.bytes(), testsupport::patternSamples(k.image.width, k.image.height, k.components, bpc));
        }
    }
}

TEST(QXPDFImage, JpegStaysJpegAndOtherCodecsPassUndecoded) {
    {
        PdfBuilder b;
        b.addImage("Im1", {.width = 16, .height = 16, .jpeg = true});
        QXPtr<QXPDF> pdf;
        auto img = firstImage(b, pdf);
        ASSERT_TRUE(img);
        QXPDFBuffer data;
        ASSERT_EQ(img->getResultStream(data), QXPDFImageDataKind::JPEG);
        ASSERT_GT(data.getSize(), 4u);
        // FF D8 is the marker that opens a JPEG file, so the data is still the compressed file and
        // not its samples.
        EXPECT_EQ(data.bytes().substr(0, 2), "\xFF\xD8");
    }
    struct Case {
        std::string filter;
        std::string data;
        QXPDFImageDataKind kind;
    };
    // The payloads are not valid data for their codecs, so getting them back unchanged shows that
    // no image decoder ran. In the last two rows the Flate layer has to be removed while the codec
    // after it stays. The text is pasted into the dictionary behind /Filter, which lets a row add
    // its own DecodeParms.
    const Case cases[] = {
        {"/JPXDecode", "jpx-bytes", QXPDFImageDataKind::JPX},
        {"/JBIG2Decode", "jbig2-bytes", QXPDFImageDataKind::JBIG2},
        {"/CCITTFaxDecode /DecodeParms << /K -1 /Columns 8 >>", "g4-bytes", QXPDFImageDataKind::CCITT},
        {"[/FlateDecode /DCTDecode]", "fake-jpeg", QXPDFImageDataKind::JPEG},
        {"[/FlateDecode /JPXDecode] /DecodeParms [null null]", "fake-jpx", QXPDFImageDataKind::JPX},
    };
    for (const auto& k : cases) {
        PdfBuilder b;
        const bool flate = k.filter.find("Flate") != std::string::npos;
        auto ref = b.stream("<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 8 /Filter " +
                                k.filter + " >>",
                            flate ? deflate(k.data) : k.data);
        b.resources().xobject("Im1", ref);
        QXPtr<QXPDF> pdf;
        auto img = firstImage(b, pdf);
        ASSERT_TRUE(img) << k.filter;
        QXPDFBuffer data;
        EXPECT_EQ(img->getResultStream(data), k.kind) << k.filter;
        EXPECT_EQ(data.bytes(), k.data) << k.filter;
        // CCITT data cannot be decoded without its parameters, so they must remain readable beside
        // the undecoded bytes. A negative K stands for Group 4 coding.
        if (k.kind == QXPDFImageDataKind::CCITT) {
            auto parms = img->getImage()->getDecodeParms();
            ASSERT_TRUE(parms);
            EXPECT_EQ(parms->getKey(QXPDFName(std::string_view("K")))->getInteger(), -1);
        }
    }
}

TEST(QXPDFImage, InlineImagesWithFiltersAndNamedSpaces) {
    PdfBuilder b;
    b.resources().colorSpace("CS0", "[/Indexed /DeviceRGB 1 <ff0000 0000ff>]");
    // The first image uses abbreviated names and hex data: 4142 decodes to AB. The second takes
    // its colour space from the page resources by name, and the high bits 0101 of its byte 0x50
    // are the palette indexes of its four pixels. The third needs 2 × 2 × 3 = 12 bytes but brings
    // three.
    auto c = pageContent(b, "BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 4142> EI "
                            "BI /W 4 /H 1 /BPC 1 /CS /CS0 ID \x50 EI "
                            "BI /W 2 /H 2 /BPC 8 /CS /RGB /I true /Intent /Perceptual ID \x01\x02\x03 EI");
    std::vector<QXPtr<QXPDFOperatorInlineImageData>> images;
    // The conversion gives null for operators of this class that are not image data, so they are
    // left out of the list.
    while (auto op = c->nextOperator(OC_InlineImage))
        if (auto id = QXPtr<QXPDFOperatorInlineImageData>(op)) images.push_back(id);
    ASSERT_EQ(images.size(), 3u);
    QXPDFBuffer data;
    EXPECT_EQ(images[0]->getResultStream(data), QXPDFImageDataKind::Raw);
    EXPECT_EQ(data.bytes(), "AB");
    // The stream says AHx, but the filter is reported under its full name.
    EXPECT_EQ(images[0]->getFilter(), QXPDFNameEnum::ASCIIHexDecode);

    EXPECT_EQ(images[1]->getColorSpace(), QXPDFNameEnum::Indexed);
    EXPECT_EQ(images[1]->getColorSpaceResourceName().getText(), "CS0");
    EXPECT_EQ(images[1]->getResultStream(data), QXPDFImageDataKind::Raw);
    EXPECT_EQ(data.bytes(), "\x50");

    // Damaged: 3 bytes where 12 are needed are padded with zeros.
    EXPECT_TRUE(images[2]->getInterpolate());
    EXPECT_EQ(images[2]->getIntent(), QXPDFNameEnum::Perceptual);
    EXPECT_EQ(images[2]->getResultStream(data), QXPDFImageDataKind::Raw);
    EXPECT_EQ(data.getSize(), 12u);
    images[2]->setIntent(QXPDFName(QXPDFNameEnum::RelativeColorimetric));
    images[2]->setInterpolate(false);
    EXPECT_EQ(images[2]->getIntent(), QXPDFNameEnum::RelativeColorimetric);
    EXPECT_FALSE(images[2]->getInterpolate());
}

TEST(QXPDFImage, ImagesTooLargeOrEmptyGiveNoData) {
    // The first size would take 100000 × 100000 × 3 = 30,000,000,000 bytes, beyond what 32 bits
    // can count, while the stream holds just two. The others have a width of zero and a negative
    // one.
    const std::string cases[] = {
        "<< /Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
        "<< /Type /XObject /Subtype /Image /Width 0 /Height 5 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
        "<< /Type /XObject /Subtype /Image /Width -3 /Height 5 >>",
    };
    for (const auto& raw : cases) {
        PdfBuilder b;
        b.resources().xobject("Im1", b.stream(raw, "xx"));
        QXPtr<QXPDF> pdf;
        auto img = firstImage(b, pdf);
        // The operator itself must still arrive, so a reader sees that an image is drawn here. The
        // refusal comes when its data is requested, with the kind None and an empty buffer.
        ASSERT_TRUE(img) << raw;
        QXPDFBuffer data;
        EXPECT_EQ(img->getResultStream(data), QXPDFImageDataKind::None) << raw;
        EXPECT_TRUE(data.isEmpty()) << raw;
    }
}
