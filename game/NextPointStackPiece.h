#pragma once
// A stack piece with an anchor, `nextPoint`, where the next piece of the stack attaches.

#include "core/Ref.h"
#include "core/Vector3.h"
#include "game/BaseStackPiece.h"

class Transform;

class NextPointStackPiece : public BaseStackPiece {
public:
    Ref<Transform> nextPoint;

    // Where the next piece goes, in the stack's coordinates: `nextPoint`'s world position in the
    // local space of this piece's parent (the world itself for a root piece).
    Vector3 GetNextPiecePointLocal() const;

    static void Describe(TypeBuilder<NextPointStackPiece>& t) { DescribeBase(t); }

protected:
    template <class T> static void DescribeBase(TypeBuilder<T>& t) {
        BaseStackPiece::DescribeBase(t);
        t.Field("nextPoint", &T::nextPoint);
    }
};
