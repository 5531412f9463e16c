// The catalog's entries other than metadata, the scan of its output intents and the outline's
// actions.
#include <set>

#include <lcms2.h>

#include "LevelClasses.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// Goes through the document catalog and the outline, removing what it can in fix mode and passing
// findings to addError. The base checkCatalog runs first in both level overrides, which then add
// the checks of their own level. Along the way it records which kinds of PDF/A output intent were
// found, in flags that stay set on the object for other code to read. Findings do not show in the
// return value, which is 0 throughout. The outline walk is a separate entry point that starts from
// the first item.
bool present(const QXPtr<QXPDFObject>& v) { return v && !v->isNull(); }

} // namespace

int QXPDFFixdUpPDF::checkCatalog(QXPDFObject* catalog) {
    // Additional actions of the document.
    if (QXPtr<QXPDFObject> aa = catalog->getKey(QXPDFName("AA"))) {
        // In fix mode the entry goes whatever its type and without an error. A check run reports
        // only a dictionary with entries, so an empty /AA passes.
        if (fixMode)
            catalog->eraseEntry(QXPDFName("AA"));
        else if (aa->isDictionary() && aa->getDictionarySize() > 0)
            addError(516);
    }
    // The open action (a destination array is not an action).
    QXPtr<QXPDFObject> open = catalog->getKey(QXPDFName("OpenAction"));
    // checkAction comes before fixMode in the condition so that a check run examines the action
    // too; only the erasure is limited to fix runs.
    if (open && open->isDictionary() && !checkAction(open.get()) && fixMode) catalog->eraseEntry(QXPDFName("OpenAction"));
    // Document-level JavaScript.
    QXPtr<QXPDFObject> names = catalog->getKey(QXPDFName("Names"));
    if (names && names->isDictionary() && present(names->getKey(QXPDFName("JavaScript")))) {
        if (fixMode)
            names->eraseEntry(QXPDFName("JavaScript"));
        else
            addError(508);
    }
    // Which PDF/A output intents the document carries, with which usable profiles.
    QXPtr<QXPDFObject> intents = catalog->getKey(QXPDFName("OutputIntents"));
    for (int i = 0; intents && intents->isArray() && i < intents->getArraySize(); ++i) {
        QXPtr<QXPDFObject> intent = intents->getArrayItem(i);
        if (!intent || !intent->isDictionary()) continue;
        QXPtr<QXPDFObject> type = intent->getKey(QXPDFName("Type"));
        // /Type may be missing, but when it is there it must be the name OutputIntent.
        if (type && !(type->isName() && type->getPDFName() == QXPDFName("OutputIntent"))) continue;
        QXPtr<QXPDFObject> s = intent->getKey(QXPDFName("S"));
        if (!s || !s->isName() || s->getPDFName() != QXPDFName("GTS_PDFA1")) continue;
        QXPtr<QXPDFObject> profile = intent->getKey(QXPDFName("DestOutputProfile"));
        if (!profile || !profile->isStream()) continue;
        // Set as soon as a profile stream exists, before its contents are examined. An intent with
        // an unreadable profile therefore still counts here, while none of the colour flags below
        // is set for it.
        hasPdfaOutputIntent = true;
        QXPtr<QXPDFObject> nObj = profile->getKey(QXPDFName("N"));
        // A missing or non-integer /N becomes 0, which the next test turns away together with
        // counts such as 2.
        int n = nObj && nObj->isInteger() ? int(nObj->getInteger()) : 0;
        if (n != 1 && n != 3 && n != 4) continue;
        std::string data;
        if (!profile->getStreamData(data) || data.empty()) continue;
        cmsHPROFILE p = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
        if (!p) continue;
        // The call gets a copy through the pointer, so n keeps the count declared in /N for the
        // flags below.
        int components = n;
        int r = checkICCProfile(p, &components);
        // Closed before r is tested, so that the early continue cannot leak the profile handle.
        cmsCloseProfile(p);
        if (r != 0) continue;
        // The flags add up over the array: usable profiles with /N 3 and /N 4 leave both the RGB
        // and the CMYK flag set.
        if (n == 1) pdfaIntentIsGray = true;
        if (n == 3) pdfaIntentIsRGB = true;
        if (n == 4) pdfaIntentIsCMYK = true;
    }
    return 0;
}

int QXPDFFixdUpPDFA_1::checkCatalog(QXPDFObject* catalog) {
    QXPDFFixdUpPDF::checkCatalog(catalog);
    QXPtr<QXPDFObject> names = catalog->getKey(QXPDFName("Names"));
    // Embedded files and optional content are reported in both modes; neither is removed here.
    if (names && names->isDictionary() && names->hasKey(QXPDFName("EmbeddedFiles"))) addError(129);
    if (catalog->hasKey(QXPDFName("OCProperties"))) addError(130);
    return 0;
}

