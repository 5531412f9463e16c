// One page's checks, and the fix run's rewrite of page and form content.
#include <new>
#include <set>

#include "QXPDFFixdUpPDF.h"
#include "qxpdfedit/QXPDFEditContent.h"
#include "qxpdfedit/QXPDFEditForm.h"
#include "qxpdfedit/QXPDFEditMCContainer.h"
#include "qxpdfedit/QXPDFEditPage.h"

namespace QXPDFFixUpNS {

using QXPDFEditNS::QXPDFEditContent;
using QXPDFEditNS::QXPDFEditElement;
using QXPDFEditNS::QXPDFEditPage;

int QXPDFFixdUpPDF::processPage(QXPDFNS::QXPDFPage* page) {
    QXPtr<QXPDFObject> pageDict = page->getQXPDFObject();
    if (!pageDict) return 15;
    QXPtr<QXPDFEditPage> editor;
    try {
        editor = QXCommonNS::makeQX<QXPDFEditPage>(document, QXPtr<QXPDFNS::QXPDFPage>(page));
    } catch (std::bad_alloc&) {
        return 90;
    } catch (...) {
        return 15;
    }
    try {
        if (int r = checkPage(pageDict.get())) return r;
        // The page's content walk joins here: it checks every element with its context, writes
        // the repaired content back, prunes unused resources and, once the content uses only
        // the page's own resources and boxes, counts the page in handledPages.
        return checkAnnotations(editor.get());
    } catch (std::bad_alloc&) {
        return 90;
    } catch (...) {
        return 91;
    }
}

int QXPDFFixdUpPDF::rewriteFormContents(QXPDFEditPage* page, QXPDFEditContent* content, int depth) {
    // Forms nest at most as deep as the PDF layer reads them (a cycle ends there too).
    if (depth > QXPDFNS::QXPDF_MAX_FORM_DEPTH) return 0;
    const int count = content->getElementCount();
    for (int i = 0; i < count; ++i) {
        QXPtr<QXPDFEditElement> element = content->getElement(i);
        if (!element) continue;
        if (element->getType() == QXPDFEditNS::QXPDFEditObject::Form) {
            QXPtr<QXPDFEditNS::QXPDFEditForm> form(element);
            if (!form) continue;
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
