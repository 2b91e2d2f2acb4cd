// The memory of blocks made on some threads and released on another, and the remembered
// run-time type checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "blocks/Block_Memory.h"
#include "blocks/Memo_Cast.h"

namespace {

// Blocks of several sizes, each filled with its maker's mark: memory handed to two blocks at
// once, or taken back while in use, shows as a mark overwritten.
TEST(Block_Memory, BlocksMadeOnFourThreadsAndFreedOnAnotherKeepTheirContents) {
    constexpr size_t SIZES[] = {48, 200, 1024, 9000};
    constexpr int PER_THREAD = 20000;
    struct Made {
        unsigned char* memory;
        size_t size;
        unsigned char mark;
    };
    std::mutex mutex;
    std::vector<Made> made;
    std::atomic<int> makers_done{0};
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t)
        makers.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                const size_t size = SIZES[static_cast<size_t>(i) % std::size(SIZES)];
                auto* memory = static_cast<unsigned char*>(block_memory::Take(size));
                const auto mark = static_cast<unsigned char>(t * 64 + i % 64);
                std::memset(memory, mark, size);
                std::lock_guard lock(mutex);
                made.push_back(Made{memory, size, mark});
            }
            ++makers_done;
        });
    long freed = 0, damaged = 0;
    for (;;) {
        std::vector<Made> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(made);
        }
        for (const Made& m : batch) {
            damaged += std::any_of(m.memory, m.memory + m.size,
                                   [&](unsigned char c) { return c != m.mark; });
            block_memory::Give_Back(m.memory, m.size);
            ++freed;
        }
        if (batch.empty() && makers_done.load() == 4) {
            std::lock_guard lock(mutex);
            if (made.empty()) break;
        }
    }
    for (auto& t : makers) t.join();
    EXPECT_EQ(freed, 4 * PER_THREAD);
    EXPECT_EQ(damaged, 0);
}

// Epochs released on one thread come back to another empty, with the room they had when the
// memory is kept (not under AddressSanitizer, where every epoch gets fresh memory).
TEST(Block_Memory, EpochsGivenBackOnOneThreadComeBackEmptyOnAnother) {
    constexpr int EPOCHS = 64;
    std::thread releaser([] {
        for (int i = 0; i < EPOCHS; ++i) {
            signals::Observation_Epoch epoch;
            epoch.time = Gps_Time(2369, 100.0 + i);
            epoch.satellites.resize(10);
            epoch.signals.resize(30);
            block_memory::Give_Back_Epoch(epoch);
        }
    });
    releaser.join();
    int with_room = 0;
    for (int i = 0; i < EPOCHS; ++i) {
        const signals::Observation_Epoch epoch = block_memory::Take_Epoch();
        EXPECT_TRUE(epoch.satellites.empty());
        EXPECT_TRUE(epoch.signals.empty());
        EXPECT_EQ(epoch.time.secondsSinceGPS(), 0.0);
        with_room += epoch.signals.capacity() >= 30 && epoch.satellites.capacity() >= 10;
    }
    // The releasing thread's own last ones went with it.
    if (block_memory::RECYCLED)
        EXPECT_GE(with_room, EPOCHS / 2);
    else
        EXPECT_EQ(with_room, 0);
}

struct Root {
    virtual ~Root() = default;
};
struct Shared : virtual Root {};
struct Left : virtual Shared {
    int left = 1;
};
struct Right : virtual Shared {
    int right = 2;
};
struct Both : Left, Right {};
struct Lone : Root {};

TEST(Memo_Cast, GivesWhatDynamicCastGivesForEveryTypeAndEveryObject) {
    Memo_Cast<Root, Right, 2> as_right;  // room for two types: the third is cast each time
    for (int round = 0; round < 3; ++round) {
        Both both;
        Right right;
        Lone lone;
        Left left;
        const std::array<Root*, 4> objects{static_cast<Root*>(&both), &right, &lone, &left};
        for (Root* object : objects) {
            SCOPED_TRACE(typeid(*object).name());
            EXPECT_EQ(as_right(object), dynamic_cast<Right*>(object));
        }
        ASSERT_NE(as_right(objects[0]), nullptr);
        EXPECT_EQ(as_right(objects[0])->right, 2);
    }
    EXPECT_EQ(as_right(static_cast<Root*>(nullptr)), nullptr);
}

}  // namespace
