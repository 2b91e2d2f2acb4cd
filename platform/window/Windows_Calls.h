// The Windows calls the plug-in and its host use, over the framework's window table and the
// per-thread message queues. All of them are safe from any thread.
#pragma once

#include <cstddef>

#include "window/Windows_Types.h"

// True from the creation of a window to its destruction.
BOOL IsWindow(HWND window);

// Appends a message to the queue of the thread that created the window. FALSE when the handle
// is no window, its thread has ended, or the queue holds its limit of messages already.
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The calling thread's message loop: GetMessageA waits for a message (0 for WM_QUIT, 1
// otherwise); PeekMessageA returns at once (TRUE when it found one). Posted messages come
// first; a timer whose interval has passed yields WM_TIMER when nothing else is waiting.
// Only the null window filter and a zero message range are supported, as the host uses them.
BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// What waits in the calling thread's queue: QS_POSTMESSAGE in both words when posted messages
// do (the only kind answered; the low word keeps no record of what is new).
DWORD GetQueueStatus(UINT flags);
// Hands a message to its window's WindowProc. A message whose window is gone is released.
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exit_code);

// Pauses the calling thread on the window clock: a test's clock moves by the wait instead.
void Sleep(DWORD milliseconds);

// Timers of a window: WM_TIMER with wparam = identifier each time the interval has passed on
// the window clock. SetTimer returns the identifier (0 on failure: no window, or identifier 0);
// setting an existing identifier again restarts it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void* timer_function);
BOOL KillTimer(HWND window, UINT_PTR id);

// How many messages one thread's queue holds at most (10,000 unless set); returns the old one.
size_t Set_Message_Queue_Limit(size_t limit);
size_t Message_Queue_Limit();
// Number of posted messages waiting in the calling thread's queue.
size_t Queued_Message_Count();

// A message that carries an object (a data block of the host) has to be released when it will
// never be dispatched: its window was destroyed, or its thread's queue ended. The release
// function registered for the message number is called with the message's arguments then.
using Queued_Message_Release = void (*)(WPARAM wparam, LPARAM lparam);
// Registers (or with null removes) the release of a message number; returns the previous one.
Queued_Message_Release Set_Queued_Message_Release(UINT message, Queued_Message_Release release);

// Ends the calling thread's message queue now, as the end of the thread does: its windows are
// destroyed and every waiting message is released. A later window makes a new queue.
void End_Thread_Message_Queue();
