// A window of the tests that records the values of the WM_TEST messages it is sent and ends its
// thread's loop on WM_STOP (with wparam as the exit code).
#pragma once

#include <vector>

#include "window/CWnd.h"
#include "window/Windows_Calls.h"

constexpr UINT WM_TEST = WM_APP + 7;
constexpr UINT WM_STOP = WM_APP + 8;

class Recording_Window : public CWnd {
  public:
    Recording_Window() { CreateHandle(); }
    ~Recording_Window() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
        if (message == WM_STOP) PostQuitMessage(static_cast<int>(wparam));
        if (message == WM_TEST) received.push_back(static_cast<int>(wparam));
        return CWnd::WindowProc(message, wparam, lparam);
    }
    std::vector<int> received;
};
