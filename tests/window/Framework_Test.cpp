// Dialogs from templates, extension modules, the application object and the semaphore.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "window/CDialog.h"
#include "window/CSemaphore.h"
#include "window/CWinApp.h"
#include "window/Extension_Module.h"
#include "window/Windows_Calls.h"

namespace {

Module_Instance Module_With_Dialog(UINT id) {
    Module_Instance module{"test module", {}};
    Dialog_Template dialog;
    dialog.id = id;
    dialog.caption = "JAVAD";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dialog.cx = 186;
    dialog.cy = 95;
    dialog.font = "MS Sans Serif";
    dialog.font_size = 8;
    dialog.controls = {{"OK", IDOK, BS_DEFPUSHBUTTON, 0, 0, 50, 14},
                       {"Cancel", IDCANCEL, BS_PUSHBUTTON, 0, 0, 50, 14}};
    module.dialogs.push_back(dialog);
    return module;
}

TEST(Extension_Module, PutsTheModulesDialogsInReachUntilItIsTerminated) {
    Module_Instance module = Module_With_Dialog(21399);
    AFX_EXTENSION_MODULE state;
    EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
    ASSERT_TRUE(AfxInitExtensionModule(state, &module));
    EXPECT_EQ(Find_Dialog_Template(21399), nullptr);  // not before its CDynLinkLibrary
    new CDynLinkLibrary(state);
    {
        CDialog dialog(21399);
        ASSERT_TRUE(dialog.Create());
        EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));
        const Dialog_Template& made = dialog.Template();
        EXPECT_STREQ(made.caption, "JAVAD");
        EXPECT_EQ(made.style & WS_VISIBLE, 0u);
        EXPECT_EQ(made.cx, 186);
        EXPECT_EQ(made.cy, 95);
        EXPECT_STREQ(made.font, "MS Sans Serif");
        ASSERT_EQ(made.controls.size(), 2u);
        EXPECT_EQ(made.controls[0].id, IDOK);
        EXPECT_STREQ(made.controls[1].text, "Cancel");
        EXPECT_FALSE(dialog.Create());  // it has its window already
        EXPECT_TRUE(dialog.DestroyWindow());
        EXPECT_FALSE(IsWindow(dialog.GetSafeHwnd()));
    }
    AfxTermExtensionModule(state);
    EXPECT_FALSE(state.bInitialized);
    CDialog late(21399);
    EXPECT_FALSE(late.Create());
}

TEST(Extension_Module, AnUnknownTemplateMakesNoWindow) {
    CDialog dialog(4711);
    EXPECT_FALSE(dialog.Create());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

class Other_App : public CWinApp {};

TEST(Application, TheLatestApplicationObjectStandsInUntilItEnds) {
    CWinApp* before = AfxGetApp();
    {
        Other_App app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_NE(dynamic_cast<Other_App*>(AfxGetApp()), nullptr);
    }
    EXPECT_EQ(AfxGetApp(), before);
}

TEST(Semaphore, CountOneExcludesAndCountsBeyondTheMaximumAreRefused) {
    CSemaphore lock(1, 1);
    long shared = 0;  // guarded by lock only
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                lock.Lock();
                ++shared;
                lock.Unlock();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 40000);
    EXPECT_FALSE(lock.Unlock());  // would pass the maximum
    ASSERT_TRUE(lock.Lock(0));
    EXPECT_FALSE(lock.Lock(0));  // taken: no wait
    LONG previous = -1;
    EXPECT_TRUE(lock.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);
}

// A waiter that found no count sleeps in the kernel; the counts given back later wake as many
// waiters as they can serve, and a wait that ran out takes nothing given afterwards.
TEST(Semaphore, CountsGivenBackWakeSleepingWaitersAndAnExpiredWaitTakesNothing) {
    CSemaphore counts(0, 2);
    EXPECT_FALSE(counts.Lock(1));
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (counts.Lock(INFINITE)) ++taken;
        });
    // Long past the waiters' looking: they are asleep by now (if not, the test still holds).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(taken.load(), 0);
    EXPECT_TRUE(counts.Unlock(2, nullptr));
    for (auto& w : waiters) w.join();
    EXPECT_EQ(taken.load(), 2);
    LONG previous = -1;
    EXPECT_TRUE(counts.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);  // the expired wait above left the count alone
}

}  // namespace
