#include "platform/ui/Canvas.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

static ComponentRegistration<Canvas> registration("Canvas");

namespace {

void Collect(const Entity& e, std::vector<Graphic*>& out) {
    if (e.destroyed() || !e.activeInHierarchy()) {
        return;
    }
    for (const auto& c : e.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g != nullptr && g->isActiveAndEnabled()) {
            out.push_back(g);
        }
    }
    for (const Transform* child : e.transform().children()) {
        Collect(child->entity(), out);
    }
}

} // namespace

void Canvas::OnCreate() {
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

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    return parent == nullptr || parent->entity().GetComponent<RectTransform>() == nullptr;
}

Vector2 Canvas::size() const {
    return laidOut_ ? size_ : world().screenSize();
}

void Canvas::Refresh() {
    if (!isRootCanvas()) {
        return;
    }
    Vector2 screen = world().screenSize();
    RectTransform* rect = GetComponent<RectTransform>();
    if (laidOut_ && screen == size_) {
        return;
    }
    if (rect == nullptr) {
        size_ = screen;
        laidOut_ = true;
        return;
    }
    rect->ChangeLayout([&] {
        size_ = screen;
        laidOut_ = true;
        Vector2 pivotPoint = Vector2::Scale(rect->pivot(), screen);
        transform().SetPosition({pivotPoint.x, pivotPoint.y, 0.0f});
        transform().SetRotation(Quaternion::identity);
        transform().SetLocalScale(Vector3::one);
    });
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    Collect(entity(), out);
}
