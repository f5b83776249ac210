#include "app/headless/AutoBot.h"

#include "game/Bonus.h"
#include "game/Door.h"
#include "game/DoorContainer.h"
#include "game/HitTarget.h"
#include "game/Obstacle.h"
#include "game/PlayerController.h"
#include "game/RotateTween.h"
#include "game/Weapon.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/spline/SplinePath.h"
#include "template/InputManager.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"

#include <algorithm>
#include <cmath>

using TamberTemplate::InputManager;
using TamberTemplate::LevelManager;

namespace {

// A drag across the whole screen width moves the runner's asked-for offset this far, and the
// runner fires at a wall once it is this close straight ahead.
constexpr float DRAG_UNITS_PER_SCREEN = PlayerController::DRAG_TO_ROAD;
constexpr float FIRE_RANGE = PlayerController::LOOK_AHEAD;
// Only part of the weapon's damage is counted on: the first bullets are still on their way, and
// the craft touches the wall a little before its centre reaches it.
constexpr float DAMAGE_SHARE = 0.7f;
constexpr float CONTACT_GAP = 0.6f;

// Values of what lies ahead, in levels of the craft: a door an upgrade, a lost level a cost.
constexpr float UPGRADE = 2.0f;
constexpr float LAGGING_STACK = 0.5f;
constexpr float NO_WEAPON = 1.0f;
constexpr float TOP_LEVEL_COINS = 0.6f;
constexpr float BREAKABLE_WALL = 0.3f;
constexpr float CLEARANCE = 0.4f;
constexpr float DOOR_MARGIN = 0.05f;
constexpr float LOST_DRONE_LEVEL = 4.0f;
constexpr float LOST_WEAPON_LEVEL = 2.5f;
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
        if (&t->entity() == &owner) {
            break;
        }
    }
    return nullptr;
}

bool Overlaps(float aMin, float aMax, float bMin, float bMax) {
    return aMin <= bMax && bMin <= aMax;
}

PlayerController* Player() {
    LevelManager* manager = LevelManager::instance.Get();
    return PlayerController::Of(manager);
}

int TopLevel(const Ref<Transform>& parent) {
    return parent ? parent->childCount() - 1 : 0;
}

// The damage per second of the weapon model for `level`, 0 for no weapon.
float DamagePerSecond(const PlayerController& player, int level) {
    const Transform* weapons = player.weaponsParent.Get();
    if (weapons == nullptr || level < 0 || level >= weapons->childCount()) {
        return 0.0f;
    }
    const Weapon* weapon = weapons->GetChild(level)->entity().GetComponent<Weapon>();
    if (weapon == nullptr) {
        return 0.0f;
    }
    return weapon->fireRate() * static_cast<float>(weapon->muzzles().size()) *
           static_cast<float>(weapon->bulletDamage());
}

// Whether a weapon of that damage per second breaks the wall before the craft, `distance` away
// and lined up with it from now on, reaches it.
bool Breaks(const HitTarget& wall, float distance, float dps, float speed) {
    const float seconds = std::max(0.0f, std::min(distance, FIRE_RANGE) - CONTACT_GAP) / speed;
    return static_cast<float>(wall.currentHealth()) <= DAMAGE_SHARE * dps * seconds;
}

} // namespace

void AutoBot::BeforeFrame(World& world) {
    ++frame_;
    LevelManager* manager = LevelManager::instance.Get();
    if (manager != nullptr && manager != surveyed_.Get() && manager->level) {
        // A new play of the level (a restart): the finger starts afresh on it.
        if (fingerDown_) {
            Up(world);
        }
        Survey();
    }
    PlayerController* player = Player();
    if (!Running(player)) {
        return;
    }
    if (!fingerDown_) {
        const Vector2 point{world.screenSize().x * pressX_, PressPoint(world).y};
        if (ReachesInput(world, point)) {
            Down(world, point);
            pressX_ = PRESS_X;
        }
        return;
    }
    // The steering hint slows the game until the next touch: lift the finger and touch again.
    if (world.time().timeScale < 1.0f || world.time().pendingTimeScale < 1.0f) {
        Up(world);
        return;
    }
    if (frame_ % LOOK_FRAMES == 0) {
        if (player->currentVehicle != measuredDrone_ || player->currentWeapon != measuredWeapon_) {
            MeasureCraft(*player);
        }
        Look(*player);
        if (Rethink(*player)) {
            LaneCraft craft;
            craft.x = player->currentRoadX;
            craft.roadClamp = player->roadClamp;
            craft.speed = player->moveSpeed;
            craft.swerveRate = player->swerveSpeed;
            target_ = planner_.Plan(craft, view_);
            plannedView_ = view_;
            planned_ = true;
            plannedFrame_ = frame_;
            plannedSide_ = SideOfTarget(*player);
        }
    }
    Steer(world, *player);
}

