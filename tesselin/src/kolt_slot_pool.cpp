#include "kolt_slot_pool.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace KOLT_ANALYZER {

namespace {

constexpr size_t kAlign = 8;

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

// At the start of every block; the block's free slots link through their first bytes.
struct KOLT_SlotPool::Block {
    Block* next = nullptr; // in the list of blocks with a free slot
    Block* previous = nullptr;
    void* freeSlots = nullptr;
    size_t used = 0;      // slots handed out and not freed
    size_t untouched = 0; // slots from this index on were never handed out
    bool open = false;    // in the list
};

KOLT_SlotPool::KOLT_SlotPool(size_t slotSize, size_t blockSize)
    : m_slotSize(RoundUp(std::max(slotSize, sizeof(void*)), kAlign)), m_blockSize(blockSize),
      m_slotsPerBlock((blockSize - RoundUp(sizeof(Block), kAlign)) / RoundUp(std::max(slotSize, sizeof(void*)), kAlign)),
      m_firstSlot(RoundUp(sizeof(Block), kAlign)) {
}

KOLT_SlotPool::~KOLT_SlotPool() {
    // Blocks still holding slots stay mapped: their objects may outlive the pool.
    if (m_spare)
        ::munmap(m_spare, m_blockSize);
}

KOLT_SlotPool::Block* KOLT_SlotPool::BlockOf(void* slot) const {
    return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(slot) & ~(uintptr_t(m_blockSize) - 1));
}

KOLT_SlotPool::Block* KOLT_SlotPool::MapBlock() {
    // Twice the size, the part before the first aligned block and after it handed back, so that
    // a slot's block is found from its address.
    void* raw = ::mmap(nullptr, 2 * m_blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + m_blockSize - 1) & ~(uintptr_t(m_blockSize) - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const uintptr_t end = start + 2 * m_blockSize;
    if (end > aligned + m_blockSize)
        ::munmap(reinterpret_cast<void*>(aligned + m_blockSize), end - (aligned + m_blockSize));
    ++m_blocks;
    return new (reinterpret_cast<void*>(aligned)) Block();
}

void KOLT_SlotPool::Unlink(Block* block) {
    if (block->previous)
        block->previous->next = block->next;
    else
        m_open = block->next;
    if (block->next)
        block->next->previous = block->previous;
    block->next = block->previous = nullptr;
    block->open = false;
}

void* KOLT_SlotPool::Allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Block* block = m_open;
    if (!block) {
        block = m_spare ? m_spare : MapBlock();
        m_spare = nullptr;
        block->open = true;
        m_open = block;
    }
    void* slot = nullptr;
    if (block->freeSlots) {
        slot = block->freeSlots;
        block->freeSlots = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<std::byte*>(block) + m_firstSlot + block->untouched * m_slotSize;
        ++block->untouched;
    }
    ++block->used;
    if (!block->freeSlots && block->untouched == m_slotsPerBlock)
        Unlink(block);
    return slot;
}

void KOLT_SlotPool::Free(void* slot) {
    if (!slot)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Block* block = BlockOf(slot);
    *static_cast<void**>(slot) = block->freeSlots;
    block->freeSlots = slot;
    --block->used;
    if (block->used == 0) {
        if (block->open)
            Unlink(block);
        if (!m_spare) {
            *block = Block();
            m_spare = block;
        } else {
            ::munmap(block, m_blockSize);
            --m_blocks;
        }
        return;
    }
    if (!block->open) {
        block->next = m_open;
        block->previous = nullptr;
        if (m_open)
            m_open->previous = block;
        m_open = block;
        block->open = true;
    }
}

size_t KOLT_SlotPool::BlockCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

} // namespace KOLT_ANALYZER
