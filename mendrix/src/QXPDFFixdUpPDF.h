// The worker of one PDF/A check (validate run) or repair (fix run).
//
// The base class holds the data every rule shares, the findings, the run drivers and the
// document walk (DocumentWalk.cpp); its virtual operations are the rules, and the level classes
// (LevelClasses.h) redefine the ones their level changes. Every rule has two faces over
// `fixMode`: in a validate run a breach is a finding and nothing changes; in a fix run the
// breach is repaired and recorded only when the repair is impossible or failed.
//
// Where page-level rules plug in: the walk calls processPage() for every page (PagePass.cpp)
// and, inside it, the page, content, resource, font and annotation rules. Their virtual
// operations are declared below under "Page-level rules"; their current definitions
// (PageRules.cpp) find nothing. Filling them in changes neither the walk nor the drivers.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <lcms2.h>
#include <unicode/unistr.h>

#include "FontProgramGlyphs.h"
#include "qxcommon/QXDocument.h"
#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXUri.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFObjectStreams.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFQPDF.h"
#include "mendrix/FixUpError.h"
#include "mendrix/QXPDFFixUp.h"

namespace QXPDFNS {
class QXPDFOperator;
class QXPDFContent;
} // namespace QXPDFNS

namespace QXPDFEditNS {
class QXPDFEditPage;
class QXPDFEditClip;
class QXPDFEditText;
class QXPDFEditImage;
class QXPDFEditForm;
class QXPDFEditContent;
class QXPDFEditElement;
class QXPDFEditGraphicState;
class QXPDFEditExtGState;
class QXPDFEditColor;
class QXPDFEditFont;
class QXPDFEditTextItem;
class QXPDFEditMCContainer;
} // namespace QXPDFEditNS

namespace QXPDFFixUpNS {

class MetadataStore;
class QXPDFMetadataInfo;
struct ContentContext;
enum class ResourceCategory : int;

using PDFA_TYPE = QXPDFFixUp::PDFA_TYPE;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFObject;

// Colour and transparency use, per page while the page is checked and summed over all pages by
// the walk (each flag ORed).
struct UsageFlags {
    bool maskedImageHas3Components = false;
    bool maskedImageHas4Components = false;
    bool maskedImageHas1Component = false;
    bool usesDeviceRGB = false;
    bool usesDeviceCMYK = false;
    bool usesDeviceCMYKWithDefault = false;
    bool usesDeviceGray = false;
    bool groupUsesDeviceRGB = false;
    bool groupUsesDeviceCMYK = false;
    bool alternateUsesDeviceRGB = false;
    bool alternateUsesDeviceCMYK = false;
    bool alternateUsesDeviceGray = false;
    bool fillIsICCBasedCMYK = false;
    bool strokeIsICCBasedCMYK = false;

    UsageFlags& operator|=(const UsageFlags& o);
    bool operator==(const UsageFlags&) const = default;
};

class QXPDFFixdUpPDF {
public:
    QXPDFFixdUpPDF(PDFA_TYPE type);
    virtual ~QXPDFFixdUpPDF();
    QXPDFFixdUpPDF(const QXPDFFixdUpPDF&) = delete;
    QXPDFFixdUpPDF& operator=(const QXPDFFixdUpPDF&) = delete;

    // ---- run drivers (Worker.cpp) ----
    bool fixUp(const QXCommonNS::QXUri& source);
    bool fixUp(std::istream* source);
    bool fixUp(QXPtr<QXPDFNS::QXPDF> document);
    bool validate(const QXCommonNS::QXUri& source);
    bool validate(std::istream* source);
    bool validate(std::shared_ptr<const std::string> bytes);
    bool save(const QXCommonNS::QXUri& target);
    bool save(std::ostream& out);
    // Why the latest save to a file wrote nothing; empty after one that wrote.
    const std::string& getSaveFailure() const { return saveFailure; }
    void setSaveFailure(std::string why) { saveFailure = std::move(why); }
    // Writes the document as its level allows (level 1: no object or cross-reference streams).
    bool writeDocument(std::ostream& out);
    // Releases the document (the caller may still hold it).
    void terminate() {
        checkedOutput.reset();
        releaseDocument();
    }
    // The document is handed out and may change: save writes it again.
    void forgetCheckedOutput() { checkedOutput.reset(); }

