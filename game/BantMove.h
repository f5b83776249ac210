#pragma once
// Scrolls the texture of its object's renderer along X by one texture width per second (the
// conveyor-belt look). It works on the renderer's own material copy, taken before the first
// frame, so objects sharing a material scroll independently. In a world nothing draws
// (World::drawn) it rests.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Material;

class BantMove : public Component {
public:
    void OnStart() override;
    void OnFrame() override;

private:
    Ref<Material> mat;
};
