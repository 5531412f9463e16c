#include "PageCopy.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <vector>

#include "QpdfUtil.h"

namespace QXToolkitNS {

namespace {

// A page copy serves the analysis of the page's content; of its annotations it keeps those that
// may show something (no links: they draw nothing of their own), and not without bound: a page
// of tens of thousands of links would otherwise cost hundreds of MB to copy.
constexpr int kMaxAnnotations = 1000;

// The page dictionary as a new indirect object of source, with inherited attributes written
// on it and without the keys that tie it to the rest of the source.
QPDFObjectHandle standalonePage(QPDF& source, const QPDFObjectHandle& page, std::vector<QPDFObjGen>& made) {
    QPDFObjectHandle copy = QPDFObjectHandle(page).shallowCopy();
    for (const char* key : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
        if (copy.hasKey(key)) continue;
        QPDFObjectHandle value = qpdfutil::inherited(page, key);
        if (!value.isNull()) copy.replaceKey(key, value);
    }
    for (const char* key : {"/Parent", "/B", "/StructParents", "/AA"}) copy.removeKey(key);
    if (!copy.getKey("/Resources").isDictionary()) copy.replaceKey("/Resources", QPDFObjectHandle::newDictionary());

    // Annotations as shallow copies without their outward links, so the copy does not drag the
    // form's field tree or other pages along.
    QPDFObjectHandle annots = qpdfutil::get(copy, "/Annots");
    if (annots.isArray()) {
        QPDFObjectHandle kept = QPDFObjectHandle::newArray();
        const int n = annots.getArrayNItems();
        for (int i = 0; i < n && kept.getArrayNItems() < kMaxAnnotations; ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            if (!a.isDictionary()) continue;
            const std::string subtype = qpdfutil::name(qpdfutil::get(a, "/Subtype"));
            if (subtype == "/Popup" || subtype == "/Link") continue;
            QPDFObjectHandle c = a.shallowCopy();
            for (const char* key : {"/P", "/Parent", "/Popup", "/IRT", "/A", "/AA", "/Dest", "/StructParent"})
                c.removeKey(key);
            QPDFObjectHandle indirect = source.makeIndirectObject(c);
            made.push_back(indirect.getObjGen());
            kept.appendItem(indirect);
        }
        copy.replaceKey("/Annots", kept);
    } else {
        copy.removeKey("/Annots");
    }
    copy.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    QPDFObjectHandle indirect = source.makeIndirectObject(copy);
    made.push_back(indirect.getObjGen());
    return indirect;
}

} // namespace

void appendPageCopy(QPDF& target, QPDF& source, const QPDFObjectHandle& page) {
    std::vector<QPDFObjGen> made;
    QPDFObjectHandle standalone = standalonePage(source, page, made);
    QPDFObjectHandle added;
    if (&target == &source) {
        QPDFPageDocumentHelper(target).addPage(QPDFPageObjectHelper(standalone), false);
        added = standalone;
    } else {
        added = target.copyForeignObject(standalone);
        QPDFPageDocumentHelper(target).addPage(QPDFPageObjectHelper(added), false);
        // The helper objects served the copy only; the source is left as it was.
        for (const QPDFObjGen& og : made) source.replaceObject(og, QPDFObjectHandle::newNull());
    }
    // The annotations' page link points at the copy.
    QPDFObjectHandle annots = qpdfutil::get(added, "/Annots");
    const int n = qpdfutil::arraySize(annots);
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle a = annots.getArrayItem(i);
        if (a.isDictionary()) a.replaceKey("/P", added);
    }
}

} // namespace QXToolkitNS
