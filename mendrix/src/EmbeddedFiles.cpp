// Embedded files. Level 2: every embedded file must itself be PDF/A-1 or PDF/A-2; one that does
// not say so is checked (or in fix runs repaired) as PDF/A-2b by a nested run, bounded in depth
// and size. Level 3: every embedded file must be an associated file with a complete file
// specification.
#include <cstdio>
#include <memory>
#include <sstream>

#include <qpdf/QPDF.hh>

#include "LevelClasses.h"
#include "Metadata.h"
#include "qxcommon/QXMemStream.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// Nested runs go at most this deep; embedded files above this size are not opened.
constexpr int kMaxNesting = 3;
// The shift works out to 67,108,864 bytes. checkEmbeddedPdf compares with greater-than, so a file
// of exactly this size is still opened.
constexpr size_t kMaxEmbeddedSize = size_t(64) << 20;

// Takes the stream under /EF /F and falls back to /UF when /F is missing or is not a stream. Null
// means that there is nothing to open, which the caller treats as no finding.
QXPtr<QXPDFObject> embeddedStream(QXPDFObject& fileSpec) {
    QXPtr<QXPDFObject> ef = fileSpec.getKey(QXPDFName("EF"));
    if (!ef || !ef->isDictionary()) return nullptr;
    QXPtr<QXPDFObject> f = ef->getKey(QXPDFName("F"));
    if (!f || !f->isStream()) f = ef->getKey(QXPDFName("UF"));
    return f && f->isStream() ? f : nullptr;
}

// The PDF/A part the file's metadata declares; 0 when it declares none or is no PDF.
int declaredPart(const std::string& data) {
    // The data is opened as a document just to read its metadata record. A nonzero result from
    // beginMemory counts as "no PDF", and a missing record counts as "declares nothing"; both give
    // 0 and so lead the caller to the nested run.
    QXPtr<QXPDFNS::QXPDF> doc = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
    if (doc->beginMemory(data.data(), data.size()) != 0) return 0;
    MetadataStore store(doc);
    QXPDFMetadataInfo* record = store.getMetadataInfo();
    return record ? record->pdfaPart : 0;
}

} // namespace

// Returns whether the embedded file can stay in a level 2 document. A declared part of 1 or 2
// settles it without a nested run and leaves data as it is. With another value, such as 3 or 0,
// the result of a PDF/A-2b run decides, and a fix run may then replace data with the repaired
// bytes.
bool QXPDFFixdUpPDFA_2::checkEmbeddedPdf(std::string& data) {
    const int part = declaredPart(data);
    if (part == 1 || part == 2) return true;
    // A worker at depth 3 starts no further run, which ends the recursion for PDFs nested inside
    // PDFs. The test comes after the declared part, so a large or deeply nested file that declares
    // part 1 or 2 still passes.
    if (nestingDepth >= kMaxNesting || data.size() > kMaxEmbeddedSize) return false;

    std::unique_ptr<QXPDFFixdUpPDF> nested = createWorker(QXPDFFixUp::PDFA_2B);
    // The depth must be set before the nested run starts, because that run reaches this method
    // again for its own embedded files and compares the value with kMaxNesting.
    nested->nestingDepth = nestingDepth + 1;
    // The caller's profiles, when they are usable.
    if (!rgbProfileUri.isEmpty()) {
        // The profile is loaded once here as a trial, and the nested worker gets the URI only if
        // that returns 0. When a URI is set but fails, the profile stream is not tried in its
        // place.
        std::unique_ptr<std::istream> in(rgbProfileUri.getIStream());
        if (in && loadICCProfile(in.get(), 3) == 0) nested->rgbProfileUri = rgbProfileUri;
    } else if (rgbProfileStream && loadICCProfile(rgbProfileStream, 3) == 0) {
        nested->rgbProfileStream = rgbProfileStream;
    }
    if (!cmykProfileUri.isEmpty()) {
        std::unique_ptr<std::istream> in(cmykProfileUri.getIStream());
        if (in && loadICCProfile(in.get(), 4) == 0) nested->cmykProfileUri = cmykProfileUri;
    } else if (cmykProfileStream && loadICCProfile(cmykProfileStream, 4) == 0) {
        nested->cmykProfileStream = cmykProfileStream;
    }

    std::istringstream in(data);
    if (!fixMode) return nested->validate(&in);
    // data is assigned after both fixUp and save have succeeded, so a failure in either leaves the
    // caller's bytes untouched.
    if (!nested->fixUp(&in)) return false; // the embedded file stays as it was
    std::ostringstream out;
    if (!nested->save(out)) return false;
    data = out.str();
    return true;
}

