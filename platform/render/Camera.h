#pragma once
// A perspective camera at its entity's placement, looking along its forward (+Z) with up along
// its up. It sees the whole logical screen (World::screenSize()), so aspect = width / height.
//
// Points: a screen point is in logical pixels (origin lower-left, Y up); a viewport point is the
// screen point divided by the screen size; the z of either is the depth in world units along
// the camera's forward. Points behind the camera project mirrored, as the plain perspective
// divide gives. Rays from screen points start on the near plane and have unit direction.
//
// For drawing: clip = ProjectionMatrix() * ViewMatrix() * world, with the view matrix in the
// OpenGL convention (the eye looks down -Z) and depth -1 at the near plane.

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "core/Ray.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Camera : public Component {
public:
    static void Describe(TypeBuilder<Camera>& t);

    // The active, enabled camera tagged "MainCamera" in the current world, else the first
    // active, enabled camera in tree order; null when there is none.
    static Camera* main();

    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float d) { nearClipPlane_ = d; }
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float d) { farClipPlane_ = d; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }

    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3(screen)); }

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const;

private:
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
};
