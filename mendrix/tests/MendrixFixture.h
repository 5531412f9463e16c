// Shared helpers of the Mendrix tests: small PDF/A documents built with testsupport, runs of the
// facade on their bytes, and the findings as a list of codes.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "mendrix/QXPDFFixUp.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TempDir.h"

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

// The builder writes "endstream" straight after a stream's data; PDF/A wants an end of line
// before it. Adds one where it is missing and moves the cross-reference table's offsets to
// match (a file with a cross-reference stream is left as it is).
inline std::string pdfaBytes(std::string bytes) {
    if (bytes.find("\nxref\n") == std::string::npos) {
        // Cross-reference streams: written again by QPDF, keeping its object streams.
        try {
            QPDF pdf;
            pdf.setSuppressWarnings(true);
            pdf.processMemoryFile("fixture", bytes.data(), bytes.size());
            QPDFWriter writer(pdf);
            writer.setOutputMemory();
            writer.setObjectStreamMode(qpdf_o_preserve);
            writer.setNewlineBeforeEndstream(true);
            writer.setDeterministicID(true);
            writer.write();
            auto buffer = writer.getBufferSharedPointer();
            return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        } catch (std::exception&) {
            return bytes;
        }
    }
    std::vector<size_t> inserted; // positions in the original bytes
    std::string out;
    out.reserve(bytes.size() + 64);
    size_t from = 0;
    for (size_t at = bytes.find("endstream"); at != std::string::npos; at = bytes.find("endstream", at + 9)) {
        if (at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r')) continue;
        out.append(bytes, from, at - from);
        out += '\n';
        inserted.push_back(at);
        from = at;
    }
    out.append(bytes, from, std::string::npos);
    if (inserted.empty()) return bytes;
    auto moved = [&](size_t offset) {
        size_t shift = 0;
        while (shift < inserted.size() && inserted[shift] < offset) ++shift;
        return offset + shift;
    };
    const size_t xref = out.rfind("\nxref\n");
    size_t p = out.find('\n', xref + 6);
    p = out.find('\n', p + 1) + 1; // past the subsection header
    while (p + 20 <= out.size() && out[p] >= '0' && out[p] <= '9' && (out[p + 17] == 'n' || out[p + 17] == 'f')) {
        if (out[p + 17] == 'n') {
            std::string number = std::to_string(moved(std::stoul(out.substr(p, 10))));
            out.replace(p, 10, std::string(10 - number.size(), '0') + number);
        }
        p += 20;
    }
    const size_t start = out.rfind("startxref\n");
    if (start != std::string::npos) {
        size_t end = out.find('\n', start + 10);
        out.replace(start + 10, end - start - 10, std::to_string(xref + 1));
    }
    return out;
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
    // Written as callers write it: through the facade's save.
    if (f->getQXPDF()) {
        testsupport::TempDir dir;
        const std::string path = dir.file("fixed.pdf").string();
        if (f->save(QXCommonNS::QXUri(icu::UnicodeString::fromUTF8(path)))) {
            std::ifstream saved(path, std::ios::binary);
            r.output.assign(std::istreambuf_iterator<char>(saved), {});
        }
    }
    return r;
}

inline bool has(const std::vector<int>& codes, int code) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

} // namespace mendrix_test
