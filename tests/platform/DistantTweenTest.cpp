// Tweens beyond the viewer's far plane sleep and catch up when it comes near: a world with a
// viewer must play out bit for bit as one without.
#include "WorldFixture.h"
#include "platform/render/Camera.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    bool operator==(const Pose&) const = default;
};

// A world with a camera, the eye, whose far plane lies 100 ahead.
class EyeScene : public WorldTest {
public:
    static constexpr float FAR_PLANE = 100.0f;
    static constexpr float DT = 1.0f / 60.0f;

    EyeScene() {
        Entity& eye = world.CreateEntity("eye");
        camera_ = &eye.AddComponent<Camera>();
        camera_->SetFarClipPlane(FAR_PLANE);
        eye_ = &eye.transform();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            world.Step(DT);
        }
    }
    void MoveEye(float z) { eye_->SetPosition({0, 0, z}); }
    void TurnEye(float yaw) { eye_->SetRotation(Quaternion::Euler({0, yaw, 0})); }
    int Sleeping() const { return world.GetSystem<TweenManager>()->SleepingCount(); }

protected:
    // Lets the tweens sleep; the world without a viewer steps them all.
    void View(bool withViewer) {
        if (withViewer) {
            Tweens::SetViewer(camera_);
        }
    }

private:
    Camera* camera_ = nullptr;
    Transform* eye_ = nullptr;
};

// Steps a world without a viewer and one with alike.
template <class Scene, class F> void Both(Scene& awake, Scene& viewed, F&& f) {
    f(awake);
    f(viewed);
}

// Decor far down the road and a camera that stays at the start, then drives up to it.
class DistantScene : public EyeScene {
public:
    // Where "passed" (behind the camera) is among the poses.
    static constexpr size_t PASSED_INDEX = 4;

