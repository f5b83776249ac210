/*
 * Carries a step's trigger pairs from search to callback. current_ is filled with pairs carried
 * over from previous_ and pairs found by TestPair, then sorted by key so that one merge against
 * previous_ leaves just the new ones. Those are sorted and handed to OnTriggerContact, and the
 * surviving overlaps become previous_ for the next step. Delivery can switch colliders off, so the
 * stage that drops their pairs has to come last.
 */
#include "platform/physics/ContactFinder.h"

#include "platform/Entity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace {

// The smaller serial goes in the high half, so either order gives the same key: 7 and 3, or 3 and
// 7, both give (3 << 32) | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent() != nullptr; t = t->parent()) {
        ++d;
    }
    return d;
}

// Tree order (depth first, parents before children, siblings in order).
bool EntityBefore(const Entity& x, const Entity& y) {
    const Transform* ax = &x.transform();
    const Transform* ay = &y.transform();
    int dx = Depth(ax);
    int dy = Depth(ay);
    int depthX = dx;
    int depthY = dy;
    while (dx > dy) {
        ax = ax->parent();
        --dx;
    }
    while (dy > dx) {
        ay = ay->parent();
        --dy;
    }
    // Meeting here means one entity is an ancestor of the other, so the shallower goes first; an
    // entity compared with itself gives false, as std::sort needs.
    if (ax == ay) {
        return depthX < depthY;
    }
    // Climb together until both hang from one parent, where sibling order decides. Two different
    // roots stop it as well, both parents being null.
    while (ax->parent() != ay->parent()) {
        ax = ax->parent();
        ay = ay->parent();
    }
    return ax->GetSiblingIndex() < ay->GetSiblingIndex();
}

int ComponentIndex(const Component& c) {
    const auto& list = c.entity().components();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &c) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(list.size());
}

bool ColliderBefore(const Collider& a, const Collider& b) {
    if (&a.entity() == &b.entity()) {
        return ComponentIndex(a) < ComponentIndex(b);
    }
    return EntityBefore(a.entity(), b.entity());
}

void Tell(Entity& entity, Collider& other) {
    // Counted first: a component added by a handler hears of the next contact, not this one.
    const auto& list = entity.components();
    // Indexing with both limits copes with a handler that grows the list, which may move its
    // storage, or shrinks it.
    size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->started() && c->isActiveAndEnabled()) {
            c->OnTriggerContact(other);
        }
    }
}

} // namespace

ContactFinder::ContactFinder(PhysicsWorld& physics) : physics_(physics) {
    previous_.reserve(128);
    current_.reserve(128);
    newContacts_.reserve(32);
}

void ContactFinder::TestPair(uint32_t q, uint32_t j) {
    PhysicsWorld::Proxy& o = physics_.proxies_[j];
    if (j == q || o.mark == physics_.queryMark_) {
        return;
    }
    // Marked before the filters, so a partner that spans several cells is judged once per query
    // even when it is turned down.
    o.mark = physics_.queryMark_;
    const PhysicsWorld::Proxy& p = physics_.proxies_[q];
    // Two colliders without a body also compare equal here, so a pair needs at least one rigid
    // body as well as one trigger.
    if (!o.eligible || (p.meetMask & o.layerBit) == 0 || !(p.isTrigger || o.isTrigger) || o.body == p.body) {
        return;
    }
    // Two colliders that both changed find each other twice; the lower slot keeps the pair.
    if (o.querier && j < q) {
        return;
    }
    if (!p.bounds.Intersects(o.bounds) || !ColliderShape::Overlap(p.shape, o.shape)) {
        return;
    }
    current_.push_back({PairKey(p.serial, o.serial), q, j, p.serial, o.serial});
}