    // ---- findings (Findings.cpp) ----
    // Appends one finding; offset is the file offset of the object concerned (-1: unknown).
    void addError(int32_t code, int64_t offset = -1);
    // Removes the first finding 110 recorded for the object at that file offset.
    void removeError(int64_t offset);
    // Removes every finding of a code.
    void removeAllErrors(int32_t code);
    // The findings sorted by code, one per code.
    std::vector<FixUpError> sortedErrors() const;
    const std::vector<FixUpError>& getErrors() const { return errors; }
    // The parser's reports, mapped to findings (ParserErrors.cpp).
    static bool onParserError(void* userData, const QXPDFNS::QXPDFError& error);

    // ---- ICC profiles (ICCProfiles.cpp) ----
    static int loadICCProfile(std::istream* stream, int components);
    static int checkICCColorSpace(cmsHPROFILE profile, int* components);
    bool createDefaultCMYK(QXPDFObject* colorSpaceDictionary);
    bool addDefaultCMYK(QXPDFObject* colorSpaceDictionary, std::istream* profile);

    PDFA_TYPE getPdfaType() const { return pdfaType; }
    bool isLevel1() const { return pdfaType == QXPDFFixUp::PDFA_1A || pdfaType == QXPDFFixUp::PDFA_1B; }
    bool isFixMode() const { return fixMode; }

    // Settings copied from the facade.
    CancelProc cancelProc = nullptr;
    void* cancelData = nullptr;
    QXCommonNS::QXUri rgbProfileUri;
    std::istream* rgbProfileStream = nullptr;
    QXCommonNS::QXUri cmykProfileUri;
    std::istream* cmykProfileStream = nullptr;
    // How deep nested runs on embedded PDF files have gone (0 for the caller's run).
    int nestingDepth = 0;
    // From how many objects in one object stream a file is read from spread bytes (tests make
    // such files small).
    int spreadStreamObjects = QXPDFNS::kSpreadStreamObjects;

    // ---- the virtual operations: the rules ----
    virtual void reset();
    virtual void setParserFeatures();
    virtual void setDocumentFeatures();
    virtual int checkVersion();
    virtual int checkTrailer();
    virtual int checkDocumentInfo();
    virtual int checkMetadata(QXPDFObject* catalog);
    virtual int checkXMPProperties(QXCommonNS::QXDocument* packet);
    virtual int checkMetadataStream(QXPDFObject* stream);
    // The metadata stream's bytes: the packet's properties, taken as the run's metadata.
    int checkMetadataPacket(const std::string& bytes);
    virtual int checkIdentification(QXPDFMetadataInfo* record, bool hasMetadataStream);
    virtual int checkMarkInfo(QXPDFObject* catalog);
    // The A levels: structure types mapped to standard ones and language identifiers
    // (StructureChecks.cpp).
    void checkTaggedStructure(QXPDFObject* catalog);
    bool isTaggedLevel() const {
        return pdfaType == QXPDFFixUp::PDFA_1A || pdfaType == QXPDFFixUp::PDFA_2A || pdfaType == QXPDFFixUp::PDFA_3A;
    }
    // The A levels, one marked-content sequence: its /Lang is a language identifier; true when
    // it, or the structure element that holds it, gives /ActualText to what it encloses.
    bool checkMarkedContent(QXPDFEditNS::QXPDFEditMCContainer* container, ContentContext* context);
    // Levels 2 and 3, validate runs: JPEG 2000 channels, bit depth and colour box
    // (Jpeg2000Checks.cpp).
    void checkJpeg2000Images();
    virtual void setIdentification() = 0;
    virtual int checkCatalog(QXPDFObject* catalog);
    // Whether the action may stay; validate runs record what is forbidden.
    virtual bool checkAction(QXPDFObject* action) = 0;
    virtual int checkICCProfile(cmsHPROFILE profile, int* components);
    virtual int checkObject(QXPDFObject* object);
    virtual int checkDictionary(QXPDFObject* object);
    virtual int checkArray(QXPDFObject* object);

