#pragma once
// Gives its object a colour of its own: before the first frame it sets "_BaseColor" of the mesh
// renderer's own material copy to `col`, leaving the shared material (and every other object
// using it) as it was.

#include "core/Color.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class ColorSetter : public Component {
public:
    Color col = Color::white;

    void OnStart() override;

    static void Describe(TypeBuilder<ColorSetter>& t);
};
