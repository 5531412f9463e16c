// Slots of one size in blocks mapped from the system one at a time, each block given back as
// soon as its last slot is freed. The analyser makes a text for every glyph placed on its own:
// tens of thousands on a dense page, among the page's other small blocks. Freed, they would
// stay with the allocator, resident among the few blocks still in use, and the page's export
// would take its memory beside them.
#pragma once

#include <cstddef>
#include <mutex>

namespace KOLT_ANALYZER {

class KOLT_SlotPool {
public:
    // Slots of at least slotSize bytes, aligned to eight; blockSize: a power of two, a multiple
    // of the system's page size.
    KOLT_SlotPool(size_t slotSize, size_t blockSize);
    ~KOLT_SlotPool();
    KOLT_SlotPool(const KOLT_SlotPool&) = delete;
    KOLT_SlotPool& operator=(const KOLT_SlotPool&) = delete;

    size_t SlotSize() const { return m_slotSize; }
    size_t SlotsPerBlock() const { return m_slotsPerBlock; }
    // A slot, aligned for any object of its size; throws std::bad_alloc when no block can be
    // mapped.
    void* Allocate();
    // A slot of this pool. A block left empty goes back to the system, but for one kept for the
    // next slot asked for: a text made and dropped on its own would otherwise map a block each
    // time.
    void Free(void* slot);
    // Blocks mapped now, the one kept empty included.
    size_t BlockCount() const;

private:
    struct Block;
    Block* BlockOf(void* slot) const;
    Block* MapBlock();
    void Unlink(Block* block);

    const size_t m_slotSize;
    const size_t m_blockSize;
    const size_t m_slotsPerBlock;
    size_t m_firstSlot; // offset of the first slot in a block, past its header
    mutable std::mutex m_mutex;
    Block* m_open = nullptr;  // blocks with a free slot
    Block* m_spare = nullptr; // an empty block kept
    size_t m_blocks = 0;
};

} // namespace KOLT_ANALYZER
