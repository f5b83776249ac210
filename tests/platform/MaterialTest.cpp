/*
 * Checks how mesh renderers share, copy and override materials, and how material files are loaded
 * through Content. The renderer tests hand const materials to one or more renderers: asking for
 * material() makes copies that belong to that renderer, sharedMaterial() shows what it draws with
 * now, and property blocks change the resolved values without a copy. The asset tests write small
 * files into a temporary folder, load them by a path without extension, and read the result or the
 * error text.
 */
#include "platform/render/Material.h"

#include "TempContent.h"
#include "WorldFixture.h"
#include "platform/content/Content.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

namespace {

class MaterialTest : public ::testing::Test, public WorldTest {
protected:
    MeshRenderer& Renderer(const std::string& name, std::vector<std::shared_ptr<const Material>> materials) {
        MeshRenderer& r = world.CreateEntity(name).AddComponent<MeshRenderer>();
        r.SetSharedMaterials(std::move(materials));
        return r;
    }
};

TEST_F(MaterialTest, OwnMaterialsArePerRenderer) {
    auto shared = std::make_shared<const Material>("Frame");
    MeshRenderer& a = Renderer("a", {shared});
    MeshRenderer& b = Renderer("b", {shared});
    EXPECT_EQ(a.sharedMaterial(), shared.get());

    a.material()->SetColor("_BaseColor", Color::red);
    EXPECT_EQ(a.sharedMaterial()->GetColor("_BaseColor"), Color::red) << "a now draws its copy";
    EXPECT_EQ(b.sharedMaterial()->GetColor("_BaseColor"), Color::white);
    EXPECT_EQ(shared->GetColor("_BaseColor"), Color::white) << "the shared material is untouched";

    b.material()->SetFloat("_Alpha", 0.5f);
    EXPECT_EQ(b.material()->GetColor("_BaseColor"), Color::white)
        << "b's copy starts from the shared material";
    EXPECT_EQ(a.material()->GetFloat("_Alpha"), 0.0f);
    EXPECT_NE(a.material(), b.material());
    EXPECT_EQ(a.material(), a.material()) << "asked again, the same copy";
    // The name is carried over from the shared material, so it cannot tell the two apart, but the
    // id can.
    EXPECT_EQ(a.material()->name(), "Frame");
    EXPECT_NE(a.material()->id(), shared->id()) << "a copy has an identity of its own";
}

TEST_F(MaterialTest, FirstRequestCopiesEverySlot) {
    auto body = std::make_shared<const Material>("Body");
    auto crack = std::make_shared<const Material>("Crack");
    MeshRenderer& piece = Renderer("piece", {body, crack});
    MeshRenderer& other = Renderer("other", {body, crack});

    piece.material(1)->SetFloat("_Alpha", 1.0f);
    ASSERT_TRUE(piece.hasOwnMaterials());
    EXPECT_NE(piece.sharedMaterial(0), body.get()) << "slot 0 was copied with slot 1";
    EXPECT_EQ(other.sharedMaterial(1)->GetFloat("_Alpha"), 0.0f);
    // Two materials make slots 0 and 1, so 2 is the first index out of range and gives null rather
    // than a new slot.
    EXPECT_EQ(piece.material(2), nullptr) << "no such slot";

    // The material comes first and the slot second. Slot 0 held a copy of body and now draws crack
    // itself, while slot 1 keeps its own copy of crack.
    piece.SetSharedMaterial(crack, 0);
    EXPECT_EQ(piece.sharedMaterial(0), crack.get()) << "a new shared material replaces that slot's copy";
    EXPECT_EQ(piece.sharedMaterial(1)->GetFloat("_Alpha"), 1.0f) << "the other copy stays";
}

TEST_F(MaterialTest, OverrideBlocksChangeNoMaterial) {
    auto shared = std::make_shared<const Material>("Frame");
    MeshRenderer& a = Renderer("a", {shared});
    MeshRenderer& b = Renderer("b", {shared});

    MaterialPropertyBlock block;
    a.GetPropertyBlock(block);
    block.SetColor("_BaseColor", Color::blue);
    a.SetPropertyBlock(block);
    // The block is read back before it is changed, so that the second write holds both colours.
    a.GetPropertyBlock(block);
    block.SetColor("_EmissionColor", Color::white * 2.0f);
    a.SetPropertyBlock(block);

    EXPECT_FALSE(a.hasOwnMaterials()) << "no copy was made";
    EXPECT_EQ(shared->GetColor("_BaseColor"), Color::white);
    EXPECT_EQ(a.ResolvedColor(0, "_BaseColor"), Color::blue)
        << "the first override survived the second write";
    EXPECT_EQ(a.ResolvedColor(0, "_EmissionColor"), Color::white * 2.0f);
    EXPECT_EQ(b.ResolvedColor(0, "_BaseColor"), Color::white);
    EXPECT_EQ(a.ResolvedFloat(0, "_Alpha"), shared->GetFloat("_Alpha"))
        << "what is not overridden comes through";
}

TEST_F(MaterialTest, TextureOffsetsScrollPerCopy) {
    auto belt = std::make_shared<const Material>("Belt");
    MeshRenderer& a = Renderer("a", {belt});
    MeshRenderer& b = Renderer("b", {belt});
    Material* mat = a.material();
    for (int frame = 0; frame < 3; ++frame) {
        Vector2 offset = mat->GetTextureOffset("_MainTex");
        mat->SetTextureOffset("_MainTex", {offset.x + 0.25f, 0.0f});
    }
    // Each pass reads the offset that the last one wrote, giving 0.25, 0.5 and 0.75. The other
    // renderer has no copy and stays at zero.
    EXPECT_EQ(a.ResolvedTextureOffset(0, "_MainTex"), Vector2(0.75f, 0.0f));
    EXPECT_EQ(b.ResolvedTextureOffset(0, "_MainTex"), Vector2::zero);
    EXPECT_EQ(mat->GetTextureScale("_MainTex"), Vector2::one);
}

class MaterialAssetTest : public ::testing::Test {
protected:
    // Gives null and fills error when the load fails. The cast checks nothing at run time, so the
    // type asked for and the type cast to must stay the same.
    std::shared_ptr<const Material> Load(const std::string& path, std::string& error) {
        return std::static_pointer_cast<const Material>(
            content.LoadAsset(std::type_index(typeid(Material)), path, error));
    }
    // Declared before content, because members are initialised in this order and content needs the
    // folder's root. It also outlives content.
    TempContent files;
    Content content{files.root()};
};

TEST_F(MaterialAssetTest, LoadsPropertiesAndTexturesFromContent) {
    files.WritePng("sprites/belt.png", 1, 1, {10, 20, 30, 255});
    files.Write("materials/belt.json", R"({
        "shader": "Unlit",
        "colors": { "_BaseColor": "#FF8000", "_EmissionColor": [0.5, 0.5, 0.5] },
        "floats": { "_Alpha": 0.25 },
        "textures": { "_MainTex": { "texture": "sprites/belt", "offset": [0.5, 0], "scale": [2, 1] } }
    })");
    std::string error;
    auto m = Load("materials/belt", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->name(), "belt");
    EXPECT_EQ(m->shader(), "Unlit");
    // FF is 255 and gives 1, 80 is 128 and gives 128/255, and 00 gives 0. Alpha is not in the text
    // and becomes 1, as it does for the array of three below.
    EXPECT_EQ(m->GetColor("_BaseColor"), Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(m->GetFloat("_Alpha"), 0.25f);
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0.5f, 0.0f));
    EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(2.0f, 1.0f));
    ASSERT_TRUE(m->GetTexture("_MainTex"));
    EXPECT_EQ(m->GetTexture("_MainTex")->width(), 1);
    EXPECT_EQ(Load("materials/belt", error), m) << "loaded once, shared";
}

