/*
 * Answers what the canvas groups above an element add up to. The three static queries share one
 * upward walk, ForEachGroup, and differ in how they combine groups: alpha multiplies through to
 * the root, while the two flags stop at the first group that says no.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/Entity.h"

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("interactable", &CanvasGroup::interactable_);
}

static ComponentRegistration<CanvasGroup> registration("CanvasGroup");

namespace {

// Calls f for every enabled group on `entity` and its ancestors, nearest first, until f says stop.
template <class F> void ForEachGroup(const Entity& entity, F&& f) {
    for (const Transform* t = &entity.transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->entity().components()) {
            auto* group = ComponentCast<const CanvasGroup>(c.get());
            // Returning here leaves both loops, so neither later groups on this entity nor its
            // ancestors are asked.
            if (group != nullptr && group->IsAlive() && group->enabled() && !f(*group)) {
                return;
            }
        }
    }
}

} // namespace

// Two nested groups at 0.5 give 0.25; with no group the result is 1.
float CanvasGroup::AlphaAt(const Entity& entity) {
    float alpha = 1.0f;
    ForEachGroup(entity, [&](const CanvasGroup& g) {
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::RaycastsReach(const Entity& entity) {
    bool reach = true;
    ForEachGroup(entity, [&](const CanvasGroup& g) {
        reach = g.blocksRaycasts();
        // Stopping on false matters: a blocking group further up would otherwise overwrite the
        // answer with true.
        return reach;
    });
    return reach;
}

bool CanvasGroup::InteractionAllowed(const Entity& entity) {
    bool allowed = true;
    ForEachGroup(entity, [&](const CanvasGroup& g) {
        allowed = g.interactable();
        return allowed;
    });
    return allowed;
}
