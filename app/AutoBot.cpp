/*
 * Plays a level by itself by pressing and dragging a simulated finger on the screen. Once per
 * level manager, the doors, obstacles and walls are measured against the level's spline and stored
 * as ranges across the road. Every few frames the craft is measured too, the stored things ahead
 * become lane items with a worth, and the planner picks a road offset from them. In the frames
 * between, steering keeps turning that offset into finger travel. Positions are those of the
 * survey, while collider state, wall health and the player's levels are read afresh for each plan.
 */
#include "app/AutoBot.h"

#include "game/Bonus.h"
#include "game/Door.h"
#include "game/DoorContainer.h"
#include "game/HitTarget.h"
#include "game/LevelContainer.h"
#include "game/Obstacle.h"
#include "game/PlayerController.h"
#include "game/RotateTween.h"
#include "game/Weapon.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/spline/SplinePath.h"
#include "template/InputManager.h"
#include "template/LevelManager.h"

#include <algorithm>
#include <cmath>

using TamberTemplate::InputManager;
using TamberTemplate::LevelManager;

namespace {

// A drag across the whole screen width moves the runner's asked-for offset this far.
constexpr float DRAG_UNITS_PER_SCREEN = 7.0f;
// The runner fires at a wall once it is this close straight ahead.
constexpr float FIRE_RANGE = 15.0f;
// Only part of the weapon's damage is counted on: the first bullets are still on their way, and
// the craft touches the wall a little before its centre reaches it.
constexpr float DAMAGE_SHARE = 0.7f;
constexpr float CONTACT_GAP = 0.6f;

// Values of what lies ahead, in levels of the craft: a door an upgrade, a lost level a cost.
constexpr float UPGRADE = 2.0f;
// Goes to a door for the stack that is behind, so such a door counts 2.5 and the other kind 2.
constexpr float LAGGING_STACK = 0.5f;
// Comes on top of the two values above: with drone level 0 and weapon index -1, a weapon door is
// worth 2 + 0.5 + 1 = 3.5.
constexpr float NO_WEAPON = 1.0f;
constexpr float TOP_LEVEL_COINS = 0.6f;
// The sign matters as much as the size: Look splits a wall into core and edges when its worth is
// positive.
constexpr float BREAKABLE_WALL = 0.3f;
constexpr float LOST_DRONE_LEVEL = 4.0f;
constexpr float LOST_WEAPON_LEVEL = 2.5f;
// Outweighs fifty plain upgrades, so doors hardly make up for ending the run.
constexpr float LOST_RUN = 100.0f;

// The corners of a collider's shape (a sphere gives its six extreme points).
int Corners(const ColliderShape& shape, Vector3 out[8]) {
    if (shape.kind == ColliderShape::Kind::Sphere) {
        const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
        for (int i = 0; i < 3; ++i) {
            out[2 * i] = shape.center + axes[i] * shape.radius;
            out[2 * i + 1] = shape.center - axes[i] * shape.radius;
        }
        return 6;
    }
    // Each corner is the centre plus or minus the half extents along the box's own axes, so a
    // turned box gives its true corners.
    int n = 0;
    for (int x = -1; x <= 1; x += 2) {
        for (int y = -1; y <= 1; y += 2) {
            for (int z = -1; z <= 1; z += 2) {
                out[n++] = shape.center + shape.axes[0] * (shape.halfExtents.x * static_cast<float>(x)) +
                           shape.axes[1] * (shape.halfExtents.y * static_cast<float>(y)) +
                           shape.axes[2] * (shape.halfExtents.z * static_cast<float>(z));
            }
        }
    }
    return n;
}

// The spinning part between a collider and the object it belongs to, or null.
const Transform* Spinner(const Collider& collider, const Entity& owner) {
    for (const Transform* t = &collider.entity().transform(); t != nullptr; t = t->parent()) {
        if (t->entity().GetComponent<RotateTween>() != nullptr) {
            return t;
        }
        // Tested after the RotateTween check, so the owner itself may be the spinner but nothing
        // above it is looked at.
        if (&t->entity() == &owner) {
            break;
        }
    }
    return nullptr;
}

// Touching ends count as overlap. A range left at +infinity to -infinity, as MeasureCraft leaves a
// missing stack, overlaps no finite range.
bool Overlaps(float aMin, float aMax, float bMin, float bMax) {
    return aMin <= bMax && bMin <= aMax;
}

PlayerController* Player() {
    LevelManager* manager = LevelManager::instance.Get();
    return manager != nullptr ? manager->player.Get() : nullptr;
}

// Levels are child indices, so five children give a top level of 4. A missing parent gives 0.
int TopLevel(const Ref<Transform>& parent) {
    return parent ? parent->childCount() - 1 : 0;
}

// The active weapon's damage per second, 0 without a weapon.
float DamagePerSecond(const PlayerController& player) {
    const Weapon* weapon = player.weapon();
    if (weapon == nullptr) {
        return 0.0f;
    }
    // For example, a rate of 4 with 2 muzzles and 3 damage per bullet gives 24.
    return weapon->fireRate() * static_cast<float>(weapon->muzzles().size()) *
           static_cast<float>(weapon->bulletDamage());
}

} // namespace

