#pragma once
// Colour codes and material helpers for the game's colouring code (the doors turn their
// six-digit codes into frame and background colours).
//
// Colour codes are HTML codes without the "#": RGB, RGBA, RRGGBB or RRGGBBAA hexadecimal
// digits, alpha 1 when not given. GetColor turns a code that is none of these into transparent
// black and says nothing, as its callers expect; code that reads colours from data checks them
// first with TryGetColor and reports the bad one where it was found.
//
// Material helpers never change a material that others share: they work on copies (named after
// the original with "-generated" added) or on a renderer's own override block. A colour "with
// power" is multiplied by it in all four channels, alpha included. An empty property name means
// none was given: the main colour ("_BaseColor").

#include "core/Color.h"

#include <memory>
#include <string>
#include <string_view>

class Material;
class MaterialPropertyBlock;
class Renderer;

namespace TamberUtils::MaterialManagament {

class MaterialUtils {
public:
    // Each channel read as a whole byte and divided by 255.
    static Color GetColor(const std::string& code);
    // False, with `color` untouched, when `code` is not a colour code.
    static bool TryGetColor(std::string_view code, Color& color);
    // Eight upper-case digits RRGGBBAA: each channel times 255, rounded and clamped to 0..255.
    static std::string GetCode(Color color);

    static std::shared_ptr<Material> Duplicate(const Material& mat);
    // A Duplicate with a colour set: the named property to color * colorPower, or, with no name,
    // the main colour to color as it is (the power is not applied then).
    static std::shared_ptr<Material> CopyWithChangeColor(const Material& mat, Color color,
                                                         std::string_view shaderVariableName = {},
                                                         float colorPower = 1.0f);
    // Overrides a colour on this renderer alone; its material is neither changed nor copied.
    static void SetColor(Renderer& rend, Color color, std::string_view shaderVariableName = {},
                         float colorPower = 1.0f);
    static void SetIntensity(MaterialPropertyBlock& block, Color color,
                             std::string_view shaderVariableName = {}, float colorPower = 1.0f);
    // Overrides the emission to the material's own emission times colorPower, so repeated calls
    // never compound.
    static void SetIntensity(Renderer& rend, float colorPower);
    // Gives the renderer a Duplicate (or a CopyWithChangeColor) of its own material in slot 0.
    static void DuplicateMaterial(Renderer& rend);
    static void DuplicateWithChangeColor(Renderer& rend, Color color,
                                         std::string_view shaderVariableName = {}, float colorPower = 1.0f);
};

} // namespace TamberUtils::MaterialManagament
