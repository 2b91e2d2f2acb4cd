// The root of every data block: its class name, registered with the host's reference-count
// manager while the block lives, so that the host sees every block that was never released.
#pragma once

#include "window/CString.h"

class RefCount {
  public:
    explicit RefCount(const CString& name);
    RefCount(const RefCount& other);
    // Takes the name only: the object stays registered once, under its first name's count.
    RefCount& operator=(const RefCount& other);
    virtual ~RefCount();

    const CString& Class_Name() const { return name_; }

  private:
    CString name_;
};

// While one lives on a thread, the blocks that thread releases are unregistered together when
// the last one ends, under one hold of the registration lock, rather than each under a hold of
// its own: a thread that releases the blocks another thread makes one per record takes the
// lock from that thread once per batch, and holds it only for the calls to the manager. Until
// then the manager still counts those blocks.
class Registration_Batch {
  public:
    Registration_Batch();
    ~Registration_Batch();
    Registration_Batch(const Registration_Batch&) = delete;
    Registration_Batch& operator=(const Registration_Batch&) = delete;
};
