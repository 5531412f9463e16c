#include "PageCopy.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QpdfUtil.h"
#include "qxtoolkit/PtlPDFDocument.h"

namespace QXToolkitNS {

namespace {

using MakeIndirect = std::function<QPDFObjectHandle(const QPDFObjectHandle&)>;

// The page dictionary as a direct dictionary, with inherited attributes written on it and
// without the keys that tie it to the rest of the source; its annotations go through
// makeIndirect.
QPDFObjectHandle standalonePage(const QPDFObjectHandle& page, const MakeIndirect& makeIndirect) {
    QPDFObjectHandle copy = QPDFObjectHandle(page).shallowCopy();
    for (const char* key : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
        if (copy.hasKey(key)) continue;
        QPDFObjectHandle value = qpdfutil::inherited(page, key);
        if (!value.isNull()) copy.replaceKey(key, value);
    }
    for (const char* key : {"/Parent", "/B", "/StructParents", "/AA"}) copy.removeKey(key);
    if (!copy.getKey("/Resources").isDictionary()) copy.replaceKey("/Resources", QPDFObjectHandle::newDictionary());

    // Annotations as shallow copies without their outward links, so the copy does not drag the
    // form's field tree or other pages along. A page copy serves the analysis of the page's
    // content: it keeps the annotations that may show something (no links: they draw nothing of
    // their own), and not without bound: a page of tens of thousands of links would otherwise
    // cost hundreds of MB to copy.
    QPDFObjectHandle annots = qpdfutil::get(copy, "/Annots");
    if (annots.isArray()) {
        QPDFObjectHandle kept = QPDFObjectHandle::newArray();
        const int n = std::min(annots.getArrayNItems(), PtlPages::kMaxAnnotationsRead);
        for (int i = 0; i < n && kept.getArrayNItems() < PtlPages::kMaxAnnotationsKept; ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            if (!a.isDictionary()) continue;
            const std::string subtype = qpdfutil::name(qpdfutil::get(a, "/Subtype"));
            if (subtype == "/Popup" || subtype == "/Link") continue;
            QPDFObjectHandle c = a.shallowCopy();
            for (const char* key : {"/P", "/Parent", "/Popup", "/IRT", "/A", "/AA", "/Dest", "/StructParent"})
                c.removeKey(key);
            kept.appendItem(makeIndirect(c));
        }
        copy.replaceKey("/Annots", kept);
    } else {
        copy.removeKey("/Annots");
    }
    copy.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    return copy;
}

// Copies direct values of a source into a target document: indirect objects through QPDF's
// foreign copy (an object met twice is copied once), direct containers rebuilt around them.
// Nothing new is made in the source: the first new object of a document makes QPDF read every
// object of it, which cost more than the copy itself on mid-size files.
class ForeignCopier {
public:
    ForeignCopier(QPDF& target) : m_target(target) {}

    QPDFObjectHandle copy(const QPDFObjectHandle& value) {
        QPDFObjectHandle v = value;
        if (v.isIndirect()) {
            if (v.getOwningQPDF() == &m_target) return v;
            // As in a copy of the whole page: other pages and the page tree stay behind.
            if (v.isPagesObject()) return QPDFObjectHandle::newNull();
            if (v.isPageObject()) {
                auto it = m_otherPages.find(v.getObjGen());
                if (it == m_otherPages.end()) it = m_otherPages.emplace(v.getObjGen(), m_target.makeIndirectObject(QPDFObjectHandle::newNull())).first;
                return it->second;
            }
            return m_target.copyForeignObject(v);
        }
        if (v.isArray()) {
            QPDFObjectHandle a = QPDFObjectHandle::newArray();
            const int n = v.getArrayNItems();
            for (int i = 0; i < n; ++i) a.appendItem(copy(v.getArrayItem(i)));
            return a;
        }
        if (v.isDictionary()) {
            QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
            for (const std::string& key : v.getKeys()) d.replaceKey(key, copy(v.getKey(key)));
            return d;
        }
        return v.shallowCopy();
    }

private:
    QPDF& m_target;
    std::map<QPDFObjGen, QPDFObjectHandle> m_otherPages;
};

// Writes into each copied font the source font it came from, walking the page's resources and
// those of the forms they draw beside their copies (bounded: depth, forms met once, entries).
class FontNamer {
public:
    FontNamer(QPDF& target, const QXPDFNS::QXPDFFontShare& share) : m_target(target), m_share(share) {}

