#pragma once
// Colour codes and material helpers for the game's colouring code (the doors turn their
// six-digit codes into frame and background colours).
//
// Colour codes are HTML codes without the "#": RGB, RGBA, RRGGBB or RRGGBBAA hexadecimal
// digits, alpha 1 when not given. GetColor turns a code that is none of these into transparent
// black and says nothing, as its callers expect; code that reads colours from data checks them
// first with TryGetColor and reports the bad one where it was found.

#include "core/Color.h"

#include <string>
#include <string_view>

namespace TamberUtils::MaterialManagament {

class MaterialUtils {
public:
    // Each channel read as a whole byte and divided by 255.
    static Color GetColor(const std::string& code);
    // False, with `color` untouched, when `code` is not a colour code.
    static bool TryGetColor(std::string_view code, Color& color);
    // Eight upper-case digits RRGGBBAA: each channel times 255, rounded and clamped to 0..255.
    static std::string GetCode(Color color);
};

} // namespace TamberUtils::MaterialManagament
