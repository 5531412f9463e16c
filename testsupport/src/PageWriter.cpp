/*
 * Writes the page tree and the pages below it. writeAll() puts the shared attributes on the root,
 * then hangs the pages directly under it or under intermediate nodes, and tells writePage() which
 * parent to record. A page leaves out its default media box and resources when the tree supplies
 * them, so that inheritance really takes effect. Extra entries are merged last, after the
 * generated keys.
 */
#include "PageWriter.h"

#include <algorithm>

namespace testsupport {

namespace {

// An unset box writes no key, which is different from writing a default: a reader then falls back
// on inheritance or on another box.
void putBox(QPDFObjectHandle dict, const char* key, const std::optional<Rect>& box) {
    if (box)
        dict.replaceKey(key, BuildContext::rect(*box));
}

// The boxes other than the media box, and the rotation: a page and the page tree carry them alike.
template <class Attributes> void putBoxesAndRotation(QPDFObjectHandle dict, const Attributes& attributes) {
    putBox(dict, "/CropBox", attributes.cropBox);
    putBox(dict, "/BleedBox", attributes.bleedBox);
    putBox(dict, "/TrimBox", attributes.trimBox);
    putBox(dict, "/ArtBox", attributes.artBox);
    if (attributes.rotate)
        dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*attributes.rotate));
}

} // namespace

void PageWriter::writeAll() {
    QPDFObjectHandle root = context_.pdf().getRoot().getKey("/Pages");
    writeTreeAttributes(root);
    const auto& pages = context_.state().pages;
    const int perNode = context_.state().pageTree.kidsPerNode;
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    // Zero or less asks for a flat tree, with every page a direct child of the root.
    if (perNode <= 0) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle page = context_.page(static_cast<int>(i) + 1);
            writePage(page, pages[i], root);
            kids.appendItem(page);
        }
    } else {
        // Seven pages at three per node give the index ranges 0-2, 3-5 and 6; min() cuts the last
        // group short.
        for (std::size_t first = 0; first < pages.size(); first += perNode) {
            std::size_t last = std::min(pages.size(), first + perNode);
            // The node must be indirect because its pages point back to it through /Parent while
            // it lists them in /Kids.
            QPDFObjectHandle node = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
            node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
            node.replaceKey("/Parent", root);
            QPDFObjectHandle nodeKids = QPDFObjectHandle::newArray();
            for (std::size_t i = first; i < last; ++i) {
                QPDFObjectHandle page = context_.page(static_cast<int>(i) + 1);
                writePage(page, pages[i], node);
                nodeKids.appendItem(page);
            }
            node.replaceKey("/Kids", nodeKids);
            node.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(last - first)));
            kids.appendItem(node);
        }
    }
    root.replaceKey("/Kids", kids);
    // /Count is the number of pages below the root, not of its direct children: seven pages in
    // three nodes still give 7.
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
    context_.merge(root, context_.state().pageTree.extra, "page tree");
}

void PageWriter::writeTreeAttributes(QPDFObjectHandle root) {
    const PageTree& tree = context_.state().pageTree;
    putBox(root, "/MediaBox", tree.mediaBox);
    // Of these keys, PDF lets pages inherit only /CropBox and /Rotate; the other boxes have no
    // effect on the pages below.
    putBoxesAndRotation(root, tree);
    if (tree.resources)
        root.replaceKey("/Resources", context_.resources(*tree.resources));
}

void PageWriter::writePage(QPDFObjectHandle page, const Page& request, QPDFObjectHandle parent) {
    const PageTree& tree = context_.state().pageTree;
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/Parent", parent);
    // The default box is written only if neither the page nor the tree has one, since a box on the
    // page would hide the inherited one.
    if (request.mediaBox)
        putBox(page, "/MediaBox", request.mediaBox);
    else if (!tree.mediaBox)
        putBox(page, "/MediaBox", Rect{0, 0, 595, 842});
    putBoxesAndRotation(page, request);

    // Own resources come first. Otherwise the document's are used, unless the page asks for none
    // or the tree already has some to inherit.
    if (request.resources)
        page.replaceKey("/Resources", context_.resources(*request.resources));
    else if (!request.omitResources && !tree.resources)
        page.replaceKey("/Resources", context_.documentResources());

    // One content stream is referenced directly and several go into an array, so both forms PDF
    // allows can be produced. No content leaves the key out and the page blank.
    if (request.contents.size() == 1) {
        page.replaceKey("/Contents", context_.newStream(request.contents.front()));
    } else if (!request.contents.empty()) {
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        for (const auto& content : request.contents)
            array.appendItem(context_.newStream(content));
        page.replaceKey("/Contents", array);
    }

    if (!request.annotations.empty()) {
        QPDFObjectHandle annots = QPDFObjectHandle::newArray();
        for (const auto& raw : request.annotations) {
            QPDFObjectHandle annot = context_.parse(raw, "annotation");
            // Raw text may be a reference to an existing object, which is kept; an annotation
            // written out in place becomes an object of its own.
            annots.appendItem(annot.isIndirect() ? annot : context_.pdf().makeIndirectObject(annot));
        }
        page.replaceKey("/Annots", annots);
    }
    context_.merge(page, request.extra, "page dictionary");
}

} // namespace testsupport
