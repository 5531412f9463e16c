#include "PageCopy.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>
#include <map>
#include <vector>

#include "QpdfUtil.h"

namespace QXToolkitNS {

namespace {

// A page copy serves the analysis of the page's content; of its annotations it keeps those that
// may show something (no links: they draw nothing of their own), and not without bound: a page
// of tens of thousands of links would otherwise cost hundreds of MB to copy.
constexpr int kMaxAnnotations = 1000;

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

} // namespace

void appendPageCopy(QPDF& target, QPDF& source, const QPDFObjectHandle& page) {
    QPDFObjectHandle added;
    if (&target == &source) {
        added = source.makeIndirectObject(
            standalonePage(page, [&source](const QPDFObjectHandle& a) { return source.makeIndirectObject(a); }));
    } else {
        ForeignCopier copier(target);
        const QPDFObjectHandle standalone = standalonePage(
            page, [&](const QPDFObjectHandle& a) { return target.makeIndirectObject(copier.copy(a)); });
        added = target.makeIndirectObject(copier.copy(standalone));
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
