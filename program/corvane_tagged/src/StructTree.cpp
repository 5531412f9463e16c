/*
 * Builds a structure tree in memory and turns it into PDF objects through qpdf. Add links the
 * nodes by index. Write makes one dictionary per node, fills them in, derives the parent tree from
 * the caller's maps and hooks the root into the catalog last. The MCIDs in the nodes' kids are not
 * compared with those maps, so the caller must keep the two in step.
 */
#include "StructTree.h"

#include <algorithm>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace tagged {

namespace {

QPDFObjectHandle Name(const std::string& name) { return QPDFObjectHandle::newName("/" + name); }

QPDFObjectHandle FormOf(const StructTree::FormObjects& forms, int objectNo) {
    const auto it = forms.find(objectNo);
    return it == forms.end() ? QPDFObjectHandle::newNull() : it->second;
}

} // namespace

// The parent must already have been added, as its index is not checked. Adding may reallocate the
// vector, so hold on to indices, not to references from Node.
int StructTree::Add(const std::string& type, int parent) {
    StructNode node;
    node.type = type;
    node.parent = parent;
    m_nodes.push_back(node);
    const int index = int(m_nodes.size()) - 1;
    if (parent >= 0) m_nodes[size_t(parent)].children.push_back(index);
    return index;
}

void StructTree::Write(QPDF& pdf, const Parents& pageParents, const Parents& formParents, const FormObjects& forms,
                       const std::string& roleName,
                       const std::string& roleType) const {
    std::vector<QPDFObjectHandle> pages;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) pages.push_back(page.getObjectHandle());
    // Page numbers count from 1: with three pages, 1 gives pages[0], while 0 and 4 give null.
    const auto page = [&pages](int pageNo) {
        return pageNo >= 1 && size_t(pageNo) <= pages.size() ? pages[size_t(pageNo - 1)] : QPDFObjectHandle::newNull();
    };

    QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Type", Name("StructTreeRoot"));
    QPDFObjectHandle roleMap = QPDFObjectHandle::newDictionary();
    roleMap.replaceKey("/" + roleName, Name(roleType));
    root.replaceKey("/RoleMap", roleMap);

    std::vector<QPDFObjectHandle> elements;
    elements.reserve(m_nodes.size());
    // Every dictionary exists before any is filled, so /P and /K can point to elements by index in
    // either direction.
    for (size_t i = 0; i < m_nodes.size(); ++i) elements.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()));
    QPDFObjectHandle rootKids = QPDFObjectHandle::newArray();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const StructNode& node = m_nodes[i];
        QPDFObjectHandle e = elements[i];
        e.replaceKey("/Type", Name("StructElem"));
        e.replaceKey("/S", Name(node.type));
        e.replaceKey("/P", node.parent >= 0 ? elements[size_t(node.parent)] : root);
        if (node.parent < 0) rootKids.appendItem(e);
        QPDFObjectHandle k = QPDFObjectHandle::newArray();
        for (int child : node.children) k.appendItem(elements[size_t(child)]);
        if (!node.kids.empty()) {
            std::vector<StructKid> kids = node.kids;
            // The sort is stable, so sequences of equal rank keep the order they were added in.
            std::stable_sort(kids.begin(), kids.end(), [](const StructKid& a, const StructKid& b) { return a.rank < b.rank; });
            const int pageNo = kids.front().pageNo;
            e.replaceKey("/Pg", page(pageNo));
            for (const StructKid& kid : kids) {
                // A bare integer is looked up in the own content of the element's /Pg. With kids
                // on pages 3, 3 and 4, the first two become integers and the third needs a
                // reference naming its page.
                if (kid.strNo < 0 && kid.pageNo == pageNo) {
                    k.appendItem(QPDFObjectHandle::newInteger(kid.mcid));
                    continue;
                }
                QPDFObjectHandle ref = QPDFObjectHandle::newDictionary();
                ref.replaceKey("/Type", Name("MCR"));
                ref.replaceKey("/Pg", page(kid.pageNo));
                if (kid.strNo > 0) ref.replaceKey("/Stm", FormOf(forms, kid.strNo));
                ref.replaceKey("/MCID", QPDFObjectHandle::newInteger(kid.mcid));
                k.appendItem(ref);
            }
        }
        if (k.getArrayNItems() > 0) e.replaceKey("/K", k);
    }
    root.replaceKey("/K", rootKids);

    // The parent tree: one flat number tree, a key for each content that carries MCIDs.
    QPDFObjectHandle nums = QPDFObjectHandle::newArray();
    int key = 0;
    // The position in the list is the MCID, so a gap must become null: {4, -1, 5} gives element 4,
    // null, element 5 for MCIDs 0, 1 and 2.
    const auto addParents = [&](const std::vector<int>& byMcid, QPDFObjectHandle owner) {
        QPDFObjectHandle list = QPDFObjectHandle::newArray();
        for (int element : byMcid)
            list.appendItem(element >= 0 && size_t(element) < elements.size() ? elements[size_t(element)]
                                                                              : QPDFObjectHandle::newNull());
        nums.appendItem(QPDFObjectHandle::newInteger(key));
        nums.appendItem(pdf.makeIndirectObject(list));
        owner.replaceKey("/StructParents", QPDFObjectHandle::newInteger(key));
        ++key;
    };
    // A page that is not found uses up no key, and the counter keeps the keys ascending, as a
    // number tree requires.
    for (const auto& [pageNo, byMcid] : pageParents)
        if (QPDFObjectHandle p = page(pageNo); p.isDictionary()) addParents(byMcid, p);
    // Forms share the pages' numbering: after two pages with keys 0 and 1, the first form gets 2.
    for (const auto& [objectNo, byMcid] : formParents)
        if (QPDFObjectHandle form = FormOf(forms, objectNo); form.isStream()) addParents(byMcid, form.getDict());
    QPDFObjectHandle parentTree = QPDFObjectHandle::newDictionary();
    parentTree.replaceKey("/Nums", nums);
    root.replaceKey("/ParentTree", pdf.makeIndirectObject(parentTree));
    root.replaceKey("/ParentTreeNextKey", QPDFObjectHandle::newInteger(key));

    pdf.getRoot().replaceKey("/StructTreeRoot", root);
}

} // namespace tagged
