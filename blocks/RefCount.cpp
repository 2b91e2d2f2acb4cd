#include "blocks/RefCount.h"

#include "blocks/Memo_Cast.h"

#include "host/ARefCountMan.h"
#include "window/CSemaphore.h"
#include "window/CWinApp.h"

namespace {

// One lock for the registrations of every block of the process: the manager is the host's and
// is called from the port threads and the host's thread alike.
CSemaphore& Registration_Lock() {
    static CSemaphore* lock = new CSemaphore(1, 1);
    return *lock;
}

// How many Registration_Holds this thread has open: while any is, the lock is this thread's.
thread_local int holds = 0;

void Take_Lock() {
    if (holds++ == 0) Registration_Lock().Lock(INFINITE);
}
void Give_Lock() {
    if (--holds == 0) Registration_Lock().Unlock();
}

// Registration happens only when the application object is the host's manager; any other
// application (or none) sees no calls.
void Register(const CString& name, bool add) {
    Take_Lock();
    // Under the lock, so one memo serves every thread.
    static Memo_Cast<CWinApp, ARefCountMan, 4> as_manager;
    if (ARefCountMan* manager = as_manager(AfxGetApp())) {
        if (add)
            manager->RegisterObject(0, name);
        else
            manager->UnregisterObject(0, name);
    }
    Give_Lock();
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
    Register(name_, false);
}

Registration_Hold::Registration_Hold() {
    Take_Lock();
}

Registration_Hold::~Registration_Hold() {
    Give_Lock();
}