TEST_F(MaterialAssetTest, BrokenMaterialFilesNameTheFileAndTheFault) {
    // The last field is text the error must contain beside the file name: for a wrong value, the
    // path to it inside the JSON.
    struct Case {
        const char* name;
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"not-json", "{ \"colors\": ", "not valid JSON"},
        {"unknown-key", R"({"colour": {}})", "/colour"},
        {"bad-colour", R"({"colors": {"_BaseColor": "#12"}})", "/colors/_BaseColor"},
        {"bad-float", R"({"floats": {"_Alpha": "half"}})", "/floats/_Alpha"},
        {"bad-offset", R"({"textures": {"_MainTex": {"offset": [1]}}})", "/textures/_MainTex/offset"},
        {"missing-texture", R"({"textures": {"_MainTex": {"texture": "sprites/none"}}})", "none.png"},
    };
    for (const Case& c : cases) {
        files.Write(std::string("materials/") + c.name + ".json", c.text);
        // A fresh string for each case, so text from an earlier failure cannot satisfy the checks.
        // For bad-float the error must hold both "bad-float.json" and "/floats/_Alpha".
        std::string error;
        EXPECT_FALSE(Load(std::string("materials/") + c.name, error)) << c.name;
        EXPECT_NE(error.find(std::string(c.name) + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(Load("materials/absent", error));
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
}

} // namespace
