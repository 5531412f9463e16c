// The worker's data, its reset and the run drivers: fix or validate, from a locator, a stream
// or an opened document.
#include <new>

#include "Messages.h"
#include "qxcommon/QXSafeOFStream.h"
#include "Metadata.h"
#include "ObjectIndex.h"
#include "QXPDFFixdUpPDF.h"
#include "FileSyntax.h"
#include "RawSyntax.h"

namespace QXPDFFixUpNS {

using QXCommonNS::QXUri;
using QXPDFNS::QXPDF;

// Merges by OR, so a flag once set is never cleared by a merge. A flag added to the struct must be
// added here too, or merging loses it.
UsageFlags& UsageFlags::operator|=(const UsageFlags& o) {
    maskedImageHas3Components |= o.maskedImageHas3Components;
    maskedImageHas4Components |= o.maskedImageHas4Components;
    maskedImageHas1Component |= o.maskedImageHas1Component;
    usesDeviceRGB |= o.usesDeviceRGB;
    usesDeviceCMYK |= o.usesDeviceCMYK;
    usesDeviceCMYKWithDefault |= o.usesDeviceCMYKWithDefault;
    usesDeviceGray |= o.usesDeviceGray;
    groupUsesDeviceRGB |= o.groupUsesDeviceRGB;
    groupUsesDeviceCMYK |= o.groupUsesDeviceCMYK;
    alternateUsesDeviceRGB |= o.alternateUsesDeviceRGB;
    alternateUsesDeviceCMYK |= o.alternateUsesDeviceCMYK;
    alternateUsesDeviceGray |= o.alternateUsesDeviceGray;
    fillIsICCBasedCMYK |= o.fillIsICCBasedCMYK;
    strokeIsICCBasedCMYK |= o.strokeIsICCBasedCMYK;
    return *this;
}

// Converts the message table from UTF-8 once, so both languages can be looked up by code
// afterwards. messageTable sets n to the number of entries.
QXPDFFixdUpPDF::QXPDFFixdUpPDF(PDFA_TYPE type) : pdfaType(type) {
    size_t n = 0;
    const MessageText* table = messageTable(n);
    for (size_t i = 0; i < n; ++i) {
        englishMessages.emplace(table[i].code, icu::UnicodeString::fromUTF8(table[i].english));
        japaneseMessages.emplace(table[i].code, icu::UnicodeString::fromUTF8(table[i].japanese));
    }
}

QXPDFFixdUpPDF::~QXPDFFixdUpPDF() { releaseDocument(); }

// Each public fixUp and validate calls this first, so one worker can serve several runs. State
// gathered during a run must be cleared here or it leaks into the next. The mode is set by the
// driver afterwards, and the document is replaced by adoptDocument.
void QXPDFFixdUpPDF::reset() {
    errors.clear();
    stoppedBy = 0;
    saveFailure.clear();
    errorReserveCount = 0;
    hasPdfaOutputIntent = pdfaIntentIsRGB = pdfaIntentIsCMYK = pdfaIntentIsGray = false;
    pageHasTransparencyGroup = pageGroupHasColorSpace = false;
    usage = UsageFlags();
    defaultCMYKCreated = defaultCMYKFailed = false;
    cidSetCache.clear();
    pageContentStreams.clear();
    replacedImages.clear();
    visitedObjects.clear();
    checkedGlyphNames.clear();
    charSetMissFonts.clear();
    parsedCharSets.clear();
    handledPages = 0;
    defaultCMYKProfile = QPDFObjectHandle();
    defaultCMYKProfileBytes.clear();
    identificationAllowed = false;
    erasePageTreeBoxes = false;
    parserReports.clear();
    rewrittenForms.clear();
    holdNewObjects = false;
    heldContents.clear();
    nestedWalks.clear();
    nestedInProgress.clear();
    contentDepth = 0;
    walkBudget = 0;
    walkIncomplete = false;
    resourceOwnersCounted = false;
    resourceSharers.clear();
    parentTree = QPDFObjectHandle();
    fontPrograms.clear();
    orphanPrograms.clear();
    checkedGlyphCodes.clear();
    checkedCMaps.clear();
    checkedCIDSets.clear();
    // Without this, save could write the output of an earlier run.
    checkedOutput.reset();
    actualTextDepth = 0;
}

// Lets go of the handles and the metadata store, which refer to the document, before the document
// itself.
void QXPDFFixdUpPDF::releaseDocument() {
    inheritedResources = nullptr;
    defaultCMYKProfile = QPDFObjectHandle();
    metadata.reset();
    document = nullptr;
}

void QXPDFFixdUpPDF::adoptDocument(QXPtr<QXPDF> doc, bool callers) {
    releaseDocument();
    document = std::move(doc);
    callersDocument = callers;
    // Built from the member, because doc has been moved from by now.
    metadata = std::make_unique<MetadataStore>(document);
}

// Reports 1 and returns true when the callback asks to stop. Without a callback the run cannot be
// cancelled here.
bool QXPDFFixdUpPDF::cancelPoint() {
    if (cancelProc && cancelProc(cancelData)) {
        addError(1);
        return true;
    }
    return false;
}

// ---- drivers ----

namespace {

// Runs a step and turns what escapes it into 90 (memory) or 91 (any other failure), reported.
template <class F>
int guarded(QXPDFFixdUpPDF& worker, F&& step) {
    try {
        return step();
    } catch (std::bad_alloc&) {
        worker.addError(90);
        return 90;
    } catch (std::exception&) {
        worker.addError(91);
        return 91;
    }
}

} // namespace

bool QXPDFFixdUpPDF::fixUp(const QXUri& source) {
    reset();
    fixMode = true;
    // Success depends on the error list being empty, not on this code. The code is kept so that
    // save can name the finding that ended the run.
    stoppedBy = guarded(*this, [&] { return loadAndProcess(source); });
    if (errors.empty()) {
        // Code 0 records success, so a finished run leaves at least one entry.
        addError(0);
        return true;
    }
    return false;
}

bool QXPDFFixdUpPDF::fixUp(std::istream* source) {
    reset();
    fixMode = true;
    int r = guarded(*this, [&] { return loadAndProcess(source); });
    stoppedBy = r;
    if (r == 90 || r == 91) return false;
    if (errors.empty()) {
        addError(0);
        return true;
    }
    return false;
}

bool QXPDFFixdUpPDF::fixUp(QXPtr<QXPDF> source) {
    reset();
    fixMode = true;
    // The refusals come before adoptDocument, so a null, version 2.0 or encrypted source is never
    // taken over.
    int r = guarded(*this, [&] {
        if (!source) {
            addError(10);
            return 10;
        }
        if (source->getPDFVersion() == 200) {
            addError(102);
            return 102;
        }
        if (source->isEncrypted()) {
            addError(105);
            return 105;
        }
        adoptDocument(source, true);
        // The other drivers pass the listener when they create the document; this one was created
        // by the caller, so it is attached here.
        document->setErrorListener(&QXPDFFixdUpPDF::onParserError, this);
        setParserFeatures();
        return processDocument();
    });
    stoppedBy = r;
    // The caller holds the document and may change it before saving.
    checkedOutput.reset();
    if (errors.empty()) {
        addError(0);
        return true;
    }
    return false;
}

bool QXPDFFixdUpPDF::validate(const QXUri& source) {
    reset();
    fixMode = false;
    return finishValidation(guarded(*this, [&] { return loadAndProcess(source); }));
}

bool QXPDFFixdUpPDF::validate(std::istream* source) {
    reset();
    fixMode = false;
    return finishValidation(guarded(*this, [&] { return loadAndProcess(source); }));
}

bool QXPDFFixdUpPDF::validate(std::shared_ptr<const std::string> bytes) {
    reset();
    fixMode = false;
    return finishValidation(guarded(*this, [&] {
        // loadBytes works on the member document, so one must be adopted before the call.
        adoptDocument(QXCommonNS::makeQX<QXPDF>(&QXPDFFixdUpPDF::onParserError, this));
        return loadBytes(std::move(bytes));
    }));
}

// The document is released whatever the result, so a validation leaves none open for save. A
// non-zero result fails the run even if the error list is empty.
bool QXPDFFixdUpPDF::finishValidation(int result) {
    releaseDocument();
    if (result != 0) return false;
    if (errors.empty()) {
        addError(0);
        return true;
    }
    return false;
}

int QXPDFFixdUpPDF::loadAndProcess(const QXUri& source) {
    std::unique_ptr<std::istream> in(source.getIStream());
    if (!in) {
        // Adopting an empty document replaces the one a previous run may have left.
        adoptDocument(QXCommonNS::makeQX<QXPDF>(&QXPDFFixdUpPDF::onParserError, this));
        addError(10);
        return 10;
    }
    // The stream is only lent; in keeps ownership until the call returns.
    return loadAndProcess(in.get());
}

int QXPDFFixdUpPDF::loadAndProcess(std::istream* source) {
    adoptDocument(QXCommonNS::makeQX<QXPDF>(&QXPDFFixdUpPDF::onParserError, this));
    if (!source) {
        addError(10);
        return 10;
    }
    auto bytes = std::make_shared<std::string>();
    char buf[65536];
    // The last block is usually short: read then fails, but gcount still tells how much arrived.
    // With 70000 bytes, the first pass takes 65536, the second 4464, and the third gets 0 and ends
    // the loop.
    while (source->read(buf, sizeof buf) || source->gcount() > 0) {
        // Tested before appending, so the buffer never grows past the limit; a file of exactly
        // that size is accepted.
        if (bytes->size() + size_t(source->gcount()) > QXPDFNS::QXPDF_MAX_FILE_SIZE) {
            addError(11);
            return 11;
        }
        bytes->append(buf, size_t(source->gcount()));
    }
    // Reaching the end of input also makes read fail; only bad() marks a real input error.
    if (source->bad()) {
        addError(10);
        return 10;
    }
    return loadBytes(std::move(bytes));
}

// Needs an adopted document and non-null bytes. The header is judged before parsing, so an
// unsupported version is refused without opening the file.
int QXPDFFixdUpPDF::loadBytes(std::shared_ptr<const std::string> bytes) {
    setParserFeatures();
    HeaderInfo header = scanHeader(*bytes);
    if (header.headerOffset < 0) {
        addError(12);
        return 12;
    }
    // Tested ahead of the general version check, which would report 100 instead of 102.
    if (header.version == "2.0") {
        addError(102);
        return 102;
    }
    // The version must have three characters, start with 1 and end in 0 to 7: "1.7" passes, "1.8"
    // is refused.
    if (header.version.size() != 3 || header.version[0] != '1' || header.version[2] < '0' || header.version[2] > '7') {
        addError(100);
        return 100;
    }
    reportHeaderSyntax(*this, header);
    // Objects packed by the ten thousand into one stream are read as the checks reach them: the
    // page's content is walked before the annotations and the object pass read the rest.
    document->setSpreadLargeObjectStreams(true, spreadStreamObjects);
    int rc = document->beginMemory(bytes->data(), bytes->size());
    // The pointer is null from here on; later steps take the bytes from getSourceBytes.
    bytes.reset();
    switch (rc) {
    case QXPDFNS::QXPDF_OK: break;
    case QXPDFNS::QXPDF_ERR_PASSWORD_NEEDED: addError(105); return 105;
    case QXPDFNS::QXPDF_ERR_READ: addError(10); return 10;
    default: addError(11); return 11;
    }
    if (auto source = document->getSourceBytes(); source && QXPDFNS::qpdfOf(*document))
        scanFileSyntax(*this, *source, objectOffsets(*QXPDFNS::qpdfOf(*document)));
    // Guarded here as well as in the driver: the failure comes back as a plain code, already
    // reported, so the outer guard does not report it twice.
    int r = guarded(*this, [&] { return processDocument(); });
    return r;
}

// Writes checkedOutput when the run left one, otherwise the open document. Each failure leaves its
// reason in saveFailure.
bool QXPDFFixdUpPDF::save(const QXUri& target) {
    saveFailure.clear();
    if (target.isEmpty()) {
        saveFailure = "no output file named";
        return false;
    }
    if (!checkedOutput && (!document || !document->isOpen())) {
        // The run ended before it had a document: the finding that ended it says why.
        saveFailure = "nothing was repaired";
        // After a run stopped by 105, the text becomes "nothing was repaired: 105" followed by
        // that message. A code without a message adds nothing.
        if (const MessageText* stop = stoppedBy > 0 ? findMessage(stoppedBy) : nullptr)
            saveFailure += ": " + std::to_string(stop->code) + " " + stop->english;
        return false;
    }
    // Written beside the target and renamed over it only when complete.
    QXCommonNS::QXSafeOFStream out(target.getPath());
    // Prefers the stream's own message, read before discard, and drops the partial file so the
    // target keeps its earlier content.
    const auto failed = [&](const char* otherwise) {
        saveFailure = out.getErrorMessage().empty() ? otherwise : out.getErrorMessage();
        out.discard();
        return false;
    };
    if (!out.isOpen()) return failed("cannot create the output file");
    if (checkedOutput) {
        out.write(checkedOutput->data(), std::streamsize(checkedOutput->size()));
        // Buffered bytes may fail only when flushed, so the state is tested after this.
        out.flush();
        if (!out.good()) return failed("cannot write the output file");
    } else if (!writeDocument(out)) {
        return failed("the repaired document could not be written");
    }
    if (!out.commit()) return failed("cannot write the output file");
    return true;
}

// Writes straight to the caller's stream, so bytes written before a failure stay there; there is
// no temporary file to discard.
bool QXPDFFixdUpPDF::save(std::ostream& out) {
    if (!checkedOutput && (!document || !document->isOpen())) return false;
    if (!checkedOutput) return writeDocument(out);
    out.write(checkedOutput->data(), std::streamsize(checkedOutput->size()));
    out.flush();
    return out.good();
}

} // namespace QXPDFFixUpNS
