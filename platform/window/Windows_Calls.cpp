#include "window/Windows_Calls.h"

#include "window/CWnd.h"
#include "window/Message_Queue.h"
#include "window/Window_Table.h"

BOOL IsWindow(HWND window) {
    return window && window_table::Contains(window) ? TRUE : FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!window) return FALSE;
    return window_table::Post(window, MSG{window, message, wparam, lparam});
}

BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
    if (!msg) return -1;
    if (!window_table::Current_Queue()->Next(msg, true, true)) return -1;
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT remove) {
    if (!msg) return FALSE;
    return window_table::Current_Queue()->Next(msg, false, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                      : FALSE;
}

DWORD GetQueueStatus(UINT flags) {
    const DWORD posted = (flags & QS_POSTMESSAGE) && window_table::Current_Queue()->Any_Posted()
                             ? QS_POSTMESSAGE
                             : 0;
    return posted << 16 | posted;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    CWnd* window = window_table::Window(msg->hwnd);
    if (!window) {
        // The window went between the post and the dispatch; what the message carries is not
        // lost with it.
        window_table::Release({*msg});
        return 0;
    }
    return window->WindowProc(msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code) {
    window_table::Current_Queue()->Quit(exit_code);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void*) {
    if (id == 0) return 0;
    auto queue = window_table::Queue(window);
    if (!queue) return 0;
    queue->Set_Timer(window, id, milliseconds);
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto queue = window_table::Queue(window);
    return queue && queue->Kill_Timer(window, id) ? TRUE : FALSE;
}

size_t Queued_Message_Count() {
    return window_table::Current_Queue()->Count();
}
