// Puts the input into a small document where Mendrix reads it as raw bytes of its own, and
// checks (or repairs) that document. The first byte picks the place:
//   0 the catalog's XMP metadata stream,
//   1 the data of a JPEG 2000 image (its boxes),
//   2 the profile of a PDF/A output intent,
//   3 the profile of an ICC-based colour space of an image;
// the second the level (low three bits) and whether to repair (bit 3). A repair also saves the
// document, into a private temporary folder.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "qxcommon/QXUri.h"
#include "mendrix/QXPDFFixUp.h"

using QXPDFFixUpNS::QXPDFFixUp;

namespace {

std::string document(int place, const std::string& payload) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle data = QPDFObjectHandle::newStream(&pdf, payload);
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(3, '\0'));
    image.replaceDict(QPDFObjectHandle::parse(
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>"));
    QPDFObjectHandle catalog = pdf.getRoot();
    switch (place) {
    case 0:
        data.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        data.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        catalog.replaceKey("/Metadata", data);
        break;
    case 1:
        image = data;
        image.replaceDict(QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /Filter /JPXDecode >>"));
        break;
    case 2: {
        data.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        QPDFObjectHandle intent = QPDFObjectHandle::parse(
            "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (Custom) >>");
        intent.replaceKey("/DestOutputProfile", data);
        catalog.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));
        break;
    }
    default:
        data.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        image.getDict().replaceKey("/ColorSpace",
                                   QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), data}));
        break;
    }
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 10 10] >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q 10 0 0 10 0 0 cm /Im0 Do Q"));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    QPDFPageDocumentHelper(pdf).addPage(page, false);

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.setCompressStreams(false);
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QXPDFFixUp::PDFA_TYPE levels[] = {QXPDFFixUp::PDFA_1A, QXPDFFixUp::PDFA_1B, QXPDFFixUp::PDFA_2A,
                                                   QXPDFFixUp::PDFA_2B, QXPDFFixUp::PDFA_2U, QXPDFFixUp::PDFA_3A,
                                                   QXPDFFixUp::PDFA_3B, QXPDFFixUp::PDFA_3U};
    if (size < 2) return 0;
    std::istringstream in(document(data[0] % 4, std::string(reinterpret_cast<const char*>(data + 2), size - 2)));
    QXCommonNS::QXPtr<QXPDFFixUp> fixUp = QXCommonNS::makeQX<QXPDFFixUp>();
    if (data[1] & 8) {
        static const std::string folder = [] {
            char name[] = "/tmp/fuzz_mendrix-XXXXXX";
            if (!mkdtemp(name)) std::abort();
            return std::string(name);
        }();
        fixUp->fixUpPDFA(levels[data[1] % 8], &in);
        fixUp->save(QXCommonNS::QXUri(icu::UnicodeString::fromUTF8(folder + "/out.pdf")));
    } else {
        fixUp->validatePDFA(levels[data[1] % 8], &in);
    }
    fixUp->getError();
    return 0;
}
