/*
 * Turns the document-level requests in the build context's state into PDF objects and hangs them
 * on the catalog, or on the trailer for the info dictionary. A step whose requests are absent
 * writes nothing. Named destinations and embedded files share one /Names dictionary and one name
 * tree builder, and outlines consult the list of named destinations to choose how a name is
 * written. Raw catalog entries come last.
 */
#include "StructureWriter.h"

#include <algorithm>

namespace testsupport {

// The catalog entries must stay last: a raw entry such as /Outlines then replaces what an earlier
// step wrote under that key.
void StructureWriter::writeAll() {
    writeInfo();
    writeMetadata();
    writeOutlines();
    writeNamedDestinations();
    writeThreads();
    writeEmbeddedFiles();
    writeCatalogEntries();
}

// Creates the dictionary on first use and hands back the same one afterwards, so that /Dests and
// /EmbeddedFiles end up side by side, whichever is written first.
QPDFObjectHandle StructureWriter::namesDictionary() {
    QPDFObjectHandle root = context_.pdf().getRoot();
    if (!root.getKey("/Names").isDictionary())
        root.replaceKey("/Names", QPDFObjectHandle::newDictionary());
    return root.getKey("/Names");
}

void StructureWriter::writeInfo() {
    const auto& info = context_.state().info;
    if (info.empty())
        return;
    QPDFObjectHandle dict = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
    // The values are PDF syntax, not plain text, so a string has to bring its own parentheses or
    // angle brackets.
    for (const auto& [key, raw] : info)
        dict.replaceKey("/" + key, context_.parse(raw, "/Info /" + key));
    context_.pdf().getTrailer().replaceKey("/Info", dict);
}

void StructureWriter::writeMetadata() {
    const auto& xmp = context_.state().xmp;
    // Tests whether a value is set, not whether it has text: a set but empty value still gets its
    // stream.
    if (!xmp)
        return;
    QPDFObjectHandle stream = context_.newStream(*xmp);
    stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    context_.pdf().getRoot().replaceKey("/Metadata", stream);
}

// Builds the array as text and parses it. Page 0 means no page, so page 0 with the view /Fit gives
// [null /Fit].
QPDFObjectHandle StructureWriter::destination(const Dest& dest) {
    std::string page = dest.page == 0 ? "null" : pageRef(dest.page);
    return context_.parse("[" + page + " " + dest.view + "]", "destination");
}

// The two kinds of named destination are referred to differently: one in the catalog's /Dests
// dictionary by a name object, one in the name tree by a string.
bool StructureWriter::isCatalogDest(const std::string& name) const {
    for (const auto& nd : context_.state().namedDests)
        if (nd.name == name && nd.inCatalogDests)
            return true;
    return false;
}

// Counts the descendants that show while item is open; the item's own open flag is not looked at.
// A closed child adds 1, whatever lies below it, and an open child with three childless children
// adds 4.
int StructureWriter::visibleCount(const OutlineItem& item) {
    int count = 0;
    for (const auto& child : item.children)
        count += 1 + (child.open ? visibleCount(child) : 0);
    return count;
}

// The list must not be empty, because the end takes made.front() and made.back(); both callers
// check this first. Each node is an indirect object, so parent, sibling and child links can refer
// to it without copying it.
QPDFObjectHandle StructureWriter::outlineItems(const std::vector<OutlineItem>& items,
                                               QPDFObjectHandle parent) {
    std::vector<QPDFObjectHandle> made;
    for (const auto& item : items) {
        QPDFObjectHandle node = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.replaceKey("/Title", context_.parse(pdfTextString(item.title), "outline title"));
        node.replaceKey("/Parent", parent);
        // Stays uninitialized when the item has neither a destination nor a name, and then no
        // target is written.
        QPDFObjectHandle target;
        if (item.dest)
            target = destination(*item.dest);
        else if (!item.namedDest.empty())
            target = isCatalogDest(item.namedDest) ? QPDFObjectHandle::newName("/" + item.namedDest)
                                                   : context_.parse(pdfTextString(item.namedDest), "destination name");
        // A raw action wins over a destination, so /A and /Dest are not both set here.
        if (!item.action.empty()) {
            node.replaceKey("/A", context_.parse(item.action, "outline action"));
        } else if (target.isInitialized()) {
            if (item.asGoToAction) {
                QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
                action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
                action.replaceKey("/D", target);
                node.replaceKey("/A", action);
            } else {
                node.replaceKey("/Dest", target);
            }
        }
        if (!item.children.empty()) {
            outlineItems(item.children, node);
            int count = visibleCount(item);
            // The sign carries the state: with two childless children, an open item gets 2 and a
            // closed one -2.
            node.replaceKey("/Count", QPDFObjectHandle::newInteger(item.open ? count : -count));
        }
        // The sibling links are set after the extra entries are merged, so a /Prev or /Next
        // written by this loop replaces one given in extra.
        context_.merge(node, item.extra, "outline item");
        if (!made.empty()) {
            made.back().replaceKey("/Next", node);
            node.replaceKey("/Prev", made.back());
        }
        made.push_back(node);
    }
    parent.replaceKey("/First", made.front());
    parent.replaceKey("/Last", made.back());
    return made.front();
}

void StructureWriter::writeOutlines() {
    const auto& items = context_.state().outlines;
    if (items.empty())
        return;
    QPDFObjectHandle root = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    QPDFObjectHandle first = outlineItems(items, root);
    // Same rule as visibleCount, applied to the top level, whose items always show.
    int count = 0;
    for (const auto& item : items)
        count += 1 + (item.open ? visibleCount(item) : 0);
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    context_.pdf().getRoot().replaceKey("/Outlines", root);

    // The requested cycle is added once the tree is complete, so the walk down to a leaf below
    // still comes to an end.
    switch (context_.state().outlineCycle) {
    case OutlineCycle::None:
        break;
    case OutlineCycle::NextToFirst:
        // With a single top-level item, /Last is also the first one, and the item becomes its own
        // successor.
        root.getKey("/Last").replaceKey("/Next", first);
        break;
    case OutlineCycle::ChildToRoot: {
        // Follows the first children down from the first item and gives the leaf that item as its
        // child. If the first item has no children, it becomes its own child.
        QPDFObjectHandle leaf = first;
        while (leaf.hasKey("/First"))
            leaf = leaf.getKey("/First");
        leaf.replaceKey("/First", first);
        leaf.replaceKey("/Last", first);
        leaf.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
        break;
    }
    }
}

// Builds a name tree of at most two levels from a copy of the entries. A perLeaf of zero or less,
// or one that no fewer entries than exist would fit, gives a single node without /Kids or /Limits.
QPDFObjectHandle StructureWriter::nameTree(std::vector<std::pair<std::string, QPDFObjectHandle>> entries,
                                           int perLeaf) {
    // Keys sort by their bytes as PDF strings.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto leaf = [&](std::size_t from, std::size_t to) {
        QPDFObjectHandle node = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle names = QPDFObjectHandle::newArray();
        for (std::size_t i = from; i < to; ++i) {
            names.appendItem(QPDFObjectHandle::newString(entries[i].first));
            names.appendItem(entries[i].second);
        }
        node.replaceKey("/Names", names);
        return node;
    };
    if (perLeaf <= 0 || entries.size() <= static_cast<std::size_t>(perLeaf))
        return context_.pdf().makeIndirectObject(leaf(0, entries.size()));
    QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    // Five entries with perLeaf 2 give leaves of 2, 2 and 1; std::min cuts the last one short.
    for (std::size_t from = 0; from < entries.size(); from += perLeaf) {
        std::size_t to = std::min(entries.size(), from + perLeaf);
        QPDFObjectHandle node = leaf(from, to);
        // The limits are simply the first and last key of the leaf, which is right only because
        // the entries were sorted above.
        QPDFObjectHandle limits = QPDFObjectHandle::newArray();
        limits.appendItem(QPDFObjectHandle::newString(entries[from].first));
        limits.appendItem(QPDFObjectHandle::newString(entries[to - 1].first));
        node.replaceKey("/Limits", limits);
        kids.appendItem(context_.pdf().makeIndirectObject(node));
    }
    root.replaceKey("/Kids", kids);
    return context_.pdf().makeIndirectObject(root);
}

