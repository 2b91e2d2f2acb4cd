// The message queue of a thread: the loop takes what was posted in batches, and every call that
// looks at the queue sees the messages of its batch as still waiting, in the posted order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Recording_Window.h"
#include "window/Windows_Calls.h"

namespace {

std::vector<long> released;
void Keep_Release(WPARAM wparam, LPARAM) {
    released.push_back(static_cast<long>(wparam));
}

class Message_Queue_Test : public ::testing::Test {
  protected:
    void SetUp() override {
        released.clear();
        Set_Queued_Message_Release(WM_TEST, &Keep_Release);
    }
    void TearDown() override {
        Set_Queued_Message_Release(WM_TEST, nullptr);
        Set_Message_Queue_Limit(10000);
    }
    static void Post(Recording_Window& window, std::initializer_list<long> values) {
        for (long v : values) ASSERT_TRUE(window.PostMessage(WM_TEST, static_cast<WPARAM>(v)));
    }
    // Takes one message and dispatches it: the loop's batch then holds what was posted before.
    static void Take_One() {
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        DispatchMessageA(&msg);
    }
    static void Take_All() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
};

TEST_F(Message_Queue_Test, PostsAfterATakenBatchComeAfterItAndEveryCountSeesBoth) {
    Recording_Window window;
    Post(window, {1, 2, 3});
    Take_One();
    Post(window, {4, 5});
    EXPECT_EQ(Queued_Message_Count(), 4u);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    Take_One();
    Post(window, {6});
    Take_All();
    EXPECT_EQ(window.received, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Queued_Message_Count(), 0u);
}

TEST_F(Message_Queue_Test, TheQueueStatusSaysWhetherPostedMessagesWaitInTheBatchOrBehindIt) {
    Recording_Window window;
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), 0u);
    Post(window, {1, 2});
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) >> 16, QS_POSTMESSAGE);
    Take_One();  // 2 is left in the batch
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) >> 16, QS_POSTMESSAGE);
    Take_One();
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), 0u);
    Post(window, {3});
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) >> 16, QS_POSTMESSAGE);
    EXPECT_EQ(GetQueueStatus(0), 0u);
    Take_All();
    EXPECT_EQ(window.received, (std::vector<int>{1, 2, 3}));
}

TEST_F(Message_Queue_Test, AWindowThatGoesTakesItsMessagesOutOfTheTakenBatchToo) {
    auto going = std::make_unique<Recording_Window>();
    Recording_Window staying;
    going->PostMessage(WM_TEST, 1);
    staying.PostMessage(WM_TEST, 100);
    going->PostMessage(WM_TEST, 2);
    Take_One();  // 1; the batch holds 100 and 2
    going->PostMessage(WM_TEST, 3);
    staying.PostMessage(WM_TEST, 101);
    going.reset();
    EXPECT_EQ(released, (std::vector<long>{2, 3}));
    EXPECT_EQ(Queued_Message_Count(), 2u);
    Take_All();
    EXPECT_EQ(staying.received, (std::vector<int>{100, 101}));
}

TEST_F(Message_Queue_Test, AQueueThatEndsReleasesItsTakenBatchFirst) {
    std::thread owner([] {
        auto* window = new Recording_Window;
        Post(*window, {1, 2, 3});
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the batch: 1, 2, 3
        Post(*window, {4});
        End_Thread_Message_Queue();
        delete window;
    });
    owner.join();
    EXPECT_EQ(released, (std::vector<long>{1, 2, 3, 4}));
}

TEST_F(Message_Queue_Test, TheLimitCountsWhatIsLeftOfTheTakenBatch) {
    Set_Message_Queue_Limit(4);
    Recording_Window window;
    Post(window, {1, 2, 3, 4});
    EXPECT_FALSE(window.PostMessage(WM_TEST, 5));
    Take_One();  // three are left of the batch
    EXPECT_TRUE(window.PostMessage(WM_TEST, 6));
    EXPECT_FALSE(window.PostMessage(WM_TEST, 7));
    Take_One();
    Take_One();
    EXPECT_TRUE(window.PostMessage(WM_TEST, 8));
    EXPECT_TRUE(window.PostMessage(WM_TEST, 9));
    EXPECT_FALSE(window.PostMessage(WM_TEST, 10));
    Take_All();
    EXPECT_EQ(window.received, (std::vector<int>{1, 2, 3, 4, 6, 8, 9}));
}

// Posters that find the queue full try again: every message arrives once, and each poster's
// in its order, however the loop's batches cut them.
TEST_F(Message_Queue_Test, ManyPostersEachInTheirOrderThroughASmallQueue) {
    constexpr long POSTERS = 4, EACH = 20000;
    Set_Message_Queue_Limit(64);
    std::atomic<HWND> handle{nullptr};
    std::vector<int> received;
    std::thread loop([&] {
        Recording_Window window;
        handle = window.GetSafeHwnd();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        received = window.received;
    });
    while (!handle.load()) std::this_thread::yield();
    std::atomic<long> refused{0};
    std::vector<std::thread> posters;
    for (long p = 0; p < POSTERS; ++p)
        posters.emplace_back([&, p] {
            for (long i = 0; i < EACH; ++i)
                while (!PostMessageA(handle, WM_TEST, static_cast<WPARAM>(p * EACH + i), 0)) {
                    ++refused;
                    std::this_thread::yield();
                }
        });
    for (auto& p : posters) p.join();
    while (!PostMessageA(handle, WM_STOP, 0, 0)) std::this_thread::yield();
    loop.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(POSTERS * EACH));
    std::vector<long> next(POSTERS);
    for (size_t p = 0; p < next.size(); ++p) next[p] = static_cast<long>(p) * EACH;
    for (const int v : received) {
        const auto p = static_cast<size_t>(v / EACH);
        ASSERT_EQ(v, next[p]) << "poster " << p;
        ++next[p];
    }
    EXPECT_TRUE(released.empty());
}

// A thread remembers the window it posted to last; the window's end still reaches it.
TEST_F(Message_Queue_Test, APosterThatPostedBeforeSeesTheWindowGo) {
    auto window = std::make_unique<Recording_Window>();
    const HWND handle = window->GetSafeHwnd();
    std::atomic<int> step{0};
    bool before = false, after = true, posted_after = true;
    std::thread poster([&] {
        before = IsWindow(handle) && PostMessageA(handle, WM_TEST, 1, 0);
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        after = IsWindow(handle);
        posted_after = PostMessageA(handle, WM_TEST, 2, 0);
    });
    while (step.load() != 1) std::this_thread::yield();
    window.reset();
    step = 2;
    poster.join();
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_FALSE(posted_after);
    EXPECT_EQ(released, (std::vector<long>{1}));
}

}  // namespace
