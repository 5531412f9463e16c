// The document's metadata stream, the PDF/A identification and the catalog entries that hang
// on it.
#include <cctype>
#include <cstring>

#include <qpdf/QPDF.hh>

#include "LevelClasses.h"
#include "Metadata.h"
#include "StreamUtil.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

// Runs the catalog-level metadata pass in a fixed order: LZW streams, the packet, the record's
// identification, then the mark information and the catalog entries. In a fix run
// checkMetadataPacket hands the parsed packet to the store, so the record is asked for only after
// it. The PDF/A-2 and PDF/A-3 versions call this one first and go on to the embedded files only
// when it returns 0. Where a validate run adds error numbers, a fix run mostly changes the store
// instead.
int QXPDFFixdUpPDF::checkMetadata(QXPDFObject* catalog) {
    // LZW streams directly under the catalog are stored again without the filter.
    if (fixMode) {
        for (const auto& key : catalog->getKeys()) {
            QXPtr<QXPDFObject> value = catalog->getKey(key);
            if (value && value->isStream() && hasLZWFilter(*value))
                replaceWithoutFilter(*document, *catalog, key.getText(), *value);
        }
    }

    QXPtr<QXPDFObject> stream = catalog->getKey(QXPDFName("Metadata"));
    // A packet written while new objects wait stands for the stream it becomes.
    const std::string* held = metadata->heldPacket();
    // A held packet counts as a stream although the catalog may have no entry for it yet.
    bool hasStream = held || (stream && stream->isStream());
    if (!hasStream) {
        if (!fixMode) {
            addError(600);
            addError(601);
        }
    } else if (held) {
        // Passes a copy: in a fix run checkMetadataPacket calls setMetadata, which can overwrite
        // the held string while a reference to it is still in use.
        checkMetadataPacket(std::string(*held));
    } else {
        checkMetadataStream(stream.get());
    }

    QXPDFMetadataInfo* record = metadata->getMetadataInfo();
    const bool keepAsIs = metadata->isSignaturedPDF() || metadata->hasXFA();
    if (!keepAsIs && fixMode) {
        metadata->removeDocumentInfo(InfoTrapped);
        metadata->removeMetadataInfo(MetadataThumbnails | MetadataTrapped);
        // Part 0 stands for no identification. A record with part 2 and a conformance goes to 0
        // and empty here, and recreateMetadata below carries that into the packet.
        if (record && record->pdfaPart > 0) {
            record->pdfaPart = 0;
            record->pdfaConformance.remove();
        }
        metadata->removePDFXInfo();
        // Rebuilt in fix runs only: a validate run leaves the document as it was read.
        metadata->recreateMetadata();
        // Asked for again because recreateMetadata can make a packet where there was none, so the
        // earlier pointer may be null or out of date.
        record = metadata->getMetadataInfo();
    }
    if (record) checkIdentification(record, hasStream);

    // Reset first, so that a page tree root without a Resources dictionary does not keep the
    // values of an earlier pass. A direct dictionary has object number 0.
    inheritedResources = nullptr;
    inheritedResourcesNumber = 0;
    if (QXPtr<QXPDFObject> pages = catalog->getKey(QXPDFName("Pages"))) {
        QXPtr<QXPDFObject> resources = pages->getKey(QXPDFName("Resources"));
        if (resources && resources->isDictionary()) {
            inheritedResources = resources;
            inheritedResourcesNumber = resources->getObjectId().objectNumber;
        }
    }

    // Stays false for an XFA document, where checkMarkInfo is not run at all; otherwise only a
    // result of 0 from it allows the identification.
    identificationAllowed = false;
    if (!metadata->hasXFA()) {
        const int marked = checkMarkInfo(catalog);
        identificationAllowed = marked == 0;
    }
    return checkCatalog(catalog);
}

int QXPDFFixdUpPDFA_2::checkMetadata(QXPDFObject* catalog) {
    if (int r = QXPDFFixdUpPDF::checkMetadata(catalog)) return r;
    QXPtr<QXPDFNS::QXPDFNameTree> files = document->getNameTree(QXPDFName("EmbeddedFiles"));
    if (files) return checkEmbeddedFiles(catalog, files);
    return 0;
}

