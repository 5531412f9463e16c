// The document walk: the rules of the level in a fixed order, with cancel points.
#include <new>

#include <qpdf/QPDF.hh>

#include "FileSyntax.h"
#include "Metadata.h"
#include "ObjectIndex.h"
#include "QXPDFFixdUpPDF.h"
#include "WalkUtil.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditPage.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFPage;

int QXPDFFixdUpPDF::processDocument() {
    if (!document || !document->isOpen()) {
        addError(11);
        return 11;
    }
    // 1-4: encryption, version, trailer, document features.
    if (document->isEncrypted()) {
        addError(105);
        return 105;
    }
    // A file read from spread bytes (many thousands of objects in one object stream) has each
    // object read when it is needed, but making any new object makes QPDF read every object:
    // a fix run then makes its new objects once the page contents were walked and let go (the
    // metadata stream after the page pass, each page's content after its walk).
    holdNewObjects = fixMode && document->isReadSpread();
    struct HoldEnd {
        QXPDFFixdUpPDF& worker;
        ~HoldEnd() {
            try {
                worker.releaseHeldObjects();
            } catch (std::exception&) {
            }
        }
    } holdEnd{*this};
    if (holdNewObjects && metadata) metadata->holdStream(true);
    if (int r = checkVersion()) return r;
    if (int r = checkTrailer()) return r;
    setDocumentFeatures();

    // 5-6: document information, metadata and the catalog.
    if (int r = checkDocumentInfo()) return r;
    QXPtr<QXPDFObject> catalog = document->getCatalog();
    if (!catalog || !catalog->isDictionary()) {
        addError(11);
        return 11;
    }
    if (int r = checkMetadata(catalog.get())) return r;

    // 7: the outline below its root item.
    if (QXPtr<QXPDFNS::QXPDFOutlineItem> root = document->getDocumentOutline()) {
        if (QXPtr<QXPDFNS::QXPDFOutlineItem> first = root->getFirstChild())
            if (int r = checkOutlineItems(first)) return r;
    }
    if (cancelPoint()) return 1;

    // 9-10.
    UsageFlags totals = usage;
    const int pageCount = document->getPageCount();

    // 11: fix runs parse every page's content and the forms it reaches and write them back.
    if (fixMode) {
        for (int n = 1; n <= pageCount; ++n) {
            QXPtr<QXPDFPage> page = document->getPage(n);
            if (!page) {
                addError(15);
                return 15;
            }
            QXPtr<QXPDFEditNS::QXPDFEditPage> editor;
            try {
                editor = QXCommonNS::makeQX<QXPDFEditNS::QXPDFEditPage>(document, page);
            } catch (std::bad_alloc&) {
                addError(90);
                return 90;
            } catch (std::exception&) {
                addError(15);
                return 15;
            }
            QXPtr<QXPDFEditNS::QXPDFEditContent> content;
            try {
                content = editor->getContent(0xFFFFFFFFu);
            } catch (std::bad_alloc&) {
                throw;
            } catch (std::exception&) {
                addError(16);
                continue;
            }
            if (content) {
                rewriteFormContents(editor.get(), content.get());
                if (holdNewObjects) {
                    QXPtr<QXPDFNS::QXPDFContent> written = content->createQXPDFContent();
                    content = nullptr;
                    holdPageContent(page, std::move(written));
                } else {
                    editor->setContent(content.get());
                }
            }
        }
    }

    // 12: which /Resources dictionaries more than one page, form, pattern, font or appearance
    // names (those are never pruned).
    // (Counted when first needed where new objects wait.)
    if (fixMode && !holdNewObjects) countResourceOwners();

    // 13: the page checks.
    for (int n = 1; n <= pageCount; ++n) {
        QXPtr<QXPDFPage> page = document->getPage(n);
        if (!page) {
            addError(15);
            continue;
        }
        pageHasTransparencyGroup = pageGroupHasColorSpace = false;
        usage = UsageFlags();
        int r = processPage(page.get());
        if (r == 90 || r == 91) {
            addError(r);
            return r;
        }
        totals |= usage;
        if (cancelPoint()) return 1;
        if (fixMode && (usage.usesDeviceRGB || usage.usesDeviceGray) &&
            (usage.usesDeviceCMYK || usage.alternateUsesDeviceCMYK)) {
            QXPtr<QXPDFObject> pageDict = page->getQXPDFObject();
            QXPtr<QXPDFObject> resources = resourcesOf(*pageDict, true);
            QXPtr<QXPDFObject> colorSpaces = resources->getKey(QXPDFName("ColorSpace"));
            if (!colorSpaces || !colorSpaces->isDictionary()) {
                resources->setKey(QXPDFName("ColorSpace"), *QXPDFObject::newDictionary());
                colorSpaces = resources->getKey(QXPDFName("ColorSpace"));
            }
            if (!createDefaultCMYK(colorSpaces.get())) {
                addError(25);
                defaultCMYKFailed = true;
            }
        }
    }

    releaseHeldObjects();

    // 14: from here on the flags describe the whole document.
    usage = totals;

    // 15: the page tree's resources, once every page uses its own copies.
    const bool everyPageHandled = handledPages == pageCount;
    if (fixMode && inheritedResources && everyPageHandled) {
        for (const char* key : {"XObject", "Font", "ExtGState", "ColorSpace", "Pattern", "Shading"})
            inheritedResources->eraseEntry(QXPDFName(key));
        if (inheritedResources->getDictionarySize() == 0) {
            QXPtr<QXPDFObject> pages = catalog->getKey(QXPDFName("Pages"));
            if (pages) pages->eraseEntry(QXPDFName("Resources"));
        }
    }

    // 16-17: output intents.
    if (int r = checkOutputIntents(catalog.get())) return r;
    if (cancelPoint()) return 1;

    // Limits inside decoded streams; a fix run's output is checked again as a whole.
    if (!fixMode) scanStreamLimits(*this);
    checkJpeg2000Images();

    // 18-19: the object pass over what the document (as repaired) holds.
    ObjectIndex index;
    index.rebuild(*QXPDFNS::qpdfOf(*document));
    erasePageTreeBoxes = fixMode && everyPageHandled;
    const int count = index.getObjectCount();
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0 && cancelPoint()) return 1;
        QPDFObjectHandle h = QXPDFNS::qpdfOf(*document)->getObjectByObjGen(index.getObjectByIndex(i));
        QXPDFObject object(document->getDocData(), h);
        if (int r = checkObject(&object)) return r;
    }
    // The identification claims the level only for a document that now meets it. (It lets the
    // document go while it checks the written file: nothing here may hold on to it.)
    catalog = nullptr;
    if (fixMode && identificationAllowed && errors.empty()) identifyRepairedDocument();
    return 0;
}

void QXPDFFixdUpPDF::holdPageContent(QXPtr<QXPDFPage> page, QXPtr<QXPDFNS::QXPDFContent> written) {
    if (!page || !written) return;
    if (written->getAppendedContent().size() >= kMaxHeldContentBytes) {
        page->setContent(written.get());
        return;
    }
    const int number = page->getPageNumber();
    heldContents[number] = {std::move(page), std::move(written)};
}

QXPtr<QXPDFNS::QXPDFContent> QXPDFFixdUpPDF::takeHeldContent(int pageNumber) {
    auto it = heldContents.find(pageNumber);
    if (it == heldContents.end()) return nullptr;
    QXPtr<QXPDFNS::QXPDFContent> written = std::move(it->second.second);
    heldContents.erase(it);
    return written;
}

void QXPDFFixdUpPDF::releaseHeldObjects() {
    holdNewObjects = false;
    std::map<int, std::pair<QXPtr<QXPDFPage>, QXPtr<QXPDFNS::QXPDFContent>>> held;
    held.swap(heldContents);
    for (auto& [number, entry] : held) entry.first->setContent(entry.second.get());
    if (metadata) metadata->holdStream(false);
}

} // namespace QXPDFFixUpNS
