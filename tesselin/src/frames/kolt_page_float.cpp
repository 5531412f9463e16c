// Floating page objects: frames, paragraphs and lines taken out of the text flow, and tables
// that lie inside other tables or stand on a page of vertical writing.
#include <algorithm>

#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

void GrowByTexts(const CKOLT_Page& page, const CKOLT_TextLine& line, KOLT_Box& box) {
    page.GrowByTextsOf(line, box);
}

// The two overloads let BuildBoxObject treat lines and paragraphs alike. Line ids that are not in
// the page are passed over.
void GrowByTexts(const CKOLT_Page& page, const CKOLT_Para& para, KOLT_Box& box) {
    for (int lineId : para.lineIds)
        if (auto it = page.lines.find(lineId); it != page.lines.end() && it->second)
            page.GrowByTextsOf(*it->second, box);
}

// A text box object over the members of ids found in map, unless its first member floats
// already. Its box holds its members and their texts.
template <class Map>
bool BuildBoxObject(CKOLT_Page& page, const Map& map, const std::vector<int>& ids, int kind) {
    // Fails when there are no ids or the first one is not found. Other ids that are not found add
    // nothing to the box, but stay in the object's member list.
    if (ids.empty())
        return false;
    auto first = map.find(ids.front());
    if (first == map.end() || !first->second)
        return false;
    KOLT_Box box = KOLT_NormalizedBox(first->second->GetBox());
    for (size_t i = 1; i < ids.size(); ++i) {
        auto it = map.find(ids[i]);
        if (it != map.end() && it->second)
            KOLT_ExtendBoxWithin(box, KOLT_NormalizedBox(it->second->GetBox()), page.pageBox);
    }
    for (int id : ids) {
        auto it = map.find(id);
        if (it != map.end() && it->second)
            GrowByTexts(page, *it->second, box);
    }
    if (first->second->HasFlag(KOLT_FLAG_FLOATING))
        return true; // its object exists already
    CKOLT_PageObject object;
    object.kind = kind;
    object.SetBox(box);
    object.pageNo = page.pageNo;
    object.formNo = page.formNo;
    object.memberIds = ids;
    page.pageObjects[page.NextPageObjectKey()] = object;
    // Marking the members makes a second call with the same first member return early instead of
    // adding another object. Only the first member is tested for this.
    for (int id : ids) {
        auto it = map.find(id);
        if (it != map.end() && it->second)
            it->second->flags |= KOLT_FLAG_FLOATING;
    }
    return true;
}

constexpr uint32_t kTableDone = KOLT_FLAG_FLOATING | KOLT_TABLE_NESTED | KOLT_FLAG_TAKEN;

} // namespace

// Each text is cut to the page before it is joined, and the box can only grow. On a page from 0 to
// 600, a box from 50 to 200 and a text from -5 to 640 give 0 to 600.
void CKOLT_Page::GrowByTextsOf(const CKOLT_TextLine& line, KOLT_Box& box) const {
    // A plain union: a text at the page's edge (a coordinate of 0) counts like any other.
    for (int textId : line.textIds) {
        const CKOLT_Text* t = GetLiveText(textId);
        if (!t)
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(t->GetBox());
        box.x0 = std::min(box.x0, std::max(b.x0, pageBox.x0));
        box.y0 = std::min(box.y0, std::max(b.y0, pageBox.y0));
        box.x1 = std::max(box.x1, std::min(b.x1, pageBox.x1));
        box.y1 = std::max(box.y1, std::min(b.y1, pageBox.y1));
    }
}

KOLT_ObjectKey CKOLT_Page::NextPageObjectKey() {
    if (context)
        return KOLT_ObjectKey::FromSerial(context->NextSerial());
    // A page analysed on its own numbers its objects after the last one it holds.
    int next = 0;
    // Only keys of the Serial band count. With serial keys 3 and 7 the next is 8, and with none it
    // is 0.
    for (const auto& [key, object] : pageObjects)
        if (key.band == KOLT_ObjectKey::Serial)
            next = std::max(next, key.number + 1);
    return KOLT_ObjectKey::FromSerial(next);
}

