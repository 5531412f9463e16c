// Set-up, the preparation pass and the run of the tagged-PDF writer.
#include "corvane_tagged/CTaggedPdfMaker.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "TaggerState.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxcommon/QXTempFile.h"
#include "qxpdf/QXPDFQPDF.h"

using QXCommonNS::QXPtr;

namespace {

constexpr int kPasswordRequired = QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED;

icu::UnicodeString U(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString Q(const icu::UnicodeString& s) { return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length()); }

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

void Wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

bool IsForm(QPDFObjectHandle h) {
    return h.isStream() && h.getDict().getKey("/Subtype").isNameAndEquals("/Form");
}

// Opens in as document with the password: 0, or the failure of the open.
int Open(QXPDFNS::QXPDF& document, std::istream& in, const QString& password) {
    int result = document.begin(in, true, -1, U(password));
    if (result == kPasswordRequired && !password.isEmpty()) result = document.setPassword(U(password));
    return result;
}

// The keys that tie objects to an old structure tree: StructParents of pages and forms,
// StructParent of annotations and other objects.
void RemoveStructureLinks(QPDF& pdf) {
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        try {
            QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
            if (!dict.isDictionary()) continue;
            dict.removeKey("/StructParents");
            dict.removeKey("/StructParent");
        } catch (const std::exception&) {
            // An object that cannot be read keeps what it has.
        }
    }
}

} // namespace

CTaggedPdfMaker::CTaggedPdfMaker() : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.reader = std::make_unique<QXPDFXMLReaderNS::QXPDFXMLReader>();
    s.workFolder = Q(QXCommonNS::QXTempFile::getTempFileInUUIDDirectory(icu::UnicodeString()));
    if (!s.workFolder.isEmpty()) s.workCopyPath = s.workFolder + QStringLiteral("temp.pdf");
}

CTaggedPdfMaker::~CTaggedPdfMaker() {
    State& s = *m_state;
    s.reader.reset();
    s.document = nullptr;
    if (!s.workCopyPath.isEmpty()) QFile::remove(s.workCopyPath);
    if (!s.workFolder.isEmpty()) QXCommonNS::QXTempFile::removeUUIDDirectory(U(s.workFolder));
    Wipe(s.password);
}

void CTaggedPdfMaker::SetSourcePath(const QString& path) { m_state->sourcePath = path; }
void CTaggedPdfMaker::SetSourceStream(std::istream* stream) { m_state->sourceStream = stream; }
void CTaggedPdfMaker::SetOutputPath(const QString& path) { m_state->outputPath = path; }
void CTaggedPdfMaker::SetOutputStream(std::ostream* stream) { m_state->outputStream = stream; }
void CTaggedPdfMaker::SetPassword(const QString& password) {
    Wipe(m_state->password);
    m_state->password = password;
}
void CTaggedPdfMaker::SetLanguage(const QString& language) { m_state->language = language; }

int CTaggedPdfMaker::Run() {
    State& s = *m_state;
    if (s.sourcePath.isEmpty() && !s.sourceStream) return NoSource;
    if (s.outputPath.isEmpty() && !s.outputStream) return NoOutput;
    if (s.language.isEmpty()) return NoLanguage;
    const int prepared = PrepareSource();
    if (prepared != Done) return prepared;
    try {
        s.reader->loadCatalogXML(U(catalogPath));
    } catch (const std::exception&) {
        return Failed;
    }
    return TagDocument();
}

int CTaggedPdfMaker::PrepareSource() {
    State& s = *m_state;
    if (s.workCopyPath.isEmpty()) return Failed;
    try {
        QXPtr<QXPDFNS::QXPDF> source(new QXPDFNS::QXPDF());
        // The copy leaves the old structure tree out: objects are read as the writer reaches them.
        source->setSpreadLargeObjectStreams(true);
        int opened = 0;
        if (!s.sourcePath.isEmpty()) {
            std::ifstream in(LocalPath(s.sourcePath), std::ios::binary);
            if (!in) return SourceUnreadable;
            opened = Open(*source, in, s.password);
        } else {
            opened = Open(*source, *s.sourceStream, s.password);
        }
        if (opened != 0 || !QXPDFNS::qpdfOf(*source)) return SourceUnreadable;
        QPDF& pdf = *QXPDFNS::qpdfOf(*source);

        QPDFObjectHandle catalog = pdf.getRoot();
        if (catalog.isDictionary()) {
            QPDFObjectHandle markInfo = catalog.getKey("/MarkInfo");
            if (!markInfo.isDictionary()) {
                markInfo = QPDFObjectHandle::newDictionary();
                catalog.replaceKey("/MarkInfo", markInfo);
            }
            markInfo.replaceKey("/Marked", QPDFObjectHandle::newBool(false));
            catalog.removeKey("/StructTreeRoot");
        }
        RemoveStructureLinks(pdf);

        // Writing renumbers the objects: the PDF-XML names forms by their numbers in the source.
        std::vector<QPDFObjGen> forms;
        for (QPDFObjectHandle object : pdf.getAllObjects())
            if (IsForm(object)) forms.push_back(object.getObjGen());
        const std::string workCopy = LocalPath(s.workCopyPath); // the writer keeps the name
        QPDFWriter writer(pdf, workCopy.c_str());
        writer.setPreserveEncryption(true);
        if (source->isReadSpread()) writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        s.renumbered.clear();
        for (const QPDFObjGen& og : forms) {
            const QPDFObjGen written = writer.getRenumberedObjGen(og);
            if (written.getObj() > 0) s.renumbered[og.getObj()] = written.getObj();
        }
        return Done;
    } catch (const std::exception&) {
        return Failed;
    }
}

int CTaggedPdfMaker::State::WorkFormNumber(int sourceObjectNo) const {
    const auto it = renumbered.find(sourceObjectNo);
    return it == renumbered.end() ? 0 : it->second;
}

QPDFObjectHandle CTaggedPdfMaker::State::FormObject(int objectNo) const {
    QPDF* pdf = document ? QXPDFNS::qpdfOf(*document) : nullptr;
    if (!pdf || objectNo <= 0) return QPDFObjectHandle();
    QPDFObjectHandle h = pdf->getObjectByID(objectNo, 0);
    return IsForm(h) ? h : QPDFObjectHandle();
}

namespace tagged {

// Writes document to the output path through a file beside it, or to the output stream.
int WriteOutput(QXPDFNS::QXPDF& document, const QString& outputPath, std::ostream* outputStream) {
    if (outputPath.isEmpty()) {
        if (!outputStream) return CTaggedPdfMaker::OutputUnwritable;
        return document.output(*outputStream) == 0 && outputStream->good() ? CTaggedPdfMaker::Done
                                                                           : CTaggedPdfMaker::OutputUnwritable;
    }
    QXCommonNS::QXSafeOFStream out(std::filesystem::path(LocalPath(outputPath)));
    if (!out.isOpen()) return CTaggedPdfMaker::OutputUnwritable;
    if (document.output(out) != 0) {
        out.discard();
        return CTaggedPdfMaker::OutputUnwritable;
    }
    return out.commit() ? CTaggedPdfMaker::Done : CTaggedPdfMaker::OutputUnwritable;
}

int OpenWorkCopy(QXPDFNS::QXPDF& document, const QString& path, const QString& password) {
    std::ifstream in(LocalPath(path), std::ios::binary);
    if (!in) return -1;
    return Open(document, in, password);
}

} // namespace tagged