// Each path through here does at most one of pressing, lifting and moving the finger, so a press
// and the first drag after it fall in different frames.
void AutoBot::BeforeFrame(World& world) {
    ++frame_;
    LevelManager* manager = LevelManager::instance.Get();
    // Comparing managers rather than a flag makes a newly created manager trigger a new survey.
    // The survey waits until the manager has its level.
    if (manager != nullptr && manager != surveyed_.Get() && manager->level) {
        Survey(world);
    }
    PlayerController* player = Player();
    if (player == nullptr || !Running(world)) {
        return;
    }
    if (!fingerDown_) {
        const Vector2 point = PressPoint(world);
        if (ReachesInput(world, point)) {
            Down(world, point);
            // Aims at where the craft already is, so a new touch asks for no swerve before the
            // next plan.
            target_ = player->currentRoadX;
        }
        return;
    }
    // The steering hint slows the game until the next touch: lift the finger and touch again.
    if (world.time().timeScale < 1.0f || world.time().pendingTimeScale < 1.0f) {
        Up(world);
        return;
    }
    if (frame_ % PLAN_FRAMES == 0) {
        // Has to come before Look, which reads the half width and height ranges set here.
        MeasureCraft(*player);
        LaneCraft craft;
        craft.x = player->currentRoadX;
        craft.roadClamp = player->roadClamp;
        craft.speed = player->moveSpeed;
        craft.swerveRate = player->swerveSpeed;
        target_ = planner_.Plan(craft, Look(*player));
    }
    Steer(world, *player);
}

void AutoBot::Survey(World&) {
    LevelManager* manager = LevelManager::instance.Get();
    // Marked as done before the path is checked, so a level without a spline is not surveyed again
    // each frame.
    surveyed_ = manager;
    things_.clear();
    LevelContainer* level = manager->level.Get();
    const SplinePath* path = level != nullptr ? level->splineC.Get() : nullptr;
    if (path == nullptr) {
        return;
    }
    Entity& root = level->entity();
    int group = 0;
    std::vector<const Door*> grouped;
    // Doors of one container share a group number and each lone door gets its own. Two containers
    // take 0 and 1, and lone doors go on from 2. Obstacles and walls carry -1.
    for (DoorContainer* container : root.GetComponentsInChildren<DoorContainer>(true)) {
        for (const DoorContainer::DoorC& entry : container->doors) {
            if (Door* door = entry.door.Get()) {
                AddThing(Kind::Door, *door, *path, group);
                grouped.push_back(door);
            }
        }
        ++group;
    }
    // This search also finds the doors inside containers, which must not be added a second time
    // under another group.
    for (Door* door : root.GetComponentsInChildren<Door>(true)) {
        if (std::find(grouped.begin(), grouped.end(), door) == grouped.end()) {
            AddThing(Kind::Door, *door, *path, group++);
        }
    }
    for (Obstacle* obstacle : root.GetComponentsInChildren<Obstacle>(true)) {
        AddThing(Kind::Obstacle, *obstacle, *path, -1);
    }
    for (HitTarget* wall : root.GetComponentsInChildren<HitTarget>(true)) {
        // Bonus walls stand beyond the finish, where there is no steering.
        if (wall->GetComponentInParent<Bonus>() == nullptr) {
            AddThing(Kind::Wall, *wall, *path, -1);
        }
    }
}

