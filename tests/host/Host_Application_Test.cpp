// The host object, its interface manager, the registration of blocks and the data window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "blocks/RefCount.h"
#include "host/Data_Message.h"
#include "host/VoltageBlock.h"
#include "host_app/Host_Data_Window.h"
#include "host_app/Host_Interface_Manager.h"
#include "host_app/Host_Message_Loop.h"
#include "host_app/Host_Notify_Target.h"
#include "host_app/Host_Object.h"
#include "support/Host_Blocks.h"
#include "window/Windows_Calls.h"

namespace {

using Host = Blocks_Test;

ADataBlock* Voltage_Block(int id) {
    Voltage_Data v{0.0, 0.0, id};
    return new VoltageBlock(&v);
}

TEST(Host_Object, OffersItsManagerUnder102AndCountsTheReferences) {
    Host_Interface_Manager manager;
    Host_Object host(&manager);
    EXPECT_EQ(host.GetInterface(101), nullptr);
    auto* got = static_cast<OrboInterMan*>(host.GetInterface(OrboHost::INTERFACE_MANAGER));
    ASSERT_EQ(got, &manager);
    EXPECT_EQ(manager.Outstanding(), 1);
    auto* factory = reinterpret_cast<OrboDecoderFactory*>(uintptr_t{0x1000});
    EXPECT_EQ(got->RegisterFactory(OrboInterMan::JAVAD_FACTORY, factory), 0);
    EXPECT_EQ(got->RegisterFactory(OrboInterMan::JAVAD_FACTORY, factory), 0);
    EXPECT_EQ(manager.Registrations(795), 2);
    EXPECT_EQ(manager.Factory(795), factory);
    EXPECT_EQ(got->UnregisterFactory(795, factory), 0);
    EXPECT_EQ(manager.Registrations(795), 1);
    EXPECT_EQ(got->UnregisterFactory(796, factory), -1);
    got->ReleaseInterface();
    EXPECT_EQ(manager.Outstanding(), 0);
    got->ReleaseInterface();
    EXPECT_EQ(manager.Outstanding(), -1);  // a release too many shows
}

TEST(Host_Object, WithoutAManagerOffersNothing) {
    Host_Object host(nullptr);
    EXPECT_EQ(host.GetInterface(102), nullptr);
    EXPECT_EQ(host.Queries(), 1);
}

// The counts of a separate manager, called directly: per class, across more classes than it
// counts apart, from several threads at once, and releases that had no registration.
TEST(Host_Application, CountsEachClassAndShowsReleasesThatHadNoRegistration) {
    Host_Application counts;
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(Host_Application::CLASSES) + 5; ++i)
        names.push_back("Class" + std::to_string(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                for (const std::string& name : names) counts.RegisterObject(0, name.c_str());
            for (int round = 0; round < 49; ++round)
                for (const std::string& name : names) counts.UnregisterObject(0, name.c_str());
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counts.Live("Class0"), 4);
    EXPECT_EQ(counts.Live("Class127"), 4);
    EXPECT_EQ(counts.Live("Class128"), 0);  // beyond the room: counted with the others
    EXPECT_EQ(counts.Live_Total(), 4 * static_cast<long>(names.size()));
    EXPECT_EQ(counts.Registered_Total(), 4 * 50 * static_cast<long>(names.size()));
    EXPECT_EQ(counts.Unmatched(), 0);

    Host_Application fresh;
    fresh.RegisterObject(0, "TiltData");
    fresh.RegisterObject(0, "RawObsBlock");
    fresh.RegisterObject(0, "TiltData");
    fresh.UnregisterObject(0, "WeatherData");  // never registered
    fresh.UnregisterObject(0, "TiltData");
    fresh.UnregisterObject(0, "TiltData");
    fresh.UnregisterObject(0, "TiltData");  // released twice
    fresh.UnregisterObject(0, nullptr);
    EXPECT_EQ(fresh.Unmatched(), 3);
    EXPECT_EQ(fresh.Live("TiltData"), 0);
    EXPECT_EQ(fresh.Describe(), "RawObsBlock 1, 3 unmatched");
}

TEST_F(Host, ABlockBuiltWhileTheApplicationIsNoManagerRegistersNothing) {
    const long before = app.Registered_Total();
    {
        CWinApp plain;  // stands in for the manager while it lives
        ADataBlock* block = Voltage_Block(1);
        EXPECT_EQ(block->SetStationID(2), 2);
        block->Release();
    }
    EXPECT_EQ(app.Registered_Total(), before);
    EXPECT_EQ(app.Unmatched(), 0);
}

TEST_F(Host, TheDataWindowHandsEachBlockToTheHostAndReleasesIt) {
    std::vector<int> sources;
    OrboRawDecoder* seen = nullptr;
    auto* decoder = reinterpret_cast<OrboRawDecoder*>(uintptr_t{0x2000});
    Host_Notify_Target target([&](ADataBlock& block, OrboRawDecoder* from) {
        sources.push_back(dynamic_cast<VoltageBlock&>(block).Source());
        seen = from;
    });
    const HWND window = target.GetWnd()->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(window));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_DATA_BLOCK, Data_Block_Param(Voltage_Block(i)),
                                 Raw_Decoder_Param(decoder)));
    EXPECT_EQ(app.Live("VoltageBlock"), 3);
    EXPECT_EQ(Pump_Waiting_Messages(), 3u);
    EXPECT_EQ(sources, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seen, decoder);
    EXPECT_EQ(target.Window().Received(), 3);
}