void AutoBot::Survey() {
    LevelManager* manager = LevelManager::instance.Get();
    surveyed_ = manager;
    things_.clear();
    planned_ = false;
    LevelContainer* level = manager->level.Get();
    const SplinePath* path = level != nullptr ? level->splineC.Get() : nullptr;
    if (path == nullptr) {
        return;
    }
    Entity& root = level->entity();
    int group = 0;
    std::vector<const Door*> grouped;
    for (DoorContainer* container : root.GetComponentsInChildren<DoorContainer>(true)) {
        for (const DoorContainer::DoorC& entry : container->doors) {
            if (Door* door = entry.door.Get()) {
                AddThing(Kind::Door, *door, *path, group);
                grouped.push_back(door);
            }
        }
        ++group;
    }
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
    // Sorted by their near ends, so a look down the path finds what it can reach without going
    // through the whole course.
    byNearEnd_.clear();
    longest_ = 0.0f;
    for (uint32_t i = 0; i < things_.size(); ++i) {
        byNearEnd_.push_back(i);
        longest_ = std::max(longest_, things_[i].farEnd - things_[i].nearEnd);
    }
    std::stable_sort(byNearEnd_.begin(), byNearEnd_.end(),
                     [this](uint32_t a, uint32_t b) { return things_[a].nearEnd < things_[b].nearEnd; });
    inReach_.reserve(things_.size());
    // A thing shows as at most ITEMS_PER_THING items, and a model's colliders are among those
    // under the model parents: room for the busiest look, plan and measure, made now.
    view_.reserve(things_.size() * ITEMS_PER_THING);
    plannedView_.reserve(things_.size() * ITEMS_PER_THING);
    if (const PlayerController* player = Player()) {
        planner_.Reserve(things_.size() * ITEMS_PER_THING, player->roadClamp);
        size_t colliders = 0;
        for (const Ref<Transform>& models : {player->vehiclesParent, player->weaponsParent}) {
            if (const Transform* parent = models.Get()) {
                colliders += parent->entity().GetComponentsInChildren<Collider>(true).size();
            }
        }
        measured_.reserve(colliders);
    }
}

const std::vector<uint32_t>& AutoBot::InReach(float here) {
    // Whatever may pass the test in Look, in the order of things_: a near end no further than
    // the look ahead reaches, and a far end not yet behind the craft (so a near end at most the
    // longest thing's length before that). A unit more either way, so rounding here never
    // leaves out what Look's own test keeps; that test still decides.
    inReach_.clear();
    const float from = here - halfDepth_ - longest_ - 1.0f;
    const float to = here + LOOK_AHEAD + halfDepth_ + 1.0f;
    auto first = std::lower_bound(byNearEnd_.begin(), byNearEnd_.end(), from,
                                  [this](uint32_t i, float value) { return things_[i].nearEnd < value; });
    for (auto it = first; it != byNearEnd_.end() && things_[*it].nearEnd <= to; ++it) {
        inReach_.push_back(*it);
    }
    std::sort(inReach_.begin(), inReach_.end());
    return inReach_;
}

