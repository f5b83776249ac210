#pragma once
// A rigid body's kinematic switch: reads and assigns like a bool, and tells the body's physics
// when it flips, so the step visits only the bodies that may be dynamic. Scene data and copies
// of an entity set it through the same assignment.

#include "platform/content/TypeRegistry.h"

class Rigidbody;

class KinematicSwitch {
public:
    explicit KinematicSwitch(Rigidbody& owner) : owner_(owner) {}
    KinematicSwitch(const KinematicSwitch&) = delete;

    KinematicSwitch& operator=(bool on) {
        if (on != on_) {
            on_ = on;
            Flipped();
        }
        return *this;
    }
    KinematicSwitch& operator=(const KinematicSwitch& other) { return *this = other.on_; }
    operator bool() const { return on_; }

private:
    void Flipped();

    Rigidbody& owner_;
    bool on_ = false;
};

template <> struct FieldCodec<KinematicSwitch> {
    static void Read(const Json& v, KinematicSwitch& out, LoadContext& ctx) {
        bool on = out;
        FieldReaders::Read(v, on, ctx);
        out = on;
    }
};
