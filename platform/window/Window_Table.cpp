#include "window/Window_Table.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "window/CWnd.h"
#include "window/Message_Queue.h"
#include "window/Thread_Own.h"
#include "window/Windows_Calls.h"

namespace {

struct Entry {
    CWnd* window;
    std::shared_ptr<Message_Queue> queue;
};

struct Table {
    std::shared_mutex mutex;
    std::unordered_map<HWND, Entry> windows;
    // Counts every change of windows: a thread's remembered lookup holds while it is unchanged.
    // Windows come and go rarely, so the line stays in every poster's cache.
    alignas(64) std::atomic<uint64_t> version{0};
    std::atomic<size_t> limit{10000};
    // Handles count up and are never reused, so a stale handle never names a new window.
    uintptr_t next_handle = 0x10000;
    std::mutex queues_mutex;
    std::vector<std::weak_ptr<Message_Queue>> queues;
    std::mutex release_mutex;
    std::map<UINT, Queued_Message_Release> releases;
};

Table& The_Table() {
    // Never destroyed: threads that end after static destruction still end their queues.
    static Table* table = new Table;
    return *table;
}

// The window this thread last asked about, as the table had it at that version. A data
// client posts every block to the same window: taking the table's lock for each post made the
// posting thread and the window's own thread fight over the lock's line. The queue is held
// here, so that it outlives a window that goes while a post is under way; such a message
// lands in a queue that releases it (at the dispatch, or when the queue ends).
struct Looked_Up {
    uint64_t version = UINT64_MAX;
    HWND handle = nullptr;
    CWnd* window = nullptr;
    std::shared_ptr<Message_Queue> queue;
};
// Posts made in the thread's end, after its remembered lookup went, look up each time.
struct Thread_Looked_Up : Looked_Up {};

// The entry of the handle, or null window and queue when there is none; in fresh when this
// thread no longer remembers.
const Looked_Up& Look_Up(HWND handle, Looked_Up& fresh) {
    Table& table = The_Table();
    Looked_Up* remembered = thread_own::Get<Thread_Looked_Up>();
    Looked_Up& last = remembered ? *remembered : fresh;
    if (last.handle == handle && last.version == table.version.load(std::memory_order_acquire))
        return last;
    std::shared_lock lock(table.mutex);
    // Read under the lock: changes bump the version while they hold the table.
    last.version = table.version.load(std::memory_order_relaxed);
    last.handle = handle;
    auto found = table.windows.find(handle);
    if (found == table.windows.end()) {
        last.window = nullptr;
        last.queue.reset();
    } else {
        last.window = found->second.window;
        last.queue = found->second.queue;
    }
    return last;
}

// Ends the thread's queue when the thread ends, as the thread's windows end with it.
struct Thread_Queue {
    std::shared_ptr<Message_Queue> queue;
    ~Thread_Queue() { End(); }
    void End() {
        if (!queue) return;
        std::vector<CWnd*> owned;
        {
            Table& table = The_Table();
            std::shared_lock lock(table.mutex);
            for (const auto& [handle, entry] : table.windows)
                if (entry.queue == queue) owned.push_back(entry.window);
        }
        for (CWnd* window : owned) window->DestroyWindow();
        window_table::Release(queue->End());
        queue.reset();
    }
};
thread_local Thread_Queue this_thread_queue;

}  // namespace

namespace window_table {

const std::shared_ptr<Message_Queue>& Current_Queue() {
    if (!this_thread_queue.queue) {
        this_thread_queue.queue = std::make_shared<Message_Queue>();
        Table& table = The_Table();
        std::lock_guard lock(table.queues_mutex);
        std::erase_if(table.queues, [](const auto& q) { return q.expired(); });
        table.queues.push_back(this_thread_queue.queue);
    }
    return this_thread_queue.queue;
}

HWND Add(CWnd* window) {
    auto queue = Current_Queue();
    Table& table = The_Table();
    std::unique_lock lock(table.mutex);
    const HWND handle = reinterpret_cast<HWND>(table.next_handle++);
    table.windows.emplace(handle, Entry{window, std::move(queue)});
    table.version.fetch_add(1, std::memory_order_release);
    return handle;
}

void Remove(HWND handle) {
    std::shared_ptr<Message_Queue> queue;
    {
        Table& table = The_Table();
        std::unique_lock lock(table.mutex);
        auto found = table.windows.find(handle);
        if (found == table.windows.end()) return;
        queue = std::move(found->second.queue);
        table.windows.erase(found);
        table.version.fetch_add(1, std::memory_order_release);
    }
    // What is in the queue for this window is released here. A post that found the window just
    // before it went may still land after this: the dispatch finds no window and releases it,
    // or the queue's end does.
    Release(queue->Forget_Window(handle));
}

bool Contains(HWND handle) {
    Looked_Up fresh;
    return Look_Up(handle, fresh).window != nullptr;
}

CWnd* Window(HWND handle) {
    Looked_Up fresh;
    return Look_Up(handle, fresh).window;
}

std::shared_ptr<Message_Queue> Queue(HWND handle) {
    Looked_Up fresh;
    return Look_Up(handle, fresh).queue;
}

BOOL Post(HWND handle, const MSG& msg) {
    Looked_Up fresh;
    const Looked_Up& found = Look_Up(handle, fresh);
    if (!found.queue) return FALSE;
    return found.queue->Post(msg, The_Table().limit.load(std::memory_order_relaxed)) ? TRUE : FALSE;
}

void Wake_All() {
    std::vector<std::shared_ptr<Message_Queue>> live;
    {
        Table& table = The_Table();
        std::lock_guard lock(table.queues_mutex);
        for (const auto& q : table.queues)
            if (auto queue = q.lock()) live.push_back(std::move(queue));
    }
    for (const auto& queue : live) queue->Wake();
}

void Release(const std::vector<MSG>& messages) {
    Table& table = The_Table();
    for (const MSG& msg : messages) {
        Queued_Message_Release release = nullptr;
        {
            std::lock_guard lock(table.release_mutex);
            auto found = table.releases.find(msg.message);
            if (found != table.releases.end()) release = found->second;
        }
        if (release) release(msg.wParam, msg.lParam);
    }
}

}  // namespace window_table

size_t Set_Message_Queue_Limit(size_t limit) {
    return The_Table().limit.exchange(limit);
}

size_t Message_Queue_Limit() {
    return The_Table().limit.load();
}

Queued_Message_Release Set_Queued_Message_Release(UINT message, Queued_Message_Release release) {
    Table& table = The_Table();
    std::lock_guard lock(table.release_mutex);
    Queued_Message_Release previous = nullptr;
    auto found = table.releases.find(message);
    if (found != table.releases.end()) {
        previous = found->second;
        table.releases.erase(found);
    }
    if (release) table.releases.emplace(message, release);
    return previous;
}

void End_Thread_Message_Queue() {
    this_thread_queue.End();
}
