/*
 * Works out what a graphic takes from its surroundings: canvas groups fade its alpha, and its
 * RectTransform decides hits, so without one no point hits.
 */
#include "platform/ui/Graphic.h"

#include "platform/Entity.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::finalColor() const {
    Color c = color_;
    c.a *= CanvasGroup::AlphaAt(entity());
    return c;
}

bool Graphic::HitTest(Vector2 screen) const {
    const RectTransform* rect = rectTransform();
    return rect != nullptr && rect->ContainsScreenPoint(screen);
}
