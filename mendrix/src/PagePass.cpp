// One page's checks (boxes, the level's page rules, the content walk with its write-back and
// pruning, annotations), and the fix run's rewrite of page and form content.
#include <cmath>
#include <new>
#include <set>

#include "ContentContext.h"
#include "QXPDFFixdUpPDF.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFOperator.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPage.h"

namespace QXPDFFixUpNS {

using QXPDFEditNS::QXPDFEditContent;
using QXPDFEditNS::QXPDFEditElement;
using QXPDFEditNS::QXPDFEditPage;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFRect;

namespace {

// Box sides below 3 or above 14400 units break the implementation limits.
constexpr float kSmallestSide = 3.0f;
constexpr float kLargestSide = 14400.0f;
// The work one page's walk may do: elements visited, with a nested content costing as much as
// this many elements to enter.
constexpr long long kPageWalkBudget = 20000000;

// The width and height of a box as the page or the nearest ancestor that has it writes it.
void writtenSize(QXPtr<QXPDFObject> page, const char* key, float& w, float& h) {
    if (!page) return;
    QPDFObjectHandle node = page->getHandle();
    for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
        QPDFObjectHandle box = node.getKey(key);
        if (box.isArray() && box.getArrayNItems() == 4) {
            double v[4];
            for (int i = 0; i < 4; ++i) {
                QPDFObjectHandle n = box.getArrayItem(i);
                if (!n.isNumber()) return;
                v[i] = n.getNumericValue();
            }
            w = float(std::fabs(v[2] - v[0]));
            h = float(std::fabs(v[3] - v[1]));
            return;
        }
        node = node.getKey("/Parent");
    }
}

} // namespace

void QXPDFFixdUpPDF::checkPageBoxes(QXPDFNS::QXPDFPage* page) {
    // Codes per box in the order media, crop, bleed, trim, art: width and height below the
    // limit are 146 + 2b and 147 + 2b, above it 156 + 2b and 157 + 2b.
    for (int b = 0; b < 5; ++b) {
        QXPDFRect r;
        bool has = false;
        switch (b) {
        case 0: has = page->getMediaBox(r); break;
        case 1: has = page->getCropBox(r, false); break;
        case 2: has = page->getBleedBox(r, false); break;
        case 3: has = page->getTrimBox(r, false); break;
        default: has = page->getArtBox(r, false); break;
        }
        if (!has) continue;
        r.normalize();
        float w = r.x1 - r.x0, h = r.y1 - r.y0;
        // The limits hold for the crop box as written, not as clipped to the media box.
        if (b == 1) writtenSize(page->getQXPDFObject(), "/CropBox", w, h);
        if (w < kSmallestSide) addError(146 + 2 * b);
        if (h < kSmallestSide) addError(147 + 2 * b);
        if (w > kLargestSide) addError(156 + 2 * b);
        if (h > kLargestSide) addError(157 + 2 * b);
        if (fixMode && b < 2) {
            // Each page carries its own media and crop box, so the page tree's may go.
            QXPtr<QXPDFObject> dict = page->getQXPDFObject();
            const QXPDFName key(b == 0 ? "MediaBox" : "CropBox");
            if (dict && !dict->hasKey(key)) dict->setKey(key, *QXPDFObject::newRect(r));
        }
    }
}

