/*
 * Converts between colours and hexadecimal codes, and recolours renderers in two ways. SetColor
 * and SetIntensity read the renderer's property block, change one colour in it and write it back,
 * leaving the material alone. DuplicateMaterial and DuplicateWithChangeColor instead copy the
 * material in slot 0 and put the copy in that slot. Where a renderer's material is needed,
 * FirstMaterial logs a missing one and the caller returns without changing anything.
 */
#include "utils/MaterialUtils.h"

#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Renderer.h"

namespace TamberUtils::MaterialManagament {

namespace {

// The result can be a view of the caller's own characters, so it must be used while they are
// alive.
std::string_view PropertyOrBaseColor(std::string_view name) {
    return name.empty() ? Material::BASE_COLOR : name;
}

// The renderer's material in slot 0, or null with a message naming the renderer.
const Material* FirstMaterial(const Renderer& rend, const char* operation) {
    const Material* mat = rend.sharedMaterial(0);
    if (mat == nullptr) {
        Log::Error(std::string(operation) + ": the renderer on \"" + rend.entity().name() +
                   "\" has no material");
    }
    return mat;
}

} // namespace

bool MaterialUtils::TryGetColor(std::string_view code, Color& color) {
    return Color::TryParseHex(code, color);
}

Color MaterialUtils::GetColor(const std::string& code) {
    // This value is what callers get for a bad code: TryGetColor leaves it untouched on failure,
    // and its result is ignored.
    Color color(0.0f, 0.0f, 0.0f, 0.0f);
    TryGetColor(code, color);
    return color;
}

std::string MaterialUtils::GetCode(Color color) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string code;
    code.reserve(8);
    for (float channel : {color.r, color.g, color.b, color.a}) {
        // A channel of 0.25 gives 63.75, rounded to 64, whose halves 4 and 0 become "40". Without
        // the clamp, 2.0 would give 510, and 510 >> 4 is 31, past the end of the digits.
        int byte = Mathf::Clamp(Mathf::RoundToInt(channel * 255.0f), 0, 255);
        code.push_back(DIGITS[byte >> 4]);
        code.push_back(DIGITS[byte & 15]);
    }
    return code;
}

std::shared_ptr<Material> MaterialUtils::Duplicate(const Material& mat) {
    auto copy = std::make_shared<Material>(mat);
    copy->SetName(mat.name() + "-generated");
    return copy;
}

std::shared_ptr<Material> MaterialUtils::CopyWithChangeColor(const Material& mat, Color color,
                                                             std::string_view shaderVariableName,
                                                             float colorPower) {
    std::shared_ptr<Material> copy = Duplicate(mat);
    // An empty name does not go through PropertyOrBaseColor here, so a power of 2 doubles the main
    // colour in SetColor but has no effect in this copy.
    if (!shaderVariableName.empty()) {
        copy->SetColor(shaderVariableName, color * colorPower);
    } else {
        copy->SetColor(color);
    }
    return copy;
}

void MaterialUtils::SetColor(Renderer& rend, Color color, std::string_view shaderVariableName,
                             float colorPower) {
    MaterialPropertyBlock block;
    // Reading the current block first keeps the renderer's other overrides when the block is
    // written back.
    rend.GetPropertyBlock(block);
    block.SetColor(PropertyOrBaseColor(shaderVariableName), color * colorPower);
    rend.SetPropertyBlock(block);
}

void MaterialUtils::SetIntensity(MaterialPropertyBlock& block, Color color,
                                 std::string_view shaderVariableName, float colorPower) {
    block.SetColor(PropertyOrBaseColor(shaderVariableName), color * colorPower);
}

void MaterialUtils::SetIntensity(Renderer& rend, float colorPower) {
    const Material* mat = FirstMaterial(rend, "SetIntensity");
    if (mat == nullptr) {
        return;
    }
    MaterialPropertyBlock block;
    rend.GetPropertyBlock(block);
    // The base colour comes from the material, not from the block: an emission channel of 0.5 with
    // power 2 gives 1.0 on every call.
    SetIntensity(block, mat->GetColor(Material::EMISSION_COLOR), Material::EMISSION_COLOR, colorPower);
    rend.SetPropertyBlock(block);
}

void MaterialUtils::DuplicateMaterial(Renderer& rend) {
    if (FirstMaterial(rend, "DuplicateMaterial") == nullptr) {
        return;
    }
    rend.SetMaterial(Duplicate(*rend.material(0)), 0);
}

void MaterialUtils::DuplicateWithChangeColor(Renderer& rend, Color color, std::string_view shaderVariableName,
                                             float colorPower) {
    if (FirstMaterial(rend, "DuplicateWithChangeColor") == nullptr) {
        return;
    }
    rend.SetMaterial(CopyWithChangeColor(*rend.material(0), color, shaderVariableName, colorPower), 0);
}

} // namespace TamberUtils::MaterialManagament