int QXPDFFixdUpPDFA_3::checkMetadata(QXPDFObject* catalog) {
    if (int r = QXPDFFixdUpPDF::checkMetadata(catalog)) return r;
    // Holds object numbers, gathered in full before checkEmbeddedFiles runs. Direct items are
    // passed over, since they have no number of their own to be found by.
    associatedFiles.clear();
    QXPtr<QXPDFObject> af = catalog->getKey(QXPDFName("AF"));
    if (af && af->isArray()) {
        for (int i = 0; i < af->getArraySize(); ++i) {
            QXPtr<QXPDFObject> item = af->getArrayItem(i);
            if (item && item->getObjectId().objectNumber) associatedFiles.insert(item->getObjectId().objectNumber);
        }
    }
    // Files may also be associated with any other object (a page, an annotation, an image).
    for (QPDFObjectHandle object : QXPDFNS::qpdfOf(*document)->getAllObjects()) {
        // A stream keeps its entries in its dictionary. Objects of other kinds yield a null list,
        // for which the loop below runs zero times.
        QPDFObjectHandle owner = object.isStream() ? object.getDict() : object;
        QPDFObjectHandle list = owner.isDictionary() ? owner.getKey("/AF") : QPDFObjectHandle::newNull();
        for (int i = 0; list.isArray() && i < list.getArrayNItems(); ++i) {
            QPDFObjectHandle item = list.getArrayItem(i);
            if (item.isIndirect()) associatedFiles.insert(item.getObjectID());
        }
    }
    QXPtr<QXPDFNS::QXPDFNameTree> files = document->getNameTree(QXPDFName("EmbeddedFiles"));
    if (files && files->getCount() > 0) return checkEmbeddedFiles(catalog, files);
    return 0;
}

namespace {

// The packet header's attributes other than begin and id: bytes and encoding are not allowed.
bool headerHasBytesOrEncoding(const std::string& bytes) {
    const size_t start = bytes.find("<?xpacket");
    if (start == std::string::npos) return false;
    const size_t end = bytes.find("?>", start);
    // A header without its closing mark is searched to the end of the packet.
    const std::string header = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (const char* attribute : {"bytes", "encoding"})
        for (size_t at = header.find(attribute); at != std::string::npos; at = header.find(attribute, at + 1)) {
            const size_t after = at + std::strlen(attribute);
            size_t eq = after;
            while (eq < header.size() && std::isspace(static_cast<unsigned char>(header[eq]))) ++eq;
            // The name must follow white space and lead to an equals sign, with spaces allowed
            // between. So bytes="1024" after a space matches, while nbytes="1024" does not, and
            // the search resumes one character further on.
            const bool separated = at > 0 && std::isspace(static_cast<unsigned char>(header[at - 1]));
            if (separated && eq < header.size() && header[eq] == '=') return true;
        }
    return false;
}

} // namespace

int QXPDFFixdUpPDF::checkMetadataStream(QXPDFObject* stream) {
    std::string bytes;
    if (!stream->getStreamData(bytes)) return 0;
    return checkMetadataPacket(bytes);
}

int QXPDFFixdUpPDF::checkMetadataPacket(const std::string& bytes) {
    // The rebuilt metadata of a fix run gets a header of its own.
    if (!fixMode && headerHasBytesOrEncoding(bytes)) addError(606);
    QXPtr<QXCommonNS::QXDocument> packet = parsePacket(bytes);
    // A packet that is not well-formed XML holds no property to judge; the identification
    // rules then find no PDF/A entry.
    if (!packet) {
        if (!fixMode) addError(601);
        return 0;
    }
    // The store receives the same packet object afterwards, so whatever this call changes in it
    // during a fix run is also what gets written.
    checkXMPProperties(packet.get());
    if (fixMode) metadata->setMetadata(packet);
    return 0;
}

// ---- identification ----

namespace {

void checkPdfx(QXPDFFixdUpPDF& worker, MetadataStore& store, QXPDFMetadataInfo* record) {
    // One of the two entries is enough to go on; only a record with neither passes.
    if (record->pdfxVersion.isEmpty() && record->pdfxConformance.isEmpty()) return;
    if (worker.isFixMode())
        store.removePDFXInfo();
    else
        worker.addError(604);
}

} // namespace

int QXPDFFixdUpPDF::checkIdentification(QXPDFMetadataInfo* record, bool) {
    checkPdfx(*this, *metadata, record);
    return 0;
}

namespace {

// Level is the concrete class, so checkConformance is looked up on the level being checked.
template <class Level>
void checkPart(Level& worker, MetadataStore& store, QXPDFMetadataInfo* record, bool hasStream, int part) {
    checkPdfx(worker, store, record);
    if (worker.isFixMode()) return;
    // Part and conformance are judged separately. Checking for part 2, a record with part 0 gives
    // 601 if there is a stream, part 1 gives 602, and part 2 gives nothing; the conformance is
    // then examined in all three cases.
    if (record->pdfaPart == 0) {
        if (hasStream) worker.addError(601);
    } else if (record->pdfaPart != part) {
        worker.addError(602);
    }
    if (!record->pdfaConformance.isEmpty())
        worker.checkConformance(record);
    else if (hasStream)
        worker.addError(601);
}

} // namespace

int QXPDFFixdUpPDFA_1::checkIdentification(QXPDFMetadataInfo* record, bool hasStream) {
    checkPart(*this, *metadata, record, hasStream, 1);
    return 0;
}

int QXPDFFixdUpPDFA_2::checkIdentification(QXPDFMetadataInfo* record, bool hasStream) {
    checkPart(*this, *metadata, record, hasStream, 2);
    return 0;
}

int QXPDFFixdUpPDFA_3::checkIdentification(QXPDFMetadataInfo* record, bool hasStream) {
    checkPart(*this, *metadata, record, hasStream, 3);
    return 0;
}

} // namespace QXPDFFixUpNS