// Missing /F and /UF names are reported in validate and fix runs alike; this level writes no
// default names. The embedded stream is then judged through checkEmbeddedPdf, and a stream that
// cannot be read gets the same code 803 as one that is refused. A null or non-dictionary argument
// is ignored, which checkFileAttachment relies on.
void QXPDFFixdUpPDFA_2::checkEmbeddedFileSpec(QXPDFObject* fileSpec) {
    if (!fileSpec || !fileSpec->isDictionary()) return;
    if (!fileSpec->hasKey(QXPDFName("F"))) addError(800);
    if (!fileSpec->hasKey(QXPDFName("UF"))) addError(801);
    QXPtr<QXPDFObject> stream = embeddedStream(*fileSpec);
    if (!stream) return;
    std::string data;
    if (!stream->getStreamData(data)) {
        addError(803);
        return;
    }
    // checkEmbeddedPdf works on data in place, so this copy is what shows afterwards whether a
    // repair changed the bytes. An unchanged file keeps its stream as stored, with its filters.
    const std::string before = data;
    if (!checkEmbeddedPdf(data)) {
        addError(803);
        return;
    }
    if (fixMode && data != before) {
        QPDFObjectHandle h = stream->getHandle();
        // The new bytes are not encoded, so the null filter and decode parameters remove the old
        // entries. If those stayed, readers would try to decode plain data.
        h.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        QPDFObjectHandle params = h.getDict().getKey("/Params");
        // /Size gives the length of the unencoded file, so it has to follow the replaced data. A
        // /Params dictionary is not created when there is none.
        if (params.isDictionary()) params.replaceKey("/Size", QPDFObjectHandle::newInteger((long long)data.size()));
    }
}

int QXPDFFixdUpPDFA_2::checkEmbeddedFiles(QXPDFObject*, QXPtr<QXPDFNS::QXPDFNameTree> files) {
    for (int i = 0; files && i < files->getCount(); ++i) {
        QXPtr<QXPDFObject> fileSpec = files->getValue(i);
        checkEmbeddedFileSpec(fileSpec.get());
    }
    return 0;
}

int QXPDFFixdUpPDFA_2::checkFileAttachment(QXPDFObject* annotation) {
    QXPtr<QXPDFObject> fileSpec = annotation ? annotation->getKey(QXPDFName("FS")) : nullptr;
    checkEmbeddedFileSpec(fileSpec.get());
    return 0;
}

// ---- level 3 ----

namespace {

// Makes sure the catalog's /AF array names the file specification, using worker.associatedFiles as
// the record of object numbers already listed. A validate run reports a missing entry; a fix run
// appends it.
void associate(QXPDFFixdUpPDFA_3& worker, QXPDFObject& catalog, QXPDFObject& fileSpec) {
    const int n = fileSpec.getObjectId().objectNumber;
    if (n != 0 && worker.associatedFiles.count(n)) return;
    if (!worker.isFixMode()) {
        worker.addError(804);
        return;
    }
    if (n == 0) return; // a direct specification cannot be referred to
    // The copied handle refers to the same underlying object as the catalog, so replaceKey and
    // appendItem change the document itself.
    QPDFObjectHandle af = QPDFObjectHandle(catalog.getHandle()).getKey("/AF");
    if (!af.isArray()) {
        af = QPDFObjectHandle::newArray();
        QPDFObjectHandle(catalog.getHandle()).replaceKey("/AF", af);
    }
    af.appendItem(fileSpec.getHandle());
    // Recording the number keeps a specification reached twice, say from the name tree and from an
    // annotation, from being appended twice. checkAssociatedFile also counts this set for its
    // default names.
    worker.associatedFiles.insert(n);
}

} // namespace

