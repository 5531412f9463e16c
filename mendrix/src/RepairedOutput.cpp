// Writing a repaired document, and the check of the written file before it claims its level.
#include <new>
#include <sstream>
#include <vector>

#include <qpdf/Pl_OStream.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "qxpdf/QXPDFWriting.h"
#include "LevelClasses.h"
#include "Metadata.h"
#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

QXPtr<QXPDFNS::QXPDF> QXPDFFixdUpPDF::getDocument() {
    if (!document && checkedOutput) {
        QXPtr<QXPDFNS::QXPDF> written = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
        if (written->beginMemory(checkedOutput->data(), checkedOutput->size()) == QXPDFNS::QXPDF_OK)
            adoptDocument(written);
    }
    return document;
}

bool QXPDFFixdUpPDF::writeDocument(std::ostream& out) {
    QPDF* qpdf = document ? QXPDFNS::qpdfOf(*document) : nullptr;
    if (!qpdf) return false;
    try {
        QXPDFNS::prepareTrailerForWriting(*qpdf);
        QPDFWriter writer(*qpdf);
        Pl_OStream pipe("repaired", out);
        writer.setOutputPipeline(&pipe);
        writer.setPreserveEncryption(true);
        // Every level wants an end of line before "endstream".
        writer.setNewlineBeforeEndstream(true);
        // PDF/A-1 allows neither object streams nor cross-reference streams; without object
        // streams the writer makes a cross-reference table.
        // A document read from spread bytes has its objects put into object streams again.
        writer.setObjectStreamMode(isLevel1()                 ? qpdf_o_disable
                                   : document->isReadSpread() ? qpdf_o_generate
                                                              : qpdf_o_preserve);
        writer.write();
        out.flush();
        return out.good();
    } catch (std::bad_alloc&) {
        throw;
    } catch (std::exception&) {
        return false;
    }
}

void QXPDFFixdUpPDF::identifyRepairedDocument() {
    setIdentification();
    std::ostringstream written;
    if (!writeDocument(written)) {
        metadata->removePDFAInfo();
        addError(91);
        return;
    }
    std::unique_ptr<QXPDFFixdUpPDF> checker = createWorker(pdfaType);
    if (!checker) return;
    checker->nestingDepth = nestingDepth;
    auto bytes = std::make_shared<const std::string>(std::move(written).str());
    // A document of this run's own reading goes while the written file is checked, and the
    // written file, which holds all of it, is read again in its place: two readings of a file
    // of many objects at once cost twice the memory.
    const bool reread = !callersDocument;
    if (reread) releaseDocument();
    const bool passed = checker->validate(bytes);
    const std::vector<FixUpError> found = checker->getErrors();
    checker.reset();
    if (passed) {
        // Saving writes these very bytes, unless the document is handed out first; it is read
        // from them again only when it is asked for (getDocument).
        checkedOutput = std::move(bytes);
        return;
    }
    if (reread) {
        adoptDocument(QXCommonNS::makeQX<QXPDFNS::QXPDF>());
        if (document->beginMemory(bytes->data(), bytes->size()) != QXPDFNS::QXPDF_OK) {
            addError(91);
            return;
        }
    }
    // Offsets of the written file would mislead next to the input's: the findings go without.
    metadata->removePDFAInfo();
    for (const FixUpError& e : found)
        if (e.code != 0) addError(e.code);
}

} // namespace QXPDFFixUpNS
