#pragma once
// Base of everything drawn on a canvas: a colour and whether the element is a pointer target.
// It needs a RectTransform on its entity, which gives its extent. The colour a front end draws
// is finalColor(): the colour with the alphas of the canvas groups above multiplied in.

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class RectTransform;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    // False for elements that only catch touches and draw nothing.
    virtual bool drawsGeometry() const { return true; }

    RectTransform* rectTransform() const;
    Color finalColor() const;
    // Whether this element would take a pointer at a screen point, judged by its rect alone
    // (the event system also checks activity, the raycast flag and canvas groups).
    virtual bool HitTest(Vector2 screen) const;

protected:
    template <class T> static void DescribeBase(TypeBuilder<T>& t) {
        t.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
    }

    Color color_ = Color::white;
    bool raycastTarget_ = true;
};
