/*
 * Builds tweens for UI objects and materials by handing To() a getter, a setter, an end value and
 * a duration, then giving the tween a target. The setters write through the objects' own setters,
 * so their clamping applies at each step. Anchored-position tweens capture the rect but target its
 * transform.
 */
#include "platform/tween/UiTweens.h"

#include "platform/Entity.h"
#include "platform/render/Material.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

// The lambdas hold plain pointers: a tween dies before its next step once its target is gone.
namespace Tweens {

// SetAlpha clamps to 0..1, so a fade from 0 to 1.5 reaches full alpha two thirds of the way
// through its eased range and stays there.
Tween Fade(CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    return To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration).SetTarget(g);
}

Tween Fade(Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    // The colour is read again at each step and its alpha alone replaced, so red, green and blue
    // set meanwhile survive.
    return To([g] { return g->color().a; }, [g](float a) { g->SetColor(g->color().WithAlpha(a)); }, alpha,
              duration)
        .SetTarget(g);
}

Tween ColorTo(Graphic& graphic, Color end, float duration) {
    Graphic* g = &graphic;
    return To([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, end, duration).SetTarget(g);
}

Tween AnchorPos(RectTransform& rect, Vector2 end, float duration) {
    RectTransform* r = &rect;
    return To([r] { return r->anchoredPosition(); }, [r](Vector2 p) { r->SetAnchoredPosition(p); }, end,
              duration)
        .SetTarget(&rect.transform());
}

Tween AnchorPosX(RectTransform& rect, float end, float duration) {
    RectTransform* r = &rect;
    return To([r] { return r->anchoredPosition().x; },
              [r](float x) {
                  // The live y is written back, so an AnchorPosY tween can run on the same rect; a
                  // y captured at the start would undo its steps.
                  r->SetAnchoredPosition({x, r->anchoredPosition().y});
              },
              end, duration)
        .SetTarget(&rect.transform());
}

Tween AnchorPosY(RectTransform& rect, float end, float duration) {
    RectTransform* r = &rect;
    return To([r] { return r->anchoredPosition().y; },
              [r](float y) {
                  r->SetAnchoredPosition({r->anchoredPosition().x, y});
              },
              end, duration)
        .SetTarget(&rect.transform());
}

// Both lambdas copy the property name, since the caller's string, or the temporary made for the
// default argument, is gone before the tween steps.
Tween MaterialColor(Material& material, Color end, float duration, const std::string& property) {
    Material* m = &material;
    return To([m, property] { return m->GetColor(property); },
              [m, property](Color c) { m->SetColor(property, c); }, end, duration)
        .SetTarget(m);
}

} // namespace Tweens
