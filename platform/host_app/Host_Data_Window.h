// The host's window for data messages: hands each block to the host's handler on the thread
// that made the window, then releases it together with the other blocks handled meanwhile.
// Blocks of messages that are never dispatched (the window or its thread's queue went first)
// are released by the framework through the release this window registers.
#pragma once

#include <atomic>
#include <functional>

#include "blocks/ADataBlock.h"
#include "window/CWnd.h"

class OrboRawDecoder;

class Host_Data_Window : public CWnd {
  public:
    using Handler = std::function<void(ADataBlock& block, OrboRawDecoder* decoder)>;

    explicit Host_Data_Window(Handler handler = {});
    ~Host_Data_Window() override;

    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
    long Received() const { return received_.load(); }

    // Releases the blocks that the calling thread's data windows have handed to the handler
    // and not yet released. The host's message loop calls it before the thread waits for more,
    // and after it has dispatched what was waiting; a window's end calls it too.
    static void Release_Handled_Blocks();

  private:
    Handler handler_;
    std::atomic<long> received_{0};
};
