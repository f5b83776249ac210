#pragma once
// One piece of a stack model, with a health value: it can appear with a small punch and an
// effect (particle pool 1), lose health, and break (particle pool 2 and, with vibration on, a
// heavy pulse). Showing or hiding a piece always restores its health. Degrade returns the
// overflow of a change that used the piece up (0 or below), so a caller can pass it on to
// another piece; it returns 0 while the piece survives.
//
// "Shown" is the piece's own active flag, whatever its parents' flags are. Health starts at 0
// until the first ResetHealth or SetPieceStatus.

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class BaseStackPiece : public Component {
public:
    static constexpr float APPEAR_PUNCH = 0.3f;
    static constexpr float APPEAR_DURATION = 0.5f;
    static constexpr float APPEAR_EFFECT_HEIGHT = 0.3f;

    int health = 0;

    virtual bool GetPieceStatus() const;
    virtual void SetPieceStatus(bool status, bool withAnimation);
    virtual void ResetHealth();
    // Changes the remaining health by `a` (damage is negative).
    virtual int Degrade(int a);
    virtual void Demolish();

    int remainingHealth() const { return currentH; }

    static void Describe(TypeBuilder<BaseStackPiece>& t) { DescribeBase(t); }

protected:
    template <class T> static void DescribeBase(TypeBuilder<T>& t) { t.Field("health", &T::health); }

    int currentH = 0;
};
