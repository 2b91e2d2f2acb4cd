// Windows, their handles and the per-thread message queues.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Recording_Window.h"
#include "window/CString.h"
#include "window/CWnd.h"
#include "window/Windows_Calls.h"

namespace {

// Counts the releases of WM_TEST messages that were never dispatched.
std::atomic<int> released{0};
std::atomic<long> released_sum{0};
void Count_Release(WPARAM wparam, LPARAM) {
    ++released;
    released_sum += static_cast<long>(wparam);
}

class Queue_Release : public ::testing::Test {
  protected:
    void SetUp() override {
        released = 0;
        released_sum = 0;
        Set_Queued_Message_Release(WM_TEST, &Count_Release);
    }
    void TearDown() override { Set_Queued_Message_Release(WM_TEST, nullptr); }
};

TEST(CString, TextOperations) {
    const CString s("Regency RGY");
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_TRUE(s.Left(7) == "Regency");
    EXPECT_TRUE(s.Left(99) == s);
    EXPECT_TRUE(s.Mid(8) == "RGY");
    EXPECT_TRUE(s.Mid(8, 1) == "R");
    EXPECT_TRUE(s.Mid(50) == "");
    EXPECT_EQ(s.Find("RGY"), 8);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(CString(nullptr).GetLength(), 0);
    EXPECT_EQ(CString("abcdef", 3).GetLength(), 3);
    CString f;
    f.Format("%s %d", "Javad", 230);
    EXPECT_STREQ(f, "Javad 230");
    EXPECT_STREQ("Javad " + CString("Legacy"), "Javad Legacy");
}

TEST(Window, IsWindowFromCreationToDestructionAndFromAnyThread) {
    HWND handle = nullptr;
    {
        Recording_Window window;
        handle = window.GetSafeHwnd();
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(IsWindow(handle));
        bool seen_elsewhere = false;
        std::thread([&] { seen_elsewhere = IsWindow(handle); }).join();
        EXPECT_TRUE(seen_elsewhere);
        EXPECT_FALSE(window.CreateHandle());  // one handle per window
    }
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(PostMessageA(handle, WM_TEST, 1, 0));
    // Handles are not reused: the next window does not answer to the old handle.
    Recording_Window next;
    EXPECT_NE(next.GetSafeHwnd(), handle);
}

TEST(Window, PostsFromOtherThreadsReachTheOwnersLoopInOrder) {
    Recording_Window window;
    const HWND handle = window.GetSafeHwnd();
    std::thread poster([handle] {
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(PostMessageA(handle, WM_TEST, i, 0));
        EXPECT_TRUE(PostMessageA(handle, WM_STOP, 3, 0));
    });
    MSG msg;
    int got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) DispatchMessageA(&msg);
    poster.join();
    EXPECT_EQ(got, 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_EQ(window.received.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(window.received[i], i);
}

TEST(Window, AFullQueueRefusesThePostUntilTheLoopTakesOne) {
    const size_t old_limit = Set_Message_Queue_Limit(5);
    Recording_Window window;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(window.PostMessage(WM_TEST, i));
    EXPECT_FALSE(window.PostMessage(WM_TEST, 5));
    EXPECT_EQ(Queued_Message_Count(), 5u);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_TRUE(window.PostMessage(WM_TEST, 6));
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(window.received, (std::vector<int>{0, 1, 2, 3, 4, 6}));
    Set_Message_Queue_Limit(old_limit);
    EXPECT_EQ(Message_Queue_Limit(), 10000u);
}

TEST(Window, PeekWithoutRemoveLeavesTheMessage) {
    Recording_Window window;
    window.PostMessage(WM_TEST, 9);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(Queued_Message_Count(), 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(Queued_Message_Count(), 0u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue_Release, MessagesOfADestroyedWindowAreReleased) {
    auto window = std::make_unique<Recording_Window>();
    Recording_Window other;
    for (int i = 1; i <= 4; ++i) window->PostMessage(WM_TEST, i);
    other.PostMessage(WM_TEST, 100);
    window.reset();
    EXPECT_EQ(released.load(), 4);
    EXPECT_EQ(released_sum.load(), 10);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(other.received, std::vector<int>{100});
    EXPECT_EQ(released.load(), 4);
}

TEST_F(Queue_Release, MessagesWaitingWhenTheLoopsThreadEndsAreReleased) {
    HWND handle = nullptr;
    std::atomic<bool> made{false}, posted{false};
    std::thread owner([&] {
        Recording_Window* window = new Recording_Window;  // left to the end of the thread
        handle = window->GetSafeHwnd();
        made = true;
        while (!posted) std::this_thread::yield();
        // The thread ends with three messages waiting: its queue ends and takes the window's
        // handle with it.
        End_Thread_Message_Queue();
        EXPECT_EQ(window->GetSafeHwnd(), nullptr);
        delete window;
    });
    while (!made) std::this_thread::yield();
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(PostMessageA(handle, WM_TEST, i, 0));
    posted = true;
    owner.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessageA(handle, WM_TEST, 4, 0));
}

TEST_F(Queue_Release, AThreadThatEndsWithoutSayingSoReleasesToo) {
    HWND handle = nullptr;
    std::atomic<bool> made{false}, posted{false};
    Recording_Window* window = nullptr;
    std::thread owner([&] {
        window = new Recording_Window;
        handle = window->GetSafeHwnd();
        made = true;
        while (!posted) std::this_thread::yield();
    });
    while (!made) std::this_thread::yield();
    EXPECT_TRUE(PostMessageA(handle, WM_TEST, 5, 0));
    posted = true;
    owner.join();
    EXPECT_EQ(released.load(), 1);
    EXPECT_FALSE(IsWindow(handle));
    delete window;
}

TEST_F(Queue_Release, AMessageWhoseWindowWentBeforeTheDispatchIsReleased) {
    MSG msg{reinterpret_cast<HWND>(uintptr_t{1}), WM_TEST, 7, 0};
    DispatchMessageA(&msg);
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(released_sum.load(), 7);
}

}  // namespace