void AutoBot::AddThing(Kind kind, Component& component, const SplinePath& path, int group) {
    Entity& owner = component.entity();
    std::vector<Collider*> colliders;
    // An obstacle is as wide as all its child colliders together. Doors and walls count just the
    // collider on their own entity.
    if (kind == Kind::Obstacle) {
        colliders = owner.GetComponentsInChildren<Collider>(true);
    } else if (Collider* own = owner.GetComponent<Collider>()) {
        colliders.push_back(own);
    }
    if (colliders.empty()) {
        return;
    }
    // The nearest path point gives the frame to measure in: x runs across the road, y upwards, and
    // the path length up to that point is the thing's place along the level.
    const SplineSample sample = path.Project(owner.transform().position(), 0.0f, 1.0f);
    const Vector3 right = sample.rotation * Vector3::right;
    const Vector3 up = sample.rotation * Vector3::up;
    Thing thing{kind,     &component, colliders.front(), path.PathLength(0.0f, sample.fraction),
                INFINITY, -INFINITY,  INFINITY,          -INFINITY,
                group};
    for (const Collider* collider : colliders) {
        Vector3 corners[8];
        const int n = Corners(collider->WorldShape(), corners);
        const Transform* spinner = Spinner(*collider, owner);
        float reach = 0.0f;
        for (int i = 0; i < n; ++i) {
            const Vector3 offset = corners[i] - sample.position;
            const float x = Vector3::Dot(offset, right);
            const float y = Vector3::Dot(offset, up);
            thing.xMin = std::min(thing.xMin, x);
            thing.xMax = std::max(thing.xMax, x);
            thing.yMin = std::min(thing.yMin, y);
            thing.yMax = std::max(thing.yMax, y);
            if (spinner != nullptr) {
                Vector3 arm = corners[i] - spinner->position();
                // Drops the height so that the reach is measured flat: an arm of (3, 1, 4) with up
                // as (0, 1, 0) becomes (3, 0, 4), a reach of 5.
                arm = arm - up * Vector3::Dot(arm, up);
                reach = std::max(reach, arm.magnitude());
            }
        }
        if (spinner != nullptr) {
            // A spinning part sweeps the whole disc around its axle.
            const float centre = Vector3::Dot(spinner->position() - sample.position, right);
            thing.xMin = std::min(thing.xMin, centre - reach);
            thing.xMax = std::max(thing.xMax, centre + reach);
        }
    }
    things_.push_back(thing);
}

void AutoBot::MeasureCraft(const PlayerController& player) {
    const Transform& root = player.transform();
    const Vector3 right = root.right();
    const Vector3 up = root.up();
    // The root stays on the road's middle line and the craft sits currentRoadX to its right, so
    // widths are taken from this shifted point.
    const Vector3 body = root.position() + right * player.currentRoadX;
    auto measure = [&](const Ref<Transform>& parent, int level, float& yMin, float& yMax) {
        yMin = INFINITY;
        yMax = -INFINITY;
        // A level out of range, such as weapon -1, leaves the inverted infinite range, which makes
        // Overlaps answer false.
        if (!parent || level < 0 || level >= parent->childCount()) {
            return;
        }
        for (const Collider* collider :
             parent->GetChild(level)->entity().GetComponentsInChildren<Collider>(true)) {
            Vector3 corners[8];
            const int n = Corners(collider->WorldShape(), corners);
            for (int i = 0; i < n; ++i) {
                const Vector3 offset = corners[i] - body;
                halfWidth_ = std::max(halfWidth_, std::fabs(Vector3::Dot(offset, right)));
                yMin = std::min(yMin, Vector3::Dot(offset, up) + Vector3::Dot(body - root.position(), up));
                yMax = std::max(yMax, Vector3::Dot(offset, up) + Vector3::Dot(body - root.position(), up));
            }
        }
    };
    // Both calls below widen the same field, so it is cleared once and ends as the half width of
    // the wider of drone and weapon.
    halfWidth_ = 0.0f;
    measure(player.vehiclesParent, player.currentVehicle, droneYMin_, droneYMax_);
    measure(player.weaponsParent, player.currentWeapon, weaponYMin_, weaponYMax_);
    if (halfWidth_ <= 0.0f) {
        halfWidth_ = 0.5f;
    }
}

