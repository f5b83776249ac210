#pragma once
// Reusable scene objects handed out by pool number (pool 0 holds the bullets). Each pool is a
// scene object whose children are the pooled objects at rest; at start-up its first child is
// copied into index 0 as the pool's template ("<name>_preserved"), which is never handed out. A
// request takes the child that has rested longest (index 1) and moves it, switched on, under the
// pool's "<name>_active" holder; a user gives an object back by switching it off, and every frame
// the switched-off objects move back to the end of the rest list in the order they stand under
// the holder. An empty rest list grows the pool by one copy of the template; nothing is ever
// destroyed, so once a pool has grown to its busiest moment it allocates no more objects.
//
// A pool parent without children is reported at start-up; requests to it (and to a pool number
// that does not exist) return null, which callers must accept.
//
// A scene singleton: it claims `instance` when no live one exists and goes with its scene.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <string>
#include <vector>

class Transform;

class PoolManager : public Component {
public:
    struct Pool {
        Ref<Transform> poolParent;
        Ref<Transform> activePoolParent;

        // Makes the active holder under `manager` and the preserved template.
        void Initialize(Transform& manager);
        // The next object, active and under the active holder; null when the pool has no
        // template.
        Transform* GetCurrentChild();
        // Moves the switched-off objects back from the active holder to the rest list.
        void RefillPool();

        static void Describe(TypeBuilder<Pool>& t);
    };

    static inline thread_local Ref<PoolManager> instance;
    std::vector<Pool> pools;

    // Null (with an error naming the number) when `poolID` is not a pool, and null when the
    // pool has no template.
    Transform* GetObjFromPool(int poolID);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    static void Describe(TypeBuilder<PoolManager>& t);
};
