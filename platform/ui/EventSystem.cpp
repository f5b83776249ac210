#include "platform/ui/EventSystem.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <algorithm>

namespace {

template <class I> bool HasHandler(const Entity& e) {
    for (const auto& c : e.components()) {
        if (ComponentCast<I>(c.get()) != nullptr && c->isActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// The nearest entity, from `start` up through its ancestors, with an active handler of kind I.
template <class I> Entity* FindHandler(Entity* start) {
    for (Transform* t = start != nullptr ? &start->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (HasHandler<I>(t->entity())) {
            return &t->entity();
        }
    }
    return nullptr;
}

template <class I, class F> void Execute(Entity* target, F&& call) {
    if (target == nullptr || !target->activeInHierarchy()) {
        return;
    }
    // By index, re-checking the size: a handler may add components to its own entity.
    const auto& components = target->components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (auto* handler = ComponentCast<I>(c); handler != nullptr && c->isActiveAndEnabled()) {
            call(*handler);
        }
    }
}

// True when `e` or an ancestor has an enabled canvas group that lets the pointer through.
bool GroupLetsThrough(const Component& c) {
    const auto* group = ComponentCast<const CanvasGroup>(&c);
    return group != nullptr && group->enabled() && !group->blocksRaycasts();
}

bool IsEnabledCanvas(const Component& c) {
    return ComponentCast<const Canvas>(&c) != nullptr && c.enabled();
}

// A canvas whose tree the raycast walks: live, active, not below another enabled canvas (whose
// walk covers it) and not below a group that lets the pointer through.
bool IsRaycastRoot(const Canvas& canvas) {
    const Entity& e = canvas.entity();
    if (!canvas.enabled() || e.destroyed() || !e.activeInHierarchy()) {
        return false;
    }
    for (const Transform* t = canvas.transform().parent(); t != nullptr; t = t->parent()) {
        if (t->entity().destroyed()) {
            return false;
        }
        for (const auto& c : t->entity().components()) {
            if (IsEnabledCanvas(*c) || GroupLetsThrough(*c)) {
                return false;
            }
        }
    }
    return true;
}

int Depth(const Transform* t) {
    int depth = 0;
    for (; t->parent() != nullptr; t = t->parent()) {
        ++depth;
    }
    return depth;
}

// Whether `a` comes before `b` in a pre-order walk of the world; neither holds the other.
bool ComesBefore(const World& world, const Transform* a, const Transform* b) {
    int depthA = Depth(a);
    int depthB = Depth(b);
    for (; depthA > depthB; --depthA) {
        a = a->parent();
    }
    for (; depthB > depthA; --depthB) {
        b = b->parent();
    }
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    const std::vector<Transform*>& siblings =
        a->parent() != nullptr ? a->parent()->children() : world.roots();
    for (const Transform* t : siblings) {
        if (t == a || t == b) {
            return t == a;
        }
    }
    return false;
}

// Pre-order walk; the last hit found is the topmost.
void RaycastTree(const Entity& e, bool underCanvas, Vector2 screen, Graphic*& best) {
    if (e.destroyed() || !e.activeInHierarchy()) {
        return;
    }
    bool blocked = false;
    for (const auto& c : e.components()) {
        if (auto* group = ComponentCast<const CanvasGroup>(c.get())) {
            if (group->enabled() && !group->blocksRaycasts()) {
                blocked = true;
            }
        } else if (!underCanvas && ComponentCast<const Canvas>(c.get()) != nullptr && c->enabled()) {
            underCanvas = true;
        }
    }
    if (blocked) {
        return; // nothing under a non-blocking group takes the pointer
    }
    if (underCanvas) {
        for (const auto& c : e.components()) {
            auto* g = ComponentCast<Graphic>(c.get());
            if (g != nullptr && g->IsAlive() && g->enabled() && g->raycastTarget() && g->HitTest(screen)) {
                best = g;
            }
        }
    }
    for (const Transform* child : e.transform().children()) {
        RaycastTree(child->entity(), underCanvas, screen, best);
    }
}

} // namespace

EventSystem::EventSystem() : pointer_(std::make_unique<PointerEventData>()) {
    pending_.reserve(16);
    raycastRoots_.reserve(8);
}

void EventSystem::AddCanvas(Canvas& canvas) {
    canvases_.emplace_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

void EventSystem::MoveTo(Vector2 position) {
    pointer_->delta = position - cursor_;
    pointer_->position = position;
    cursor_ = position;
}

void EventSystem::ReadInput(World& world) {
    for (const Ref<Canvas>& c : canvases_) {
        if (Canvas* canvas = c.Get()) {
            canvas->Refresh();
        }
    }
    world.Pointer().Drain([&](const PointerEvent& e) { pending_.push_back(e); });
    // The record jumps to the newest position now; delivery walks the events again from here.
    const Vector2 frameStart = pointer_->position;
    for (const PointerEvent& e : pending_) {
        MoveTo(e.position);
    }
    cursor_ = frameStart;
}

void EventSystem::DeliverPointer(World& world) {
    // Delivery may queue further events (a handler pressing for the player); they wait for the
    // next frame like every other device event.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Deliver(world, pending_[i]);
    }
    pending_.clear();
    cursor_ = pointer_->position;
}

Graphic* EventSystem::Raycast(World& world, Vector2 screen) const {
    // Only the trees of the canvases can hold a target, so the walk starts at each outermost
    // canvas, taken in tree order: the rest of the world is never visited.
    raycastRoots_.clear();
    for (const Ref<Canvas>& ref : canvases_) {
        const Canvas* canvas = ref.Get();
        if (canvas == nullptr || !IsRaycastRoot(*canvas)) {
            continue;
        }
        const Transform* t = &canvas->transform();
        if (std::find(raycastRoots_.begin(), raycastRoots_.end(), t) != raycastRoots_.end()) {
            continue; // two canvases on one entity
        }
        auto at = raycastRoots_.end();
        while (at != raycastRoots_.begin() && ComesBefore(world, t, *(at - 1))) {
            --at;
        }
        raycastRoots_.insert(at, t);
    }
    Graphic* best = nullptr;
    for (const Transform* root : raycastRoots_) {
        RaycastTree(root->entity(), false, screen, best);
    }
    return best;
}

void EventSystem::Deliver(World& world, const PointerEvent& e) {
    PointerEventData& p = *pointer_;
    switch (e.type) {
    case PointerEventType::Move:
        MoveTo(e.position);
        return;
    case PointerEventType::Down: {
        MoveTo(e.position);
        p.pressed = true;
        p.pressPosition = e.position;
        Graphic* hit = Raycast(world, e.position);
        Entity* target = hit != nullptr ? &hit->entity() : nullptr;
        p.pointerCurrentRaycast = target;
        p.rawPointerPress = target;
        Entity* down = FindHandler<IPointerDownHandler>(target);
        Entity* click = FindHandler<IPointerClickHandler>(target);
        upHandler_ = FindHandler<IPointerUpHandler>(target);
        clickHandler_ = click;
        p.pointerPress = down != nullptr ? down : (click != nullptr ? click : upHandler_.Get());
        Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
        return;
    }
    case PointerEventType::Up: {
        MoveTo(e.position);
        p.pressed = false;
        Graphic* hit = Raycast(world, e.position);
        Entity* target = hit != nullptr ? &hit->entity() : nullptr;
        p.pointerCurrentRaycast = target;
        Entity* up = upHandler_.Get();
        Entity* pressedClick = clickHandler_.Get();
        upHandler_.Reset();
        clickHandler_.Reset();
        Execute<IPointerUpHandler>(up, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
        // The up handler may have destroyed the pressed element; the Ref then reads empty.
        if (pressedClick != nullptr && Object::IsLive(pressedClick->id()) &&
            FindHandler<IPointerClickHandler>(target) == pressedClick) {
            Execute<IPointerClickHandler>(pressedClick,
                                          [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
        }
        p.pointerPress.Reset();
        return;
    }
    }
}