void AutoBot::AddThing(Kind kind, Component& component, const SplinePath& path, int group) {
    Entity& owner = component.entity();
    std::vector<Collider*> colliders;
    if (kind == Kind::Obstacle) {
        colliders = owner.GetComponentsInChildren<Collider>(true);
    } else if (Collider* own = owner.GetComponent<Collider>()) {
        colliders.push_back(own);
    }
    if (colliders.empty()) {
        return;
    }
    const SplineSample sample = path.Project(owner.transform().position(), 0.0f, 1.0f);
    const Vector3 right = sample.rotation * Vector3::right;
    const Vector3 up = sample.rotation * Vector3::up;
    const Vector3 forward = sample.rotation * Vector3::forward;
    const float along = path.PathLength(0.0f, sample.fraction);
    Thing thing;
    thing.kind = kind;
    thing.component = &component;
    thing.collider = colliders.front();
    thing.along = along;
    thing.group = group;
    for (const Collider* collider : colliders) {
        Vector3 corners[8];
        const int n = Corners(collider->WorldShape(), corners);
        const Transform* spinner = Spinner(*collider, owner);
        float reach = 0.0f;
        for (int i = 0; i < n; ++i) {
            const Vector3 offset = corners[i] - sample.position;
            const float x = Vector3::Dot(offset, right);
            const float y = Vector3::Dot(offset, up);
            const float z = Vector3::Dot(offset, forward);
            thing.nearEnd = std::min(thing.nearEnd, along + z);
            thing.farEnd = std::max(thing.farEnd, along + z);
            thing.xMin = std::min(thing.xMin, x);
            thing.xMax = std::max(thing.xMax, x);
            thing.yMin = std::min(thing.yMin, y);
            thing.yMax = std::max(thing.yMax, y);
            if (spinner != nullptr) {
                Vector3 arm = corners[i] - spinner->position();
                arm = arm - up * Vector3::Dot(arm, up);
                reach = std::max(reach, arm.magnitude());
            }
        }
        if (spinner != nullptr) {
            // A spinning part sweeps the whole disc around its axle.
            const Vector3 axle = spinner->position() - sample.position;
            const float centre = Vector3::Dot(axle, right);
            const float middle = along + Vector3::Dot(axle, forward);
            thing.xMin = std::min(thing.xMin, centre - reach);
            thing.xMax = std::max(thing.xMax, centre + reach);
            thing.nearEnd = std::min(thing.nearEnd, middle - reach);
            thing.farEnd = std::max(thing.farEnd, middle + reach);
        }
    }
    things_.push_back(thing);
}

void AutoBot::MeasureCraft(const PlayerController& player) {
    // In the frame of the model's parent, so the body's roll and its spin on a level change do
    // not swell the measure; the parent's height above the path comes from the runner's frame.
    const Transform& root = player.transform();
    auto measure = [&](const Ref<Transform>& parent, int level, float& yMin, float& yMax) {
        yMin = INFINITY;
        yMax = -INFINITY;
        if (!parent || level < 0 || level >= parent->childCount()) {
            return;
        }
        const Vector3 scale = parent->lossyScale();
        const float height = root.InverseTransformPoint(parent->position()).y;
        parent->GetChild(level)->entity().GetComponentsInChildren<Collider>(true, measured_);
        for (const Collider* collider : measured_) {
            Vector3 corners[8];
            const int n = Corners(collider->WorldShape(), corners);
            for (int i = 0; i < n; ++i) {
                const Vector3 local = Vector3::Scale(scale, parent->InverseTransformPoint(corners[i]));
                halfWidth_ = std::max(halfWidth_, std::fabs(local.x));
                halfDepth_ = std::max(halfDepth_, std::fabs(local.z));
                yMin = std::min(yMin, height + local.y);
                yMax = std::max(yMax, height + local.y);
            }
        }
    };
    measuredDrone_ = player.currentVehicle;
    measuredWeapon_ = player.currentWeapon;
    halfWidth_ = 0.0f;
    halfDepth_ = 0.0f;
    measure(player.vehiclesParent, player.currentVehicle, droneYMin_, droneYMax_);
    measure(player.weaponsParent, player.currentWeapon, weaponYMin_, weaponYMax_);
    if (halfWidth_ <= 0.0f) {
        halfWidth_ = 0.5f;
        halfDepth_ = 0.5f;
    }
}

