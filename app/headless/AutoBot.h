#pragma once
// The `auto` bot: plays a level well, with one finger, from what it can see ahead.
//
// When a level starts it surveys the course once: every door, obstacle and target wall, where
// it stands along the path and which sideways offsets of the craft would touch it (the craft's
// width taken from its models' colliders; a spinning obstacle counts as the whole disc it
// sweeps). While the craft runs, it looks LOOK_AHEAD units down the path and values what it sees
// for the craft as it is now:
// - a door it can still pass is worth an upgrade, more for the stack that lags behind, less once
//   a stack is at its top level (the door then only pays coins);
// - an obstacle costs the level of each stack that would touch it, the whole run when it would
//   take the last drone level;
// - a target wall its weapon can break before reaching it (its health against the weapon's
//   damage per second over the time left) is worth a little; one it cannot break costs a level
//   of the stronger stack, as flying into it does.
// It looks every LOOK_FRAMES frames, and the LanePlanner turns what it sees into a sideways
// offset to steer for. As a person does, it thinks that over only when there is reason to: the
// view has changed (something came into sight or was passed, a wall can now be broken, a level
// was won or lost), the craft has come to the line it was steering for, or REPLAN_FRAMES have
// gone by; closing in on the same things alone moves the best line little.
// The finger moves so that the runner's asked-for offset (7 world units per screen width of drag)
// leads the craft there quickly without overshooting. The finger goes down once the start screen
// has cleared; at a screen edge it is lifted and put down again on the other side to drag on, and
// it taps again when the steering hint slows the game (the hint waits for a touch).

#include "app/headless/Bot.h"
#include "app/headless/BotHandicap.h"
#include "app/headless/LanePlanner.h"
#include "core/Ref.h"
#include "core/Vector3.h"

#include <cmath>
#include <optional>
#include <vector>

class Collider;
class Component;
class PlayerController;
class SplinePath;
namespace TamberTemplate {
class LevelManager;
}

class AutoBot : public Bot {
public:
    AutoBot() = default;
    // A weaker player: the line it chooses reaches the finger late and shaky (see BotHandicap).
    explicit AutoBot(BotHandicap handicap) : handicap_(handicap) {}

    void BeforeFrame(World& world) override;

    // How far down the path the bot looks, world units.
    static constexpr float LOOK_AHEAD = 36.0f;
    // How far past a door the bot looks at the walls a better weapon would break.
    static constexpr float SIGHT = 50.0f;
    // The bot looks ahead every this many frames, and plans again at least every REPLAN_FRAMES.
    static constexpr int LOOK_FRAMES = 3;
    // The most items one thing shows as: an obstacle, blocked where it starts and where it ends,
    // each with a clearance either side.
    static constexpr size_t ITEMS_PER_THING = 6;
    static constexpr int REPLAN_FRAMES = 15;
    // The craft is on the line it steers for once this close to it, world units.
    static constexpr float ON_LINE = 0.05f;
    // The finger leads the craft: the asked-for offset goes this far past the target, in
    // proportion to the distance still to go.
    static constexpr float LEAD = 2.0f;
    // Clearance kept from obstacles and from the edges of doors, world units.
    static constexpr float MARGIN = 0.2f;
    // The finger is lifted and put down again before it gets this close to a screen edge.
    static constexpr float EDGE_PIXELS = 60.0f;
    // Where across the screen (0..1) the finger goes down again to drag on toward the right; the
    // mirror of it toward the left.
    static constexpr float REPRESS_SIDE = 0.15f;

private:
    enum class Kind { Door, Obstacle, Wall };
    struct Thing {
        Kind kind = Kind::Obstacle;
        Ref<Component> component;
        Ref<Collider> collider;
        // Along the path from its start, with its near and far ends, and the sideways span it
        // covers there.
        float along = 0.0f;
        float nearEnd = INFINITY;
        float farEnd = -INFINITY;
        float xMin = INFINITY;
        float xMax = -INFINITY;
        // The heights it covers, in the craft's frame (above the path).
        float yMin = INFINITY;
        float yMax = -INFINITY;
        // The door container a door belongs to (one door of a group can be passed), or -1.
        int group = -1;
    };

    void Survey();
    // The indices of the things that may lie within the look ahead from `here`, in order.
    const std::vector<uint32_t>& InReach(float here);
    void AddThing(Kind kind, Component& component, const SplinePath& path, int group);
    // The craft's sideways half width and half length, and the heights its drone and weapon
    // cover.
    void MeasureCraft(const PlayerController& player);
    // Fills view_ with what lies ahead.
    void Look(const PlayerController& player);
    // Whether there is reason to plan again (see above).
    bool Rethink(const PlayerController& player) const;
    // Which side of target_ the craft is on: -1 left of it, 1 right, 0 on the line.
    int SideOfTarget(const PlayerController& player) const;
    float Worth(const Thing& thing, const PlayerController& player, float distance) const;
    static float WallHitCost(const PlayerController& player);
    // What a weapon door is worth beyond the level: the walls within SIGHT past it that the
    // weapon cannot break now and could one level up.
    float WallsOpened(const Thing& door, const PlayerController& player) const;
    void Steer(World& world, const PlayerController& player);

    Ref<TamberTemplate::LevelManager> surveyed_;
    std::vector<Thing> things_;
    // things_ by near end, the longest thing's length, and the things a look may reach.
    std::vector<uint32_t> byNearEnd_;
    float longest_ = 0.0f;
    std::vector<uint32_t> inReach_;
    LanePlanner planner_;
    // What the bot sees now and what it saw when it last planned; both keep their memory, so
    // looking allocates nothing once the busiest view has been seen.
    std::vector<LaneItem> view_;
    std::vector<LaneItem> plannedView_;
    // The colliders of the models measured, kept for the next measure.
    std::vector<Collider*> measured_;
    float target_ = 0.0f;
    int frame_ = 0;
    // When the bot last planned (none yet on a new play), and the side of its line the craft
    // was on then.
    bool planned_ = false;
    int plannedFrame_ = 0;
    int plannedSide_ = 0;
    // The craft's size is measured again when its levels change.
    int measuredDrone_ = -2;
    int measuredWeapon_ = -2;
    float halfWidth_ = 0.5f;
    float halfDepth_ = 0.5f;
    float droneYMin_ = 0.0f;
    float droneYMax_ = 0.0f;
    float weaponYMin_ = 0.0f;
    float weaponYMax_ = 0.0f;
    // Across the screen (0..1) where the finger goes down next.
    float pressX_ = PRESS_X;
    std::optional<BotHandicap> handicap_;
};