int QXPDFFixdUpPDFA_3::checkEmbeddedFiles(QXPDFObject* catalog, QXPtr<QXPDFNS::QXPDFNameTree> files) {
    if (!files) return 0;
    for (int i = 0; i < files->getCount(); ++i) {
        QXPtr<QXPDFObject> fileSpec = files->getValue(i);
        if (!fileSpec || !fileSpec->isDictionary()) continue;
        // This comes before checkAssociatedFile so that, in a fix run, an indirect specification
        // is already in associatedFiles when its default name is worked out.
        associate(*this, *catalog, *fileSpec);
        checkAssociatedFile(fileSpec.get());
    }
    return 0;
}

int QXPDFFixdUpPDFA_3::checkFileAttachment(QXPDFObject* annotation) {
    QXPtr<QXPDFObject> fileSpec = annotation ? annotation->getKey(QXPDFName("FS")) : nullptr;
    if (!fileSpec || !fileSpec->isDictionary()) return 0;
    QXPtr<QXPDFObject> catalog = document->getCatalog();
    associate(*this, *catalog, *fileSpec);
    checkAssociatedFile(fileSpec.get());
    return 0;
}

int QXPDFFixdUpPDFA_3::checkAssociatedFile(QXPDFObject* fileSpec) {
    const int n = fileSpec->getObjectId().objectNumber;
    // The default name counts the associated files before this one.
    int k = 0;
    // With associatedFiles holding 4, 9 and 12, object 9 has one smaller number and becomes
    // Docu_1. A specification that is not in the set, such as a direct one, takes the size of the
    // set instead, here Docu_3.
    for (int other : associatedFiles)
        if (other < n) ++k;
    if (!associatedFiles.count(n)) k = int(associatedFiles.size());
    // Sixteen bytes hold "Docu_", the ten digits of the largest 32-bit int and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "Docu_%d", k);

    // f is read before /F is written and stays null when /F was missing. The /UF step below then
    // uses the default name too, so both entries agree.
    QXPtr<QXPDFObject> f = fileSpec->getKey(QXPDFName("F"));
    if (!f) {
        if (fixMode)
            fileSpec->setKey(QXPDFName("F"), *QXPDFObject::newTextString(icu::UnicodeString(name)));
        else
            addError(800);
    }
    if (!fileSpec->hasKey(QXPDFName("UF"))) {
        if (fixMode) {
            if (f)
                fileSpec->setKey(QXPDFName("UF"), *QXPDFObject::newTextString(f->getTextString()));
            else
                fileSpec->setKey(QXPDFName("UF"), *QXPDFObject::newTextString(icu::UnicodeString(name)));
        } else {
            addError(801);
        }
    }
    if (!fileSpec->hasKey(QXPDFName("AFRelationship"))) {
        if (fixMode)
            fileSpec->setKey(QXPDFName("AFRelationship"), *QXPDFObject::newName(QXPDFName("Unspecified")));
        else
            addError(805);
    }
    QXPtr<QXPDFObject> ef = fileSpec->getKey(QXPDFName("EF"));
    QXPtr<QXPDFObject> stream = ef && ef->isDictionary() ? ef->getKey(QXPDFName("F")) : nullptr;
    if (stream && stream->isStream()) {
        QXPtr<QXPDFObject> subtype = stream->getKey(QXPDFName("Subtype"));
        if (!subtype || !subtype->isName()) {
            if (fixMode)
                stream->setKey(QXPDFName("Subtype"), *QXPDFObject::newName(QXPDFName("application/octet-stream")));
            else
                addError(806);
        }
    }
    return 0;
}

} // namespace QXPDFFixUpNS
