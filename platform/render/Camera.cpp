/*
 * Converts points between world, viewport and screen space, and builds the rays and matrices that
 * match. The viewport is the hub: the screen versions only divide or multiply by the screen size
 * and hand over to it. Nothing is cached, so each call reads the transform, lens fields and screen
 * size as they stand.
 */
#include "platform/render/Camera.h"

#include "platform/Entity.h"
#include "platform/World.h"

#include <cmath>
#include <vector>

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView_)
        .Field("nearClipPlane", &Camera::nearClipPlane_)
        .Field("farClipPlane", &Camera::farClipPlane_)
        .Field("backgroundColor", &Camera::backgroundColor_);
}

static ComponentRegistration<Camera> registration("Camera");

namespace {

float TanHalfFov(float fieldOfView) {
    return std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
}

} // namespace

// A tagged camera ends the search at once; an untagged one is only remembered, so the remaining
// roots are still searched.
Camera* Camera::main() {
    World* world = World::Current();
    if (world == nullptr) {
        return nullptr;
    }
    Camera* first = nullptr;
    // Kept from call to call, so a look-up allocates nothing once warm.
    thread_local std::vector<Camera*> cameras;
    for (Transform* root : world->roots()) {
        root->entity().GetComponentsInChildren<Camera>(false, cameras);
        for (Camera* c : cameras) {
            if (!c->isActiveAndEnabled()) {
                continue;
            }
            if (c->entity().CompareTag("MainCamera")) {
                return c;
            }
            if (first == nullptr) {
                first = c;
            }
        }
    }
    return first;
}

float Camera::pixelWidth() const {
    return world().screenSize().x;
}
float Camera::pixelHeight() const {
    return world().screenSize().y;
}

float Camera::aspect() const {
    Vector2 size = world().screenSize();
    // A screen without height counts as square, which avoids dividing by zero.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

// With a 90 degree field of view t is 1; at aspect 2, camera-space (2, 1, 2) gives viewport (0.75,
// 0.75, 2).
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 c = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    float t = TanHalfFov(fieldOfView_);
    // In the camera's own plane the divide has no usable result, so the viewport centre stands in.
    if (std::fabs(c.z) < 1e-12f) {
        return {0.5f, 0.5f, c.z};
    }
    return {0.5f + 0.5f * c.x / (c.z * t * aspect()), 0.5f + 0.5f * c.y / (c.z * t), c.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Undoes WorldToViewportPoint by multiplying the depth back in; at depth 0 every point lands on
// the camera's position.
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    float t = TanHalfFov(fieldOfView_);
    Vector3 c{(viewport.x * 2.0f - 1.0f) * viewport.z * t * aspect(),
              (viewport.y * 2.0f - 1.0f) * viewport.z * t, viewport.z};
    return transform().position() + transform().rotation() * c;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    Vector2 size = world().screenSize();
    return {size.x != 0.0f ? screen.x / size.x : 0.0f, size.y != 0.0f ? screen.y / size.y : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    Vector2 size = world().screenSize();
    return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    float t = TanHalfFov(fieldOfView_);
    Vector3 d{(viewport.x * 2.0f - 1.0f) * t * aspect(), (viewport.y * 2.0f - 1.0f) * t, 1.0f};
    Quaternion q = transform().rotation();
    // d has depth 1, so scaling it before normalizing puts the origin exactly on the near plane.
    // Distances along the ray therefore start there, not at the camera.
    return {transform().position() + q * (d * nearClipPlane_), (q * d).normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Matrix4x4 Camera::ViewMatrix() const {
    Matrix4x4 cameraToWorld = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one);
    // Unit scale keeps the entity's own scale out of the view. The flip comes after the inverse: a
    // point 5 ahead ends at z -5.
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * cameraToWorld.inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView_, aspect(), nearClipPlane_, farClipPlane_);
}