// Blocks released while a batch is open on the thread are unregistered once, together, when the
// outermost batch ends; another thread's releases are not held by it.
TEST_F(Host, ABatchUnregistersTheBlocksReleasedMeanwhileAtItsEnd) {
    {
        const Registration_Batch outer;
        {
            const Registration_Batch inner;
            for (int i = 0; i < 3; ++i) Voltage_Block(i)->Release();
        }
        EXPECT_EQ(app.Live("VoltageBlock"), 3);
        std::thread([] { Voltage_Block(9)->Release(); }).join();
        EXPECT_EQ(app.Live("VoltageBlock"), 3);
        ADataBlock* made = Voltage_Block(4);
        EXPECT_EQ(app.Live("VoltageBlock"), 4);
        made->Release();
    }
    EXPECT_EQ(app.Live("VoltageBlock"), 0);
}

// The window keeps the blocks it handed to the host and releases them together: when the pump
// has nothing more, or once it holds a batch of them.
TEST_F(Host, HandledBlocksAreReleasedTogetherOnceThePumpHasNoMore) {
    constexpr long BLOCKS = 150;
    std::vector<long> held;  // handled before this one and not yet released
    long handled = 0;
    Host_Notify_Target target([&](ADataBlock&, OrboRawDecoder*) {
        held.push_back(app.Live("VoltageBlock") - (BLOCKS - handled));
        ++handled;
    });
    const HWND window = target.GetWnd()->GetSafeHwnd();
    for (int i = 0; i < BLOCKS; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_DATA_BLOCK, Data_Block_Param(Voltage_Block(i)), 0));
    EXPECT_EQ(Pump_Waiting_Messages(), static_cast<size_t>(BLOCKS));
    EXPECT_EQ(app.Live("VoltageBlock"), 0);
    ASSERT_EQ(held.size(), static_cast<size_t>(BLOCKS));
    EXPECT_EQ(held[0], 0);
    EXPECT_EQ(held[63], 63);
    EXPECT_EQ(held[64], 0);
    EXPECT_EQ(held[149], 149 - 128);
    EXPECT_EQ(*std::max_element(held.begin(), held.end()), 63);
}

TEST_F(Host, BlocksStillQueuedWhenTheWindowGoesAreReleased) {
    auto target = std::make_unique<Host_Notify_Target>();
    const HWND window = target->GetWnd()->GetSafeHwnd();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_DATA_BLOCK, Data_Block_Param(Voltage_Block(i)), 0));
    EXPECT_EQ(app.Live("VoltageBlock"), 5);
    target.reset();
    EXPECT_EQ(app.Live("VoltageBlock"), 0);
}

