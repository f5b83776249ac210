#pragma once
// Raised when a play of a level is over; the argument is true for a win, false for a loss.

#include "core/Event.h"

namespace TamberTemplate {

class EndGameEvent : public Event<bool> {};

} // namespace TamberTemplate