int QXPDFFixdUpPDFA_2::checkCatalog(QXPDFObject* catalog) {
    QXPDFFixdUpPDF::checkCatalog(catalog);
    // Interactive forms.
    QXPtr<QXPDFObject> form = catalog->getKey(QXPDFName("AcroForm"));
    if (form && form->isDictionary()) {
        QXPtr<QXPDFObject> need = form->getKey(QXPDFName("NeedAppearances"));
        // A fix run drops the key even when it is false, whereas a check run objects only to true.
        if (fixMode)
            form->eraseEntry(QXPDFName("NeedAppearances"));
        else if (need && need->isTrue())
            addError(403);
        QXPtr<QXPDFObject> xfa = form->getKey(QXPDFName("XFA"));
        if (xfa && xfa->isArray()) addError(402);
    }
    // Permissions: only DocMDP and UR3.
    QXPtr<QXPDFObject> perms = catalog->getKey(QXPDFName("Perms"));
    if (perms && perms->isDictionary()) {
        // Adds one error for each foreign key, in fix runs as well, since no permission entry is
        // erased.
        for (const auto& key : perms->getKeys())
            if (key.getText() != "DocMDP" && key.getText() != "UR3") addError(131);
    }
    // Optional content configurations need a name and no automatic state.
    QXPtr<QXPDFObject> oc = catalog->getKey(QXPDFName("OCProperties"));
    if (oc && oc->isDictionary()) {
        QXPtr<QXPDFObject> d = oc->getKey(QXPDFName("D"));
        if (d && d->isDictionary()) {
            QXPtr<QXPDFObject> name = d->getKey(QXPDFName("Name"));
            if (!name || !name->isString()) {
                // The default configuration can be given a name, which also replaces a value that
                // is not a string.
                if (fixMode)
                    d->setKey(QXPDFName("Name"), *QXPDFObject::newTextString(icu::UnicodeString(u"Default")));
                else
                    addError(900);
            }
            if (present(d->getKey(QXPDFName("AS")))) {
                if (fixMode)
                    d->eraseEntry(QXPDFName("AS"));
                else
                    addError(901);
            }
        }
        QXPtr<QXPDFObject> configs = oc->getKey(QXPDFName("Configs"));
        for (int i = 0; configs && configs->isArray() && i < configs->getArraySize(); ++i) {
            QXPtr<QXPDFObject> c = configs->getArrayItem(i);
            if (!c || !c->isDictionary()) continue;
            QXPtr<QXPDFObject> name = c->getKey(QXPDFName("Name"));
            // Unlike the default configuration above, these get no made-up name, so a fix run
            // reports the error too.
            if (!name || !name->isString()) addError(900);
            if (present(c->getKey(QXPDFName("AS")))) {
                if (fixMode)
                    c->eraseEntry(QXPDFName("AS"));
                else
                    addError(901);
            }
        }
    }
    // Alternate presentations and requirements.
    QXPtr<QXPDFObject> names = catalog->getKey(QXPDFName("Names"));
    if (names && names->isDictionary() && present(names->getKey(QXPDFName("AlternatePresentations")))) {
        if (fixMode)
            names->eraseEntry(QXPDFName("AlternatePresentations"));
        else
            addError(1000);
    }
    if (present(catalog->getKey(QXPDFName("Requirements")))) {
        if (fixMode)
            catalog->eraseEntry(QXPDFName("Requirements"));
        else
            addError(1100);
    }
    return 0;
}

int QXPDFFixdUpPDF::checkOutlineItems(QXPtr<QXPDFNS::QXPDFOutlineItem> first) {
    // Each item before its children, children before the following siblings. The PDF layer's
    // outline walk ends at an item it has visited and bounds depth and count, so a cyclic or
    // pathological outline ends too; an explicit stack keeps deep outlines off the call stack.
    std::vector<QXPtr<QXPDFNS::QXPDFOutlineItem>> stack;
    if (first) stack.push_back(first);
    while (!stack.empty()) {
        QXPtr<QXPDFNS::QXPDFOutlineItem> item = stack.back();
        stack.pop_back();
        QXPtr<QXPDFObject> dict = item->getQXPDFObject();
        if (dict && dict->isDictionary()) {
            QXPtr<QXPDFObject> action = dict->getKey(QXPDFName("A"));
            if (action && !checkAction(action.get()) && fixMode) dict->eraseEntry(QXPDFName("A"));
        }
        // The sibling is pushed before the child because the stack hands back the last entry
        // first. For item A with child B and next sibling C, C is pushed, then B, so B and
        // everything below it are handled before C.
        if (QXPtr<QXPDFNS::QXPDFOutlineItem> next = item->getNext()) stack.push_back(next);
        if (QXPtr<QXPDFNS::QXPDFOutlineItem> child = item->getFirstChild()) stack.push_back(child);
    }
    return 0;
}

} // namespace QXPDFFixUpNS
