#pragma once
// An invisible UI element that still takes the pointer: a touch area with nothing drawn (the
// input element that covers the screen).

#include "platform/ui/Graphic.h"

class NonDrawingGraphic : public Graphic {
public:
    static void Describe(TypeBuilder<NonDrawingGraphic>& t);

    bool drawsGeometry() const override { return false; }
};
