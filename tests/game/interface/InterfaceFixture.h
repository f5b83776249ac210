#pragma once
// Headless worlds for the interface tests.
//
// InterfaceTest builds small UIs in code on a 1080 x 1920 screen-space canvas, with the saved
// values (DataManager, GameManager) created first as a scene would, and runs frames of 1/16 s:
// a power of two, so elapsed times add up exactly. Its save file lives in a fresh folder, so a
// test can read what reached the disk.
//
// UiSceneTest loads the example scene tests/game/ui-content/scenes/ui.json from a scratch
// content root that also holds the game's own ui/, sprites/, sounds/ and physics.json.

#include "platform/Entity.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "template/DataManager.h"
#include "template/FlowFixture.h"
#include "template/GameManager.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

constexpr float FRAME = 1.0f / 16.0f;

inline WorldOptions InterfaceWorldOptions(const std::string& savePath, std::filesystem::path root) {
    WorldOptions options;
    options.contentRoot = std::move(root);
    options.savePath = savePath;
    options.platform = PlatformKind::AndroidPlayer;
    options.seed = 1234u;
    options.frameTime = FRAME;
    return options;
}

// Runs whole frames covering `seconds`.
inline void Advance(World& world, float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / FRAME));
    for (int i = 0; i < frames; ++i) {
        world.Step(FRAME);
    }
}

struct RectSpec {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 anchoredPosition;
};

inline RectSpec Stretch() {
    RectSpec desc;
    desc.anchorMin = Vector2::zero;
    desc.anchorMax = Vector2::one;
    desc.sizeDelta = Vector2::zero;
    return desc;
}

// A rect of `size` whose centre sits at a canvas point (anchored at the lower-left corner).
inline RectSpec At(Vector2 centre, Vector2 size = {100.0f, 100.0f}) {
    RectSpec desc;
    desc.anchorMin = desc.anchorMax = Vector2::zero;
    desc.sizeDelta = size;
    desc.anchoredPosition = centre;
    return desc;
}

class InterfaceTest : public ::testing::Test {
protected:
    InterfaceTest() {
        world = std::make_unique<World>(InterfaceWorldOptions(save.savePath(), DRONERUN_CONTENT_DIR));
        Entity& managers = world->CreateEntity("Managers");
        data = &managers.AddComponent<TamberTemplate::DataManager>();
        game = &managers.AddComponent<TamberTemplate::GameManager>();
        canvasEntity = &world->CreateEntity("Canvas");
        canvasEntity->AddComponent<RectTransform>();
        canvasEntity->AddComponent<Canvas>();
    }

    RectTransform& Element(const std::string& name, const RectSpec& desc, Entity* parent = nullptr) {
        Entity& e = world->CreateEntity(name, parent != nullptr ? parent : canvasEntity);
        RectTransform& rect = e.AddComponent<RectTransform>();
        rect.SetAnchors(desc.anchorMin, desc.anchorMax);
        rect.SetPivot(desc.pivot);
        rect.SetSizeDelta(desc.sizeDelta);
        rect.SetAnchoredPosition(desc.anchoredPosition);
        return rect;
    }

    // A full-screen panel object with its canvas group.
    template <class P> P& AddPanel(const std::string& name, Entity* parent = nullptr, bool active = true) {
        RectTransform& rect = Element(name, Stretch(), parent);
        rect.entity().AddComponent<CanvasGroup>();
        P& panel = rect.entity().template AddComponent<P>();
        rect.entity().SetActive(active);
        return panel;
    }

    void Advance(float seconds) { ::Advance(*world, seconds); }
    void Step() { world->Step(FRAME); }

    // What a fresh start of the game would read from the save file now.
    int Saved(const std::string& key, int fallback = -1) const {
        KeyValueStore reader(save.savePath());
        return reader.GetInt(key, fallback);
    }

    SaveFolder save;
    std::unique_ptr<World> world;
    TamberTemplate::DataManager* data = nullptr;
    TamberTemplate::GameManager* game = nullptr;
    Entity* canvasEntity = nullptr;
};

class UiSceneTest : public ::testing::Test {
protected:
    UiSceneTest() {
        root = save.folder() / "content";
        namespace fs = std::filesystem;
        const fs::path game = DRONERUN_CONTENT_DIR;
        const auto options = fs::copy_options::recursive;
        fs::copy(fs::path(DRONERUN_SOURCE_DIR) / "tests/game/ui-content", root, options);
        for (const char* folder : {"ui", "sprites", "sounds"}) {
            fs::copy(game / folder, root / folder, options);
        }
        fs::copy(game / "physics.json", root / "physics.json");
    }

    void Open() {
        world.reset();
        world = std::make_unique<World>(InterfaceWorldOptions(save.savePath(), root));
        ASSERT_TRUE(world->LoadScene("ui")) << "the example scene loads without faults";
    }

    Entity& Find(const std::string& path) const {
        Entity* e = world->Find(path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    template <class T> T& Get(const std::string& path) const {
        T* c = Find(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    // A tap through the UI on the centre of an element.
    void Tap(const std::string& path) {
        Vector3 corners[4];
        Get<RectTransform>(path).GetWorldCorners(corners);
        const Vector3 p = (corners[0] + corners[2]) * 0.5f;
        world->Pointer().Down(p.x, p.y);
        world->Step(FRAME);
        world->Pointer().Up(p.x, p.y);
        world->Step(FRAME);
    }
    void Advance(float seconds) { ::Advance(*world, seconds); }
    int Saved(const std::string& key, int fallback = -1) const {
        KeyValueStore reader(save.savePath());
        return reader.GetInt(key, fallback);
    }

    SaveFolder save;
    std::filesystem::path root;
    std::unique_ptr<World> world;
};