    // ---- Page-level rules (PageRules.cpp). ----
    virtual int checkPage(QXPDFObject* page);
    virtual void checkUnicode(QXPDFEditNS::QXPDFEditTextItem* item);
    virtual int checkFormGroup(QXPDFObject* form);
    virtual bool isInvisibleByOpacity(QXPDFEditNS::QXPDFEditGraphicState* state);
    virtual bool mustReplaceImageFilter(QXPDFObject* filter);
    virtual void reportMissingResources();
    virtual void reportInheritedResources();
    virtual int checkExtGStateDictionary(QXPDFObject* extGState);
    virtual int checkHalftone(QXPDFObject* extGState);
    virtual int checkDeviceNColorants(QXPDFObject* colorSpace, QXPDFEditNS::QXPDFEditColor* colour,
                                      ContentContext* context);
    virtual int checkDeviceNColorSpace(QXPDFObject* colorSpace);
    virtual int checkSeparation(QXPDFObject* colorSpace, QXPDFEditNS::QXPDFEditColor* colour,
                                ContentContext* context, const QXPDFNS::QXPDFName& resourceName);
    virtual int checkSeparationColorSpace(QXPDFObject* colorSpace);
    virtual int checkExtGStateUse(QXPDFEditNS::QXPDFEditElement* element, QXPDFEditNS::QXPDFEditGraphicState* state,
                                  QXPDFEditNS::QXPDFEditExtGState* extGState);
    virtual int checkSoftMask(QXPDFObject* dictionary, QXPDFEditNS::QXPDFEditElement* element);
    virtual void noteTransparencyUse(QXPDFEditNS::QXPDFEditElement* element);
    virtual int checkType0Font(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item);
    // Gives the descriptor of a CIDFont a new /CIDSet built from the font's own glyphs.
    virtual void repairCIDSet(QXPDFObject* fontDescriptor, QXPDFObject* cidFont);
    virtual int checkType1Font(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item);
    virtual int checkAnnotations(QXPDFEditNS::QXPDFEditPage* page) = 0;

    // ---- the content walk (ContentWalk.cpp, GraphicStateChecks.cpp, ResourceChecks.cpp,
    // FontChecks.cpp, PagePass.cpp) ----
    void checkPageBoxes(QXPDFNS::QXPDFPage* page);
    int checkContent(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditContent* content, ContentContext* context);
    int checkClip(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditClip* clip, ContentContext* context);
    int checkText(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditText* text, ContentContext* context);
    int checkImageElement(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditImage* image, ContentContext* context);
    int checkFormElement(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditForm* form, ContentContext* context);
    // The walk over an annotation's normal appearance streams.
    int checkAppearanceContent(QXPDFEditNS::QXPDFEditPage* page, QXPDFObject* annotation);
    int checkGraphicState(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditElement* element,
                          QXPDFEditNS::QXPDFEditGraphicState* state, ContentContext* context);
    int checkColor(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditColor* colour, ContentContext* context,
                   int usage);
    int checkResource(QXPDFEditNS::QXPDFEditPage* page, ResourceCategory category, const std::string& name,
                      ContentContext* context, int usage, QXPDFEditNS::QXPDFEditElement* element);
    void pruneResources(QXPDFObject* resources, ContentContext* context);
    void pruneCategory(QXPDFObject* resources, ResourceCategory category, ContentContext* context);
    // Counts, for every indirect /Resources dictionary, the further objects that name it.
    void countResourceOwners();
    bool resourceOwnersCounted = false;
    int checkTextFont(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditFont* font,
                      QXPDFEditNS::QXPDFEditTextItem* item, ContentContext* context);
    // Japanese Microsoft font names in a /BaseFont to their ASCII PostScript names.
    static bool replaceJapaneseFontName(icu::UnicodeString& name);
    // Renames a font name entry of a dictionary and withdraws the parser's finding on it.
    void renameJapaneseFont(QXPDFObject* dictionary, const char* key);
    // Widths against the font program and .notdef references (GlyphChecks.cpp).
    void checkGlyphs(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item);
    // The font's embedded program, read once per run (null when it has none FreeType reads).
    FontProgramGlyphs* fontProgramOf(const QXPDFObject* fontDict);
    // An embedded CMap's /WMode agrees with the one its program defines (FontChecks.cpp).
    void checkCMapWMode(QXPDFEditNS::QXPDFEditFont* font);
    std::set<int32_t> checkedCMaps;
    std::set<int32_t> checkedCIDSets; // judged against their font program
    int checkCIDSetCoverage(QXPDFEditNS::QXPDFEditFont* font, QXPDFEditNS::QXPDFEditTextItem* item,
                            QXPDFObject* fontDescriptor, QXPDFObject* cidSet);
    // A tiling pattern's or a Type 3 glyph's content (a stream that is not a form element),
    // walked once per (stream, resources) pair. With writeBack a fix run writes the repaired
    // content into the stream; without it, what the walk finds is reported as not repaired.
    int walkStreamContent(QXPDFEditNS::QXPDFEditPage* page, QXPDFObject* stream, ContentContext* context,
                          bool writeBack);