bool CKOLT_Page::BuildParagraphBoxObject(const std::vector<int>& paraIds) {
    return BuildBoxObject(*this, paragraphs, paraIds, KOLT_PO_TEXTBOX_PARAS);
}

bool CKOLT_Page::BuildTextBoxObject(const std::vector<int>& lineIds) {
    return BuildBoxObject(*this, lines, lineIds, KOLT_PO_TEXTBOX_AREA);
}

bool CKOLT_Page::MakeFloating(CKOLT_TextFrame* F) {
    if (!F)
        return false;
    if (F->kind == KOLT_FRAME_TEXT && F->memberIds.empty())
        return false;
    // The flag is set before the outcome is known, so a false result further down does not mean
    // that the frame stayed in the flow.
    F->flags |= KOLT_FRAME_FLOATING;
    if (F->kind == KOLT_FRAME_TEXT)
        return BuildParagraphBoxObject(F->memberIds);
    // Frames of other kinds, and table frames without members, are only flagged and get no page
    // object.
    if (F->kind != KOLT_FRAME_TABLE || F->memberIds.empty())
        return true;
    auto it = tables.find(F->memberIds.front());
    if (it == tables.end() || !it->second)
        return true;
    CKOLT_Table& table = *it->second;
    // KOLT_TABLE_NESTED marks a table that has its page object. ConvertNestedTables sets it too,
    // and it is what keeps a table from getting a second object from here.
    if (table.HasFlag(KOLT_TABLE_NESTED))
        return false;
    table.flags |= KOLT_FLAG_FLOATING | KOLT_TABLE_NESTED;
    CKOLT_PageObject object;
    object.kind = KOLT_PO_TABLE;
    object.SetBox(KOLT_NormalizedBox(F->GetBox()));
    object.pageNo = pageNo;
    object.formNo = formNo;
    object.memberIds = {table.id};
    pageObjects[NextPageObjectKey()] = object;
    return true;
}

// Works in two passes: the first only flags tables as floating, the second makes their objects.
// Missing tables are ruled out before anything is changed, because both passes use the pointers
// unchecked.
bool CKOLT_Page::ConvertNestedTables() {
    for (const auto& [tableId, table] : tables)
        if (!table)
            return false;
    const bool vertical = IsVertical();
    for (auto& [tableId, T] : tables) {
        if (T->HasFlag(kTableDone))
            continue;
        // On a page of vertical writing a table floats whether or not another one contains it.
        if (vertical) {
            T->flags |= KOLT_FLAG_FLOATING;
            continue;
        }
        const KOLT_Box t = T->GetBox();
        for (auto& [otherId, S] : tables) {
            if (S.get() == T.get() || S->HasFlag(kTableDone))
                continue;
            const KOLT_Box s = S->GetBox();
            if (S->ContainsBox(t)) {
                T->flags |= KOLT_FLAG_FLOATING;
                // One enclosing table is enough. In the opposite case below the search goes on,
                // since T may contain several tables.
                break;
            }
            if (T->ContainsBox(s))
                S->flags |= KOLT_FLAG_FLOATING;
        }
    }
    for (auto& [tableId, T] : tables) {
        // This also picks up tables that were flagged as floating before this call and have no
        // object yet. Setting KOLT_TABLE_NESTED afterwards records that the object now exists.
        if (!T->HasFlag(KOLT_FLAG_FLOATING) || T->HasFlag(KOLT_TABLE_NESTED | KOLT_FLAG_TAKEN))
            continue;
        CKOLT_PageObject object;
        object.kind = KOLT_PO_TABLE;
        object.SetBox(T->GetBox());
        object.pageNo = pageNo;
        object.formNo = formNo;
        object.memberIds = {T->id};
        pageObjects[NextPageObjectKey()] = object;
        T->flags |= KOLT_TABLE_NESTED;
    }
    return true;
}

} // namespace KOLT_ANALYZER
