/*
 * Registers the invisible touch graphic with just the shared graphic fields.
 */
#include "platform/ui/NonDrawingGraphic.h"

void NonDrawingGraphic::Describe(TypeBuilder<NonDrawingGraphic>& t) {
    DescribeBase(t);
}

static ComponentRegistration<NonDrawingGraphic> registration("NonDrawingGraphic");
