#pragma once
// The root of a UI tree: a screen-space canvas laid out for a reference resolution (1080 x 1920
// unless scene data says otherwise) and scaled uniformly to the logical screen by the smaller
// of the two ratios, so the whole of a layout made for the reference size stays on screen at
// any size and aspect: a 540 x 960 screen shows it at half size, a wider one adds room at the
// sides, a taller one at the top and bottom. The canvas's own rect is the screen size divided
// by the factor (canvas units), its lower-left corner at the world origin, and its world scale
// is the factor, so a screen point and the world position of a UI element stay the same
// numbers (pointer hits, flying coins), while anchored positions and sizes are canvas units.
// It sits on an entity that has a RectTransform and no UI parent; it follows the screen size,
// keeping every element's anchored position. A canvas under another UI rect is an ordinary
// rect of the outer canvas.
//
// Drawing order is tree order, later on top; CollectGraphics lists what a front end draws.

#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <vector>

class Graphic;
class Transform;

class Canvas : public Component {
public:
    static void Describe(TypeBuilder<Canvas>& t);

    static constexpr Vector2 DEFAULT_REFERENCE_RESOLUTION{1080.0f, 1920.0f};

    void OnCreate() override;
    void OnDestroy() override;

    // On an entity whose parent carries no RectTransform.
    bool isRootCanvas() const;
    // The size it is laid out at, in canvas units.
    Vector2 size() const;
    // Logical pixels (world units) per canvas unit.
    float scaleFactor() const;
    Vector2 referenceResolution() const { return referenceResolution_; }
    // Sizes that are not positive fall back to the default, with an error on the log.
    void SetReferenceResolution(Vector2 resolution);
    // Follows a change of the screen size; called by the UI event system every frame.
    void Refresh();

    // The graphics under this canvas that are active and enabled, in drawing order.
    void CollectGraphics(std::vector<Graphic*>& out) const;

    // The scale factor of the root canvas `t` sits on or under, 1 outside every canvas: for
    // game code that moves UI elements in world space by distances of the layout.
    static float ScaleFactorOf(const Transform& t);

private:
    float FactorFor(Vector2 screen) const;
    void CheckReferenceResolution();

    Vector2 referenceResolution_ = DEFAULT_REFERENCE_RESOLUTION;
    Vector2 size_;
    Vector2 screen_;
    float factor_ = 1.0f;
    bool laidOut_ = false;
};
