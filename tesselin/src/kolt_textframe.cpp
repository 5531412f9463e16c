#include "kolt_textframe.h"

#include "kolt_page_elements.h"

namespace KOLT_ANALYZER {

bool KOLT_InsertStepped(KOLT_PointMap<int>& map, KOLT_Point key, int id) {
    // Each entry can block a key for at most four steps (the 0.7 pt tolerance), so this many
    // attempts always find a free key.
    const size_t attempts = 4 * map.size() + 10;
    for (size_t attempt = 0; attempt < attempts; ++attempt) {
        if (map.insert(key, id).second)
            return true;
        key.a += 0.2;
    }
    return false;
}

void CKOLT_TextFrame::SetMembers(std::vector<int> ids) {
    if (!ids.empty())
        memberIds = std::move(ids);
    ids.clear();
}

void CKOLT_TextFrame::SortMembers(const KOLT_PageElements& page) {
    KOLT_PointMap<int> order;
    std::vector<int> unplaced;
    for (int paraId : memberIds) {
        auto it = page.paragraphs.find(paraId);
        if (it == page.paragraphs.end() || !it->second)
            continue;
        // Paragraphs sharing a corner all stay: a later one is keyed a little lower.
        if (!KOLT_InsertStepped(order, KOLT_PositionKey(it->second->GetBox(), vertical != 0), paraId))
            unplaced.push_back(paraId);
    }
    memberIds.clear();
    for (const auto& [key, paraId] : order)
        memberIds.push_back(paraId);
    memberIds.insert(memberIds.end(), unplaced.begin(), unplaced.end());
}

} // namespace KOLT_ANALYZER
