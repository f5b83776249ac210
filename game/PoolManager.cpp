/*
 * Circulates pooled objects between a rest list, an active holder and a reserve holder. OnStart
 * builds the holders and the template, requests move objects to the active holder, and the frame
 * step returns the ones switched off. A request tries the rest list, then the reserve, then a
 * fresh copy of the template. Reserve has an effect only after OnStart, because it needs the
 * holders made there.
 */
#include "game/PoolManager.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"

void PoolManager::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void PoolManager::OnStart() {
    for (size_t i = 0; i < pools.size(); ++i) {
        // A skipped pool keeps its number, so the later pools are still found under theirs; its
        // holders stay null, which makes its requests return null and its refill do nothing.
        if (!pools[i].poolParent) {
            Log::Error("PoolManager on \"" + name() + "\": pool " + std::to_string(i) +
                       " has no pool parent");
            continue;
        }
        pools[i].Initialize(transform());
    }
}

void PoolManager::OnFrame() {
    for (Pool& pool : pools) {
        pool.RefillPool();
    }
}

Transform* PoolManager::GetObjFromPool(int poolID) {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index. With 3
    // pools, 0 to 2 pass and 3 is refused.
    if (poolID < 0 || poolID >= static_cast<int>(pools.size())) {
        Log::Error("PoolManager on \"" + name() + "\" has no pool " + std::to_string(poolID) + " (it has " +
                   std::to_string(pools.size()) + ")");
        return nullptr;
    }
    return pools[static_cast<size_t>(poolID)].GetCurrentChild();
}

void PoolManager::Pool::Initialize(Transform& manager) {
    Transform& parent = *poolParent;
    World& world = parent.entity().world();

    Entity& active = world.CreateEntity(parent.entity().name() + "_active");
    activePoolParent = &active.transform();
    active.transform().SetParent(&manager, true);
    Entity& reserve = world.CreateEntity(parent.entity().name() + "_reserve");
    reservePoolParent = &reserve.transform();
    reserve.transform().SetParent(&manager, true);

    // Checked after the holders are made, so an empty pool still has both; its requests stop at
    // their own child count check.
    if (parent.childCount() == 0) {
        Log::Error("Please add pool object to the pool parent(" + parent.entity().name() + ")");
        return;
    }
    Entity* preserved = world.Instantiate(parent.GetChild(0)->entity(), &parent);
    if (preserved == nullptr) {
        Log::Error("pool parent \"" + parent.entity().name() + "\": its first child cannot be copied");
        return;
    }
    // Moves the template to index 0 and shifts the original children up by one: three children
    // become the template plus indices 1 to 3, all available. Requests rely on this, since they
    // never look at index 0.
    preserved->transform().SetAsFirstSibling();
    preserved->SetName(preserved->name() + "_preserved");
}

Transform* PoolManager::Pool::GetCurrentChild() {
    Transform* parent = poolParent.Get();
    Transform* active = activePoolParent.Get();
    if (parent == nullptr || active == nullptr || parent->childCount() == 0) {
        return nullptr;
    }
    Transform* picked = nullptr;
    // The rest list skips objects their users destroyed this frame (they leave at its end).
    for (int i = 1; i < parent->childCount() && picked == nullptr; ++i) {
        Transform* child = parent->GetChild(i);
        if (!child->entity().destroyed()) {
            picked = child;
        }
    }
    // Used only when nothing is at rest. A reserve copy goes back to the rest list after use, so
    // the reserve shrinks until Reserve is called again.
    Transform* reserve = reservePoolParent.Get();
    if (picked == nullptr && reserve != nullptr && reserve->childCount() > 0) {
        // A copy made in advance stands in for the one that would be made now.
        picked = reserve->GetChild(0);
    }
    if (picked != nullptr) {
        picked->SetParent(active, true);
    } else {
        Entity& preserved = parent->GetChild(0)->entity();
        // A template on its way out is not copied; the request returns null instead.
        if (preserved.destroyed()) {
            return nullptr;
        }
        Entity* copy = parent->entity().world().Instantiate(preserved, active);
        if (copy == nullptr) {
            return nullptr;
        }
        picked = &copy->transform();
    }
    // Must be on before the next refill, which would otherwise take the object straight back to
    // the rest list.
    picked->entity().SetActive(true);
    return picked;
}

// Unlike GetObjFromPool, an unknown pool number is ignored without an error.
void PoolManager::Reserve(int poolID, int count) {
    if (poolID >= 0 && poolID < static_cast<int>(pools.size())) {
        pools[static_cast<size_t>(poolID)].Reserve(count);
    }
}

void PoolManager::Pool::Reserve(int count) {
    Transform* parent = poolParent.Get();
    Transform* active = activePoolParent.Get();
    Transform* reserve = reservePoolParent.Get();
    if (parent == nullptr || active == nullptr || reserve == nullptr || parent->childCount() == 0) {
        return;
    }
    Entity& preserved = parent->GetChild(0)->entity();
    World& world = parent->entity().world();
    // The template is left out because it is never handed out. With 5 children at rest including
    // it, 3 active and 2 in reserve, this gives 9, so a count of 12 makes 3 more and a count of 9
    // or less makes none.
    const int have = parent->childCount() - 1 + active->childCount() + reserve->childCount();
    for (int made = have; made < count; ++made) {
        if (world.Instantiate(preserved, reserve) == nullptr) {
            break;
        }
    }
    // Every object may be in use, or at rest, at once: handing out and giving back moves them
    // between lists that have room for all.
    const int all = parent->childCount() + active->childCount() + reserve->childCount();
    // The reserve gets no extra room here, since used objects return to the rest list and not to
    // it.
    parent->ReserveChildren(all);
    active->ReserveChildren(all);
}

void PoolManager::Pool::RefillPool() {
    Transform* parent = poolParent.Get();
    Transform* active = activePoolParent.Get();
    if (parent == nullptr || active == nullptr) {
        return;
    }
    // Every frame visits each object in flight: the list is read in place, by index.
    const std::vector<Transform*>& inFlight = active->children();
    // Moving a child out shrinks this same list, so `i` advances only past children that stay.
    // With A, B, C and B switched off, B leaves index 1 and C takes its place; advancing then
    // would miss C this frame.
    for (size_t i = 0; i < inFlight.size();) {
        Entity& child = inFlight[i]->entity();
        // Destroyed objects are left where they are, so the rest list does not take in objects
        // about to vanish.
        if (child.activeSelf() || child.destroyed()) {
            ++i;
            continue;
        }
        // Appended as the last child of the rest list; the next child moves into place i.
        child.transform().SetParent(parent, true);
    }
}

void PoolManager::Pool::Describe(TypeBuilder<Pool>& t) {
    // Only the pool parent is read from data; Initialize makes the holders at run time.
    t.Field("poolParent", &Pool::poolParent);
}

void PoolManager::Describe(TypeBuilder<PoolManager>& t) {
    t.Field("pools", &PoolManager::pools);
}

static ComponentRegistration<PoolManager> registration("PoolManager");
