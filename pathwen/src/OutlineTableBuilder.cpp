/*
 * Turns the outline tree into numbered records and resolves their targets to a page number and
 * page-space coordinates. The root record goes in first; a depth-first walk then numbers the items
 * from 1 and links each new record to its parent and previous sibling, which must already be in
 * the table. For a new item the title is read, then its action or direct destination, and a named
 * destination is looked up until an explicit array is found. The array's operands are finally
 * measured with a PageSpace chosen for the target page.
 */
#include "OutlineTableBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <qxpdf/QXPDFPage.h>

#include "PageSpace.h"

namespace Pathwen {

using QXCommonNS::QXPtr;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFNameEnum;
using QXPDFNS::QXPDFObject;
using QXPDFNS::QXPDFOutlineItem;

namespace {

// Named destinations, read once for the whole table: through the catalog's /Dests dictionary
// (names) and the /Dests name tree (names and strings).
class NamedDestinations {
public:
    explicit NamedDestinations(const QXPDFNS::QXPDF& pdf) : m_pdf(pdf) {}

    // The explicit destination array of a name or string; null when unknown.
    QXPtr<QXPDFObject> resolve(const QXPDFObject& key) {
        // A name is tried in the catalog's dictionary first and in the name tree only if that
        // gives nothing; a string goes straight to the tree.
        QXPtr<QXPDFObject> value;
        if (key.isName()) {
            if (QXPtr<QXPDFObject> catalog = m_pdf.getCatalog())
                if (QXPtr<QXPDFObject> dests = m_pdf.lookupDictionary(*catalog, QXPDFNameEnum::Dests))
                    value = m_pdf.lookupDictionary(*dests, key.getPDFName());
        }
        if (!value) {
            load();
            const auto it = m_tree.find(key.isName() ? key.getPDFName().getText() : key.getStringBytes());
            if (it != m_tree.end()) value = it->second;
        }
        // An entry may be the array itself or a dictionary holding it under /D. Whatever is still
        // not an array after this step counts as unknown.
        if (value && value->isDictionary()) value = m_pdf.lookupDictionary(*value, QXPDFName("D"));
        return value && value->isArray() ? value : nullptr;
    }

private:
    void load() {
        // The flag is set before reading, so a document without a name tree is not asked again for
        // every lookup. For duplicate keys emplace keeps the first value.
        if (m_loaded) return;
        m_loaded = true;
        QXPtr<QXPDFNS::QXPDFNameTree> tree = m_pdf.getNameTree(QXPDFNameEnum::Dests);
        for (int i = 0; tree && i < tree->getCount(); ++i) m_tree.emplace(tree->getKeyBytes(i), tree->getValue(i));
    }

    const QXPDFNS::QXPDF& m_pdf;
    bool m_loaded = false;
    std::unordered_map<std::string, QXPtr<QXPDFObject>> m_tree;
};

// Lives for one build, so the name tree is loaded at most once and the running index is shared by
// all levels of the recursion.
class Builder {
public:
    Builder(const QXPDFNS::QXPDF& pdf, int targetBoxType, OutlineTable& table)
        : m_pdf(pdf), m_targetBoxType(targetBoxType), m_table(table), m_names(pdf) {
    }

    // Appends the children of `item` under the record `parent`, which must already be in the
    // table. Root items A and C, with B under A, get A=1, B=2, C=3: A has next 3 and firstChild 2,
    // C has previous 1, and the root has firstChild 1 and lastChild 3.
    void children(const QXPDFOutlineItem& item, int32_t parent, int depth) {
        // 0 can stand for "no previous sibling" because index 0 belongs to the root.
        int32_t previous = 0;
        for (QXPtr<QXPDFOutlineItem> child = item.getFirstChild(); child; child = child->getNext()) {
            // The size includes the root and never shrinks during the walk, so once the limit is
            // reached the callers' loops stop here as well.
            if (static_cast<int>(m_table.size()) >= OutlineTableBuilder::MaxEntries) return;
            const int32_t index = m_next++;
            auto entry = std::make_unique<CQXPW_Outline>();
            entry->outlineId = index;
            entry->parent = parent;
            entry->previous = previous;
            // Taken from the item, not counted from the records added, so it need not match the
            // linked children where a limit cuts the walk short.
            entry->childCount = child->getChildCount();
            fill(*child, *entry);
            CQXPW_Outline& up = *m_table.at(parent);
            if (previous) m_table.at(previous)->next = index;
            else up.firstChild = index;
            up.lastChild = index;
            // The record must be in the table before the recursion, which looks it up as the
            // parent.
            m_table.emplace(index, std::move(entry));
            previous = index;
            // The root's children are at depth 1, so items at depth MaxDepth are still recorded
            // but their children are not.
            if (depth < OutlineTableBuilder::MaxDepth) children(*child, index, depth + 1);
        }
    }

    int32_t m_next = 1;

private:
    void fill(const QXPDFOutlineItem& item, CQXPW_Outline& e) {
        e.title = item.getTitle();
        QXPtr<QXPDFObject> dest;
        // An action dictionary takes precedence: the item's direct destination is then not read,
        // and an action other than GoTo or GoToR leaves only the title.
        if (QXPtr<QXPDFObject> action = item.getAction(); action && action->isDictionary()) {
            QXPtr<QXPDFObject> kind = m_pdf.lookupDictionary(*action, QXPDFName("S"));
            if (kind && kind->isName(QXPDFNameEnum::GoTo)) {
                dest = m_pdf.lookupDictionary(*action, QXPDFName("D"));
            } else if (kind && kind->isName(QXPDFNameEnum::GoToR)) {
                if (QXPtr<QXPDFObject> file = m_pdf.lookupDictionary(*action, QXPDFName("F")))
                    e.uri = QXPDFNS::QXPDFFileSpec(*file).getFileName();
                dest = m_pdf.lookupDictionary(*action, QXPDFName("D"));
            }
        } else {
            // Most outlines name their destination directly, without an action.
            dest = item.getDestination();
        }
        if (dest) readDestination(dest, e);
    }

