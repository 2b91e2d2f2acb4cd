#include "blocks/Block_Memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "window/Spin_Wait.h"
#include "window/Thread_Own.h"

namespace block_memory {

namespace {

constexpr bool RECYCLE = RECYCLED;

using spin_wait::Spin_Lock;

// Kept memory was last written by the thread that released it, often on a core that shares no
// cache with this one: its lines cross over when this thread writes the next block there. The
// next block's lines are asked for when the block before is taken, so that they are on their
// way while this thread decodes the next records.
#if defined(__x86_64__)
// PREFETCHW (CPUID 0x80000001, ECX bit 8) fetches a line owned, ready to be written; without it
// a line fetched for reading still saves the data's way, though not the taking over.
bool Can_Prefetch_For_Writing() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 8)) != 0;
}
#endif

void Prefetch_For_Writing(const void* memory, size_t size) {
    constexpr size_t LINE = 64, AT_MOST = 16 * LINE;
    const auto* bytes = static_cast<const char*>(memory);
#if defined(__x86_64__)
    static const bool owned = Can_Prefetch_For_Writing();
    if (owned) {
        for (size_t offset = 0; offset < std::min(size, AT_MOST); offset += LINE)
            asm volatile("prefetchw %0" : : "m"(bytes[offset]));
        return;
    }
#endif
    for (size_t offset = 0; offset < std::min(size, AT_MOST); offset += LINE)
        __builtin_prefetch(bytes + offset, 0, 3);
}

struct Kept {
    std::atomic<size_t> size{0};  // 0: not yet given to a size
    Spin_Lock lock;
    std::vector<void*> free;  // guarded by lock
    size_t room = 0;
};

// Never destroyed: blocks may be released while the process ends.
Kept* Table() {
    static Kept* table = new Kept[SIZES];
    return table;
}

// The index of this size in the table; taken on the first use of a size. SIZES when the
// table is full.
size_t Index_For(size_t size) {
    Kept* table = Table();
    for (size_t i = 0; i < SIZES; ++i) {
        size_t seen = table[i].size.load(std::memory_order_acquire);
        if (seen == size) return i;
        if (seen == 0) {
            if (table[i].size.compare_exchange_strong(seen, size, std::memory_order_acq_rel))
                return i;
            if (seen == size) return i;
        }
    }
    return SIZES;
}

// Memory moves between a thread and the table in batches, so that the threads that make
// blocks and the one that frees them meet at the table's locks rarely: up to 32 blocks, and
// no more bytes than this (a host with a thousand receivers has a thousand stashes).
constexpr size_t BATCH_BYTES = 16 * 1024;
size_t Batch(size_t size) {
    return std::clamp<size_t>(BATCH_BYTES / size, 1, 32);
}

// A thread's own blocks of each size, freed when the thread ends. Blocks released later in the
// thread's end (its message queue ends after the stash) go straight to the allocator.
struct Thread_Stash {
    std::array<std::vector<void*>, SIZES> free;
    ~Thread_Stash() {
        for (size_t i = 0; i < SIZES; ++i)
            for (void* memory : free[i]) ::operator delete(memory);
    }
};

// Moves up to a batch of blocks of the table's entry into the thread's stash.
void Refill(size_t index, std::vector<void*>& mine) {
    Kept& kept = Table()[index];
    std::lock_guard lock(kept.lock);
    const size_t n = std::min(Batch(kept.size.load()), kept.free.size());
    mine.insert(mine.end(), kept.free.end() - static_cast<std::ptrdiff_t>(n), kept.free.end());
    kept.free.resize(kept.free.size() - n);
}

// Moves a batch of blocks of the thread's stash to the table, or frees those the table has no
// room for.
void Spill(size_t index, std::vector<void*>& mine) {
    Kept& kept = Table()[index];
    const size_t size = kept.size.load();
    std::lock_guard lock(kept.lock);
    if (kept.room == 0) {
        kept.room = std::max<size_t>(4 * Batch(size), BYTES_PER_SIZE / size);
        try {
            kept.free.reserve(kept.room);
        } catch (const std::bad_alloc&) {
            kept.room = std::max<size_t>(kept.free.capacity(), 1);
        }
    }
    // Within the reserved room a push never allocates.
    for (size_t i = 0, n = Batch(size); i < n; ++i) {
        void* memory = mine.back();
        mine.pop_back();
        if (kept.free.size() < kept.free.capacity())
            kept.free.push_back(memory);
        else
            ::operator delete(memory);
    }
}

}  // namespace

