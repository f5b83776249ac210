#pragma once
// Base of everything that can die while others still point at it (entities, transforms,
// components, assets). Each object owns a slot in one generational table: destroying the
// object bumps the slot's generation, so every handle to it reads as empty from then on, and a
// new object that reuses the slot gets a different id. An id only ever stops resolving by its
// object being marked destroyed, and a running count of those marks lets a caller that checks
// many ids each frame skip the checks while nothing has died.
//
// The table belongs to the thread: an object is made, looked up and destroyed on the thread of
// the World it lives in.

#include <cstdint>

struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // False from the moment the object is marked destroyed.
    bool IsAlive() const { return static_cast<bool>(liveId_); }
    // Every handle to this object reads as empty from now on. The memory stays valid until
    // the owner deletes the object.
    void MarkDestroyed();

    // The live object behind an id, or null once it has been marked destroyed. Inline: handles
    // are resolved many times a frame.
    static Object* Resolve(ObjectId id) {
        // A slot's generation is never 0, so the empty id resolves to nothing.
        if (id.slot >= slotCount_) {
            return nullptr;
        }
        const Slot& s = slots_[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static bool IsLive(ObjectId id) { return Resolve(id) != nullptr; }
    // How many objects have been marked destroyed so far. While it stands still, every id that
    // resolved still resolves, to the same object.
    static uint64_t DestroyedCount() { return destroyedCount_; }

    // One entry of the table.
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

private:
    // Per thread, as the table is.
    static inline thread_local uint64_t destroyedCount_ = 0;
    // The table's entries as they stand, kept up to date as it grows.
    static inline thread_local const Slot* slots_ = nullptr;
    static inline thread_local uint32_t slotCount_ = 0;

    ObjectId id_;
    ObjectId liveId_;
};