void ContactFinder::FindOverlaps() {
    current_.clear();
    for (const Overlap& o : previous_) {
        // One changed side is enough to drop the old answer, since that side's own search finds
        // the pair again if it still overlaps; keeping it too would enter the pair twice.
        if (!physics_.proxies_[o.a].changed && !physics_.proxies_[o.b].changed) {
            current_.push_back(o);
        }
    }
    for (uint32_t q : physics_.queriers_) {
        ++physics_.queryMark_;
        const PhysicsWorld::Proxy& p = physics_.proxies_[q];
        if (p.oversized) {
            for (uint32_t j = 0; j < physics_.proxies_.size(); ++j) {
                TestPair(q, j);
            }
            continue;
        }
        auto test = [&](const GridEntry& e) { TestPair(q, e.item); };
        const int64_t cells = p.cells.count();
        if (cells <= PhysicsWorld::LISTED_CELLS) {
            physics_.grid_.ForEachTaggedInLists(p.cellLists, static_cast<size_t>(cells), p.meetMask, test);
        } else {
            physics_.grid_.ForEachTaggedIn(p.cells, p.meetMask, test);
        }
        for (size_t k = 0; k < physics_.oversized_.size(); ++k) {
            TestPair(q, physics_.oversized_[k]);
        }
    }
    std::sort(current_.begin(), current_.end(),
              [](const Overlap& a, const Overlap& b) { return a.key < b.key; });
}

void ContactFinder::CollectNewContacts() {
    newContacts_.clear();
    size_t k = 0;
    for (const Overlap& o : current_) {
        // Both lists are sorted by key, so k only moves forward. With previous keys 3, 5, 9 and
        // current keys 5, 7, key 5 is skipped as known and 7 is new.
        while (k < previous_.size() && previous_[k].key < o.key) {
            ++k;
        }
        if (k < previous_.size() && previous_[k].key == o.key) {
            continue;
        }
        const PhysicsWorld::Proxy& a = physics_.proxies_[o.a];
        const PhysicsWorld::Proxy& b = physics_.proxies_[o.b];
        // TestPair lets through no pair without a trigger, so when a is not one, b is. Between two
        // triggers the earlier in tree order takes the role.
        bool aFirst = a.isTrigger && (!b.isTrigger || ColliderBefore(*a.collider, *b.collider));
        if (aFirst) {
            newContacts_.push_back({a.collider, b.collider, o.a, o.b});
        } else {
            newContacts_.push_back({b.collider, a.collider, o.b, o.a});
        }
    }
    std::sort(newContacts_.begin(), newContacts_.end(), [](const Contact& x, const Contact& y) {
        if (x.trigger != y.trigger) {
            return ColliderBefore(*x.trigger, *y.trigger);
        }
        return x.other != y.other && ColliderBefore(*x.other, *y.other);
    });
}

void ContactFinder::DeliverContacts() {
    for (size_t i = 0; i < newContacts_.size(); ++i) {
        Contact c = newContacts_[i];
        // An earlier delivery may have switched either side off.
        if (!c.trigger->isActiveAndEnabled() || !c.other->isActiveAndEnabled()) {
            continue;
        }
        Rigidbody* triggerBody = physics_.proxies_[c.triggerProxy].body;
        Rigidbody* otherBody = physics_.proxies_[c.otherProxy].body;
        // A body on the collider's own entity is left null here, since telling that entity already
        // reaches its components and they would otherwise hear twice.
        Entity* triggerBodyEntity = triggerBody != nullptr && &triggerBody->entity() != &c.trigger->entity()
                                        ? &triggerBody->entity()
                                        : nullptr;
        Entity* otherBodyEntity = otherBody != nullptr && &otherBody->entity() != &c.other->entity()
                                      ? &otherBody->entity()
                                      : nullptr;
        Tell(c.trigger->entity(), *c.other);
        if (triggerBodyEntity != nullptr) {
            Tell(*triggerBodyEntity, *c.other);
        }
        Tell(c.other->entity(), *c.trigger);
        if (otherBodyEntity != nullptr) {
            Tell(*otherBodyEntity, *c.trigger);
        }
    }
}

void ContactFinder::KeepLiveOverlaps() {
    // A collider switched off or deactivated by a delivery keeps no record of what it touched.
    auto live = [&](uint32_t index, uint32_t serial) {
        const PhysicsWorld::Proxy& p = physics_.proxies_[index];
        return p.collider != nullptr && p.serial == serial && p.collider->isActiveAndEnabled();
    };
    // Erasing keeps the key order that the next CollectNewContacts relies on. A dropped pair
    // counts as new if it overlaps again later.
    std::erase_if(current_, [&](const Overlap& o) { return !live(o.a, o.serialA) || !live(o.b, o.serialB); });
    previous_.swap(current_);
}
