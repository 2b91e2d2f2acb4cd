#include "host_app/Host_Message_Loop.h"

#include "host_app/Host_Data_Window.h"
#include "window/Windows_Calls.h"

int Run_Message_Loop() {
    MSG msg{};
    for (;;) {
        // Nothing is waiting: the blocks handled so far go before the thread waits.
        if ((GetQueueStatus(QS_POSTMESSAGE) >> 16) == 0) Host_Data_Window::Release_Handled_Blocks();
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
        DispatchMessageA(&msg);
    }
    Host_Data_Window::Release_Handled_Blocks();
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : -1;
}

size_t Pump_Waiting_Messages() {
    size_t n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        DispatchMessageA(&msg);
        ++n;
    }
    Host_Data_Window::Release_Handled_Blocks();
    return n;
}