bool AutoBot::Rethink(const PlayerController& player) const {
    if (!planned_ || frame_ - plannedFrame_ >= REPLAN_FRAMES) {
        return true;
    }
    // Come to the line (or past it): from here the best next move may differ.
    if (plannedSide_ != 0 && SideOfTarget(player) != plannedSide_) {
        return true;
    }
    // The craft's approach changes only the distances; anything else is news.
    auto same = [](const LaneItem& a, const LaneItem& b) {
        return a.xMin == b.xMin && a.xMax == b.xMax && a.value == b.value && a.group == b.group;
    };
    return !std::equal(view_.begin(), view_.end(), plannedView_.begin(), plannedView_.end(), same);
}

int AutoBot::SideOfTarget(const PlayerController& player) const {
    const float off = player.currentRoadX - target_;
    if (std::fabs(off) < ON_LINE) {
        return 0;
    }
    return off > 0.0f ? 1 : -1;
}

void AutoBot::Look(const PlayerController& player) {
    std::vector<LaneItem>& items = view_;
    items.clear();
    const float here = player.movedDist;
    for (uint32_t index : InReach(here)) {
        const Thing& thing = things_[index];
        // The craft touches a thing from when its nose reaches the near end until its tail
        // leaves the far end.
        const float reached = thing.nearEnd - halfDepth_ - here;
        const float left = thing.farEnd + halfDepth_ - here;
        if (left < 0.0f || reached > LOOK_AHEAD || !thing.component) {
            continue;
        }
        const Collider* collider = thing.collider.Get();
        if (collider == nullptr || !collider->enabled() || !collider->entity().activeInHierarchy()) {
            // A passed or sunk door, a burst wall.
            continue;
        }
        const float distance = std::max(reached, 0.0f);
        const float value = Worth(thing, player, distance);
        if (value == 0.0f) {
            continue;
        }
        if (thing.kind == Kind::Door) {
            if (reached < 0.0f) {
                continue;
            }
            // The whole craft inside the door, so it cannot brush the next door of the group.
            float low = thing.xMin + halfWidth_ + DOOR_MARGIN;
            float high = thing.xMax - halfWidth_ - DOOR_MARGIN;
            if (low > high) {
                low = high = (thing.xMin + thing.xMax) * 0.5f;
            }
            items.push_back({distance, low, high, value, thing.group});
            continue;
        }
        // Touching from edge to edge costs in full; the clearance around it only a little, so the
        // craft keeps clear where it can and squeezes through a tight gap where it must.
        const float low = thing.xMin - halfWidth_;
        const float high = thing.xMax + halfWidth_;
        auto blocked = [&](float at, float cost) {
            items.push_back({at, low, high, cost, -1});
            items.push_back({at, low - MARGIN, low - 0.01f, -CLEARANCE, -1});
            items.push_back({at, high + 0.01f, high + MARGIN, -CLEARANCE, -1});
        };
        if (thing.kind == Kind::Wall) {
            // A wall counts where the craft first touches it: there it bursts, shot or not.
            if (reached < 0.0f) {
                continue;
            }
            if (value > 0.0f) {
                // The weapon only fires while the wall is straight ahead of the drone: the craft
                // must keep inside it, and clipping its edge costs as much as an unbroken wall.
                const float core = std::min(MARGIN, (thing.xMax - thing.xMin) * 0.25f);
                const float cost = -WallHitCost(player);
                items.push_back({distance, thing.xMin + core, thing.xMax - core, value, -1});
                items.push_back({distance, low, thing.xMin + core - 0.01f, cost, -1});
                items.push_back({distance, thing.xMax - core + 0.01f, high, cost, -1});
            } else {
                blocked(distance, value);
            }
            continue;
        }
        // An obstacle stays where it is: keep clear of it from end to end.
        blocked(distance, value);
        blocked(left, value);
    }
}