    // Fills the fields in stages and stops at the first thing it can't use, so a record may have a
    // type without a page, or a page without coordinates.
    void readDestination(const QXPtr<QXPDFObject>& d, CQXPW_Outline& e) {
        QXPtr<QXPDFObject> explicitDest;
        if (d->isArray()) explicitDest = d;
        else if (d->isName() || d->isString()) explicitDest = m_names.resolve(*d);
        else if (d->isDictionary()) explicitDest = m_pdf.lookupDictionary(*d, QXPDFName("D"));
        if (!explicitDest || !explicitDest->isArray() || explicitDest->getArraySize() < 2) return;

        QXPtr<QXPDFObject> type = explicitDest->getArrayItem(1);
        if (!type || !type->isName()) return;
        e.destType = type->getPDFName().toString();

        QXPtr<QXPDFObject> target = explicitDest->getArrayItem(0);
        if (target && target->isDictionary()) {
            const QXPDFNS::QXPDFObjectIdPair id = target->getObjectId();
            e.destPageNo = m_pdf.getPageNumber(id.objectNumber, id.generation);
        } else if (target && target->isInteger()) {
            // A page index of another document (GoToR).
            const long long n = target->getInteger();
            // Indexes count from 0 and page numbers from 1, so index 0 becomes page 1. The upper
            // limit keeps n + 1 within int32_t; values out of range give 0, meaning no page.
            e.destPageNo = n >= 0 && n < 0x7fffffff ? static_cast<int32_t>(n + 1) : 0;
        }
        // Without a page there is no box to measure the coordinates on.
        if (e.destPageNo == 0) return;

        PageSpace space;
        space.setTargetBoxType(m_targetBoxType);
        QXPtr<QXPDFNS::QXPDFPage> page = m_pdf.getPage(e.destPageNo);
        space.choose(page.get());
        const double H = space.pageHeight();

        double c[4];
        bool has[4];
        const int n = explicitDest->getArraySize() - 2;
        for (int i = 0; i < 4; ++i) {
            QXPtr<QXPDFObject> v = i < n ? explicitDest->getArrayItem(i + 2) : nullptr;
            // A missing, null or non-numeric operand leaves its field in the record untouched,
            // which keeps "not given" apart from a coordinate of 0.
            has[i] = v && v->isNumber() && !std::isnan(v->getNumber());
            c[i] = has[i] ? v->getNumber() : 0;
        }
        // Coordinates are measured from the media box's corner. On an upright page they are
        // then taken from the target box's top-left corner, where the page's text is placed.
        const bool upright = space.rotation() == 0;
        const double boxLeft = upright ? space.boxLeft() : 0;
        // The height of the target box's top edge above the media box's corner. With media box 0 0
        // 612 792 and target box 10 20 600 780, boxTop is 12 and this is 780, so the point (100,
        // 700) gives left 90 and top 80.
        const double fromBottom = upright ? space.mediaHeight() - space.boxTop() : H;
        auto x = [&](int i) { return c[i] - space.originX() - boxLeft; };
        // Positions above the top edge are clamped to 0.
        auto top = [&](int i) { return std::max(0.0, fromBottom - (c[i] - space.originY())); };
        const QXPDFName t = type->getPDFName();
        if (t == QXPDFNameEnum::XYZ) {
            if (n < 2) return;
            if (has[0]) e.left = x(0);
            if (has[1]) e.top = top(1);
        } else if (t == QXPDFNameEnum::FitH || t == QXPDFNameEnum::FitBH) {
            if (has[0]) e.top = top(0);
        } else if (t == QXPDFNameEnum::FitV || t == QXPDFNameEnum::FitBV) {
            if (has[0]) e.left = x(0);
        } else if (t == QXPDFNameEnum::FitR) {
            // The operands come as left, bottom, right, top. Both vertical ones are turned into
            // distances from the top, so bottom is normally the larger.
            if (has[0]) e.left = x(0);
            if (has[1]) e.bottom = top(1);
            if (has[2]) e.right = x(2);
            if (has[3]) e.top = top(3);
        }
    }

    const QXPDFNS::QXPDF& m_pdf;
    int m_targetBoxType;
    OutlineTable& m_table;
    NamedDestinations m_names;
};

} // namespace

// The table is cleared first, so a document without an outline leaves it empty. Indexes rise in
// creation order, which makes the map's key order the depth-first order.
int OutlineTableBuilder::build(const QXPDFNS::QXPDF& pdf, int targetBoxType, OutlineTable& table) {
    table.clear();
    QXPtr<QXPDFOutlineItem> root = pdf.getDocumentOutline();
    if (!root) return 0;
    auto entry = std::make_unique<CQXPW_Outline>();
    entry->outlineId = 0;
    entry->childCount = root->getChildCount();
    table.emplace(0, std::move(entry));
    Builder builder(pdf, targetBoxType, table);
    builder.children(*root, 0, 1);
    return static_cast<int>(table.size());
}

} // namespace Pathwen