std::vector<LaneItem> AutoBot::Look(const PlayerController& player) const {
    std::vector<LaneItem> items;
    const float here = player.movedDist;
    for (const Thing& thing : things_) {
        const float distance = thing.along - here;
        // Skips what is already behind, what is too far off and what no longer exists.
        if (distance < 0.0f || distance > LOOK_AHEAD || !thing.component) {
            continue;
        }
        const Collider* collider = thing.collider.Get();
        if (collider == nullptr || !collider->enabled() || !collider->entity().activeInHierarchy()) {
            // A passed or sunk door, a burst wall.
            continue;
        }
        const float value = Worth(thing, player, distance);
        // An obstacle that passes clear of both drone and weapon costs nothing and needs no lane
        // item.
        if (value == 0.0f) {
            continue;
        }
        if (thing.kind == Kind::Door) {
            // Doors shrink by the margin so the craft's centre goes well inside. If nothing is
            // left, the middle is used: with a margin of 0.3, a door from 1 to 1.4 gives 1.3 and
            // 1.1, so both become 1.2.
            float low = thing.xMin + MARGIN;
            float high = thing.xMax - MARGIN;
            if (low > high) {
                low = high = (thing.xMin + thing.xMax) * 0.5f;
            }
            items.push_back({distance, low, high, value, thing.group});
            continue;
        }
        // The planner gets offsets of the craft's centre, so the half width is added to the thing.
        // An obstacle from -1 to 1 with half width 0.5 and margin 0.2 blocks -1.7 to 1.7.
        const float low = thing.xMin - halfWidth_ - MARGIN;
        const float high = thing.xMax + halfWidth_ + MARGIN;
        if (thing.kind == Kind::Wall && value > 0.0f) {
            // The weapon only fires while the wall is straight ahead of the drone: the craft must
            // keep inside it, and clipping its edge costs as much as an unbroken wall.
            const float core = std::min(MARGIN, (thing.xMax - thing.xMin) * 0.25f);
            const float cost = -WallHitCost(player);
            items.push_back({distance, thing.xMin + core, thing.xMax - core, value, -1});
            // The 0.01 keeps the edge ranges from sharing an offset with the core, where gain and
            // cost would both apply.
            items.push_back({distance, low, thing.xMin + core - 0.01f, cost, -1});
            items.push_back({distance, thing.xMax - core + 0.01f, high, cost, -1});
            continue;
        }
        items.push_back({distance, low, high, value, -1});
    }
    return items;
}

float AutoBot::WallHitCost(const PlayerController& player) {
    // Flying into a standing wall costs a level of the stronger stack (the weapon on a tie).
    if (player.weapon() != nullptr && player.currentWeapon >= player.currentVehicle) {
        // Weapon 2 with drone 2 costs 2.5, while weapon 2 with drone 3 falls through to the
        // drone's cost of 4.
        return LOST_WEAPON_LEVEL;
    }
    return player.currentVehicle <= 0 ? LOST_RUN : LOST_DRONE_LEVEL;
}

