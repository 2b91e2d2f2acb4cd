// A thread's own object, and whether the thread's end has taken it already. Objects that
// thread-locals release late in a thread's end (a message queue that ends after the object,
// and the blocks it releases) find it gone and do without it.
#pragma once

namespace thread_own {

// The calling thread's T, made on first use; null once the thread's end has destroyed it. T is
// a type kept for this one use: every use of one T names the same object.
template <class T>
T* Get() {
    static thread_local bool gone = false;
    struct Held {
        T value;
        // Said before value goes: what value's own end releases finds it gone.
        ~Held() { gone = true; }
    };
    static thread_local Held held;
    return gone ? nullptr : &held.value;
}

}  // namespace thread_own
