#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Fixed-size slots for the records of one data set, carved out of large blocks. A table of a
// hundred thousand rows then costs a few hundred allocations instead of one or more per row, its
// records lie next to each other in storage order (a walk over them runs through memory), and
// emptying the table gives back whole blocks. The pool also answers whether an address is a slot
// in use, which lets a data set check a pointer it was handed without dereferencing it.
//
// Slots freed one by one are reused by later allocations. Objects are constructed and destroyed
// by the caller.
class TRecordPool
{
public:
    TRecordPool() = default;
    TRecordPool(const TRecordPool &) = delete;
    TRecordPool &operator=(const TRecordPool &) = delete;

    // Only while the pool holds no block in use (new, cleared or recycled).
    void SetSlotSize(size_t Size);
    size_t SlotSize() const { return FSlotSize; }
    bool HasBlocks() const { return !FBlocks.empty(); }

    void *Allocate();
    void Release(void *Slot);
    // True when P is the start of a slot that was allocated and not released since.
    bool InUse(const void *P) const;
    // Both end every slot; the caller has destroyed the objects in them. Clear gives the memory
    // back; Recycle keeps the blocks for the next allocations, as a vector keeps its capacity
    // when cleared, so that emptying a large table and filling it again costs no heap traffic.
    void Clear();
    void Recycle();

private:
    // Every block has the same size whatever the slot size, so a recycled block fits any slots.
    struct TBlock
    {
        std::unique_ptr<std::byte[]> Memory;
        std::vector<bool> Used;
    };
    struct TFreeSlot
    {
        TFreeSlot *Next;
    };

    const TBlock *BlockOf(const void *P, size_t &SlotIndex) const;

    size_t FSlotSize = sizeof(TFreeSlot);
    std::vector<TBlock> FBlocks; // sorted by address, for BlockOf
    std::vector<std::uintptr_t> FStarts; // FBlocks' addresses, packed for the search in BlockOf
    std::vector<TBlock> FSpare;  // recycled blocks, none of their slots in use
    TFreeSlot *FFree = nullptr;  // released slots
    std::byte *FFresh = nullptr; // the never-used rest of the newest block
    size_t FFreshLeft = 0;
};
