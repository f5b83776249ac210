#include "core/Object.h"

#include <vector>

namespace {

struct Table {
    std::vector<Object::Slot> slots;
    std::vector<uint32_t> free;
};

// One table per thread, so Worlds on different threads (the balance runs) never share slots.
#if defined(__cpp_lib_constexpr_vector)
// Constant-initialised: no guard on every lookup, ready before any static object is made,
// and destroyed after every dynamically initialised one.
constinit thread_local Table table;

Table& Objects() {
    return table;
}
#else
// Where vectors cannot be made at compile time (emscripten's C++ library), the table is made on
// first use: still ready before the first object, and destroyed after every object made later.
Table& Objects() {
    thread_local Table table;
    return table;
}
#endif

} // namespace

Object::Object() {
    Table& t = Objects();
    uint32_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        slots_ = t.slots.data();
        slotCount_ = static_cast<uint32_t>(t.slots.size());
        // Room for every slot to be free at once, so an object going never allocates.
        if (t.free.capacity() < t.slots.size()) {
            t.free.reserve(t.slots.capacity());
        }
    }
    t.slots[slot].object = this;
    id_ = {slot, t.slots[slot].generation};
    liveId_ = id_;
}

Object::~Object() {
    MarkDestroyed();
    Objects().free.push_back(id_.slot);
}

void Object::MarkDestroyed() {
    if (!liveId_) {
        return;
    }
    Slot& s = Objects().slots[id_.slot];
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) {
        s.generation = 1;
    }
    liveId_ = {};
    ++destroyedCount_;
}