    // ---- non-virtual parts of the walk ----
    int loadAndProcess(const QXCommonNS::QXUri& source);
    int loadAndProcess(std::istream* source);
    int processDocument();
    int checkOutlineItems(QXPtr<QXPDFNS::QXPDFOutlineItem> first);
    int checkOutputIntents(QXPDFObject* catalog);
    bool createOutputIntentRGB(QXPDFObject* catalog);
    bool createOutputIntentCMYK(QXPDFObject* catalog);
    bool createOutputIntent(QXPDFObject* catalog, std::istream* profile, int components);
    // Told every operator of a page's content and the forms it draws (PagePass.cpp).
    static bool onContentOperator(QXPtr<QXPDFNS::QXPDFOperator> op, void* worker);
    // One page's checks (PagePass.cpp); 90 or 91 end the walk.
    int processPage(QXPDFNS::QXPDFPage* page);
    // The fix run's rewrite of a page's content and every form it reaches (PagePass.cpp).
    int rewriteFormContents(QXPDFEditNS::QXPDFEditPage* page, QXPDFEditNS::QXPDFEditContent* content, int depth = 0);
    // Forms already rewritten by that pass (each is written once per run).
    std::set<std::pair<int, int>> rewrittenForms;
    // Where new objects wait (holdNewObjects, see processDocument): a page's rewritten content
    // is kept as bytes until its checks are done, and the page checks read it from them.
    void holdPageContent(QXPtr<QXPDFNS::QXPDFPage> page, QXPtr<QXPDFNS::QXPDFContent> written);
    QXPtr<QXPDFNS::QXPDFContent> takeHeldContent(int pageNumber);
    // Writes what still waits (page contents as streams, the metadata stream); new objects are
    // then made as they come.
    void releaseHeldObjects();
    bool holdNewObjects = false;
    std::map<int, std::pair<QXPtr<QXPDFNS::QXPDFPage>, QXPtr<QXPDFNS::QXPDFContent>>> heldContents;
    // A rewritten content past what a page's content is read to goes to its stream at once (read
    // back from there, it is cut as any content is).
    static constexpr size_t kMaxHeldContentBytes = size_t(256) << 20;

    // The document and its metadata (null before loading and after a validate run). A fix run
    // whose written file passed its check lets the document go; it is read from that file here
    // (RepairedOutput.cpp).
    QXPtr<QXPDFNS::QXPDF> getDocument();
    MetadataStore* getMetadataStore() const { return metadata.get(); }

protected:
    friend class WalkAccess; // tests

    // Opens the bytes of a locator or stream as the run's document; 0 or a reported finding.
    int loadBytes(std::shared_ptr<const std::string> bytes);
    // callersDocument: the caller holds it (fixUp of a document) and sees what is done to it.
    void adoptDocument(QXPtr<QXPDFNS::QXPDF> doc, bool callersDocument = false);
    void releaseDocument();
    bool cancelPoint();
    // Releases the document of a validate run and gives its result.
    bool finishValidation(int result);
    // Writes the identification, checks the written file at the level and withdraws the
    // identification, reporting what the check found, when the file fails it.
    void identifyRepairedDocument();
    // True when the file's object pass may skip an object number (repaired content streams,
    // replaced images).
    bool isReplacedStream(int objectNumber) const;

