// A data block: what a data message (WM_APP + 0x104) carries to the host's window.
#pragma once

#include <cstddef>

#include "blocks/Block_Memory.h"
#include "blocks/NotifyData.h"

class ADataBlock : public NotifyData {
  public:
    // Destroys the block; the sender calls it for a block the host never got.
    virtual void Release() = 0;
    virtual int SetStatus(int status) = 0;
    virtual int GetStatus() = 0;
    virtual int GetStationID() = 0;
    virtual int SetStationID(int id) = 0;
    // Seconds of the GPS week, and seconds since the start of GPS time.
    virtual double Sec() = 0;
    virtual double RSec() = 0;

    // Blocks are made on one thread and freed on another, one or more per record: their memory
    // is kept for the next block rather than handed back to the allocator each time.
    static void* operator new(size_t size) { return block_memory::Take(size); }
    static void operator delete(void* memory, size_t size) noexcept {
        block_memory::Give_Back(memory, size);
    }

  protected:
    ADataBlock();
    ~ADataBlock() override;
};
