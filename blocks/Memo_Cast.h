// A dynamic_cast that remembers its answer per dynamic type. Host and module are separate
// shared objects, so a cast between them compares type information by name along the whole
// class hierarchy: more work than the rest of a block's road. The answer depends only on the
// object's dynamic type (where its To part lies within the whole object), so it is worked out
// once per type and afterwards taken as an offset from the whole object.
//
// One memo serves one thread (keep it per object or per call site under a lock).
#pragma once

#include <array>
#include <cstddef>
#include <typeinfo>

template <class From, class To, size_t Types = 16>
class Memo_Cast {
  public:
    To* operator()(From* from) {
        if (!from) return nullptr;
        const std::type_info* type = &typeid(*from);
        // The whole object: found through the vtable's offset to the top, without a search.
        char* whole = static_cast<char*>(dynamic_cast<void*>(from));
        for (size_t i = 0; i < used_; ++i) {
            if (seen_[i].type != type) continue;
            if (!seen_[i].converts) return nullptr;
            return reinterpret_cast<To*>(whole + seen_[i].offset);
        }
        To* to = dynamic_cast<To*>(from);
        // A type beyond the memo's room is cast every time: still right, only slower.
        if (used_ < Types)
            seen_[used_++] = Seen{type, to != nullptr,
                                  to ? reinterpret_cast<char*>(to) - whole : std::ptrdiff_t{0}};
        return to;
    }
    To* operator()(From& from) { return (*this)(&from); }

  private:
    struct Seen {
        const std::type_info* type;
        bool converts;
        std::ptrdiff_t offset;
    };
    std::array<Seen, Types> seen_{};
    size_t used_ = 0;
};