int QXPDFFixdUpPDF::processPage(QXPDFNS::QXPDFPage* page) {
    QXPtr<QXPDFObject> pageDict = page->getQXPDFObject();
    if (!pageDict) return 15;
    checkPageBoxes(page);
    QXPtr<QXPDFEditPage> editor;
    try {
        editor = QXCommonNS::makeQX<QXPDFEditPage>(document, QXPtr<QXPDFNS::QXPDFPage>(page));
    } catch (std::bad_alloc&) {
        return 90;
    } catch (std::exception&) {
        return 15;
    }
    try {
        if (int r = checkPage(pageDict.get())) return r;
        walkBudget = kPageWalkBudget;
        walkIncomplete = false;
        actualTextDepth = 0;
        bool handled = true;
        QXPtr<QXPDFObject> contents = pageDict->getKey(QXPDFName("Contents"));
        // The content the rewrite left waiting, when new objects wait: it stands for /Contents,
        // and becomes the page's content unless the checks write one.
        struct Held {
            QXPDFNS::QXPDFPage* page;
            QXPtr<QXPDFNS::QXPDFContent> content;
            ~Held() {
                if (content) page->setContent(content.get());
            }
        } held{page, takeHeldContent(page->getPageNumber())};
        if (contents) {
            if (fixMode && !held.content) {
                if (contents->isStream()) {
                    pageContentStreams.insert(contents->getObjectId().objectNumber);
                } else if (contents->isArray()) {
                    for (int i = 0; i < contents->getArraySize(); ++i) {
                        QXPtr<QXPDFObject> s = contents->getArrayItem(i);
                        if (s && s->isStream()) pageContentStreams.insert(s->getObjectId().objectNumber);
                    }
                }
            }
            QXPtr<QXPDFEditContent> content;
            bool parsed = true;
            try {
                content = held.content ? editor->enumElements(held.content, nullptr, nullptr,
                                                              &QXPDFFixdUpPDF::onContentOperator, this)
                                       : editor->enumElements(nullptr, nullptr, &QXPDFFixdUpPDF::onContentOperator, this);
            } catch (std::bad_alloc&) {
                throw;
            } catch (std::exception&) {
                parsed = false;
            }
            if (!parsed) {
                addError(16);
                handled = false;
            } else if (content) {
                QXPtr<QXPDFObject> ownResources = pageDict->getKey(QXPDFName("Resources"));
                if (ownResources && !ownResources->isDictionary()) ownResources = nullptr;
                {
                    ContentContext context;
                    context.kind = ContentKind::Page;
                    context.inheritedResources = inheritedResources;
                    context.ownerDictionary = pageDict;
                    context.resources = ownResources;
                    if (int r = checkContent(editor.get(), content.get(), &context)) return r;
                    if (fixMode && holdNewObjects) {
                        // The page's content goes before its new stream is made.
                        QXPtr<QXPDFNS::QXPDFContent> written = content->createQXPDFContent();
                        content = nullptr;
                        held.content = nullptr;
                        page->setContent(written.get());
                        written = nullptr;
                        if (ownResources) pruneResources(ownResources.get(), &context);
                    } else if (fixMode) {
                        editor->setContent(content.get());
                        if (ownResources) pruneResources(ownResources.get(), &context);
                    }
                }
            }
        }
        if (walkIncomplete) handled = false;
        if (fixMode && handled) ++handledPages;
        return checkAnnotations(editor.get());
    } catch (std::bad_alloc&) {
        return 90;
    } catch (std::exception&) {
        return 91;
    }
}

bool QXPDFFixdUpPDF::onContentOperator(QXPtr<QXPDFNS::QXPDFOperator> op, void* worker) {
    // An operator PDF does not define, also between BX and EX; the rewrite of a fix run drops it.
    auto* self = static_cast<QXPDFFixdUpPDF*>(worker);
    if (op && op->getOperatorEnum() == QXPDFNS::QXPDFNameEnum::Unknown && !self->fixMode) self->addError(200);
    return true;
}

int QXPDFFixdUpPDF::rewriteFormContents(QXPDFEditPage* page, QXPDFEditContent* content, int depth) {
    // Forms nest at most as deep as the PDF layer reads them, and each form is written once in
    // the run (a form drawn many times, or a cycle of forms, is not parsed over and over).
    if (depth > QXPDFNS::QXPDF_MAX_FORM_DEPTH) return 0;
    const int count = content->getElementCount();
    for (int i = 0; i < count; ++i) {
        QXPtr<QXPDFEditElement> element = content->getElement(i);
        if (!element) continue;
        if (element->getType() == QXPDFEditNS::QXPDFEditObject::Form) {
            QXPtr<QXPDFEditNS::QXPDFEditForm> form(element);
            if (!form) continue;
            QXPDFNS::QXPDFForm* pdfForm = form->getQXPDFForm();
            if (!pdfForm) continue;
            QXPtr<QXPDFObject> stream = pdfForm->getQXPDFObject();
            if (!stream) continue;
            const auto id = stream->getObjectId();
            if (id.objectNumber != 0 && !rewrittenForms.insert({id.objectNumber, id.generation}).second) continue;
            QXPtr<QXPDFEditContent> inner = form->getContent(0xFFFFFFFFu);
            if (!inner) continue;
            if (int r = rewriteFormContents(page, inner.get(), depth + 1)) return r;
            form->setContent(inner.get());
        } else if (element->getType() == QXPDFEditNS::QXPDFEditObject::MCContainer) {
            QXPtr<QXPDFEditNS::QXPDFEditMCContainer> container(element);
            QXPtr<QXPDFEditContent> inner = container ? container->getContent() : nullptr;
            if (!inner) continue;
            if (int r = rewriteFormContents(page, inner.get(), depth + 1)) return r;
        }
    }
    return 0;
}

} // namespace QXPDFFixUpNS