void* Take(size_t size) {
    Thread_Stash* stash = RECYCLE && size ? thread_own::Get<Thread_Stash>() : nullptr;
    if (stash) {
        const size_t index = Index_For(size);
        if (index < SIZES) {
            std::vector<void*>& mine = stash->free[index];
            if (mine.empty()) Refill(index, mine);
            if (!mine.empty()) {
                void* memory = mine.back();
                mine.pop_back();
                if (!mine.empty()) Prefetch_For_Writing(mine.back(), size);
                return memory;
            }
        }
    }
    return ::operator new(size);
}

void Give_Back(void* memory, size_t size) noexcept {
    if (!memory) return;
    Thread_Stash* stash = RECYCLE && size ? thread_own::Get<Thread_Stash>() : nullptr;
    if (stash) {
        const size_t index = Index_For(size);
        if (index < SIZES) {
            try {
                std::vector<void*>& mine = stash->free[index];
                mine.push_back(memory);
                if (mine.size() >= 2 * Batch(size)) Spill(index, mine);
                return;
            } catch (const std::bad_alloc&) {
                // No room to keep it: freed below.
            }
        }
    }
    ::operator delete(memory);
}

}  // namespace block_memory

namespace block_memory {

namespace {

// Epochs move between a thread and the shared stock this many at a time; the stock keeps this
// many at most (their room is that of the largest epochs seen, a few kilobytes each).
constexpr size_t EPOCH_BATCH = 16;
constexpr size_t EPOCHS_KEPT = 256;

struct Kept_Epochs {
    Spin_Lock lock;
    std::vector<signals::Observation_Epoch> free;  // guarded by lock
};
// Never destroyed, as the table above.
Kept_Epochs& Shared_Epochs() {
    static Kept_Epochs* kept = [] {
        auto* k = new Kept_Epochs;
        k->free.reserve(EPOCHS_KEPT);
        return k;
    }();
    return *kept;
}

struct Thread_Epochs {
    std::vector<signals::Observation_Epoch> free;
};

}  // namespace

// The thread's own epochs, with room for two batches reserved so that moving epochs in and out
// never allocates; false when that room cannot be had.
std::vector<signals::Observation_Epoch>* Thread_Epochs_With_Room() {
    Thread_Epochs* epochs = RECYCLE ? thread_own::Get<Thread_Epochs>() : nullptr;
    if (!epochs) return nullptr;
    std::vector<signals::Observation_Epoch>& mine = epochs->free;
    try {
        if (mine.capacity() < 2 * EPOCH_BATCH) mine.reserve(2 * EPOCH_BATCH);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &mine;
}

signals::Observation_Epoch Take_Epoch() {
    std::vector<signals::Observation_Epoch>* mine = Thread_Epochs_With_Room();
    if (!mine) return {};
    if (mine->empty()) {
        Kept_Epochs& kept = Shared_Epochs();
        std::lock_guard lock(kept.lock);
        for (size_t n = 0; n < EPOCH_BATCH && !kept.free.empty(); ++n) {
            mine->push_back(std::move(kept.free.back()));
            kept.free.pop_back();
        }
    }
    if (mine->empty()) return {};
    signals::Observation_Epoch epoch = std::move(mine->back());
    mine->pop_back();
    if (!mine->empty()) {
        const signals::Observation_Epoch& next = mine->back();
        Prefetch_For_Writing(next.satellites.data(),
                             next.satellites.capacity() * sizeof(next.satellites[0]));
        Prefetch_For_Writing(next.signals.data(),
                             next.signals.capacity() * sizeof(next.signals[0]));
    }
    return epoch;
}

void Give_Back_Epoch(signals::Observation_Epoch& epoch) noexcept {
    if (epoch.satellites.capacity() == 0 && epoch.signals.capacity() == 0) return;
    std::vector<signals::Observation_Epoch>* mine = Thread_Epochs_With_Room();
    if (!mine) return;  // the epoch frees its room itself
    epoch.Clear();
    mine->push_back(std::move(epoch));
    if (mine->size() < 2 * EPOCH_BATCH) return;
    {
        Kept_Epochs& kept = Shared_Epochs();
        std::lock_guard lock(kept.lock);
        for (size_t n = 0; n < EPOCH_BATCH && kept.free.size() < kept.free.capacity(); ++n) {
            kept.free.push_back(std::move(mine->back()));
            mine->pop_back();
        }
    }
    // The stock is full: a batch is freed here, outside its lock.
    while (mine->size() > EPOCH_BATCH) mine->pop_back();
}

}  // namespace block_memory
