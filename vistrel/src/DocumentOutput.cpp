// Writing the result: the changed document with the plug-in's document properties, or a byte
// copy of the source when no page was recognised (the source as read when it had to be
// repaired to be read: a copy would carry the damage).
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QUtil.hh>

#include "qxcommon/QXSafeOFStream.h"
#include "qxpdf/QXPDFQPDF.h"
#include "QXOCRIRISImpl.h"

namespace QXOCRIRISNS {

namespace {

[[noreturn]] void fail(QXOIRError& error, OIRErrorCode code) {
    error.setErrorCode(code);
    error.throwError();
}

// The output file could not be made or completed: the system's error number goes with the
// code as its extra value (0 when none is known), so that the caller can say why.
[[noreturn]] void failWriting(QXOIRError& error, int systemError) {
    error = QXOIRError(OIR_CANT_CREATE_OFSTREAM, systemError, {}, {}, {}, {});
    error.throwError();
}

// No page was recognised and the source was read as it is: its bytes are the result.
bool copiesSource(const QXPDFNS::QXPDF& doc, bool changed) { return !changed && !doc.wasRepaired(); }

// Seconds east of UTC at `now`, daylight saving included.
long localOffset(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

std::string pdfDate(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "D:%Y%m%d%H%M%S", &local);
    const long minutes = localOffset(now) / 60;
    char zone[48];
    if (minutes == 0)
        std::snprintf(zone, sizeof zone, "Z");
    else
        std::snprintf(zone, sizeof zone, "%c%02ld'%02ld'", minutes < 0 ? '-' : '+', labs(minutes) / 60, labs(minutes) % 60);
    return std::string(stamp) + zone;
}

void setProperties(QPDF& qpdf, const PDFOUTOPT& out) {
    if (out.keepCreator && out.keepProducer && out.keepCreationDate) return;
    QPDFObjectHandle trailer = qpdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    if (!out.keepCreator) info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Quorrel Marrowick"));
    if (!out.keepProducer) info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Quorrel Dellwyn"));
    if (!out.keepCreationDate)
        info.replaceKey("/CreationDate", QPDFObjectHandle::newUnicodeString(pdfDate(std::time(nullptr))));
}

// Code 15 unless the output path may be written: an existing file is replaced only when
// removeOutputFile allows it, and never when it is not a regular file.
void prepareOutputPath(const PDFOUTOPT& out, QXOIRError& error) {
    const std::string path = toUtf8(out.outputPath);
    if (path.empty()) return;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(status)) return;
    if (!out.removeOutputFile || !std::filesystem::is_regular_file(status)) fail(error, OIR_CANT_REMOVE_FILE);
}

// The bytes of the unchanged source: the file named by imagePath, else the bytes opened.
void copySource(const QXOCRIRISImpl& impl, std::ostream& out, QXOIRError& error) {
    const std::string path = toUtf8(impl.ocrInUse.imagePath);
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        if (!in) fail(error, OIR_CANT_CREATE_FSTREAM);
        std::vector<char> buffer(1 << 20);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
            out.write(buffer.data(), in.gcount());
            if (!out) fail(error, OIR_CANT_CREATE_OFSTREAM);
        }
        if (in.bad()) fail(error, OIR_CANT_CREATE_FSTREAM);
    } else if (impl.source) {
        out.write(impl.source->data(), static_cast<std::streamsize>(impl.source->size()));
    } else {
        fail(error, OIR_PDF_NULL);
    }
    out.flush();
    if (!out) fail(error, OIR_CANT_CREATE_OFSTREAM);
}

void keepFirstRange(QPDF& qpdf, const OCROPT& options) {
    if (options.pageRanges.empty()) return;
    QPDFPageDocumentHelper pages(qpdf);
    std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
    const int count = static_cast<int>(all.size());
    int from = options.pageRanges.front().first, to = options.pageRanges.front().second;
    if (to == 0) to = count;
    from = std::max(from, 1);
    // A range that names no page keeps the document whole.
    if (from > to || from > count) return;
    for (int p = count; p >= 1; --p)
        if (p < from || p > to) pages.removePage(all[static_cast<size_t>(p - 1)]);
}

} // namespace

void QXOCRIRISImpl::outputToStream(std::ostream& out, QXOIRError& error) {
    QXPDFNS::QXPDF& doc = requireDocument(error);
    if (documentChanged) setProperties(*QXPDFNS::qpdfOf(doc), output);
    prepareOutputPath(output, error);
    if (copiesSource(doc, documentChanged)) {
        copySource(*this, out, error);
        return;
    }
    if (doc.output(out) != 0) fail(error, OIR_CANT_CREATE_OFSTREAM);
}

void QXOCRIRISImpl::outputToPath(QXOIRError& error) {
    QXPDFNS::QXPDF& doc = requireDocument(error);
    if (documentChanged) setProperties(*QXPDFNS::qpdfOf(doc), output);
    prepareOutputPath(output, error);
    const std::string path = toUtf8(output.outputPath);
    if (path.empty()) fail(error, OIR_CANT_CREATE_OFSTREAM);
    errno = 0;
    QXCommonNS::QXSafeOFStream out{std::filesystem::path(path)};
    if (!out.isOpen()) failWriting(error, errno);
    if (copiesSource(doc, documentChanged)) {
        copySource(*this, out, error);
    } else {
        try {
            if (documentChanged && output.targetPagesOnly) keepFirstRange(*QXPDFNS::qpdfOf(doc), ocrInUse);
        } catch (const std::exception&) {
            fail(error, OIR_PDF_FATAL);
        }
        if (doc.output(out) != 0) fail(error, OIR_CANT_CREATE_OFSTREAM);
    }
    errno = 0;
    if (!out.commit()) failWriting(error, errno);
}

} // namespace QXOCRIRISNS
