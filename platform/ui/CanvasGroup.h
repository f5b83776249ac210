#pragma once
// Settings that a UI element passes to its own graphics and to everything under it: an alpha
// that multiplies into their colour (groups nest by multiplying), whether they can be hit by the
// pointer, and whether buttons among them react. A group is never a pointer target itself, and
// its alpha has no bearing on hits: a faded-out panel still catches touches unless its group
// stops blocking. Only groups that are enabled count.

#include "core/Mathf.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Entity;

class CanvasGroup : public Component {
public:
    static void Describe(TypeBuilder<CanvasGroup>& t);

    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }

    // The product of the alphas of the groups on `entity` and its ancestors.
    static float AlphaAt(const Entity& entity);
    // False when a group on `entity` or an ancestor does not block raycasts.
    static bool RaycastsReach(const Entity& entity);
    // False when a group on `entity` or an ancestor is not interactable.
    static bool InteractionAllowed(const Entity& entity);

private:
    float alpha_ = 1.0f;
    bool blocksRaycasts_ = true;
    bool interactable_ = true;
};
