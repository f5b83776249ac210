/*
 * Checks a content folder by building its scenes and levels in scratch worlds and then, if asked,
 * letting the auto bot play the levels. The steps of Check depend on their order: the general
 * content check comes first, so later steps can leave out what it has named; the first scene sets
 * the level count that CheckLevels walks; and CheckLevels lists the levels fit to be played.
 * Faults are lines of text added to one shared vector, and a check passes when that vector has not
 * grown. Run prints the result and gives the exit code.
 */
#include "app/headless/Validator.h"

#include "app/headless/BuiltTemplate.h"
#include "app/headless/SimRunner.h"
#include "game/Bonus.h"
#include "game/HitTarget.h"
#include "game/ParticleManager.h"
#include "game/PoolManager.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/DataManager.h"
#include "template/GameManager.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"
#include "template/SoundManager.h"
#include "template/TutorialBase.h"
#include "template/TutorialPanel.h"
#include "template/UIManager.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

using namespace TamberTemplate;

namespace {

// One fixed seed, so that a level's result does not change from check to check because of a
// different seed.
constexpr uint32_t PLAY_SEED = 1;

// Collects the errors the engine logs while the checks build content, so a fault reported
// only on the log is not lost. Warnings and info lines are dropped.
class ErrorLog {
public:
    ErrorLog() {
        // The sink holds a pointer to this object, which is why copying is ruled out below. The
        // sink that was there before is kept and put back by the destructor.
        previous_ = Log::SetSink([this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) {
                errors_.emplace_back(message);
            }
        });
    }
    ~ErrorLog() { Log::SetSink(std::move(previous_)); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // Moves the lines logged so far into `faults`, skipping those already there.
    void MoveTo(std::vector<std::string>& faults) {
        for (std::string& error : errors_) {
            // The search covers lines added by this same loop too, so an error logged twice ends
            // up in the list once.
            if (std::find(faults.begin(), faults.end(), error) == faults.end()) {
                faults.push_back(std::move(error));
            }
        }
        errors_.clear();
    }

private:
    Log::Sink previous_;
    std::vector<std::string> errors_;
};

std::string TypeNameOf(const BuiltTemplate& tree, const BuiltTemplate::Item& item) {
    // The component's type is followed without a test, so the item must come from a tree whose
    // Build succeeded; the checks that use this run only after that.
    return tree.tree().node(item.node).components[static_cast<size_t>(item.index)].type->name;
}

std::string Where(const BuiltTemplate& tree, int node) {
    return tree.file() + ": " + tree.PathOf(node) + ": ";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// An int field as the file gives it, or `fallback` when it does not (or not as a whole number).
int IntField(const TemplateComponent& component, std::string_view field, int fallback) {
    int value = fallback;
    for (const TemplateField& f : component.fields) {
        // A number written as 10.0 is held as floating point, not as an integer, and leaves the
        // fallback in place.
        if (f.info != nullptr && f.info->name == field && f.value != nullptr &&
            f.value->is_number_integer()) {
            value = f.value->get<int>();
        }
    }
    return value;
}

// The enabled trigger collider on `entity` whose layer is `layer`, or null.
Collider* TriggerOnLayer(const Entity& entity, int layer) {
    // Looks at the object itself and not at its children, unlike HasColliderOnLayer, which also
    // does not ask for a trigger.
    std::vector<Collider*> colliders;
    entity.GetComponents(colliders);
    for (Collider* collider : colliders) {
        if (collider->isTrigger && collider->enabled() && entity.layer() == layer) {
            return collider;
        }
    }
    return nullptr;
}

// Whether `entity` or something below it carries an enabled collider on `layer`.
bool HasColliderOnLayer(const Entity& entity, int layer) {
    for (Collider* collider : entity.GetComponentsInChildren<Collider>(true)) {
        if (collider->enabled() && collider->entity().layer() == layer) {
            return true;
        }
    }
    return false;
}

// A creation or start order the game relies on: every `later` component must have a `first`
// component before it in tree order, on an entity active when the scene loads.
struct OrderRule {
    const char* first;
    std::function<bool(const Component&)> isFirst;
    const char* later;
    std::function<bool(const Component&)> isLater;
    // Ends the fault message after a colon, so it is worded as a clause in which "it" means the
    // later component.
    const char* why;
};

template <class T> std::function<bool(const Component&)> Is() {
    // The cast also accepts derived classes, so the rule for TutorialBase covers the tutorials
    // built on it.
    return [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
}

const std::vector<OrderRule>& OrderRules() {
    // Built once, at the first call. A component can be bound by more than one rule: a
    // LevelManager with neither a ParticleManager nor a PoolManager before it gives two faults.
    static const std::vector<OrderRule> rules = {
        {"DataManager", Is<DataManager>(), "GameManager", Is<GameManager>(),
         "it copies the saved level and money from DataManager when it is created"},
        {"DataManager", Is<DataManager>(), "SoundManager", Is<SoundManager>(),
         "it applies the saved sound setting from DataManager when it is created"},
        {"UIManager", Is<UIManager>(), "TutorialPanel", Is<TutorialPanel>(),
         "it reads the canvas size the UIManager stores before the first frame"},
        {"UIManager", Is<UIManager>(), "one-shot tutorial", Is<TutorialBase>(),
         "it reaches the tutorial panel through UIManager.instance when it is created"},
        {"ParticleManager", Is<ParticleManager>(), "LevelManager", Is<LevelManager>(),
         "the level it builds before the first frame already plays particles"},
        {"PoolManager", Is<PoolManager>(), "LevelManager", Is<LevelManager>(),
         "the level it builds before the first frame already takes objects from the pools"},
    };
    return rules;
}

} // namespace

Validator::Validator(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

bool Validator::Check(std::vector<std::string>& faults) {
    // The caller's vector may already hold lines. With 2 on entry, the result is true only if
    // there are still 2 at the end.
    const size_t before = faults.size();
    // Results are set back first, so a second Check on the same object does not add to the counts
    // of the one before.
    scenesChecked_ = 0;
    levelsChecked_ = 0;
    levelsWon_ = 0;
    slowestSpeedUp_ = 0.0;
    // These two values stand unless the game scene's GameManager gives its own whole numbers.
    levelCount_ = 10;
    levelLoopFrom_ = 3;
    playableLevels_.clear();
    {
        // The sink lasts for this block only. It is gone before the levels are played, since
        // SimRunner hands over the errors logged during play as faults of its own.
        ErrorLog log;
        WorldOptions options;
        options.contentRoot = root_;
        // Keeps the save in memory, so building content does not touch a player's save on disk.
        options.savePath = ":memory:";
        World scratch(options);
        Content& content = scratch.content();
        content.CheckAll(faults);
        CheckImages(content, faults);
        const int sceneCount = content.SceneCount();
        if (sceneCount == 0 &&
            std::none_of(faults.begin() + static_cast<long>(before), faults.end(),
                         [](const std::string& f) { return f.starts_with("scenes/index.json"); })) {
            faults.push_back(
                "scenes/index.json: /scenes: no scenes are listed; the first one is the game scene");
        }
        for (int i = 0; i < sceneCount; ++i) {
            CheckScene(content.SceneNameAt(i), i, faults);
        }
        // Has to come after the loop over the scenes, because scene 0 sets the level count used
        // here.
        CheckLevels(faults);
        // Taken over last, when the building is done, so that a logged error with the same text as
        // a fault found directly is dropped.
        log.MoveTo(faults);
    }
    if (playLevels_) {
        // Holds only the levels in which CheckLevels found nothing wrong, so a broken level is not
        // reported a second time as one the bot could not win.
        for (int index : playableLevels_) {
            PlayLevel(index, "levels/level-" + std::to_string(index) + ".json", faults);
        }
    }
    return faults.size() == before;
}

std::vector<std::string> Validator::FilesUnder(std::string_view folder, std::string_view extension) const {
    std::vector<std::string> files;
    std::error_code ec;
    const std::filesystem::path start = root_ / folder;
    // A folder that does not exist gives an empty list, not a fault. The error_code overloads keep
    // file system errors from being thrown.
    if (!std::filesystem::is_directory(start, ec)) {
        return files;
    }
    for (std::filesystem::recursive_directory_iterator it(start, ec), end; !ec && it != end;
         it.increment(ec)) {
        // The extension is compared exactly and with its dot, so ".png" does not match a file
        // ending in ".PNG".
        if (it->is_regular_file(ec) && it->path().extension() == extension) {
            // Made relative to the root with forward slashes on every platform: under the root
            // "content", the file "content/ui/hand.png" becomes "ui/hand.png".
            files.push_back(it->path().lexically_relative(root_).generic_string());
        }
    }
    // Directory order differs between systems; sorting gives the faults a steady order.
    std::sort(files.begin(), files.end());
    return files;
}

void Validator::CheckImages(Content& content, std::vector<std::string>& faults) const {
    // The game decodes an image when it first draws it; the checker decodes every one now.
    for (const std::string& file : FilesUnder("", ".png")) {
        std::string error;
        // Assets are asked for without their extension, so the last 4 characters are cut:
        // "ui/hand.png" is loaded as "ui/hand". The cast relies on Sprite being the type asked
        // for.
        auto sprite = std::static_pointer_cast<const Sprite>(
            content.LoadAsset(std::type_index(typeid(Sprite)), file.substr(0, file.size() - 4), error));
        if (sprite) {
            // A sprite that loads may still have bad pixels, so the error is now whatever its
            // pixels give. Without a sprite the reason from LoadAsset stays.
            error = sprite->PixelFault();
        }
        if (!error.empty()) {
            faults.push_back(content.FaultFromRoot(std::move(error), file));
        }
    }
}

void Validator::CheckScene(const std::string& name, int index, std::vector<std::string>& faults) {
    WorldOptions options;
    options.contentRoot = root_;
    options.savePath = ":memory:";
    // Each scene gets a world of its own, so nothing built for one scene can satisfy or disturb
    // the checks of another.
    World scratch(options);
    const std::string path = "scenes/" + name;
    std::vector<std::string> buildFaults;
    BuiltTemplate tree;
    bool built = tree.Build(scratch, scratch.content(), path, buildFaults);

    // The level sequence's bounds come from the game scene, built or not.
    if (index == 0) {
        // Reads the parsed file and not the built tree, so the bounds are known even when the
        // scene fails to build; otherwise CheckLevels would walk the wrong number of levels.
        std::shared_ptr<const Template> parsed = scratch.content().LoadTemplate(path, buildFaults);
        bool found = false;
        for (int n = 0; parsed && n < parsed->nodeCount() && !found; ++n) {
            for (const TemplateComponent& component : parsed->node(n).components) {
                if (component.type != nullptr && component.type->name == "GameManager") {
                    levelCount_ = IntField(component, "levelCount", levelCount_);
                    levelLoopFrom_ = IntField(component, "levelLoopFrom", levelLoopFrom_);
                    // The first GameManager counts: the break leaves the inner loop and `found`
                    // ends the outer one.
                    found = true;
                    std::string error;
                    if (!GameManager::CheckLoopBounds(levelCount_, levelLoopFrom_, error) &&
                        std::none_of(faults.begin(), faults.end(), [&](const std::string& f) {
                            return f.find(error) != std::string::npos;
                        })) {
                        faults.push_back(path + ".json: " + *component.pointer + ": GameManager: " + error);
                    }
                    break;
                }
            }
        }
        // Reported only if the file could be parsed; with no parsed tree, the lack of a
        // GameManager says nothing.
        if (parsed && !found) {
            faults.push_back(path +
                             ".json: /roots: the game scene has no GameManager, which holds the level number "
                             "and the level count");
        }
    }
    if (!built) {
        // Content::CheckAll has named the faults of a scene that does not build.
        return;
    }
    ++scenesChecked_;
    CheckOrder(tree, faults);
    CheckTutorialGraphics(tree, faults);
    CheckCourse(tree, faults);
}

void Validator::CheckLevels(std::vector<std::string>& faults) {
    std::string error;
    if (!GameManager::CheckLoopBounds(levelCount_, levelLoopFrom_, error)) {
        // CheckScene reports bad bounds, so here the count is only made usable: -2 becomes 0, and
        // level 0 is still checked.
        levelCount_ = std::max(levelCount_, 0);
    }
    // The count itself is included: a levelCount of 10 asks for the 11 files level-0 to level-10.
    for (int index = 0; index <= levelCount_; ++index) {
        const std::string path = "levels/level-" + std::to_string(index);
        const std::string file = path + ".json";
        WorldOptions options;
        options.contentRoot = root_;
        options.savePath = ":memory:";
        World scratch(options);
        std::filesystem::path resolved;
        std::string resolveError;
        if (!scratch.content().Resolve(path, ".json", resolved, resolveError) ||
            !std::filesystem::exists(resolved)) {
            faults.push_back(file + ": /: the level file is missing; GameManager.levelCount " +
                             std::to_string(levelCount_) + " needs levels 0 to " +
                             std::to_string(levelCount_));
            continue;
        }
        std::vector<std::string> buildFaults;
        BuiltTemplate tree;
        if (!tree.Build(scratch, scratch.content(), path, buildFaults)) {
            // CheckAll has listed these already; a level that will not build cannot be played.
            for (const std::string& fault : buildFaults) {
                if (std::find(faults.begin(), faults.end(), fault) == faults.end()) {
                    faults.push_back(fault);
                }
            }
            continue;
        }
        ++levelsChecked_;
        // Counted anew for each level, so faults in level 2 do not keep level 3 from being played.
        const size_t before = faults.size();
        const int root = tree.tree().roots().front();
        LevelContainer* container = tree.EntityOf(root).GetComponent<LevelContainer>();
        if (container == nullptr) {
            faults.push_back(Where(tree, root) +
                             "the level's root has no LevelContainer, so LevelManager cannot use it");
        } else if (!container->splineC) {
            faults.push_back(Where(tree, root) +
                             "LevelContainer: splineC names no path for the craft to fly");
        }
        CheckCourse(tree, faults);
        bool hasFinish =
            std::any_of(tree.components().begin(), tree.components().end(),
                        [&](const BuiltTemplate::Item& item) { return TypeNameOf(tree, item) == "End"; });
        if (!hasFinish) {
            faults.push_back(Where(tree, root) + "the level has no finish line (End), so it cannot be won");
        }
        if (faults.size() == before) {
            playableLevels_.push_back(index);
        }
    }
}

void Validator::CheckOrder(const BuiltTemplate& tree, std::vector<std::string>& faults) const {
    const auto& items = tree.components();
    for (const OrderRule& rule : OrderRules()) {
        for (size_t i = 0; i < items.size(); ++i) {
            // Being active is not asked of the later component: the rule holds for it even on an
            // object that is inactive at load.
            if (!rule.isLater(*items[i].component)) {
                continue;
            }
            bool before = false;
            for (size_t j = 0; j < i && !before; ++j) {
                // A `first` component on an inactive object does not satisfy the rule, even when
                // it stands earlier in the tree.
                before = rule.isFirst(*items[j].component) && tree.ActiveAtLoad(items[j].node);
            }
            if (before) {
                continue;
            }
            // Chooses the wording. A DataManager that comes after the GameManager, or before it on
            // an inactive object, is told where it must be; with none in the scene the message
            // says that none is created.
            bool elsewhere = std::any_of(items.begin(), items.end(), [&](const BuiltTemplate::Item& item) {
                return rule.isFirst(*item.component);
            });
            std::string what = TypeNameOf(tree, items[i]);
            std::string message = elsewhere ? std::string(rule.first) + " must come before " + what +
                                                  " in tree order, on an entity active when the scene loads"
                                            : std::string("no ") + rule.first + " is created before " + what;
            faults.push_back(Where(tree, items[i].node) + what + ": " + message + ": " + rule.why);
        }
    }
}

void Validator::CheckTutorialGraphics(const BuiltTemplate& tree, std::vector<std::string>& faults) const {
    // Nodes already reported. The panel's hand, for one, can be reached both as a child and
    // through its field, and should give one fault.
    std::vector<int> reported;
    auto check = [&](const Graphic& graphic, const Entity& panel) {
        if (!graphic.raycastTarget()) {
            return;
        }
        // A button inside the panel is meant to take touches.
        for (const Transform* t = &graphic.entity().transform(); t != nullptr; t = t->parent()) {
            if (t->entity().GetComponent<Button>() != nullptr) {
                return;
            }
            if (&t->entity() == &panel) {
                break;
            }
        }
        int node = tree.NodeOf(graphic.entity());
        // A graphic that does not belong to this tree has no node to name in a fault, so it is
        // passed over.
        if (node < 0 || std::find(reported.begin(), reported.end(), node) != reported.end()) {
            return;
        }
        reported.push_back(node);
        faults.push_back(
            Where(tree, node) +
            "a decorative tutorial graphic over the play area is a raycast target and would take "
            "the touches meant for the game; set raycastTarget to false");
    };
    for (const BuiltTemplate::Item& item : tree.components()) {
        if (auto* panel = dynamic_cast<TutorialPanel*>(item.component)) {
            for (Graphic* graphic : panel->entity().GetComponentsInChildren<Graphic>(true)) {
                check(*graphic, panel->entity());
            }
            // The hand and the instruction are named by fields and may lie outside the panel's
            // children. Each is passed as its own panel, so the climb stops at once and only a
            // Button on the same object excuses it.
            for (Graphic* graphic : {static_cast<Graphic*>(panel->hand.Get()),
                                     static_cast<Graphic*>(panel->instruction.Get())}) {
                if (graphic != nullptr) {
                    check(*graphic, graphic->entity());
                }
            }
        } else if (dynamic_cast<TutorialBase*>(item.component) != nullptr) {
            std::vector<Graphic*> own;
            // Only graphics on the tutorial's own object are looked at, not those on its children.
            item.component->entity().GetComponents(own);
            for (Graphic* graphic : own) {
                check(*graphic, graphic->entity());
            }
        }
    }
}

void Validator::CheckCourse(const BuiltTemplate& tree, std::vector<std::string>& faults) const {
    // A negative number means there is no such layer, and the tests below then treat the collider
    // as not found.
    const int detectorLayer = LayerMask::NameToLayer("PlayerDetector");
    const int bonusLayer = LayerMask::NameToLayer("Bonus");
    // Runs over scenes and levels alike; components other than HitTarget, Bonus and End are passed
    // over. The tests for one component do not stop at the first failure, so a wall can give
    // several faults.
    for (const BuiltTemplate::Item& item : tree.components()) {
        const std::string type = TypeNameOf(tree, item);
        Entity& entity = item.component->entity();
        const std::string where = Where(tree, item.node) + type + ": ";
        if (type == "HitTarget") {
            Entity* cells = tree.Reference(item.node, item.index, "cellParent");
            if (cells == nullptr) {
                faults.push_back(where + "cellParent names no object holding the wall's cells");
            } else if (cells->transform().childCount() == 0) {
                faults.push_back(where + "its cellParent " + Quoted(cells->name()) + " holds no cells");
            } else {
                for (Transform* cell : cells->transform().children()) {
                    Rigidbody* body = cell->entity().GetComponent<Rigidbody>();
                    if (body == nullptr || !body->isKinematic) {
                        faults.push_back(where + "cell " + Quoted(cell->entity().name()) + " of " +
                                         Quoted(cells->name()) +
                                         (body == nullptr ? " has no rigid body"
                                                          : " has a rigid body that is not kinematic") +
                                         "; cells hang still until the wall is hit");
                        // One bad cell is enough: a wall whose cells share a mistake gives one
                        // line instead of one for each cell.
                        break;
                    }
                }
            }
            if (entity.transform().childCount() == 0) {
                faults.push_back(where + "the wall has no children; child 0 is its intact model");
            } else if (cells != nullptr && &entity.transform().GetChild(0)->entity() == cells) {
                faults.push_back(where +
                                 "child 0 is the cellParent itself; child 0 is the intact model, shown until "
                                 "the first hit");
            }
            // Here the trigger must sit on the wall's own object. The collider of a Bonus, tested
            // further down, may also be on a child.
            if (detectorLayer < 0 || TriggerOnLayer(entity, detectorLayer) == nullptr) {
                faults.push_back(
                    where + "the wall has no trigger collider on the layer \"PlayerDetector\" on its own "
                            "object, so neither the runner's look-ahead nor bullets find it");
            }
        } else if (type == "Bonus") {
            if (bonusLayer < 0 || !HasColliderOnLayer(entity, bonusLayer)) {
                faults.push_back(where +
                                 "the bonus wall has no collider on the layer \"Bonus\", so the runner's "
                                 "downward check at the end of the run never finds its multiplier");
            }
            if (entity.GetComponentInChildren<HitTarget>(true) == nullptr) {
                faults.push_back(where + "the bonus wall holds no HitTarget to switch to bonus mode");
            }
            if (entity.GetComponentInChildren<TextLabel>(true) == nullptr) {
                faults.push_back(where + "the bonus wall holds no text label for its \"x\" multiplier");
            }
        } else if (type == "End") {
            Entity* walls = tree.Reference(item.node, item.index, "bonusParent");
            if (walls == nullptr) {
                faults.push_back(where + "bonusParent names no object holding the bonus walls");
            } else {
                std::vector<Bonus*> bonuses = walls->GetComponentsInChildren<Bonus>(true);
                // The search can return walls on inactive objects, so each is looked up in the
                // tree; one that is active at load is enough.
                bool active = std::any_of(bonuses.begin(), bonuses.end(), [&](const Bonus* bonus) {
                    return tree.ActiveAtLoad(tree.NodeOf(bonus->entity()));
                });
                if (!active) {
                    faults.push_back(where + "the finish has no bonus walls under " + Quoted(walls->name()) +
                                     (bonuses.empty() ? "" : " that are active when the level loads"));
                }
            }
            if (tree.Reference(item.node, item.index, "endPos") == nullptr) {
                faults.push_back(where + "endPos names no end marker for the attack run");
            }
        }
    }
}

void Validator::PlayLevel(int index, const std::string& file, std::vector<std::string>& faults) {
    SimOptions options;
    options.contentDir = root_.string();
    // Files count from 0 and played levels from 1, so level-0.json is played as level 1. The time
    // limit is left at the default of 600 seconds of the player's clock.
    options.level = index + 1;
    options.bot = BotKind::Auto;
    options.savePath = ":memory:";
    options.seed = PLAY_SEED;
    options.json = true;
    SimRunner runner(options);
    SimSummary summary;
    std::vector<std::string> playFaults;
    bool played = runner.Play(summary, playFaults);
    for (const std::string& fault : playFaults) {
        faults.push_back(file + ": play: " + fault);
    }
    // The summary starts out with the outcome "timeout", so judging a run that did not take place
    // would add a second, misleading fault.
    if (!played) {
        return;
    }
    if (summary.outcome != "success") {
        std::ostringstream line;
        line << file << ": play: the auto bot did not win level " << index + 1 << ": " << summary.outcome
             << " after " << summary.simSeconds << " s with drone level " << summary.droneLevel
             << " and weapon level " << summary.weaponLevel << " (" << summary.doorsPassed << " doors, "
             << summary.wallsBurst << " walls burst)";
        faults.push_back(line.str());
        return;
    }
    // A level won with errors logged on the way is not counted as won, though its speed still
    // enters the figure below.
    if (playFaults.empty()) {
        ++levelsWon_;
    }
    if (summary.wallSeconds > 0.0) {
        double speedUp = summary.simSeconds / summary.wallSeconds;
        // 0.0 stands for no level timed yet. A first level of 300 s played in 2 s sets 150; a
        // second of 600 s in 3 s gives 200, and the slowest stays 150.
        slowestSpeedUp_ = slowestSpeedUp_ == 0.0 ? speedUp : std::min(slowestSpeedUp_, speedUp);
    }
}

int Validator::Run(std::ostream& out, std::ostream& err) {
    std::vector<std::string> faults;
    // With faults the lines and their number go to `err`, nothing goes to `out`, and the exit code
    // is 1.
    if (!Check(faults)) {
        for (const std::string& fault : faults) {
            err << Log::Printable(fault) << '\n';
        }
        err << "dronerun: " << faults.size() << " fault(s) in " << root_.string() << '\n';
        return 1;
    }
    out << "dronerun: " << root_.string() << " is sound: " << scenesChecked_ << " scene(s), "
        << levelsChecked_ << " level(s)";
    if (playLevels_) {
        // This line is reached only without faults, and a level that is absent, broken or not won
        // gives one, so the claim holds. The cast cuts the fraction: 150.9 prints as 150.
        out << ", every level won by the auto bot (slowest " << static_cast<long>(slowestSpeedUp_)
            << "x real time)";
    }
    out << '\n';
    return 0;
}
