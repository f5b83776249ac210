#pragma once
// A desktop front end around a small world built in code: a screen-space canvas covered by an
// invisible touch area whose recorder notes every pointer-down and pointer-up it is handed, in
// logical pixels. The window is 540 x 960 for the 1080 x 1920 logical screen (scale 1/2, no
// bars), and every frame steps a fixed 1/60 s, so tests read results from the game, not from
// timing.

#include "app/desktop/DesktopApp.h"
#include "app/frame/GameWorldOptions.h"
#include "app/headless/GameSession.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/NonDrawingGraphic.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct PointerRecord {
    bool down;
    Vector2 position;
};

class PointerRecorder : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    void OnPointerDown(PointerEventData& data) override { records.push_back({true, data.position}); }
    void OnPointerUp(PointerEventData& data) override { records.push_back({false, data.position}); }

    std::vector<PointerRecord> records;
};

// Hangs a full-screen touch area with a recorder on a new canvas.
inline PointerRecorder& AddTouchArea(World& world) {
    Entity& canvas = world.CreateEntity("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Entity& area = world.CreateEntity("TouchArea", &canvas);
    RectTransform& rect = area.AddComponent<RectTransform>();
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetSizeDelta(Vector2::zero);
    area.AddComponent<NonDrawingGraphic>();
    return area.AddComponent<PointerRecorder>();
}

struct DesktopTest : testing::Test {
    // `videoDriver` empty lets SDL pick (the X server the test started).
    void OpenApp(const std::string& videoDriver = "offscreen", bool startScene = false,
                 const std::string& contentRoot = DRONERUN_CONTENT_DIR) {
        auto session = std::make_unique<GameSession>(DesktopWorldOptions(contentRoot));
        if (!startScene) {
            recorder = &AddTouchArea(session->world());
        }
        DesktopApp::Options options;
        options.windowSize = Vector2(540.0f, 960.0f);
        options.audio = false;
        options.startScene = startScene;
        options.videoDriver = videoDriver;
        app = std::make_unique<DesktopApp>(std::move(session), options);
        std::string reason;
        std::ostringstream err;
        ASSERT_EQ(app->Open(err, reason), DesktopApp::OpenResult::Opened) << reason << err.str();
        app->SetFixedFrameTime(1.0f / 60.0f);
    }

    World& world() { return app->session().world(); }
    PointerEventData& pointer() { return world().System<EventSystem>().pointer(); }

    // Runs frames until `done` holds, at most `limit` of them; false if it never did.
    template <class F> bool RunUntil(F&& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            if (!app->RunFrame()) {
                return false;
            }
        }
        return done();
    }

    std::unique_ptr<DesktopApp> app;
    PointerRecorder* recorder = nullptr;
};
