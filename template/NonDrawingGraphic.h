#pragma once
// The invisible touch catcher of the template framework is the engine's own: a UI graphic that
// draws nothing and still takes the pointer. Scene data names it "NonDrawingGraphic".

#include "platform/ui/NonDrawingGraphic.h"

namespace TamberTemplate {

using NonDrawingGraphic = ::NonDrawingGraphic;

} // namespace TamberTemplate