    std::map<int32_t, icu::UnicodeString> japaneseMessages;
    std::map<int32_t, icu::UnicodeString> englishMessages;

public:
    // The run's state. The names follow the rules that read and write them.
    QXPtr<QXPDFNS::QXPDF> document;
    bool callersDocument = false;
    std::unique_ptr<MetadataStore> metadata;
    PDFA_TYPE pdfaType;
    bool fixMode = true;
    bool hasPdfaOutputIntent = false;
    bool pdfaIntentIsRGB = false;
    bool pdfaIntentIsCMYK = false;
    bool pdfaIntentIsGray = false;
    bool pageHasTransparencyGroup = false;
    bool pageGroupHasColorSpace = false;
    bool formHasTransparencyGroup = false;
    bool formGroupHasColorSpace = false;
    std::vector<FixUpError> errors;
    int32_t errorReserveCount = 0;
    std::map<int32_t, std::vector<bool>> cidSetCache;
    std::set<int32_t> pageContentStreams;
    std::map<int32_t, int32_t> resourceSharers;
    std::map<int32_t, int32_t> replacedImages;
    std::set<int32_t> visitedObjects;
    QXPtr<QXPDFObject> inheritedResources;
    int32_t inheritedResourcesNumber = 0;
    UsageFlags usage;
    bool defaultCMYKCreated = false;
    QPDFObjectHandle defaultCMYKProfile; // the profile stream of the run's /DefaultCMYK spaces
    std::string defaultCMYKProfileBytes;
    bool defaultCMYKFailed = false;
    // Type 3 glyphs already walked, by font object number and glyph name.
    std::set<std::pair<int32_t, std::string>> checkedGlyphNames;
    std::set<int32_t> charSetMissFonts;
    std::map<int32_t, std::unordered_set<std::string>> parsedCharSets; // Type 1 /CharSet by font
    // Font programs by font dictionary object number, and the (font, code) pairs judged.
    std::map<int32_t, std::unique_ptr<FontProgramGlyphs>> fontPrograms;
    std::vector<std::unique_ptr<FontProgramGlyphs>> orphanPrograms;
    std::set<std::pair<int32_t, uint32_t>> checkedGlyphCodes;
    // Pages whose content now uses only the page's own resources and boxes (counted by
    // processPage). The page tree's resources and boxes are erased only when every page is.
    int handledPages = 0;
    // Set for the object pass of a fix run in which every page was handled: the page tree's
    // /MediaBox and /CropBox may then go.
    bool erasePageTreeBoxes = false;
    // The parser features the level asked for (the PDF layer reads every file alike).
    std::vector<int> features;
    // Fix runs write the level's identification at the end of a run that left no finding,
    // unless the metadata check found a reason not to (an XFA form, a failed tagged-structure
    // rule).
    bool identificationAllowed = false;
    // Nested contents (forms, patterns, soft-mask groups, Type 3 glyphs) walked in this run, by
    // (stream object number, resources the names fall back on): what their walk left, so that a
    // second use replays it instead of walking again.
    struct NestedWalk {
        UsageFlags usage;
        std::array<std::set<std::string>, 6> usedNames;
    };
    std::map<std::pair<int32_t, int32_t>, NestedWalk> nestedWalks;
    // The nested contents being walked (a cycle is refused) and how deep the walk is.
    std::set<int32_t> nestedInProgress;
    int contentDepth = 0;
    // Work left for the current page's walk (elements; entering a nested content costs more).
    long long walkBudget = 0;
    // Set when the page's walk left something unwalked (budget or depth): the page then does
    // not count as handled.
    bool walkIncomplete = false;
    // The structure tree's /ParentTree (A levels), and the marked-content sequences around the
    // content being walked that give /ActualText.
    QPDFObjectHandle parentTree;
    int actualTextDepth = 0;
    // The file a fix run wrote and checked clean at its level (null when none).
    std::shared_ptr<const std::string> checkedOutput;
    // The finding that ended the latest run before its end (0: none), and why a save failed.
    int stoppedBy = 0;
    std::string saveFailure;
    // The parser's reports that were mapped to a number, for diagnostics.
    std::vector<std::pair<int, std::string>> parserReports;
};

} // namespace QXPDFFixUpNS
