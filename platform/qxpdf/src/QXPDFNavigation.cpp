// Outlines, name trees, named destinations and file specifications.
#include <set>

#include "PdfUtil.h"
#include "QXPDFDocData.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFText.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;

namespace {
// Limits that keep damaged or hostile files from causing endless or very deep walks. The depth
// limits are inclusive: an outline item at depth 64 is still returned, one at 65 is not.
constexpr int kMaxOutlineDepth = 64;
constexpr int kMaxOutlineItems = 100000;
constexpr int kMaxNameTreeDepth = 32;
constexpr size_t kMaxNameTreeEntries = 1000000;
} // namespace

// Progress shared by the items reached from one starting point. It holds the indirect objects
// already handed out and the number of items so far, so both loops and sheer size are bounded
// across the whole walk.
struct QXPDFOutlineItem::Walk {
    std::set<QPDFObjGen> visited;
    int items = 0;
};

QXPDFOutlineItem::QXPDFOutlineItem(std::shared_ptr<QXPDFDocData> doc, QXPDFHandle item, std::shared_ptr<Walk> walk,
                                   int depth)
    : m_doc(std::move(doc)), m_item(std::move(item)), m_walk(std::move(walk)), m_depth(depth) {}

QXPDFOutlineItem::~QXPDFOutlineItem() = default;

namespace {

// The item at `h` when the walk may go there: a dictionary not visited, within the bounds.
QXPtr<QXPDFOutlineItem> step(const std::shared_ptr<QXPDFDocData>& doc, QPDFObjectHandle h,
                             const std::shared_ptr<QXPDFOutlineItem::Walk>& walk, int depth) {
    if (!util::isDict(h) || depth > kMaxOutlineDepth || walk->items >= kMaxOutlineItems) return nullptr;
    QPDFObjGen og = util::objGen(h);
    // insert() fails for an object already handed out, which breaks cycles such as a Next pointing
    // back. It also means that asking twice for the same indirect child or sibling gives null the
    // second time, so callers should keep the pointer they got. Direct objects have no identity to
    // remember and are held back by the depth and item limits.
    if (og.isIndirect() && !walk->visited.insert(og).second) return nullptr;
    ++walk->items;
    return QXPtr<QXPDFOutlineItem>(new QXPDFOutlineItem(doc, h, walk, depth));
}

} // namespace

icu::UnicodeString QXPDFOutlineItem::getTitle() const {
    return QXPDFTextString::decode(util::stringBytes(util::get(m_item, "Title")));
}

QXPtr<QXPDFOutlineItem> QXPDFOutlineItem::getFirstChild() const {
    // Children share the walk of their parent and lie one level deeper.
    return step(m_doc, util::get(m_item, "First"), m_walk, m_depth + 1);
}

QXPtr<QXPDFOutlineItem> QXPDFOutlineItem::getNext() const {
    if (m_depth == 0) return nullptr; // the root has no siblings
    return step(m_doc, util::get(m_item, "Next"), m_walk, m_depth);
}

int QXPDFOutlineItem::getChildCount() const {
    // Counted on a walk of its own, so counting does not use up the caller's walk.
    auto walk = std::make_shared<Walk>();
    // The copied set keeps loops back to known items closed, while the item counter starts again
    // from zero.
    walk->visited = m_walk->visited;
    int count = 0;
    // step() gives the private walk to each child, so getNext() continues on it too.
    for (auto child = step(m_doc, util::get(m_item, "First"), walk, m_depth + 1); child; child = child->getNext()) ++count;
    return count;
}

QXPtr<QXPDFObject> QXPDFOutlineItem::getDestination() const {
    QPDFObjectHandle d = util::get(m_item, "Dest");
    if (d.isNull()) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, d));
}

QXPtr<QXPDFObject> QXPDFOutlineItem::getAction() const {
    QPDFObjectHandle a = util::get(m_item, "A");
    if (!util::isDict(a)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, a));
}

QXPtr<QXPDFObject> QXPDFOutlineItem::getQXPDFObject() const { return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_item)); }

// ---- name trees --------------------------------------------------------------------------

namespace {

// Flattens the tree depth first into one list, in the order the file has it. Leaves and inner
// nodes are treated alike: whatever Names and Kids a node has are read, with Names first. The seen
// set and the size of the output are shared by the recursion, so the entry limit holds for the
// whole tree.
void collect(QPDFObjectHandle node, int depth, std::set<QPDFObjGen>& seen,
             std::vector<std::pair<std::string, QXPDFHandle>>& out) {
    if (!util::isDict(node) || depth > kMaxNameTreeDepth || out.size() >= kMaxNameTreeEntries) return;
    QPDFObjGen og = util::objGen(node);
    if (og.isIndirect() && !seen.insert(og).second) return;
    QPDFObjectHandle names = util::get(node, "Names");
    const int n = util::arraySize(names);
    // Names holds keys and values in turn. A last key without a value is dropped: with 5 elements
    // only the pairs at 0 and 2 are read.
    for (int i = 0; i + 1 < n && out.size() < kMaxNameTreeEntries; i += 2) {
        QPDFObjectHandle key = util::at(names, i);
        std::string k = util::isName(key) ? util::name(key) : util::stringBytes(key);
        out.emplace_back(std::move(k), util::at(names, i + 1));
    }
    QPDFObjectHandle kids = util::get(node, "Kids");
    const int nk = util::arraySize(kids);
    for (int i = 0; i < nk && out.size() < kMaxNameTreeEntries; ++i) collect(util::at(kids, i), depth + 1, seen, out);
}

} // namespace