TEST_F(Host, BlocksStillQueuedWhenTheLoopsThreadEndsAreReleased) {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> posted{false};
    std::thread host([&] {
        auto* target = new Host_Notify_Target;
        window = target->GetWnd()->GetSafeHwnd();
        while (!posted) std::this_thread::yield();
        End_Thread_Message_Queue();
        delete target;
    });
    while (!window.load()) std::this_thread::yield();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_DATA_BLOCK, Data_Block_Param(Voltage_Block(i)), 0));
    posted = true;
    host.join();
    EXPECT_EQ(app.Live("VoltageBlock"), 0);
}

// The host's loop on its own thread; a quit message ends it.
constexpr UINT WM_END_LOOP = WM_APP + 1;
class Loop_Window : public Host_Data_Window {
  public:
    using Host_Data_Window::Host_Data_Window;
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
        if (message == WM_END_LOOP) PostQuitMessage(0);
        return Host_Data_Window::WindowProc(message, wparam, lparam);
    }
};

// A loop that runs out of messages releases what it handled before it waits for more.
TEST_F(Host, TheLoopReleasesTheHandledBlocksBeforeItWaits) {
    std::atomic<HWND> window{nullptr};
    std::atomic<long> handled{0};
    std::thread host([&] {
        Loop_Window loop_window([&](ADataBlock&, OrboRawDecoder*) { ++handled; });
        window = loop_window.GetSafeHwnd();
        Run_Message_Loop();
    });
    while (!window.load()) std::this_thread::yield();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_DATA_BLOCK, Data_Block_Param(Voltage_Block(i)), 0));
    // Nothing more is posted until the three are released: the loop waits meanwhile.
    while (handled.load() < 3 || app.Live("VoltageBlock") > 0) std::this_thread::yield();
    EXPECT_EQ(handled.load(), 3);
    while (!PostMessageA(window, WM_END_LOOP, 0, 0)) std::this_thread::yield();
    host.join();
}

TEST_F(Host, AHundredThousandBlocksFromFourThreadsEachArriveOnceOrAreReleased) {
    constexpr int THREADS = 4, PER_THREAD = 25'000;
    const size_t old_limit = Set_Message_Queue_Limit(1000);
    std::atomic<long> refused{0};
    std::vector<char> accepted(THREADS * PER_THREAD, 0);
    std::vector<int> received(THREADS * PER_THREAD, 0);
    // The loop holds its first block until a post has been refused, so the bound is hit.
    std::mutex gate_mutex;
    std::condition_variable gate;
    std::atomic<HWND> window{nullptr};
    std::thread host([&] {
        bool first = true;
        Loop_Window loop_window([&](ADataBlock& block, OrboRawDecoder*) {
            if (first) {
                std::unique_lock lock(gate_mutex);
                gate.wait(lock, [&] { return refused.load() > 0; });
                first = false;
            }
            ++received[static_cast<size_t>(dynamic_cast<VoltageBlock&>(block).Source())];
        });
        window = loop_window.GetSafeHwnd();
        Run_Message_Loop();
    });
    while (!window.load()) std::this_thread::yield();
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                const int id = t * PER_THREAD + i;
                ADataBlock* block = Voltage_Block(id);
                if (PostMessageA(window, WM_DATA_BLOCK, Data_Block_Param(block), 0)) {
                    accepted[static_cast<size_t>(id)] = 1;
                } else {
                    block->Release();  // the sender keeps what the host did not take
                    if (refused.fetch_add(1) == 0) {
                        std::lock_guard lock(gate_mutex);
                        gate.notify_all();
                    }
                }
            }
        });
    for (auto& p : posters) p.join();
    while (!PostMessageA(window, WM_END_LOOP, 0, 0)) std::this_thread::yield();
    host.join();
    Set_Message_Queue_Limit(old_limit);

    long taken = 0;
    for (size_t id = 0; id < accepted.size(); ++id) {
        ASSERT_EQ(received[id], accepted[id]) << "block " << id;
        taken += accepted[id];
    }
    EXPECT_GT(refused.load(), 0);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(taken + refused.load(), THREADS * PER_THREAD);
    EXPECT_EQ(app.Live_Total(), 0);
}

}  // namespace
