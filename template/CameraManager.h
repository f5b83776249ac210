#pragma once
// Drives the game camera: after every frame it stands at `distance` from `target` in the
// direction `offset` (in the target's frame) and looks at `lookTarget` + `lookOffset`. It can
// glide its offset.

#include "core/Ref.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Camera;
class Transform;

namespace TamberTemplate {

class CameraManager : public Component {
public:
    Ref<Camera> cam;
    Ref<Transform> target;
    Vector3 offset;
    float distance = 0.0f;
    Ref<Transform> lookTarget;
    Vector3 lookOffset;

    static inline Ref<CameraManager> instance;

    void ChangeOffset(Vector3 newO, bool isRelative);
};

} // namespace TamberTemplate
