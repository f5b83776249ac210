#pragma once
// Drives the game camera: after every frame it stands at `distance` from `target` in the
// direction `offset` (in the target's frame) and looks at `lookTarget` + `lookOffset`. It can
// glide its offset.
//
// The follow is rigid (no smoothing), and only the direction of `offset` counts, so raising its
// y lifts the camera around the target at the same distance. Either transform may be empty:
// without `target` the camera stays where it is, without `lookTarget` it keeps its rotation.
// ChangeOffset glides over 0.5 s; a new glide stops the running one where it stands and starts
// from there. The finish line may also write `offset` and `lookOffset` directly.
//
// A scene singleton: it claims `instance` when no live one exists and goes with its scene.
// Other components reach the camera through `instance->cam`.

#include "core/Ref.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/tween/Tween.h"

class Camera;
class Transform;

namespace TamberTemplate {

class CameraManager : public Component {
public:
    static constexpr float OFFSET_GLIDE = 0.5f;

    Ref<Camera> cam;
    Ref<Transform> target;
    Vector3 offset;
    float distance = 0.0f;
    Ref<Transform> lookTarget;
    Vector3 lookOffset;
    // The glide last started; empty once it has ended.
    Tween posOffsetTween;

    static inline thread_local Ref<CameraManager> instance;

    // Glides `offset` to `newO`, or by `newO` when `isRelative`.
    void ChangeOffset(Vector3 newO, bool isRelative);

    void OnCreate() override;
    void OnAfterFrame() override;

    static void Describe(TypeBuilder<CameraManager>& t);
};

} // namespace TamberTemplate
