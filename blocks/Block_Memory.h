// The memory of data blocks. A block is made on a port's reader thread and released on the
// host's thread; the general allocator answers each such free with a lock of the making
// thread's arena, so a steady stream of blocks kept both threads waiting on each other. Freed
// block memory is kept per size and handed to the next block of that size instead.
#pragma once

#include <cstddef>

#include "signals/Observation_Epoch.h"

namespace block_memory {

// Under AddressSanitizer every block gets fresh memory, so that a block used after its
// release is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool RECYCLED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool RECYCLED = false;
#else
inline constexpr bool RECYCLED = true;
#endif
#else
inline constexpr bool RECYCLED = true;
#endif

// Memory for one block of this size (never null: a failure throws std::bad_alloc).
void* Take(size_t size);
// Keeps the memory for the next block of its size, or frees it when enough are kept.
void Give_Back(void* memory, size_t size) noexcept;

// The room of the epochs that signal blocks copy on a port's thread and that are released with
// the block on the host's: kept for the next block's copy, as the memory of the blocks above.
// An empty epoch, with the room of one given back before when there is one.
signals::Observation_Epoch Take_Epoch();
// Keeps the epoch's room (the epoch is left empty) for a later Take_Epoch, or leaves it.
void Give_Back_Epoch(signals::Observation_Epoch& epoch) noexcept;

// Blocks of this many different sizes are kept (the block classes of a host and a module);
// memory of further sizes goes straight back to the allocator.
inline constexpr size_t SIZES = 24;
// Bytes kept for one size at most.
inline constexpr size_t BYTES_PER_SIZE = size_t{4} << 20;

}  // namespace block_memory
