#include "host_app/Host_Data_Window.h"

#include <new>
#include <vector>

#include "blocks/RefCount.h"
#include "host/Data_Message.h"
#include "window/Windows_Calls.h"

namespace {

void Release_Data_Block(WPARAM wparam, LPARAM) {
    if (ADataBlock* block = Data_Block_From(wparam)) block->Release();
}

// Blocks come one per record from another thread, and each release unregisters the block
// under the lock that the making thread takes for each new block: released one at a time,
// the lock's line went to and fro with every block. Released together, their unregistrations
// made under one hold of the lock, it moves once per batch. At most this many wait.
constexpr size_t RELEASED_TOGETHER = 64;

struct Handled_Blocks {
    std::vector<ADataBlock*> blocks;
    bool releasing = false;
    ~Handled_Blocks() { Release(); }
    // Keeps the block for the release of the batch; false when there is no room.
    bool Keep(ADataBlock* block) {
        try {
            if (blocks.capacity() < RELEASED_TOGETHER) blocks.reserve(RELEASED_TOGETHER);
        } catch (const std::bad_alloc&) {
            return false;
        }
        blocks.push_back(block);
        if (blocks.size() >= RELEASED_TOGETHER) Release();
        return true;
    }
    void Release() {
        // A block's destructor that ends a window of this thread must not release them twice.
        if (releasing || blocks.empty()) return;
        releasing = true;
        {
            const Registration_Batch batch;
            for (ADataBlock* block : blocks) block->Release();
        }
        blocks.clear();
        releasing = false;
    }
};
thread_local Handled_Blocks handled;

}  // namespace

Host_Data_Window::Host_Data_Window(Handler handler) : handler_(std::move(handler)) {
    Set_Queued_Message_Release(WM_DATA_BLOCK, &Release_Data_Block);
    CreateHandle();
}

Host_Data_Window::~Host_Data_Window() {
    DestroyWindow();
    Release_Handled_Blocks();
}

void Host_Data_Window::Release_Handled_Blocks() {
    handled.Release();
}

LRESULT Host_Data_Window::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_DATA_BLOCK) return CWnd::WindowProc(message, wparam, lparam);
    ADataBlock* block = Data_Block_From(wparam);
    if (!block) return 0;
    ++received_;
    if (handler_) handler_(*block, Raw_Decoder_From(lparam));
    if (!handled.Keep(block)) block->Release();
    return 0;
}