void StructureWriter::writeNamedDestinations() {
    std::vector<std::pair<std::string, QPDFObjectHandle>> tree;
    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    // Tree keys take the same route through pdfTextString and parse as the names in outline items,
    // so both hold the same bytes and a lookup matches, also for names beyond ASCII.
    for (const auto& nd : context_.state().namedDests) {
        if (nd.inCatalogDests)
            dests.replaceKey("/" + nd.name, destination(nd.dest));
        else
            tree.emplace_back(context_.parse(pdfTextString(nd.name), "destination name").getStringValue(),
                              destination(nd.dest));
    }
    if (!dests.getKeys().empty())
        context_.pdf().getRoot().replaceKey("/Dests", context_.pdf().makeIndirectObject(dests));
    // A perLeaf of 0 keeps all destinations in one node.
    if (!tree.empty())
        namesDictionary().replaceKey("/Dests", nameTree(std::move(tree), 0));
}

void StructureWriter::writeThreads() {
    const auto& threads = context_.state().threads;
    if (threads.empty())
        return;
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (const auto& request : threads) {
        QPDFObjectHandle thread = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
        thread.replaceKey("/Type", QPDFObjectHandle::newName("/Thread"));
        if (!request.info.empty()) {
            QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
            for (const auto& [key, value] : request.info)
                info.replaceKey("/" + key, context_.parse(pdfTextString(value), "thread info"));
            thread.replaceKey("/I", info);
        }
        std::vector<QPDFObjectHandle> beads;
        // Every bead points back to its thread, and the thread to its first bead, which is why
        // both are indirect objects.
        for (const auto& bead : request.beads) {
            QPDFObjectHandle b = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
            b.replaceKey("/Type", QPDFObjectHandle::newName("/Bead"));
            b.replaceKey("/T", thread);
            b.replaceKey("/R", BuildContext::rect(bead.rect));
            if (bead.page != 0) {
                QPDFObjectHandle page = context_.page(bead.page);
                b.replaceKey("/P", page);
                // A page has one /B array for the beads of all threads, so it is created once and
                // then extended in the order of the requests.
                if (!page.getKey("/B").isArray())
                    page.replaceKey("/B", QPDFObjectHandle::newArray());
                page.getKey("/B").appendItem(b);
            }
            beads.push_back(b);
        }
        if (!beads.empty()) {
            for (std::size_t i = 0; i + 1 < beads.size(); ++i) {
                beads[i].replaceKey("/N", beads[i + 1]);
                beads[i + 1].replaceKey("/V", beads[i]);
            }
            // Beads normally form a ring, with the last one leading back to the first. lastNextTo
            // picks another bead for the last /N, and an index out of range falls back to 0. With
            // three beads and lastNextTo 1, the walk goes 0, 1, 2, 1, 2 and does not return to 0;
            // the first bead then gets no /V.
            std::size_t loop = request.lastNextTo < beads.size() ? request.lastNextTo : 0;
            beads.back().replaceKey("/N", beads[loop]);
            if (loop == 0)
                beads.front().replaceKey("/V", beads.back());
            thread.replaceKey("/F", beads.front());
        }
        array.appendItem(thread);
    }
    context_.pdf().getRoot().replaceKey("/Threads", array);
}

