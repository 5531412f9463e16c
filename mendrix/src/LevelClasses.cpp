// Making the worker of a level, and the small rules in which the levels differ: parser
// features, the version hook, the tagged-structure rule, the identification and conformance.
#include "LevelClasses.h"

#include "Metadata.h"

namespace QXPDFFixUpNS {

std::unique_ptr<QXPDFFixdUpPDF> createWorker(int type) {
    switch (type) {
    case QXPDFFixUp::PDFA_1A: return std::make_unique<QXPDFFixdUpPDFA_1A>(QXPDFFixUp::PDFA_1A);
    case QXPDFFixUp::PDFA_1B: return std::make_unique<QXPDFFixdUpPDFA_1B>(QXPDFFixUp::PDFA_1B);
    case QXPDFFixUp::PDFA_2A: return std::make_unique<QXPDFFixdUpPDFA_2A>(QXPDFFixUp::PDFA_2A);
    case QXPDFFixUp::PDFA_2B: return std::make_unique<QXPDFFixdUpPDFA_2B>(QXPDFFixUp::PDFA_2B);
    case QXPDFFixUp::PDFA_2U: return std::make_unique<QXPDFFixdUpPDFA_2U>(QXPDFFixUp::PDFA_2U);
    case QXPDFFixUp::PDFA_3A: return std::make_unique<QXPDFFixdUpPDFA_3A>(QXPDFFixUp::PDFA_3A);
    case QXPDFFixUp::PDFA_3B: return std::make_unique<QXPDFFixdUpPDFA_3B>(QXPDFFixUp::PDFA_3B);
    case QXPDFFixUp::PDFA_3U: return std::make_unique<QXPDFFixdUpPDFA_3U>(QXPDFFixUp::PDFA_3U);
    default: return nullptr;
    }
}

QXPDFFixdUpPDFA_1::~QXPDFFixdUpPDFA_1() = default;
QXPDFFixdUpPDFA_2::~QXPDFFixdUpPDFA_2() = default;
QXPDFFixdUpPDFA_2B::~QXPDFFixdUpPDFA_2B() = default;
QXPDFFixdUpPDFA_3::~QXPDFFixdUpPDFA_3() = default;

void QXPDFFixdUpPDFA_2::reset() {
    QXPDFFixdUpPDF::reset();
    separations.clear();
}

// ---- parser and document features ----
// The PDF layer reads every file the same way; the features a level asks for are recorded so
// that the layer's behaviour can be told apart per level should it ever need to be.

void QXPDFFixdUpPDF::setParserFeatures() { features = {0, 9, 3}; }
void QXPDFFixdUpPDFA_1::setParserFeatures() { features = {0, 9, 3, 6, 5}; }
void QXPDFFixdUpPDFA_2::setParserFeatures() { features = {0, 9, 3, 7}; }
void QXPDFFixdUpPDF::setDocumentFeatures() { features.push_back(12); }
void QXPDFFixdUpPDFA_1::setDocumentFeatures() {
    features.push_back(12);
    features.push_back(14);
}

// ---- version: the drivers refuse what cannot be read; no level adds a rule ----

int QXPDFFixdUpPDF::checkVersion() { return 0; }
int QXPDFFixdUpPDFA_1::checkVersion() { return 0; }
int QXPDFFixdUpPDFA_2::checkVersion() { return 0; }

// ---- tagged structure ----

int QXPDFFixdUpPDF::checkMarkInfo(QXPDFObject* catalog) {
    int first = 0;
    auto report = [&](int code) {
        addError(code);
        if (!first) first = code;
    };
    QXPtr<QXPDFObject> markInfo = catalog->getKey(QXPDFNS::QXPDFName("MarkInfo"));
    if (!markInfo || !markInfo->isDictionary() || markInfo->isStream()) {
        report(700);
    } else {
        QXPtr<QXPDFObject> marked = markInfo->getKey(QXPDFNS::QXPDFName("Marked"));
        if (!marked || !marked->isTrue()) report(701);
    }
    QXPtr<QXPDFObject> root = catalog->getKey(QXPDFNS::QXPDFName("StructTreeRoot"));
    if (!root || !root->isDictionary() || root->isStream()) report(702);
    return first;
}

// The B and U levels have no tagged-structure rule; the A levels keep the base's.
int QXPDFFixdUpPDFA_1B::checkMarkInfo(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDFA_1A::checkMarkInfo(QXPDFObject* catalog) {
    const int first = QXPDFFixdUpPDF::checkMarkInfo(catalog);
    checkTaggedStructure(catalog);
    return first;
}
int QXPDFFixdUpPDFA_2B::checkMarkInfo(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDFA_2A::checkMarkInfo(QXPDFObject* catalog) {
    const int first = QXPDFFixdUpPDF::checkMarkInfo(catalog);
    checkTaggedStructure(catalog);
    return first;
}
int QXPDFFixdUpPDFA_3B::checkMarkInfo(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDFA_3A::checkMarkInfo(QXPDFObject* catalog) {
    const int first = QXPDFFixdUpPDF::checkMarkInfo(catalog);
    checkTaggedStructure(catalog);
    return first;
}

// ---- identification written by fix runs ----

void QXPDFFixdUpPDFA_1A::setIdentification() { metadata->setPDFAInfo(0); }
void QXPDFFixdUpPDFA_1B::setIdentification() { metadata->setPDFAInfo(1); }
void QXPDFFixdUpPDFA_2A::setIdentification() { metadata->setPDFAInfo(2); }
void QXPDFFixdUpPDFA_2B::setIdentification() { metadata->setPDFAInfo(3); }
void QXPDFFixdUpPDFA_2U::setIdentification() { metadata->setPDFAInfo(4); }
void QXPDFFixdUpPDFA_3A::setIdentification() { metadata->setPDFAInfo(5); }
void QXPDFFixdUpPDFA_3B::setIdentification() { metadata->setPDFAInfo(6); }
void QXPDFFixdUpPDFA_3U::setIdentification() { metadata->setPDFAInfo(7); }

// ---- conformance letter ----

namespace {
void checkLetter(QXPDFFixdUpPDF& worker, const QXPDFMetadataInfo* record, const char16_t* letter) {
    if (record && record->pdfaConformance != icu::UnicodeString(letter)) worker.addError(603);
}
} // namespace

void QXPDFFixdUpPDFA_1B::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"B"); }
void QXPDFFixdUpPDFA_1A::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"A"); }
void QXPDFFixdUpPDFA_2B::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"B"); }
void QXPDFFixdUpPDFA_2A::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"A"); }
void QXPDFFixdUpPDFA_2U::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"U"); }
void QXPDFFixdUpPDFA_3B::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"B"); }
void QXPDFFixdUpPDFA_3A::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"A"); }
void QXPDFFixdUpPDFA_3U::checkConformance(QXPDFMetadataInfo* r) { checkLetter(*this, r, u"U"); }

} // namespace QXPDFFixUpNS