// Gives a signed worth in craft levels: gains are positive, costs negative, and 0 means the thing
// can be ignored.
float AutoBot::Worth(const Thing& thing, const PlayerController& player, float distance) const {
    const int drone = player.currentVehicle;
    const int weapon = player.currentWeapon;
    const bool armed = player.weapon() != nullptr;
    // What losing a level costs: the drone's last level is the whole run.
    const float droneLoss = drone <= 0 ? LOST_RUN : LOST_DRONE_LEVEL;
    switch (thing.kind) {
    case Kind::Door: {
        const Door* door = static_cast<const Door*>(thing.component.Get());
        if (door->doorType == BaseStack::StackType::Drone) {
            if (drone >= TopLevel(player.vehiclesParent)) {
                return TOP_LEVEL_COINS;
            }
            // A tie counts as the drone lagging, while the weapon test below is strict, so the
            // extra goes to one kind of door at a time.
            return UPGRADE + (drone <= weapon ? LAGGING_STACK : 0.0f);
        }
        if (weapon >= TopLevel(player.weaponsParent)) {
            return TOP_LEVEL_COINS;
        }
        return UPGRADE + (weapon < drone ? LAGGING_STACK : 0.0f) + (weapon < 0 ? NO_WEAPON : 0.0f);
    }
    case Kind::Obstacle: {
        float cost = 0.0f;
        // The costs add up: an obstacle tall enough for both parts costs 4 + 2.5 = 6.5, or 102.5
        // when the drone is at its last level.
        if (Overlaps(thing.yMin, thing.yMax, droneYMin_, droneYMax_)) {
            cost += droneLoss;
        }
        if (armed && Overlaps(thing.yMin, thing.yMax, weaponYMin_, weaponYMax_)) {
            cost += LOST_WEAPON_LEVEL;
        }
        return -cost;
    }
    case Kind::Wall: {
        const HitTarget* wall = static_cast<const HitTarget*>(thing.component.Get());
        // At distance 30 and speed 6 the firing time is (15 - 0.6) / 6 = 2.4 s. With 24 damage per
        // second, 0.7 * 24 * 2.4 = 40.32 is counted on, so a wall with 40 health is breakable and
        // one with 41 is not.
        const float seconds = std::max(0.0f, std::min(distance, FIRE_RANGE) - CONTACT_GAP) / player.moveSpeed;
        const float damage = DAMAGE_SHARE * DamagePerSecond(player) * seconds;
        return static_cast<float>(wall->currentHealth()) <= damage ? BREAKABLE_WALL : -WallHitCost(player);
    }
    }
    return 0.0f;
}

void AutoBot::Steer(World& world, const PlayerController& player) {
    const float width = world.screenSize().x;
    const float clamp = player.roadClamp;
    // Aims past the target by a share of the gap still open, which shrinks to nothing on arrival.
    // With a lead of 0.5, target 2 and position 1 ask for 2.5. The clamp needs a roadClamp that is
    // not negative.
    const float desired = std::clamp(target_ + LEAD * (target_ - player.currentRoadX), -clamp, clamp);
    // Finger travel not yet read by a physics step still moves the asked-for offset.
    const InputManager* input = InputManager::instance.Get();
    const float consumed = input != nullptr ? input->lastPointView.x * width : finger_.x;
    // Without this, the same travel would be asked for again each frame until physics reads it. On
    // a 1000 pixel screen, 100 unread pixels already count as 0.7 units.
    const float predicted =
        std::clamp(player.inputRoadX + DRAG_UNITS_PER_SCREEN * (finger_.x - consumed) / width, -clamp, clamp);
    // The same scale backwards: 1.4 units still missing on that screen need 200 pixels.
    const float move = (desired - predicted) * width / DRAG_UNITS_PER_SCREEN;
    if (std::fabs(move) < 0.5f) {
        return;
    }
    const float x = finger_.x + move;
    if (x < EDGE_PIXELS || x > width - EDGE_PIXELS) {
        // Out of room: lift and press again near the middle, where the next drag can go on.
        Up(world);
        return;
    }
    MoveTo(world, {x, finger_.y});
}
