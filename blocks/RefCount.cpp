#include "blocks/RefCount.h"

#include <new>
#include <vector>

#include "blocks/Memo_Cast.h"

#include "host/ARefCountMan.h"
#include "window/CSemaphore.h"
#include "window/CWinApp.h"
#include "window/Thread_Own.h"

namespace {

// One lock for the registrations of every block of the process: the manager is the host's and
// is called from the port threads and the host's thread alike.
CSemaphore& Registration_Lock() {
    static CSemaphore* lock = new CSemaphore(1, 1);
    return *lock;
}

// Calls the manager, with the lock held.
void Tell_Manager(const CString& name, bool add) {
    // Under the lock, so one memo serves every thread.
    static Memo_Cast<CWinApp, ARefCountMan, 4> as_manager;
    if (ARefCountMan* manager = as_manager(AfxGetApp())) {
        if (add)
            manager->RegisterObject(0, name);
        else
            manager->UnregisterObject(0, name);
    }
}

// Registration happens only when the application object is the host's manager; any other
// application (or none) sees no calls.
void Register(const CString& name, bool add) {
    CSemaphore& lock = Registration_Lock();
    lock.Lock(INFINITE);
    Tell_Manager(name, add);
    lock.Unlock();
}

// The Registration_Batches open on this thread, and the names of the blocks released meanwhile.
// Blocks released in the thread's end, after the names went, are unregistered one by one.
thread_local int batches = 0;
struct Released_Names {
    std::vector<CString> names;
};

// Keeps the name for the batch's end; false when there is no batch or no room.
bool Unregister_With_Batch(const CString& name) noexcept {
    Released_Names* released = batches > 0 ? thread_own::Get<Released_Names>() : nullptr;
    if (!released) return false;
    try {
        released->names.push_back(name);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

RefCount::RefCount(const CString& name) : name_(name) {
    Register(name_, true);
}

RefCount::RefCount(const RefCount& other) : name_(other.name_) {
    Register(name_, true);
}

RefCount& RefCount::operator=(const RefCount& other) {
    name_ = other.name_;
    return *this;
}

RefCount::~RefCount() {
    if (!Unregister_With_Batch(name_)) Register(name_, false);
}

Registration_Batch::Registration_Batch() {
    ++batches;
}

Registration_Batch::~Registration_Batch() {
    if (--batches > 0) return;
    Released_Names* released = thread_own::Get<Released_Names>();
    if (!released || released->names.empty()) return;
    CSemaphore& lock = Registration_Lock();
    lock.Lock(INFINITE);
    for (const CString& name : released->names) Tell_Manager(name, false);
    lock.Unlock();
    released->names.clear();
}