    explicit DistantScene(bool withViewer) {
        Transform& road = world.CreateEntity("road").transform();
        road.SetLocalScale({2, 2, 2});
        Transform& saw = Make("saw", road, {3, 1, 250});
        Tweens::LocalRotate(saw, {0, 0, -360}, 0.5f, RotateMode::FastBeyond360)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
        Transform& pendulum = Make("pendulum", road, {-3, 0, 260});
        Tweens::LocalMoveX(pendulum, 1.5f, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
        Transform& clock = Make("clock", road, {0, 0, 270});
        Tweens::Scale(clock, 1.3f, 0.9f).SetUnscaled().SetLoops(-1, LoopType::Yoyo);
        Transform& arrow = Make("arrow", road, {0, 3, 280});
        Tweens::Sequence()
            .Append(Tweens::MoveY(arrow, -0.3f, 0.7f).SetRelative().SetEase(Ease::OutCubic))
            .Join(Tweens::ScaleY(arrow, 1.6f, 0.7f).SetEase(Ease::OutQuart))
            .Append(Tweens::MoveY(arrow, 0.3f, 1.0f).SetRelative().SetEase(Ease::OutQuart))
            .Join(Tweens::LocalRotate(arrow, {0, 360, 0}, 1.0f, RotateMode::FastBeyond360).SetRelative())
            .SetLoops(-1, LoopType::Restart);
        // Behind the camera, well within its far plane.
        Transform& passed = Make("passed", road, {0, 0, -40});
        Tweens::LocalRotate(passed, {0, 360, 0}, 1.3f, RotateMode::FastBeyond360)
            .SetLoops(-1, LoopType::Yoyo);
        // Never sleeps: its callback might look at anything.
        Transform& watched = Make("watched", road, {0, 0, 290});
        Tweens::LocalMoveY(watched, 2.0f, 1.1f).SetLoops(-1, LoopType::Yoyo).OnUpdate([this] { ++updates; });
        View(withViewer);
    }

    std::vector<Pose> Poses() const {
        std::vector<Pose> out;
        for (const Transform* t : bodies_) {
            out.push_back({t->localPosition(), t->localRotation(), t->localScale()});
        }
        return out;
    }

    int updates = 0;

private:
    Transform& Make(const char* name, Transform& parent, Vector3 local) {
        Transform& t = world.CreateEntity(name, &parent.entity()).transform();
        t.SetLocalPosition(local);
        bodies_.push_back(&t);
        return t;
    }

    std::vector<Transform*> bodies_;
};

// The poses of the bodies but one.
std::vector<Pose> AllBut(std::vector<Pose> poses, size_t skipped) {
    poses.erase(poses.begin() + static_cast<long>(skipped));
    return poses;
}

TEST(DistantTweenTest, SleepersCatchUpBitForBit) {
    DistantScene awake(false);
    DistantScene viewed(true);
    auto both = [&](auto&& f) { Both(awake, viewed, f); };
    both([](DistantScene& s) { s.Frames(200); });
    EXPECT_EQ(viewed.Sleeping(), 5) << "everything but the tween with a callback sleeps";
    EXPECT_EQ(awake.Sleeping(), 0);
    EXPECT_NE(viewed.Poses(), awake.Poses()) << "asleep, they have stood still";

    // Turning round, step by step, brings what lay behind into view.
    both([](DistantScene& s) {
        for (int yaw = 0; yaw <= 180; yaw += 20) {
            s.TurnEye(static_cast<float>(yaw));
            s.Frames(1);
        }
    });
    EXPECT_EQ(viewed.Sleeping(), 4);
    EXPECT_EQ(viewed.Poses()[DistantScene::PASSED_INDEX], awake.Poses()[DistantScene::PASSED_INDEX]);
    both([](DistantScene& s) { s.TurnEye(0.0f); });

    // Slow motion for a while: the scaled and the unscaled clock part.
    both([](DistantScene& s) {
        s.world.time().pendingTimeScale = 0.4f;
        s.Frames(130);
        s.world.time().pendingTimeScale = 1.0f;
        s.Frames(90);
        s.MoveEye(480.0f);
        s.Frames(1);
    });
    EXPECT_EQ(viewed.Sleeping(), 1) << "all in view of the camera now, but what lies far behind it";
    EXPECT_EQ(AllBut(viewed.Poses(), DistantScene::PASSED_INDEX),
              AllBut(awake.Poses(), DistantScene::PASSED_INDEX));
    EXPECT_EQ(viewed.updates, awake.updates);

    // Away again for longer than the log of missed steps holds, then back.
    both([](DistantScene& s) {
        s.MoveEye(-400.0f);
        s.Frames(DistantTweens::LOG_FRAMES + 500);
    });
    EXPECT_EQ(viewed.Sleeping(), 5);
    both([](DistantScene& s) {
        s.MoveEye(500.0f);
        for (int i = 0; i < 30; ++i) {
            s.Frames(1);
        }
    });
    EXPECT_EQ(viewed.Sleeping(), 1);
    EXPECT_EQ(AllBut(viewed.Poses(), DistantScene::PASSED_INDEX),
              AllBut(awake.Poses(), DistantScene::PASSED_INDEX));
}

TEST(DistantTweenTest, ASleeperIsCompletedOrKilledAsIfAwake) {
    DistantScene scene(true);
    scene.Frames(120);
    ASSERT_EQ(scene.Sleeping(), 5);
    Entity* saw = scene.world.Find("road/saw");
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(Tweens::CompleteAll(&saw->transform(), false), 1);
    EXPECT_EQ(scene.Sleeping(), 4);
    Entity* arrow = scene.world.Find("road/arrow");
    scene.world.Destroy(*arrow);
    scene.Frames(1);
    EXPECT_EQ(scene.Sleeping(), 3) << "its sequence dies with what it drives";
    EXPECT_EQ(Tweens::ActiveCount(), 4);
}

// Two tweens move one body along X; the later one, whose callback keeps it awake, wins while
// both run. The earlier one sleeps far away and must go back to its place in the order of
// stepping when it wakes, or it would win instead. The callback can also drop the viewer in the
// middle of a tween phase, waking every sleeper while the phase steps.
class ContestedScene : public EyeScene {
public:
    explicit ContestedScene(bool withViewer) {
        body = &world.CreateEntity("body").transform();
        body->SetLocalPosition({0, 0, 250});
        Tweens::LocalMoveX(*body, 4.0f, 0.7f).SetLoops(-1, LoopType::Yoyo);
        Tweens::LocalMoveY(*body, 2.0f, 0.9f).SetLoops(-1, LoopType::Yoyo);
        Tweens::LocalMoveX(*body, -3.0f, 1.1f).SetLoops(-1, LoopType::Yoyo).OnUpdate([this] {
            if (dropViewer) {
                dropViewer = false;
                // This world's own manager: the Tweens functions reach the newest world's.
                world.GetSystem<TweenManager>()->SetViewer(nullptr);
            }
        });
        View(withViewer);
    }

