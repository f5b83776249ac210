#pragma once
// Tween shortcuts for the canvas and for materials. Each one's target is the object it drives:
// a canvas group, a graphic (image or text), a material, or, for anchored positions, the UI
// element's Transform (its rect and its transform are one target, so Tweens::KillAll on the
// transform stops these too).

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/tween/Tween.h"

#include <string>

class CanvasGroup;
class Graphic;
class Material;
class RectTransform;

namespace Tweens {

Tween Fade(CanvasGroup& group, float alpha, float duration);
// The alpha of an image's or a text's colour.
Tween Fade(Graphic& graphic, float alpha, float duration);
Tween ColorTo(Graphic& graphic, Color end, float duration);
Tween AnchorPos(RectTransform& rect, Vector2 end, float duration);
Tween AnchorPosX(RectTransform& rect, float end, float duration);
Tween AnchorPosY(RectTransform& rect, float end, float duration);
// A named colour property of a material ("_BaseColor" by default).
Tween MaterialColor(Material& material, Color end, float duration,
                    const std::string& property = "_BaseColor");

} // namespace Tweens
