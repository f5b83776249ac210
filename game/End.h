#pragma once
// The finish line across the road at the end of a level. Before the first frame it numbers the
// bonus walls under `bonusParent` 1, 2, 3 ... in hierarchy order (walls inactive at start are
// skipped and take no number) and hands each its colour: the HSB blend from `bonusStart` toward
// `bonusEnd` at i / n, n being the number of direct children of `bonusParent`. The craft's
// collider (tag "Player") entering it switches its collider off, so it fires once, and sends the
// runner into its finish sequence toward `endPos`. In the level's first frame it also has the game
// panel make the coins of the largest payout the finish can make, the timers and the physics make
// room for what the run schedules and switches on, so neither paying nor upgrading nor bursting
// walls builds anything.
//
// EndAnim (the celebration camera, then GameEnd one second later: the effects under
// `particles` play and the level is won) is not part of the game flow, which ends the level
// through the runner; running both would end the level twice.

#include "core/Color.h"
#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Transform;

class End : public Component {
public:
    Ref<Transform> endPos;
    Ref<Transform> particles;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerContact(Collider& other) override;

    static void Describe(TypeBuilder<End>& t);

private:
    void EndAnim();
    void GameEnd();
    // Coins for the top payout (the top drone and weapon levels times `topMultiplier`, at least
    // 1) and timers for every stack and the finish.
    void ReserveForRun(int topMultiplier);

    static constexpr int FINISH_TIMERS = 2;
    // The runner's body to the marker's side and height, its punch, the root's run to it.
    static constexpr int FINISH_TWEENS = 4;

    int bonusCount_ = 0;
    bool reserved_ = false;

    Ref<Transform> bonusParent;
    Color bonusStart = Color::white;
    Color bonusEnd = Color::white;
};
