#pragma once
// A headless world with one screen-space canvas (1080 x 1920) and helpers to hang UI elements
// on it.

#include "WorldFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

struct RectSpec {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 anchoredPosition;
    float scale = 1.0f;
};

struct UiTest : WorldTest {
    UiTest() {
        canvasEntity = &world.CreateEntity("Canvas");
        canvasEntity->AddComponent<RectTransform>();
        canvas = &canvasEntity->AddComponent<Canvas>();
    }

    RectTransform& Element(const std::string& name, const RectSpec& desc, Entity* parent = nullptr) {
        Entity& e = world.CreateEntity(name, parent != nullptr ? parent : canvasEntity);
        RectTransform& rect = e.AddComponent<RectTransform>();
        rect.SetAnchors(desc.anchorMin, desc.anchorMax);
        rect.SetPivot(desc.pivot);
        rect.SetSizeDelta(desc.sizeDelta);
        rect.SetAnchoredPosition(desc.anchoredPosition);
        e.transform().SetLocalScale(Vector3::one * desc.scale);
        return rect;
    }

    // A centred rect of the given size whose centre sits at a canvas point.
    RectTransform& Box(const std::string& name, Vector2 centre, Vector2 size, Entity* parent = nullptr) {
        RectSpec desc;
        desc.anchorMin = desc.anchorMax = Vector2::zero;
        desc.sizeDelta = size;
        desc.anchoredPosition = centre;
        return Element(name, desc, parent);
    }

    Entity* canvasEntity = nullptr;
    Canvas* canvas = nullptr;
};
