// The process's windows: handle to window object and to the queue of the thread that made it.
// Internal to the framework; the Windows calls and CWnd go through it.
#pragma once

#include <memory>
#include <vector>

#include "window/Windows_Types.h"

class CWnd;
class Message_Queue;

namespace window_table {

// The calling thread's queue, made on first use; it ends with the thread.
const std::shared_ptr<Message_Queue>& Current_Queue();
// Gives the window a handle owned by the calling thread.
HWND Add(CWnd* window);
// The handle goes away: its timers stop and its waiting messages are released.
void Remove(HWND handle);
bool Contains(HWND handle);
CWnd* Window(HWND handle);
std::shared_ptr<Message_Queue> Queue(HWND handle);
BOOL Post(HWND handle, const MSG& msg);
// Every queue looks at its timers again.
void Wake_All();
// Calls the registered release of each message.
void Release(const std::vector<MSG>& messages);

}  // namespace window_table