float AutoBot::WallsOpened(const Thing& door, const PlayerController& player) const {
    const float now = player.weapon() != nullptr ? DamagePerSecond(player, player.currentWeapon) : 0.0f;
    const float next = DamagePerSecond(player, std::max(player.currentWeapon + 1, 0));
    float worth = 0.0f;
    // Only the things whose near ends lie from the door to SIGHT past it (a unit more, so
    // rounding leaves none out; the test below decides). Every wall adds the same cost, so the
    // order they come in does not change the sum.
    auto first = std::lower_bound(byNearEnd_.begin(), byNearEnd_.end(), door.along - 1.0f,
                                  [this](uint32_t i, float value) { return things_[i].nearEnd < value; });
    for (auto it = first; it != byNearEnd_.end() && things_[*it].nearEnd <= door.along + SIGHT + 1.0f; ++it) {
        const Thing& thing = things_[*it];
        const float past = thing.nearEnd - door.along;
        const HitTarget* wall =
            thing.kind == Kind::Wall ? static_cast<const HitTarget*>(thing.component.Get()) : nullptr;
        if (wall == nullptr || past < 0.0f || past > SIGHT || !thing.collider || !thing.collider->enabled()) {
            continue;
        }
        if (!Breaks(*wall, FIRE_RANGE, now, player.moveSpeed) &&
            Breaks(*wall, FIRE_RANGE, next, player.moveSpeed)) {
            worth += WallHitCost(player);
        }
    }
    return worth;
}

float AutoBot::WallHitCost(const PlayerController& player) {
    // Flying into a standing wall costs a level of the stronger stack (the weapon on a tie).
    if (player.weapon() != nullptr && player.currentWeapon >= player.currentVehicle) {
        return LOST_WEAPON_LEVEL;
    }
    return player.currentVehicle <= 0 ? LOST_RUN : LOST_DRONE_LEVEL;
}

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
            return UPGRADE + (drone <= weapon ? LAGGING_STACK : 0.0f);
        }
        if (weapon >= TopLevel(player.weaponsParent)) {
            return TOP_LEVEL_COINS;
        }
        return UPGRADE + (weapon < drone ? LAGGING_STACK : 0.0f) + (weapon < 0 ? NO_WEAPON : 0.0f) +
               WallsOpened(thing, player);
    }
    case Kind::Obstacle: {
        float cost = 0.0f;
        if (Overlaps(thing.yMin, thing.yMax, droneYMin_, droneYMax_)) {
            cost += droneLoss;
        }
        if (armed && Overlaps(thing.yMin, thing.yMax, weaponYMin_, weaponYMax_)) {
            cost += LOST_WEAPON_LEVEL;
        }
        return -cost;
    }
    case Kind::Wall: {
        const HitTarget& wall = *static_cast<const HitTarget*>(thing.component.Get());
        const float dps = armed ? DamagePerSecond(player, weapon) : 0.0f;
        return Breaks(wall, distance, dps, player.moveSpeed) ? BREAKABLE_WALL : -WallHitCost(player);
    }
    }
    return 0.0f;
}

void AutoBot::Steer(World& world, const PlayerController& player) {
    const float width = world.screenSize().x;
    const float clamp = player.roadClamp;
    const float aim = handicap_ ? handicap_->Aim(world.time().unscaledTime, target_) : target_;
    const float desired = std::clamp(aim + LEAD * (aim - player.currentRoadX), -clamp, clamp);
    // Finger travel not yet read by a physics step still moves the asked-for offset.
    const InputManager* input = InputManager::instance.Get();
    const float consumed = input != nullptr ? input->lastPointView.x * width : finger_.x;
    const float predicted =
        std::clamp(player.inputRoadX + DRAG_UNITS_PER_SCREEN * (finger_.x - consumed) / width, -clamp, clamp);
    const float move = (desired - predicted) * width / DRAG_UNITS_PER_SCREEN;
    if (std::fabs(move) < 0.5f) {
        return;
    }
    const float x = std::clamp(finger_.x + move, EDGE_PIXELS, width - EDGE_PIXELS);
    if (std::fabs(x - finger_.x) >= 0.5f) {
        MoveTo(world, {x, finger_.y});
        return;
    }
    // Out of room at the edge: lift, and press again on the other side to drag on from there.
    Up(world);
    pressX_ = move > 0.0f ? REPRESS_SIDE : 1.0f - REPRESS_SIDE;
}
