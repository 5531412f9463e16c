// Set-up, the preparation pass and the run of the tagged-PDF writer.
#include "corvane_tagged/CTaggedPdfMaker.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include <QFile>

#include <qpdf/QPDF.hh>

#include "TaggerState.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxpdf/QXPDFQPDF.h"

using QXCommonNS::QXPtr;

namespace {

constexpr int kPasswordRequired = QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED;

icu::UnicodeString U(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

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

// Every object the document reaches from its trailer, each read once.
std::vector<QPDFObjectHandle> ReachedObjects(QPDF& pdf, std::set<QPDFObjGen>& seen) {
    std::vector<QPDFObjectHandle> reached;
    std::vector<QPDFObjectHandle> pending{pdf.getTrailer()};
    while (!pending.empty()) {
        QPDFObjectHandle object = pending.back();
        pending.pop_back();
        try {
            if (object.isIndirect()) {
                if (!seen.insert(object.getObjGen()).second) continue;
                reached.push_back(object);
            }
            QPDFObjectHandle holder = object.isStream() ? object.getDict() : object;
            const auto follow = [&pending](QPDFObjectHandle item) {
                if (item.isIndirect() || item.isDictionary() || item.isArray()) pending.push_back(item);
            };
            if (holder.isDictionary()) {
                for (const auto& item : holder.ditems()) follow(item.second);
            } else if (holder.isArray()) {
                for (QPDFObjectHandle item : holder.aitems()) follow(item);
            }
        } catch (const std::exception&) {
            // An object that cannot be read leads nowhere.
        }
    }
    return reached;
}

// Objects nothing reaches any longer (the old structure tree) are let go unread: adding an
// object or writing makes QPDF read every object of its file, and the writer leaves them out
// all the same. Object streams stay, for the objects read from them.
void DropUnreached(QPDF& pdf, const std::set<QPDFObjGen>& reached) {
    const std::map<QPDFObjGen, QPDFXRefEntry> table = pdf.getXRefTable();
    std::set<int> objectStreams;
    for (const auto& [og, entry] : table)
        if (entry.getType() == 2) objectStreams.insert(entry.getObjStreamNumber());
    for (const auto& [og, entry] : table)
        if (!reached.count(og) && !objectStreams.count(og.getObj())) pdf.replaceObject(og, QPDFObjectHandle::newNull());
}

// The keys that tie objects to an old structure tree: StructParents of pages and forms,
// StructParent of annotations and other objects.
void RemoveStructureLinks(const std::vector<QPDFObjectHandle>& objects) {
    for (QPDFObjectHandle object : objects) {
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
}

CTaggedPdfMaker::~CTaggedPdfMaker() {
    State& s = *m_state;
    s.reader.reset();
    s.document = nullptr;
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
    try {
        QXPtr<QXPDFNS::QXPDF> source(new QXPDFNS::QXPDF());
        // Objects are read as the passes reach them: a file of a very large object stream is
        // read from its objects written out one by one.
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
        // The prepared document goes to the tagging pass as it is, not through a copy written
        // and read again: every object would be read twice and written twice.
        std::set<QPDFObjGen> seen;
        const std::vector<QPDFObjectHandle> reached = ReachedObjects(pdf, seen);
        DropUnreached(pdf, seen);
        RemoveStructureLinks(reached);
        s.formObjects.clear();
        for (const QPDFObjectHandle& object : reached)
            if (IsForm(object)) s.formObjects.emplace(object.getObjectID(), object);
        s.document = source;
        return Done;
    } catch (const std::exception&) {
        return Failed;
    }
}

int CTaggedPdfMaker::State::FormNumber(int objectNo) const {
    return FormObject(objectNo).isInitialized() ? objectNo : 0;
}

QPDFObjectHandle CTaggedPdfMaker::State::FormObject(int objectNo) const {
    const auto it = formObjects.find(objectNo);
    return it == formObjects.end() ? QPDFObjectHandle() : it->second;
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

} // namespace tagged
