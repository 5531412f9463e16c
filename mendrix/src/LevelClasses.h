// The level classes of the worker. Each redefines the rules its level changes and inherits the
// rest from its nearest base:
//
//   QXPDFFixdUpPDF
//   ├── QXPDFFixdUpPDFA_1 ── QXPDFFixdUpPDFA_1B ── QXPDFFixdUpPDFA_1A
//   └── QXPDFFixdUpPDFA_2 ─┬ QXPDFFixdUpPDFA_2B ─┬ QXPDFFixdUpPDFA_2A
//                          │                     └ QXPDFFixdUpPDFA_2U
//                          └ QXPDFFixdUpPDFA_3 ── QXPDFFixdUpPDFA_3B ─┬ QXPDFFixdUpPDFA_3A
//                                                                     └ QXPDFFixdUpPDFA_3U
//
// Only the leaves are made (createWorker).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "QXPDFFixdUpPDF.h"

namespace QXPDFFixUpNS {

class QXPDFFixdUpPDFA_1 : public QXPDFFixdUpPDF {
public:
    using QXPDFFixdUpPDF::QXPDFFixdUpPDF;
    ~QXPDFFixdUpPDFA_1() override;

    void setParserFeatures() override;
    void setDocumentFeatures() override;
    int checkVersion() override;
    int checkTrailer() override;
    int checkDocumentInfo() override;
    int checkIdentification(QXPDFMetadataInfo* record, bool hasMetadataStream) override;
    int checkCatalog(QXPDFObject* catalog) override;
    bool checkAction(QXPDFObject* action) override;
    int checkICCProfile(cmsHPROFILE profile, int* components) override;
    int checkObject(QXPDFObject* object) override;
    int checkDictionary(QXPDFObject* object) override;
    int checkArray(QXPDFObject* object) override;
    virtual void checkConformance(QXPDFMetadataInfo* record) = 0;

