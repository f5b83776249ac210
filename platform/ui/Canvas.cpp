/*
 * Fits a root canvas to the screen: FactorFor picks the scale, and Refresh stores it with the
 * resulting size and writes position, rotation and scale to the transform. Refresh runs on
 * creation, on a new reference resolution and from the event system, and does work only when the
 * layout is stale. The stored values count only while laidOut_ is set; until then size() and
 * scaleFactor() compute from the current screen.
 */
#include "platform/ui/Canvas.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <sstream>

static ComponentRegistration<Canvas> registration("Canvas");

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution_);
}

namespace {

// Adds an entity's own graphics before its children's, so children draw over their parent. An
// inactive or destroyed entity cuts off its whole subtree.
void Collect(const Entity& e, std::vector<Graphic*>& out) {
    if (e.destroyed() || !e.activeInHierarchy()) {
        return;
    }
    for (const auto& c : e.components()) {
        if (auto* g = ComponentCast<Graphic>(c.get()); g != nullptr && g->isActiveAndEnabled()) {
            out.push_back(g);
        }
    }
    for (const Transform* child : e.transform().children()) {
        Collect(child->entity(), out);
    }
}

} // namespace

// The reference resolution is checked before Refresh because scene data fills the field without
// going through the setter, and FactorFor divides by it.
void Canvas::OnCreate() {
    CheckReferenceResolution();
    if (GetComponent<RectTransform>() == nullptr) {
        Log::Error("canvas \"" + name() + "\" has no RectTransform; its elements cannot be laid out");
    }
    if (EventSystem* events = world().GetSystem<EventSystem>()) {
        events->AddCanvas(*this);
    }
    Refresh();
}

void Canvas::OnDestroy() {
    if (EventSystem* events = world().GetSystem<EventSystem>()) {
        events->RemoveCanvas(*this);
    }
}

// Looks at the direct parent only: a plain entity between two canvases makes the inner one a root
// too.
bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    return parent == nullptr || parent->entity().GetComponent<RectTransform>() == nullptr;
}

void Canvas::CheckReferenceResolution() {
    const Vector2 r = referenceResolution_;
    if (std::isfinite(r.x) && std::isfinite(r.y) && r.x > 0.0f && r.y > 0.0f) {
        return;
    }
    std::ostringstream message;
    message << "canvas \"" << name() << "\": referenceResolution " << r.x << " x " << r.y
            << " is not a size; laid out for " << DEFAULT_REFERENCE_RESOLUTION.x << " x "
            << DEFAULT_REFERENCE_RESOLUTION.y << " instead";
    Log::Error(message.str());
    referenceResolution_ = DEFAULT_REFERENCE_RESOLUTION;
}

void Canvas::SetReferenceResolution(Vector2 resolution) {
    referenceResolution_ = resolution;
    CheckReferenceResolution();
    // Without this Refresh would return early, as the screen size itself has not changed.
    laidOut_ = false;
    Refresh();
}

// For a 1080 x 1920 reference on a 540 x 1200 screen the ratios are 0.5 and 0.625; the smaller
// wins, and the canvas becomes 1080 x 2400 units.
float Canvas::FactorFor(Vector2 screen) const {
    const float factor = std::min(screen.x / referenceResolution_.x, screen.y / referenceResolution_.y);
    // A screen of no size lays out at the reference size rather than dividing by nothing.
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

Vector2 Canvas::size() const {
    if (laidOut_) {
        return size_;
    }
    const Vector2 screen = world().screenSize();
    return screen / FactorFor(screen);
}

float Canvas::scaleFactor() const {
    return laidOut_ ? factor_ : FactorFor(world().screenSize());
}

// Starts at `t` itself and passes over nested canvases, since Refresh lays out root canvases only
// and a nested one has no factor of its own.
float Canvas::ScaleFactorOf(const Transform& t) {
    for (const Transform* at = &t; at != nullptr; at = at->parent()) {
        if (const Canvas* canvas = at->entity().GetComponent<Canvas>();
            canvas != nullptr && canvas->isRootCanvas()) {
            return canvas->scaleFactor();
        }
    }
    return 1.0f;
}

void Canvas::Refresh() {
    if (!isRootCanvas()) {
        return;
    }
    const Vector2 screen = world().screenSize();
    if (laidOut_ && screen == screen_) {
        return;
    }
    const float factor = FactorFor(screen);
    RectTransform* rect = GetComponent<RectTransform>();
    auto layOut = [&] {
        screen_ = screen;
        factor_ = factor;
        size_ = screen / factor;
        laidOut_ = true;
    };
    if (rect == nullptr) {
        layOut();
        return;
    }
    // The stored size and the transform change inside one ChangeLayout call, so the rect's layout
    // is never left with a new size and an old scale once it returns.
    rect->ChangeLayout([&] {
        layOut();
        // The transform sits at the pivot, so it is placed that share of the screen away from the
        // origin: a centred pivot on 540 x 1200 gives (270, 600), which puts the lower-left corner
        // at (0, 0).
        Vector2 pivotPoint = Vector2::Scale(rect->pivot(), screen);
        transform().SetPosition({pivotPoint.x, pivotPoint.y, 0.0f});
        transform().SetRotation(Quaternion::identity);
        transform().SetLocalScale(Vector3::one * factor);
    });
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    Collect(entity(), out);
}