    Transform* body = nullptr;
    bool dropViewer = false;
};

TEST(DistantTweenTest, AWokenTweenKeepsItsPlaceAndItsTime) {
    ContestedScene awake(false);
    ContestedScene viewed(true);
    auto both = [&](auto&& f) { Both(awake, viewed, f); };
    both([](ContestedScene& s) { s.Frames(100); });
    ASSERT_EQ(viewed.Sleeping(), 2);

    // Woken by the viewer coming near, before the phase steps.
    both([](ContestedScene& s) {
        s.MoveEye(240.0f);
        s.Frames(3);
    });
    EXPECT_EQ(viewed.Sleeping(), 0);
    EXPECT_EQ(viewed.body->localPosition(), awake.body->localPosition());

    // Asleep again, then woken in the middle of a phase by a callback that drops the viewer.
    both([](ContestedScene& s) {
        s.MoveEye(-300.0f);
        s.Frames(77);
    });
    ASSERT_EQ(viewed.Sleeping(), 2);
    both([](ContestedScene& s) {
        s.dropViewer = true;
        s.Frames(1);
    });
    EXPECT_EQ(viewed.Sleeping(), 0);
    both([](ContestedScene& s) { s.Frames(2); });
    EXPECT_EQ(viewed.body->localPosition(), awake.body->localPosition());
}

// The catch-up must equal adding the missed steps one by one, to the bit, whether it may take
// the running totals or not: slow motion, a paused frame, long and huge elapsed times, and a
// step so small or large that sums would round.
TEST(DistantTweensLogTest, CatchingUpAddsTheMissedStepsAsSteppingWould) {
    const std::vector<std::vector<float>> logs = {
        {1.0f / 60.0f, 1.0f / 60.0f, 0.4f / 60.0f, 0.0f, 1.0f / 60.0f, 0.1f},
        {1.0f / 60.0f, 3e-39f, 1.0f / 60.0f},
        {1.0f / 60.0f, 1e30f, 1.0f / 60.0f, 0.25f},
        {1.0f / 60.0f, std::numeric_limits<float>::infinity(), 1.0f / 60.0f},
    };
    for (const std::vector<float>& steps : logs) {
        DistantTweens log;
        for (float step : steps) {
            log.LogFrame(step, step * 0.5f);
        }
        for (double elapsed : {0.0, 0.75, 1.0 / 3.0, 123456.789, 1e9 + 0.1, 3e11, 1e17}) {
            for (uint32_t from = 0; from <= steps.size(); ++from) {
                for (bool unscaled : {false, true}) {
                    double want = elapsed;
                    for (size_t k = from; k < steps.size(); ++k) {
                        want += unscaled ? steps[k] * 0.5f : steps[k];
                    }
                    EXPECT_EQ(log.CatchUp(elapsed, from, unscaled), want)
                        << "elapsed " << elapsed << " from " << from << " unscaled " << unscaled;
                }
            }
        }
    }
}

} // namespace