    // Page-level rules of level 1.
    int checkPage(QXPDFObject* page) override;
    int checkFormGroup(QXPDFObject* form) override;
    bool isInvisibleByOpacity(QXPDFEditNS::QXPDFEditGraphicState* state) override;
    bool mustReplaceImageFilter(QXPDFObject* filter) override;
    int checkExtGStateDictionary(QXPDFObject* extGState) override;
    int checkDeviceNColorSpace(QXPDFObject* colorSpace) override;
    int checkExtGStateUse(QXPDFEditNS::QXPDFEditElement* element, QXPDFEditNS::QXPDFEditGraphicState* state,
                          QXPDFEditNS::QXPDFEditExtGState* extGState) override;
    int checkSoftMask(QXPDFObject* dictionary, QXPDFEditNS::QXPDFEditElement* element) override;
    int checkType0Font(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item) override;
    void repairCIDSet(QXPDFObject* fontDescriptor, QXPDFObject* cidFont) override;
    int checkType1Font(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item) override;
    int checkAnnotations(QXPDFEditNS::QXPDFEditPage* page) override;
};

class QXPDFFixdUpPDFA_1B : public QXPDFFixdUpPDFA_1 {
public:
    using QXPDFFixdUpPDFA_1::QXPDFFixdUpPDFA_1;
    int checkMarkInfo(QXPDFObject* catalog) override;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_1A : public QXPDFFixdUpPDFA_1B {
public:
    using QXPDFFixdUpPDFA_1B::QXPDFFixdUpPDFA_1B;
    int checkMarkInfo(QXPDFObject* catalog) override;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_2 : public QXPDFFixdUpPDF {
public:
    using QXPDFFixdUpPDF::QXPDFFixdUpPDF;
    ~QXPDFFixdUpPDFA_2() override;

    void reset() override;
    void setParserFeatures() override;
    int checkVersion() override;
    int checkTrailer() override;
    int checkMetadata(QXPDFObject* catalog) override;
    int checkIdentification(QXPDFMetadataInfo* record, bool hasMetadataStream) override;
    int checkCatalog(QXPDFObject* catalog) override;
    bool checkAction(QXPDFObject* action) override;
    int checkICCProfile(cmsHPROFILE profile, int* components) override;
    virtual void checkConformance(QXPDFMetadataInfo* record) = 0;
    // Embedded files: each must be PDF/A-1 or PDF/A-2 (level 2); associated files (level 3).
    virtual int checkEmbeddedFiles(QXPDFObject* catalog, QXPtr<QXPDFNS::QXPDFNameTree> embeddedFiles);
    virtual int checkFileAttachment(QXPDFObject* annotation);

    // Page-level rules of levels 2 and 3.
    int checkPage(QXPDFObject* page) override;
    int checkFormGroup(QXPDFObject* form) override;
    // Notes the transparency group of a page or form: its colour space and what it uses.
    void noteTransparencyGroup(QXPDFObject& owner);
    bool mustReplaceImageFilter(QXPDFObject* filter) override;
    void reportMissingResources() override;
    void reportInheritedResources() override;
    int checkExtGStateDictionary(QXPDFObject* extGState) override;
    int checkHalftone(QXPDFObject* extGState) override;
    int checkDeviceNColorants(QXPDFObject* colorSpace, QXPDFEditNS::QXPDFEditColor* colour,
                              ContentContext* context) override;
    int checkDeviceNColorSpace(QXPDFObject* colorSpace) override;
    int checkSeparation(QXPDFObject* colorSpace, QXPDFEditNS::QXPDFEditColor* colour, ContentContext* context,
                        const QXPDFNS::QXPDFName& resourceName) override;
    int checkExtGStateUse(QXPDFEditNS::QXPDFEditElement* element, QXPDFEditNS::QXPDFEditGraphicState* state,
                          QXPDFEditNS::QXPDFEditExtGState* extGState) override;
    void noteTransparencyUse(QXPDFEditNS::QXPDFEditElement* element) override;
    int checkType0Font(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item) override;
    int checkType1Font(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item) override;
    int checkAnnotations(QXPDFEditNS::QXPDFEditPage* page) override;

    // The first definition met of each Separation colorant (level 2 and 3 Separation rule):
    // its object number (0 when it could not be made indirect), its alternate space and the
    // colour it gives for tint 0.5.
    struct SeparationEntry {
        int32_t objectNumber = 0;
        QXPtr<QXPDFObject> alternate;
        uint32_t halfTintColor = 0;
    };
    std::map<std::string, SeparationEntry> separations;
    // Object numbers of the catalog's associated files (level 3).
    std::set<int32_t> associatedFiles;

protected:
    // The nested run on one embedded file's bytes; true when it passed. In a fix run the
    // repaired bytes replace `data` only when the nested fix succeeded.
    bool checkEmbeddedPdf(std::string& data);
    // The checks of one file specification (/F, /UF and an embedded PDF); fix runs write the
    // repaired data back into the embedded file stream.
    void checkEmbeddedFileSpec(QXPDFObject* fileSpec);
};

class QXPDFFixdUpPDFA_2B : public QXPDFFixdUpPDFA_2 {
public:
    using QXPDFFixdUpPDFA_2::QXPDFFixdUpPDFA_2;
    ~QXPDFFixdUpPDFA_2B() override;
    int checkMarkInfo(QXPDFObject* catalog) override;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_2A : public QXPDFFixdUpPDFA_2B {
public:
    using QXPDFFixdUpPDFA_2B::QXPDFFixdUpPDFA_2B;
    int checkMarkInfo(QXPDFObject* catalog) override;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_2U : public QXPDFFixdUpPDFA_2B {
public:
    using QXPDFFixdUpPDFA_2B::QXPDFFixdUpPDFA_2B;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_3 : public QXPDFFixdUpPDFA_2 {
public:
    using QXPDFFixdUpPDFA_2::QXPDFFixdUpPDFA_2;
    ~QXPDFFixdUpPDFA_3() override;
    int checkMetadata(QXPDFObject* catalog) override;
    int checkIdentification(QXPDFMetadataInfo* record, bool hasMetadataStream) override;
    int checkEmbeddedFiles(QXPDFObject* catalog, QXPtr<QXPDFNS::QXPDFNameTree> embeddedFiles) override;
    int checkFileAttachment(QXPDFObject* annotation) override;
    virtual int checkAssociatedFile(QXPDFObject* fileSpec);
};

class QXPDFFixdUpPDFA_3B : public QXPDFFixdUpPDFA_3 {
public:
    using QXPDFFixdUpPDFA_3::QXPDFFixdUpPDFA_3;
    int checkMarkInfo(QXPDFObject* catalog) override;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_3A : public QXPDFFixdUpPDFA_3B {
public:
    using QXPDFFixdUpPDFA_3B::QXPDFFixdUpPDFA_3B;
    int checkMarkInfo(QXPDFObject* catalog) override;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

class QXPDFFixdUpPDFA_3U : public QXPDFFixdUpPDFA_3B {
public:
    using QXPDFFixdUpPDFA_3B::QXPDFFixdUpPDFA_3B;
    void setIdentification() override;
    void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item) override;
    void checkConformance(QXPDFMetadataInfo* record) override;
};

// The worker of a level; null for a value that names no level.
std::unique_ptr<QXPDFFixdUpPDF> createWorker(int type);

} // namespace QXPDFFixUpNS