    void name(QPDFObjectHandle sourceResources, QPDFObjectHandle copyResources, int depth = 0) {
        if (depth > kMaxDepth || !sourceResources.isDictionary() || !copyResources.isDictionary()) return;
        const std::string entry = std::string("/") + QXPDFNS::QXPDFFontShare::entryKey();
        QPDFObjectHandle fonts = qpdfutil::get(sourceResources, "/Font");
        QPDFObjectHandle copies = qpdfutil::get(copyResources, "/Font");
        if (fonts.isDictionary() && copies.isDictionary()) {
            for (const std::string& key : fonts.getKeys()) {
                if (--m_budget < 0) return;
                QPDFObjectHandle font = fonts.getKey(key);
                QPDFObjectHandle copy = copies.getKey(key);
                if (!font.isIndirect() || !font.isDictionary() || !copy.isDictionary() || copy.getOwningQPDF() != &m_target)
                    continue;
                const QPDFObjGen og = font.getObjGen();
                copy.replaceKey(entry, QPDFObjectHandle::newString(m_share.entryValue(og.getObj(), og.getGen())));
            }
        }
        QPDFObjectHandle forms = qpdfutil::get(sourceResources, "/XObject");
        QPDFObjectHandle formCopies = qpdfutil::get(copyResources, "/XObject");
        if (!forms.isDictionary() || !formCopies.isDictionary()) return;
        for (const std::string& key : forms.getKeys()) {
            if (--m_budget < 0) return;
            QPDFObjectHandle form = forms.getKey(key);
            QPDFObjectHandle copy = formCopies.getKey(key);
            if (!form.isStream() || !copy.isStream() || !m_forms.insert(form.getObjGen()).second) continue;
            name(qpdfutil::get(form.getDict(), "/Resources"), qpdfutil::get(copy.getDict(), "/Resources"), depth + 1);
        }
    }

private:
    static constexpr int kMaxDepth = 8;
    QPDF& m_target;
    const QXPDFNS::QXPDFFontShare& m_share;
    std::set<QPDFObjGen> m_forms;
    int m_budget = 100000;
};

} // namespace

void appendPageCopy(QPDF& target, QPDF& source, const QPDFObjectHandle& page, const QXPDFNS::QXPDFFontShare* share) {
    QPDFObjectHandle added;
    if (&target == &source) {
        added = source.makeIndirectObject(
            standalonePage(page, [&source](const QPDFObjectHandle& a) { return source.makeIndirectObject(a); }));
    } else {
        ForeignCopier copier(target);
        const QPDFObjectHandle standalone = standalonePage(
            page, [&](const QPDFObjectHandle& a) { return target.makeIndirectObject(copier.copy(a)); });
        added = target.makeIndirectObject(copier.copy(standalone));
        if (share) FontNamer(target, *share).name(qpdfutil::get(standalone, "/Resources"), qpdfutil::get(added, "/Resources"));
    }
    QPDFPageDocumentHelper(target).addPage(QPDFPageObjectHelper(added), false);
    // The annotations' page link points at the copy.
    QPDFObjectHandle annots = qpdfutil::get(added, "/Annots");
    const int n = qpdfutil::arraySize(annots);
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle a = annots.getArrayItem(i);
        if (a.isDictionary()) a.replaceKey("/P", added);
    }
}

} // namespace QXToolkitNS
