/*
 * Hands out fixed-size slots from blocks, taking first a released slot, then the unused rest of
 * the newest block, then a spare or new block. Each block keeps one used bit per slot, and FBlocks
 * and FStarts stay sorted by start address so that BlockOf finds a slot's block by binary search;
 * Allocate, Release and InUse all go through it.
 */
#include "platform/data/TRecordPool.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace {

// Large enough that per-block costs vanish, small enough that a table of a few rows stays small.
constexpr size_t BlockBytes = 64 * 1024;
constexpr size_t SlotAlign = alignof(std::max_align_t);

} // namespace

void TRecordPool::SetSlotSize(size_t Size)
{
    if (HasBlocks())
        throw std::logic_error("TRecordPool: slot size changed while blocks are held");
    Size = std::max(Size, sizeof(TFreeSlot));
    // Rounded up to the alignment and to room for the free-list link: with an alignment of 16, a
    // size of 40 becomes 48.
    FSlotSize = (Size + SlotAlign - 1) / SlotAlign * SlotAlign;
}

void *TRecordPool::Allocate()
{
    std::byte *Slot = nullptr;
    if (FFree) {
        Slot = reinterpret_cast<std::byte *>(FFree);
        FFree = FFree->Next;
    } else {
        if (FFreshLeft == 0) {
            // With 48-byte slots a block holds 65536 / 48 = 1365 slots; a slot larger than
            // BlockBytes still gets a block of its own size holding one slot.
            const size_t Slots = std::max<size_t>(1, BlockBytes / FSlotSize);
            TBlock Block;
            if (!FSpare.empty() && Slots * FSlotSize <= BlockBytes) {
                Block = std::move(FSpare.back());
                FSpare.pop_back();
            } else {
                // operator new[] of std::byte gives memory aligned for any fundamental type.
                Block.Memory.reset(new std::byte[std::max(BlockBytes, Slots * FSlotSize)]);
            }
            Block.Used.assign(Slots, false);
            FFresh = Block.Memory.get();
            FFreshLeft = Slots;
            const auto Start = reinterpret_cast<std::uintptr_t>(FFresh);
            // Inserted at the same position in both vectors, keeping them parallel and sorted by
            // address.
            const auto At = std::upper_bound(FStarts.begin(), FStarts.end(), Start);
            FBlocks.insert(FBlocks.begin() + (At - FStarts.begin()), std::move(Block));
            FStarts.insert(At, Start);
        }
        Slot = FFresh;
        FFresh += FSlotSize;
        --FFreshLeft;
    }
    size_t Index = 0;
    TBlock *Block = const_cast<TBlock *>(BlockOf(Slot, Index));
    Block->Used[Index] = true;
    return Slot;
}

void TRecordPool::Release(void *Slot)
{
    size_t Index = 0;
    TBlock *Block = const_cast<TBlock *>(BlockOf(Slot, Index));
    if (!Block || !Block->Used[Index])
        throw std::logic_error("TRecordPool: release of a slot not in use");
    Block->Used[Index] = false;
    // The link is written into the freed slot itself, so the most recently released slot is handed
    // out next.
    FFree = new (Slot) TFreeSlot{FFree};
}

bool TRecordPool::InUse(const void *P) const
{
    size_t Index = 0;
    const TBlock *Block = BlockOf(P, Index);
    return Block && Block->Used[Index];
}

void TRecordPool::Clear()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FStarts.clear();
    FStarts.shrink_to_fit();
    FSpare.clear();
    FSpare.shrink_to_fit();
    FFree = nullptr;
    FFresh = nullptr;
    FFreshLeft = 0;
}

void TRecordPool::Recycle()
{
    // Used is reset when a spare block is taken again, so its old bits do not matter here.
    for (TBlock &Block : FBlocks) {
        // A block larger than the standard size held one oversized slot: not worth keeping.
        if (Block.Used.size() * FSlotSize <= BlockBytes)
            FSpare.push_back(std::move(Block));
    }
    // With FStarts empty, InUse is false for every old slot from here on.
    FBlocks.clear();
    FStarts.clear();
    FFree = nullptr;
    FFresh = nullptr;
    FFreshLeft = 0;
}

const TRecordPool::TBlock *TRecordPool::BlockOf(const void *P, size_t &SlotIndex) const
{
    if (!P || FBlocks.empty())
        return nullptr;
    // The last block that starts at or before P.
    const auto Address = reinterpret_cast<std::uintptr_t>(P);
    const auto At = std::upper_bound(FStarts.begin(), FStarts.end(), Address);
    if (At == FStarts.begin())
        return nullptr;
    const size_t Index = static_cast<size_t>(At - FStarts.begin()) - 1;
    const TBlock &Block = FBlocks[Index];
    const auto Offset = Address - FStarts[Index];
    // An address inside a slot, or past the block's last slot, is not a slot start.
    if (Offset % FSlotSize != 0 || Offset / FSlotSize >= Block.Used.size())
        return nullptr;
    SlotIndex = Offset / FSlotSize;
    return &Block;
}
