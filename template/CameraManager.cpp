#include "template/CameraManager.h"

#include "core/Quaternion.h"
#include "platform/Entity.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"

namespace TamberTemplate {

void CameraManager::OnCreate() {
    cam = GetComponent<Camera>();
    if (!instance) {
        instance = this;
        // What the player cannot see need not move until it can.
        Tweens::SetViewer(cam.Get());
    }
}

void CameraManager::OnAfterFrame() {
    // Runs after every frame step, so the pose is taken from where the craft ended this frame.
    Transform& self = transform();
    // A camera at the root stands exactly where it was put: no need to read its placement back.
    bool placed = false;
    Vector3 eye;
    if (Transform* t = target.Get()) {
        eye = t->position() + (t->rotation() * offset).normalized() * distance;
        self.SetPosition(eye);
        placed = self.parent() == nullptr;
    }
    if (Transform* look = lookTarget.Get()) {
        const Vector3 point = look->position() + look->rotation() * lookOffset;
        self.SetRotation(Quaternion::LookRotation(point - (placed ? eye : self.position()), Vector3::up));
    }
}

void CameraManager::ChangeOffset(Vector3 newO, bool isRelative) {
    posOffsetTween.Kill();
    const Vector3 goal = isRelative ? offset + newO : newO;
    CameraManager* self = this;
    posOffsetTween = Tweens::To([self] { return self->offset; }, [self](Vector3 v) { self->offset = v; },
                                goal, OFFSET_GLIDE)
                         .SetTarget(this);
}

void CameraManager::Describe(TypeBuilder<CameraManager>& t) {
    t.Field("target", &CameraManager::target)
        .Field("offset", &CameraManager::offset)
        .Field("distance", &CameraManager::distance)
        .Field("lookTarget", &CameraManager::lookTarget)
        .Field("lookOffset", &CameraManager::lookOffset);
}

static ComponentRegistration<CameraManager> registration("CameraManager");

} // namespace TamberTemplate
