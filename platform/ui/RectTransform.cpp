/*
 * Computes a UI rect from its parent's size and keeps the anchored position and the Transform in
 * step both ways. Push writes the anchored position into the Transform; Sync reads it back once
 * the Transform's version has changed. Setters of anchors, pivot and size save the anchored
 * positions of the subtree, make the change and push them again. World queries first sync the
 * chain of parent rects, outermost first.
 */
#include "platform/ui/RectTransform.h"

#include "platform/Entity.h"
#include "platform/ui/Canvas.h"

#include <cmath>
#include <vector>

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

static ComponentRegistration<RectTransform> registration("RectTransform");

void RectTransform::OnCreate() {
    SyncChain();
}

bool RectTransform::IsRootCanvas() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas != nullptr && canvas->isRootCanvas();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent != nullptr ? parent->entity().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (const Canvas* canvas = GetComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas()) {
        size = canvas->size();
    } else {
        const RectTransform* parent = parentRect();
        Vector2 parentSize = parent != nullptr ? parent->rect().size() : Vector2::zero;
        // With a parent 800 wide, anchors 0 and 1 and a sizeDelta of -40, the width is 760; a
        // pivot of 0.5 then puts the left edge at -380.
        size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (parent == nullptr) {
        return Vector2::zero;
    }
    Rect p = parent->rect();
    // With a parent rect running from -400 to 400 and both anchors at 1, the reference is -400 +
    // 800 = 400, the right edge; an anchored x of -30 gives a local x of 370.
    Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return p.min() + Vector2::Scale(p.size(), anchor);
}

void RectTransform::Push(Vector2 anchored) const {
    anchoredPosition_ = anchored;
    Transform& t = transform();
    if (!IsRootCanvas()) {
        Vector2 local = AnchorReference() + anchored;
        t.SetLocalPosition({local.x, local.y, t.localPosition().z});
    }
    // Read after the write above, so that the rect's own move isn't taken for an outside one at
    // the next Sync.
    syncedVersion_ = t.version();
}

// Const, yet the first call may write the Transform: until then the anchored position from scene
// data wins, afterwards a moved Transform does.
void RectTransform::Sync() const {
    const Transform& t = transform();
    if (syncedVersion_ == 0) {
        Push(anchoredPosition_);
        return;
    }
    if (t.version() != syncedVersion_) {
        // The Transform moved (or an ancestor did): the local position is the truth.
        anchoredPosition_ = t.localPosition().xy() - AnchorReference();
        syncedVersion_ = t.version();
    }
}

// The chain ends at the first parent entity without a RectTransform. Parents go first because
// laying one out moves everything below it.
void RectTransform::SyncChain() const {
    if (const RectTransform* parent = parentRect()) {
        parent->SyncChain();
    }
    Sync();
}

namespace {

// A layout change never runs outside code, so one scratch list per thread serves every change.
std::vector<std::pair<const RectTransform*, Vector2>>& SavedLayout() {
    thread_local std::vector<std::pair<const RectTransform*, Vector2>> saved;
    return saved;
}

} // namespace

void RectTransform::SaveLayout() const {
    thread_local std::vector<const Entity*> stack;
    auto& saved = SavedLayout();
    saved.clear();
    // Positions must be synced before the change: afterwards, an old local position would be
    // measured against the new anchor reference and the anchored position would drift.
    SyncChain();
    stack.assign(1, &entity());
    while (!stack.empty()) {
        const Entity* e = stack.back();
        stack.pop_back();
        if (const RectTransform* r = e->GetComponent<RectTransform>()) {
            r->Sync();
            saved.emplace_back(r, r->anchoredPosition_);
        }
        const auto& children = e->transform().children();
        // Pushed in reverse so children are popped in tree order, each parent saved before its
        // descendants. Entities without a rect are still walked, as rects may lie below them.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(&(*it)->entity());
        }
    }
}

void RectTransform::RestoreLayout() const {
    // Outermost first: a rect's local position depends on its parent's size, never its children's.
    for (const auto& [r, anchored] : SavedLayout()) {
        r->Push(anchored);
    }
    SavedLayout().clear();
}

void RectTransform::SetAnchorMin(Vector2 a) {
    ChangeLayout([&] { anchorMin_ = a; });
}

void RectTransform::SetAnchorMax(Vector2 a) {
    ChangeLayout([&] { anchorMax_ = a; });
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    ChangeLayout([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}

void RectTransform::SetPivot(Vector2 p) {
    ChangeLayout([&] { pivot_ = p; });
}

void RectTransform::SetSizeDelta(Vector2 d) {
    ChangeLayout([&] { sizeDelta_ = d; });
}

void RectTransform::SetSize(Vector2 size) {
    const RectTransform* parent = parentRect();
    Vector2 parentSize = parent != nullptr ? parent->rect().size() : Vector2::zero;
    // The inverse of rect(): for a width of 760 in a parent 800 wide with anchors 0 and 1,
    // sizeDelta becomes -40. When the anchors coincide it is the size itself.
    SetSizeDelta(size - Vector2::Scale(parentSize, anchorMax_ - anchorMin_));
}

Vector2 RectTransform::anchoredPosition() const {
    // Syncing this rect alone is enough: the result needs only the local position and the parent's
    // size, not where the ancestors stand.
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    SyncChain();
    Push(p);
}

Vector3 RectTransform::position() const {
    SyncChain();
    return transform().position();
}

void RectTransform::SetPosition(Vector3 p) {
    // A rect not yet laid out must be laid out before the move, or the Sync below would push the
    // scene data's position over the new one.
    SyncChain();
    transform().SetPosition(p);
    Sync();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    SyncChain();
    Rect r = rect();
    const Transform& t = transform();
    corners[0] = t.TransformPoint({r.xMin(), r.yMin(), 0.0f});
    corners[1] = t.TransformPoint({r.xMin(), r.yMax(), 0.0f});
    corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0.0f});
    corners[3] = t.TransformPoint({r.xMax(), r.yMin(), 0.0f});
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    SyncChain();
    const Transform& t = transform();
    Vector3 scale = t.lossyScale();
    if (std::fabs(scale.x) < 1e-9f || std::fabs(scale.y) < 1e-9f) {
        return false;
    }
    // Where the line through the screen point along Z meets the rect's plane.
    Vector3 centre = t.position();
    Vector3 normal = t.forward();
    if (std::fabs(normal.z) < 1e-6f) {
        return false;
    }
    // Solves the plane equation for z. With a normal of (0.6, 0, 0.8) and a point 40 right of the
    // centre, z is 0.6 * 40 / 0.8 = 30 below the centre's; an unturned rect just gives the
    // centre's z.
    float z = centre.z - (normal.x * (screen.x - centre.x) + normal.y * (screen.y - centre.y)) / normal.z;
    Vector3 local = t.InverseTransformPoint({screen.x, screen.y, z});
    return rect().Contains(local.xy());
}
