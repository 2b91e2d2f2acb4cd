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

// Holds the one registration lock on this thread while it lives, so that a thread that
// releases (or makes) many blocks at once takes the lock once for all of them: their
// registrations are still made under it, one by one. Nested holds on one thread take it once.
// Hold it only around the blocks' own work: other threads' blocks wait meanwhile.
class Registration_Hold {
  public:
    Registration_Hold();
    ~Registration_Hold();
    Registration_Hold(const Registration_Hold&) = delete;
    Registration_Hold& operator=(const Registration_Hold&) = delete;
};
