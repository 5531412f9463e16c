// Shared helpers of the Mendrix tests: small PDF/A documents built with testsupport, runs of the
// facade on their bytes, and the findings as a list of codes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qxpdffixup/QXPDFFixUp.h"
#include "testsupport/PdfBuilder.h"

namespace mendrix_test {

using QXPDFFixUpNS::QXPDFFixUp;
using Level = QXPDFFixUp::PDFA_TYPE;

inline const char* kSRGB = "/usr/share/color/icc/sRGB.icc";
inline const char* kSRGBv4 = "/usr/share/color/icc/colord/sRGB.icc";
inline const char* kCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
inline const char* kCMYKv4 = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
inline const char* kGray = "/usr/share/color/icc/Gray.icc";
inline const char* kLab = "/usr/share/color/icc/ITULab.icc";

// An XMP packet of rdf:Description bodies (each a string with its own namespace declarations).
inline std::string xmpPacket(const std::vector<std::string>& descriptions) {
    std::string s = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    for (const auto& d : descriptions) s += d;
    s += "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return s;
}

// The PDF/A identification as a description.
inline std::string pdfaId(int part, const std::string& conformance) {
    return "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
           "<pdfaid:part>" +
           std::to_string(part) + "</pdfaid:part><pdfaid:conformance>" + conformance +
           "</pdfaid:conformance></rdf:Description>";
}

// A one-page document that meets the level: metadata with its identification, nothing drawn.
inline testsupport::PdfBuilder cleanDocument(int part = 2, const std::string& conformance = "B",
                                             std::vector<std::string> moreXmp = {}) {
    testsupport::PdfBuilder pdf;
    pdf.addPage({.contents = {""}});
    moreXmp.insert(moreXmp.begin(), pdfaId(part, conformance));
    pdf.xmpMetadata(xmpPacket(moreXmp));
    return pdf;
}

inline std::vector<int> codesOf(const QXPDFFixUp& fixUp) {
    std::vector<int> out;
    for (const auto& e : fixUp.getError()) out.push_back(e.code);
    return out;
}

inline std::vector<int> validate(Level level, const std::string& bytes) {
    QXCommonNS::QXPtr<QXPDFFixUp> f = QXCommonNS::makeQX<QXPDFFixUp>();
    std::istringstream in(bytes);
    f->validatePDFA(level, &in);
    return codesOf(*f);
}

struct FixResult {
    bool clean = false;
    std::vector<int> codes;
    std::string output;
};

inline FixResult fix(Level level, const std::string& bytes, bool profiles = true) {
    QXCommonNS::QXPtr<QXPDFFixUp> f = QXCommonNS::makeQX<QXPDFFixUp>();
    if (profiles) {
        f->setICCProfileRGB(QXCommonNS::QXUri(icu::UnicodeString(kSRGB)));
        f->setICCProfileCMYK(QXCommonNS::QXUri(icu::UnicodeString(kCMYK)));
    }
    std::istringstream in(bytes);
    FixResult r;
    r.clean = f->fixUpPDFA(level, &in);
    r.codes = codesOf(*f);
    if (auto doc = f->getQXPDF()) {
        std::ostringstream out;
        if (doc->output(out) == 0) r.output = out.str();
    }
    return r;
}

inline bool has(const std::vector<int>& codes, int code) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

} // namespace mendrix_test