void StructureWriter::writeEmbeddedFiles() {
    const auto& files = context_.state().embeddedFiles;
    if (files.empty())
        return;
    std::vector<std::pair<std::string, QPDFObjectHandle>> entries;
    for (const auto& file : files) {
        QPDFObjectHandle data = context_.newStream(file.data);
        data.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/EmbeddedFile"));
        if (!file.mimeType.empty())
            data.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/" + file.mimeType));
        QPDFObjectHandle params = QPDFObjectHandle::newDictionary();
        params.replaceKey("/Size", QPDFObjectHandle::newInteger(static_cast<long long>(file.data.size())));
        data.getDict().replaceKey("/Params", params);

        // The tree key also serves as the file name when no separate one is given.
        const std::string& fileName = file.fileName.empty() ? file.name : file.fileName;
        QPDFObjectHandle request = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
        request.replaceKey("/Type", QPDFObjectHandle::newName("/Filespec"));
        request.replaceKey("/F", context_.parse(pdfTextString(fileName), "file name"));
        request.replaceKey("/UF", QPDFObjectHandle::newUnicodeString(fileName));
        QPDFObjectHandle ef = QPDFObjectHandle::newDictionary();
        ef.replaceKey("/F", data);
        request.replaceKey("/EF", ef);
        if (!file.description.empty())
            request.replaceKey("/Desc", context_.parse(pdfTextString(file.description), "file description"));
        // The sort in nameTree compares these decoded bytes, not the escaped or hexadecimal form
        // of the string.
        entries.emplace_back(context_.parse(pdfTextString(file.name), "file key").getStringValue(), request);
    }
    namesDictionary().replaceKey("/EmbeddedFiles",
                                 nameTree(std::move(entries), context_.state().embeddedFilesPerLeaf));
}

void StructureWriter::writeCatalogEntries() {
    QPDFObjectHandle root = context_.pdf().getRoot();
    // The values are raw PDF syntax, and replaceKey overwrites an entry that is already there.
    for (const auto& [key, raw] : context_.state().catalog)
        root.replaceKey("/" + key, context_.parse(raw, "catalog /" + key));
}

} // namespace testsupport
