/*
 * Checks the two ways MaterialUtils can recolour an object: copying a material, or overriding
 * properties on one renderer while the material stays shared. Two renderers start on the same
 * material, so a change that leaks through it shows up on the other one. Copies are examined
 * directly, overrides through the colour the renderer finally resolves.
 */
#include "ColorExpectations.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/MeshRenderer.h"
#include "utils/MaterialUtils.h"

#include <gtest/gtest.h>

using TamberUtils::MaterialManagament::MaterialUtils;

namespace {

struct MaterialScene : ::testing::Test {
    World world{Options()};
    std::shared_ptr<Material> shared = std::make_shared<Material>("Door");
    MeshRenderer* left = nullptr;
    MeshRenderer* right = nullptr;
    // Four different channels expose a swapped one, and an alpha below 1 shows whether the power
    // reaches alpha too.
    const Color c{0.2f, 0.3f, 0.4f, 0.5f};

    static WorldOptions Options() {
        WorldOptions options;
        options.savePath = ":memory:";
        return options;
    }
    void SetUp() override {
        shared->SetColor(Color::white);
        shared->SetColor(Material::EMISSION_COLOR, Color(0.1f, 0.2f, 0.3f, 1.0f));
        left = &world.CreateEntity("Left").AddComponent<MeshRenderer>();
        right = &world.CreateEntity("Right").AddComponent<MeshRenderer>();
        left->SetSharedMaterial(shared);
        right->SetSharedMaterial(shared);
    }
};

TEST_F(MaterialScene, CopiesAreNamedAfterTheirOriginalAndLeaveItAlone) {
    auto copy = MaterialUtils::Duplicate(*shared);
    EXPECT_EQ(copy->name(), "Door-generated");
    // The suffix is added on each copy, even when the name already ends with it.
    EXPECT_EQ(MaterialUtils::Duplicate(*copy)->name(), "Door-generated-generated");
    copy->SetColor(Color::red);
    ExpectColor(shared->color(), Color::white, "the original");
    ExpectColor(MaterialUtils::Duplicate(*shared)->GetColor(Material::EMISSION_COLOR),
                Color(0.1f, 0.2f, 0.3f, 1.0f), "a copy carries every property");
}

TEST_F(MaterialScene, ColourPowerAppliesOnlyToANamedProperty) {
    // The empty property name selects the main colour, and the power of 2 has no effect on it.
    auto unnamed = MaterialUtils::CopyWithChangeColor(*shared, c, {}, 2.0f);
    ExpectColor(unnamed->color(), c, "no name: the main colour, power ignored");
    EXPECT_EQ(unnamed->name(), "Door-generated");
    auto named = MaterialUtils::CopyWithChangeColor(*shared, c, "_BaseColor", 2.0f);
    ExpectColor(named->color(), Color(0.4f, 0.6f, 0.8f, 1.0f), "named: all four channels doubled");
    auto emission = MaterialUtils::CopyWithChangeColor(*shared, c, "_EmissionColor", 0.5f);
    ExpectColor(emission->GetColor(Material::EMISSION_COLOR), c * 0.5f, "any named property");
    ExpectColor(emission->color(), Color::white, "the main colour untouched");
    ExpectColor(shared->color(), Color::white, "the original untouched");
}

TEST_F(MaterialScene, OverridesChangeOneRendererAndNeverCompound) {
    MaterialUtils::SetColor(*left, c);
    ExpectColor(left->ResolvedColor(0, Material::BASE_COLOR), c, "left");
    ExpectColor(right->ResolvedColor(0, Material::BASE_COLOR), Color::white, "right shares the material");
    EXPECT_FALSE(left->hasOwnMaterials()) << "nothing was copied";
    ExpectColor(shared->color(), Color::white, "the material");

    // Setting a second property must add to the renderer's existing overrides; replacing them
    // would lose the base colour set above.
    MaterialUtils::SetColor(*left, c, "_EmissionColor", 2.0f);
    ExpectColor(left->ResolvedColor(0, Material::EMISSION_COLOR), c * 2.0f, "named override with power");
    ExpectColor(left->ResolvedColor(0, Material::BASE_COLOR), c, "the earlier override is kept");

    // Each call starts from the material's own emission, not from the current override. Red goes
    // from 0.1 to 0.2 both times, where compounding would reach 0.4. Alpha is scaled as well, from
    // 1 to 2, without clamping.
    MaterialUtils::SetIntensity(*right, 2.0f);
    MaterialUtils::SetIntensity(*right, 2.0f);
    ExpectColor(right->ResolvedColor(0, Material::EMISSION_COLOR), Color(0.2f, 0.4f, 0.6f, 2.0f),
                "twice the material's emission, not four times");

    MaterialPropertyBlock block;
    // Unlike CopyWithChangeColor, an empty name here still applies the power: the base colour
    // becomes 0.6, 0.9, 1.2, 1.5.
    MaterialUtils::SetIntensity(block, c, {}, 3.0f);
    ExpectColor(block.GetColor(Material::BASE_COLOR), c * 3.0f, "a block on its own");
}

TEST_F(MaterialScene, ARendererCanBeGivenItsOwnCopy) {
    MaterialUtils::DuplicateWithChangeColor(*left, c, "_BaseColor", 2.0f);
    ASSERT_NE(left->sharedMaterial(0), nullptr);
    // Comparing pointers proves the renderer left the shared material, which equal colours alone
    // could not show.
    EXPECT_NE(left->sharedMaterial(0), shared.get());
    ExpectColor(left->sharedMaterial(0)->color(), c * 2.0f, "left's copy");
    ExpectColor(right->sharedMaterial(0)->color(), Color::white, "right still shares the original");
    EXPECT_TRUE(left->sharedMaterial(0)->name().ends_with("-generated"));
    // The colour is unchanged by a plain copy, so only the pointer and the white base colour can
    // be checked.
    MaterialUtils::DuplicateMaterial(*right);
    EXPECT_NE(right->sharedMaterial(0), shared.get());
    ExpectColor(right->sharedMaterial(0)->color(), Color::white, "a plain copy");
}

} // namespace
