#pragma once
// Raised by a door when the craft passes it, with the runner that passed.

#include "core/Event.h"

class PlayerController;

class OnPlayerPassed : public Event<PlayerController&> {};