// The tree is read completely here; later calls work on m_entries and do not walk the nodes again.
QXPDFNameTree::QXPDFNameTree(std::shared_ptr<QXPDFDocData> doc, const QXPDFHandle& root) : m_doc(std::move(doc)) {
    std::set<QPDFObjGen> seen;
    collect(root, 0, seen, m_entries);
}

QXPDFNameTree::~QXPDFNameTree() = default;

std::string QXPDFNameTree::getKeyBytes(int index) const {
    return index >= 0 && index < getCount() ? m_entries[size_t(index)].first : std::string();
}

icu::UnicodeString QXPDFNameTree::getKey(int index) const { return QXPDFTextString::decode(getKeyBytes(index)); }

QXPtr<QXPDFObject> QXPDFNameTree::getValue(int index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_entries[size_t(index)].second));
}

// A linear search on the raw key bytes, so it does not depend on the file keeping its keys sorted.
// Of equal keys the first in tree order is found.
QXPtr<QXPDFObject> QXPDFNameTree::lookup(std::string_view key) const {
    for (const auto& [k, v] : m_entries)
        if (k == key) return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, v));
    return nullptr;
}

// ---- file specifications -----------------------------------------------------------------

QXPDFFileSpec::QXPDFFileSpec(const QXPDFObject& fileSpec) : m_fileSpec(fileSpec) {}

icu::UnicodeString QXPDFFileSpec::getFileName() const {
    QPDFObjectHandle h = m_fileSpec.getHandle();
    try {
        // A file specification may be a plain string instead of a dictionary.
        if (h.isString()) return QXPDFTextString::decode(h.getStringValue());
    } catch (std::exception&) {
    }
    // The first of these entries that is a string is used, with the Unicode name in UF preferred.
    // An entry that throws is passed over for the next one.
    for (const char* key : {"UF", "F", "DOS", "Mac", "Unix"}) {
        QPDFObjectHandle v = util::get(h, key);
        try {
            if (v.isString()) return QXPDFTextString::decode(v.getStringValue());
        } catch (std::exception&) {
        }
    }
    return {};
}

icu::UnicodeString QXPDFFileSpec::getDescription() const {
    return QXPDFTextString::decode(util::stringBytes(util::get(m_fileSpec.getHandle(), "Desc")));
}

bool QXPDFFileSpec::getEmbeddedFile(QXPDFBuffer& out) const {
    QPDFObjectHandle ef = util::get(m_fileSpec.getHandle(), "EF");
    for (const char* key : {"UF", "F"}) {
        QPDFObjectHandle s = util::get(ef, key);
        // The first entry that is a stream decides the result; if UF is a stream that fails to
        // decode, F is not tried.
        if (util::isStream(s)) return util::streamData(s, out.bytes(), util::kMaxImageBytes, qpdf_dl_specialized);
    }
    return false;
}

QXPtr<QXPDFObject> QXPDFFileSpec::getQXPDFObject() const { return QXPtr<QXPDFObject>(new QXPDFObject(m_fileSpec)); }

// ---- document-level navigation -----------------------------------------------------------

QXPtr<QXPDFOutlineItem> QXPDF::getDocumentOutline() const {
    if (!m_doc) return nullptr;
    try {
        QPDFObjectHandle outlines = util::get(m_doc->qpdf().getRoot(), "Outlines");
        if (!util::isDict(outlines)) return nullptr;
        // The outline root is depth 0, which getNext() relies on to recognise it. Every call
        // starts a fresh walk, so the outline can be read again from the top.
        return step(m_doc, outlines, std::make_shared<QXPDFOutlineItem::Walk>(), 0);
    } catch (std::exception&) {
        return nullptr;
    }
}

QXPtr<QXPDFNameTree> QXPDF::getNameTree(const QXPDFName& which) const {
    if (!m_doc) return nullptr;
    try {
        QPDFObjectHandle root = util::get(util::get(m_doc->qpdf().getRoot(), "Names"), which.getText());
        if (!util::isDict(root)) return nullptr;
        return QXPtr<QXPDFNameTree>(new QXPDFNameTree(m_doc, root));
    } catch (std::exception&) {
        return nullptr;
    }
}

QXPtr<QXPDFObject> QXPDF::resolveNamedDestination(const QXPDFObject& name) const {
    if (!m_doc) return nullptr;
    try {
        QPDFObjectHandle key = name.getHandle();
        QPDFObjectHandle value = QPDFObjectHandle::newNull();
        // Names are looked up in the Dests dictionary of the catalog first. Strings, and names not
        // found there, go to the Dests name tree instead.
        if (key.isName()) {
            value = util::get(util::get(m_doc->qpdf().getRoot(), "Dests"), util::name(key));
        }
        if (value.isNull()) {
            std::string k = key.isName() ? util::name(key) : util::stringBytes(key);
            auto tree = getNameTree(QXPDFName(QXPDFNameEnum::Dests));
            if (tree) {
                auto v = tree->lookup(k);
                if (v) value = v->getHandle();
            }
        }
        // A destination may be wrapped in a dictionary whose D entry holds the actual array.
        // Anything that is not an array in the end gives null.
        if (util::isDict(value)) value = util::get(value, "D");
        if (!util::isArray(value)) return nullptr;
        return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, value));
    } catch (std::exception&) {
        return nullptr;
    }
}

} // namespace QXPDFNS
