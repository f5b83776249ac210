/*
 * Exercises the whole way from JSON files under a content root to live entities: finding a path,
 * parsing and caching, building scenes and templates, copying entities, and naming faults. Small
 * component, data and text types are registered once for the process, so that the fixture files
 * can name them. Most tests use the ContentTest fixture, whose world reads those files and whose
 * call list records the hooks that TestJournal components run. The later tests write their own
 * temporary content and edit it between loads or between Worlds, to show that cached results
 * follow the files. Loads hand back null and a list of faults, and the tests compare the wording
 * of those faults too.
 */
#include "platform/content/Content.h"

#include "TempContent.h"
#include "WorldFixture.h"
#include "platform/Log.h"
#include "platform/content/FileBytes.h"
#include "platform/content/ParsedDocuments.h"
#include "platform/content/Template.h"
#include "platform/content/TypeRegistry.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Where journals write. ContentTest points it at its own list in SetUp and sets it back to null in
// TearDown, so journals in a world outside that span write nothing.
std::vector<std::string>* hooks = nullptr;

// Writes "<entity>.create" and "<entity>.start" into the hook list.
class TestJournal : public Component {
public:
    void OnCreate() override { Write("create"); }
    void OnStart() override { Write("start"); }

private:
    void Write(const char* hook) {
        if (hooks != nullptr) {
            hooks->push_back(name() + "." + hook);
        }
    }
};

// The first one keeps its root across scene loads; later copies remove their own entity.
class TestKeeper : public Component {
public:
    // One for the whole process, not one for each world, so the fixture resets it before a test.
    static inline Ref<TestKeeper> instance;
    void OnCreate() override {
        // A Ref turns false once its target is destroyed, so a keeper whose predecessor is gone
        // takes over. With a live one in place, the newcomer destroys its entity and returns
        // before it can register itself or be kept.
        if (instance && instance.Get() != this) {
            world().Destroy(entity());
            return;
        }
        instance = this;
        world().KeepAcrossLoads(entity());
    }
};

// The pair lets a reference declared as TestBase be filled by a TestDerived. TestUnlisted has no
// registration below, which the copy test needs.
class TestBase : public Component {};
class TestDerived : public TestBase {};
class TestUnlisted : public Component {};

// The order must match the EnumNames list below: Fly has the value 2 and its name stands at index
// 2.
enum class TestMode { Idle, Run, Fly };

struct TestDroneData {
    float chargeCapacity = 0.0f;
    std::string droneName;
    // Ties the keys a data file may use to the members that receive them.
    static void Describe(TypeBuilder<TestDroneData>& t) {
        t.Field("chargeCapacity", &TestDroneData::chargeCapacity)
            .Field("droneName", &TestDroneData::droneName);
    }
};

// A second data type, there so that a file holding one type can be asked for as the other.
struct TestOtherData {
    int value = 0;
    static void Describe(TypeBuilder<TestOtherData>& t) { t.Field("value", &TestOtherData::value); }
};

// An element of a list field that itself holds a reference, so reading and copying must reach
// references inside a struct inside a vector. A slot whose file entry leaves out weight keeps 1.
struct TestSlot {
    std::string name;
    int weight = 1;
    Ref<Entity> who;
    static void Describe(TypeBuilder<TestSlot>& t) {
        t.Field("name", &TestSlot::name).Field("weight", &TestSlot::weight).Field("who", &TestSlot::who);
    }
};

// Has a field for each kind of value the codecs are tested on, from plain numbers to references,
// lists of structs and a shared data asset. The defaults matter: tests compare against them to
// tell a value that was read from one left alone.
class TestProbe : public Component {
public:
    bool flag = false;
    int count = 0;
    float ratio = 0.0f;
    std::string label;
    Vector2 offset;
    Quaternion turn;
    Color tint;
    TestMode mode = TestMode::Idle;
    std::vector<int> numbers;
    Ref<Entity> target;
    // Typed references lead to a component of the entity that the file names, while target leads
    // to the entity itself.
    Ref<Transform> anchor;
    Ref<TestJournal> journal;
    Ref<TestBase> base;
    std::vector<TestSlot> slots;
    // Shared and const: components that name the same data file point to one object, so none may
    // change it.
    std::shared_ptr<const TestDroneData> data;

    // Only names listed here are fields to a file: "cuont" for "count" is refused as an unknown
    // field, not skipped. A new member needs its line here before a fixture can set it.
    static void Describe(TypeBuilder<TestProbe>& t) {
        t.Field("flag", &TestProbe::flag)
            .Field("count", &TestProbe::count)
            .Field("ratio", &TestProbe::ratio)
            .Field("label", &TestProbe::label)
            .Field("offset", &TestProbe::offset)
            .Field("turn", &TestProbe::turn)
            .Field("tint", &TestProbe::tint)
            .Field("mode", &TestProbe::mode)
            .Field("numbers", &TestProbe::numbers)
            .Field("target", &TestProbe::target)
            .Field("anchor", &TestProbe::anchor)
            .Field("journal", &TestProbe::journal)
            .Field("base", &TestProbe::base)
            .Field("slots", &TestProbe::slots)
            .Field("data", &TestProbe::data);
    }
    // Checks the component as a whole after its fields are known. Both ends pass, so the default
    // ratio of 0 is valid; 1.5 is refused, and the text set here becomes the end of the reported
    // fault.
    bool ValidateData(std::string& error) const {
        if (ratio < 0.0f || ratio > 1.0f) {
            error = "ratio must lie in 0..1";
            return false;
        }
        return true;
    }
};

struct TestText {
    std::string text;
};
// Counts runs of the text loader, so a test can tell a cached answer from a second read. It is
// shared by the process; tests set it to 0 before they count.
int textLoads = 0;

} // namespace

// The unnamed namespace is closed around the two specialisations because a template has to be
// specialised in a namespace that encloses its own declaration.
template <> struct EnumNames<TestMode> {
    static inline const std::vector<std::string_view> names{"Idle", "Run", "Fly"};
};

// Teaches Content how to read a kind of asset that is not JSON. The loader returns null and leaves
// the reason in error when the path cannot be resolved.
template <> struct AssetLoader<TestText> {
    static std::shared_ptr<const TestText> Load(Content& content, const std::string& path,
                                                std::string& error) {
        // Counted before the path is resolved, so even an attempt that fails inside the loader
        // would show.
        ++textLoads;
        fs::path file;
        // Resolve adds the extension, applies the path rules and fills either file or error, so
        // the loader never opens a path it has put together by itself.
        if (!content.Resolve(path, ".txt", file, error)) {
            return nullptr;
        }
        std::ifstream in(file);
        auto asset = std::make_shared<TestText>();
        // Takes the first line without its newline, which is why the test can compare with the
        // bare sentence.
        std::getline(in, asset->text);
        return asset;
    }
};

namespace {

// These objects register their types in their constructors, before the tests run. The strings are
// the names that files use in "type", so renaming one means changing the fixtures as well.
ComponentRegistration<TestJournal> journalRegistration("TestJournal");
ComponentRegistration<TestKeeper> keeperRegistration("TestKeeper");
ComponentRegistration<TestBase> baseRegistration("TestBase");
ComponentRegistration<TestDerived> derivedRegistration("TestDerived");
ComponentRegistration<TestProbe> probeRegistration("TestProbe");
DataAssetRegistration<TestDroneData> droneDataRegistration("TestDroneData");
DataAssetRegistration<TestOtherData> otherDataRegistration("TestOtherData");
// Needs no name: a caller picks this kind by the type it asks Load for.
AssetRegistration<TestText> textRegistration;

// Built from the source directory, so the tests find the fixtures whatever the working directory
// is.
fs::path FixtureRoot() {
    return fs::path(DRONERUN_SOURCE_DIR) / "tests/platform/content-fixtures";
}

WorldOptions FixtureOptions() {
    WorldOptions options = TestWorldOptions();
    options.contentRoot = FixtureRoot();
    return options;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// Lists the live roots in order. A destroyed root that is still in the world's list is left out,
// so the result does not depend on when it is finally removed.
std::vector<std::string> RootNames(const World& world) {
    std::vector<std::string> names;
    for (Transform* root : world.roots()) {
        if (!root->entity().destroyed()) {
            names.push_back(root->entity().name());
        }
    }
    return names;
}

// Direct children only, in their order under the entity; the tests rely on that order to see where
// an override put a child.
std::vector<std::string> ChildNames(const Entity& e) {
    std::vector<std::string> names;
    for (Transform* child : e.transform().children()) {
        names.push_back(child->entity().name());
    }
    return names;
}

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Compares where the rotations take two axes instead of their components, because q and -q are the
// same rotation with opposite numbers. Two axes at right angles are enough to fix a rotation.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
    ExpectNear(actual * Vector3::forward, expected * Vector3::forward);
    ExpectNear(actual * Vector3::up, expected * Vector3::up);
}

class ContentTest : public ::testing::Test {
protected:
    // The world member already exists when this runs, but no content has been loaded into it, so
    // no journal hook is missed.
    void SetUp() override {
        hooks = &calls;
        TestKeeper::instance.Reset();
    }
    // Runs before the members are destroyed, so nothing that happens while the world goes down is
    // written into the list.
    void TearDown() override { hooks = nullptr; }

    Content& content() { return world.content(); }
    Entity& Find(std::string_view path) {
        Entity* e = world.Find(path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    // Returns null after recording the faults. ASSERT cannot be used in a function that returns a
    // value, so callers do their own ASSERT_TRUE on the result.
    std::shared_ptr<const Template> Load(std::string_view path) {
        std::vector<std::string> errors;
        std::shared_ptr<const Template> tree = content().LoadTemplate(path, errors);
        EXPECT_TRUE(tree) << Join(errors);
        return tree;
    }

    // Declared before the world and therefore destroyed after it.
    std::vector<std::string> calls;
    World world{FixtureOptions()};
};

TEST_F(ContentTest, SceneLoadBuildsTheTreeAndCreatesInTreeOrder) {
    ASSERT_TRUE(world.LoadScene("first")) << Join(world.lastLoadErrors());
    EXPECT_EQ(world.activeSceneName(), "first");
    EXPECT_EQ(world.activeSceneIndex(), 0);
    EXPECT_EQ(RootNames(world), (std::vector<std::string>{"Managers", "World"}));
    // Creation runs once the whole scene is built; the inactive entity waits for its activation.
    EXPECT_EQ(calls, (std::vector<std::string>{"Managers.create", "Audio.create", "World.create",
                                               "Craft.create", "Craft.create"}));
    // Start hooks wait for the first step, unlike the create hooks, which ran during the load.
    world.Step();
    // Skips the five create entries checked above. Craft has two journals, so it appears twice
    // among the creates but only once here: being disabled holds back the start, not the creation.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 5, calls.end()),
              (std::vector<std::string>{"Managers.start", "Audio.start", "World.start", "Craft.start"}))
        << "the disabled journal on Craft does not start";

    Entity& craft = Find("World/Craft");
    EXPECT_EQ(craft.tag(), "Player");
    EXPECT_EQ(craft.layer(), 3);
    ExpectNear(craft.transform().localPosition(), {0, 1, 2});
    ExpectSameRotation(craft.transform().localRotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(craft.transform().localScale(), {2, 2, 2});
    ASSERT_EQ(craft.components().size(), 3u);
    // The third component is the disabled journal, so the order in the file is the order on the
    // entity.
    EXPECT_FALSE(craft.components()[2]->enabled());

    auto* probe = craft.GetComponent<TestProbe>();
    ASSERT_NE(probe, nullptr);
    // The references cross from one root to another, in both directions: Craft lies under World
    // and points into Managers. They can resolve because the whole scene is built first.
    EXPECT_EQ(probe->target.Get(), &Find("Managers/Audio"));
    EXPECT_EQ(probe->anchor.Get(), &Find("World").transform());
    EXPECT_EQ(probe->journal.Get(), Find("Managers").GetComponent<TestJournal>());

    Entity& hidden = Find("World/Hidden");
    EXPECT_FALSE(hidden.activeSelf());
    // Activation creates the waiting components at once; no step is needed before the hook shows
    // up.
    hidden.SetActive(true);
    EXPECT_EQ(calls.back(), "Hidden.create");
}

TEST_F(ContentTest, ScenesLoadByIndexAndByName) {
    EXPECT_EQ(content().SceneCount(), 3);
    EXPECT_EQ(content().SceneIndexOf("second"), 1);
    EXPECT_EQ(content().SceneIndexOf("nowhere"), -1);
    // The valid indices are 0 to 2, so 3 is the first one past the end and gives an empty name,
    // not a failure.
    EXPECT_EQ(content().SceneNameAt(3), "");

    ASSERT_TRUE(world.LoadScene(1)) << Join(world.lastLoadErrors());
    EXPECT_EQ(world.activeSceneName(), "second");
    EXPECT_EQ(RootNames(world), std::vector<std::string>{"Menu"});

    // A second load replaces the first: Menu, the only root of the scene before, must no longer be
    // listed.
    ASSERT_TRUE(world.LoadScene("first")) << Join(world.lastLoadErrors());
    EXPECT_EQ(world.activeSceneIndex(), 0);
    EXPECT_EQ(RootNames(world), (std::vector<std::string>{"Managers", "World"})) << "the old scene is gone";

    LogCapture log;
    // An unknown name and an index past the end both fail by returning false and leave the active
    // scene as it was.
    EXPECT_FALSE(world.LoadScene("nowhere"));
    EXPECT_FALSE(world.LoadScene(7));
    EXPECT_EQ(world.activeSceneName(), "first");
}

TEST_F(ContentTest, ReloadKeepsTheKeptRootAndReplacesTheRest) {
    ASSERT_TRUE(world.LoadScene("first")) << Join(world.lastLoadErrors());
    world.Step();
    // Refs, not pointers, since one of the two entities is destroyed by the reload and the test
    // has to ask which.
    Ref<Entity> managers(Find("Managers"));
    Ref<Entity> oldWorld(Find("World"));

    ASSERT_TRUE(world.ReloadScene()) << Join(world.lastLoadErrors());
    world.Step();
    EXPECT_TRUE(managers) << "kept across the load";
    EXPECT_FALSE(oldWorld);
    // The file still describes Managers, so the load builds a second one. Its keeper finds the
    // first still alive and destroys its own entity, which leaves one of each name.
    EXPECT_EQ(RootNames(world), (std::vector<std::string>{"Managers", "World"}))
        << "the reloaded copy of the kept root removed itself";
    EXPECT_EQ(&Find("Managers"), managers.Get());
}

TEST_F(ContentTest, RefusedSceneLeavesThePreviousSceneIntact) {
    ASSERT_TRUE(world.LoadScene("first")) << Join(world.lastLoadErrors());
    world.Step();
    // Drops the hooks of the first scene, so that anything in the list at the end must come from
    // the refused one.
    calls.clear();
    // A copy of the root pointers, so the comparison below would notice a root that was rebuilt
    // under the same name.
    std::vector<Transform*> before = world.roots();

    LogCapture log;
    EXPECT_FALSE(world.LoadScene("refused"));
    ASSERT_FALSE(world.lastLoadErrors().empty());
    // The fault gives the file, then the JSON path of the value, then the reason. The path counts
    // from 0: the second component of the first root.
    EXPECT_EQ(
        world.lastLoadErrors().front(),
        "scenes/refused.json: /roots/0/components/1/target: dangling reference \"@Menu/Nowhere\": no entity "
        "\"Menu/Nowhere\" among the roots of this scene");
    EXPECT_TRUE(log.Contains("dangling reference"));
    EXPECT_EQ(world.roots(), before);
    EXPECT_EQ(world.activeSceneName(), "first");
    // A step would run the start hooks of anything the failed load had left behind.
    world.Step();
    EXPECT_TRUE(calls.empty()) << "nothing of the refused scene ran: " << Join(calls);
}

TEST_F(ContentTest, NestedTemplatesTakeTheirOverrides) {
    auto level = Load("levels/level-0");
    ASSERT_TRUE(level);
    ASSERT_NE(world.Instantiate(*level), nullptr);

    Entity& red = Find("Level/Doors/Red");
    // The door file stores the position 1, 2, 3, as the placement test shows; the level puts its
    // own in place of it.
    ExpectNear(red.transform().localPosition(), {0, 0, 10});
    EXPECT_EQ(red.tag(), "Door") << "kept from the template";
    // The blue copy has only Frame and Icon. The red one shows Badge in Icon's place and has Sign
    // after it, so overrides can change a nested child and add one.
    EXPECT_EQ(ChildNames(red), (std::vector<std::string>{"Frame", "Badge", "Sign"}));
    EXPECT_EQ(Find("Level/Doors/Red/Badge").tag(), "Icon");
    // The door brings one component, the probe. The journal added by the level makes two, while
    // the overridden probe is changed in place and not doubled.
    ASSERT_EQ(red.components().size(), 2u);
    auto* redProbe = red.GetComponent<TestProbe>();
    ASSERT_NE(redProbe, nullptr);
    EXPECT_EQ(redProbe->count, 5) << "overridden";
    EXPECT_EQ(redProbe->label, "door") << "not overridden";
    EXPECT_NE(red.GetComponent<TestJournal>(), nullptr) << "added";

    // An override can reach deeper than the copy's root: here it switches off one grandchild and
    // gives it a new label.
    Entity& redLeft = Find("Level/Doors/Red/Frame/Left");
    EXPECT_FALSE(redLeft.activeSelf());
    EXPECT_EQ(redLeft.GetComponent<TestProbe>()->label, "left-red");

    Entity& blue = Find("Level/Doors/Blue");
    ExpectNear(blue.transform().localPosition(), {0, 0, 20});
    EXPECT_EQ(ChildNames(blue), (std::vector<std::string>{"Frame", "Icon"}))
        << "the second copy is untouched";
    // Both doors come from the same file, so a count of 5 here would mean the red override had
    // leaked into the shared template.
    EXPECT_EQ(blue.GetComponent<TestProbe>()->count, 1);
    EXPECT_TRUE(Find("Level/Doors/Blue/Frame/Left").activeSelf());
}

TEST_F(ContentTest, ReferencesResolveInTheFileTheyAreWrittenIn) {
    auto level = Load("levels/level-0");
    ASSERT_TRUE(level);
    ASSERT_NE(world.Instantiate(*level), nullptr);
    Entity& red = Find("Level/Doors/Red");
    Entity& blue = Find("Level/Doors/Blue");

    // Values from templates/door.json point into their own copy of the door.
    auto* redProbe = red.GetComponent<TestProbe>();
    // The door file names Frame/Left without knowing where the door will stand. The red copy must
    // find its own Left and the blue copy, below, its own.
    EXPECT_EQ(redProbe->target.Get(), &Find("Level/Doors/Red/Frame/Left"));
    EXPECT_EQ(redProbe->anchor.Get(), &red.transform());
    EXPECT_EQ(redProbe->journal.Get(), Find("Level/Doors/Red/Frame").GetComponent<TestJournal>());
    EXPECT_EQ(blue.GetComponent<TestProbe>()->target.Get(), &Find("Level/Doors/Blue/Frame/Left"));
    EXPECT_EQ(Find("Level/Doors/Blue/Frame/Left").GetComponent<TestProbe>()->target.Get(), &blue)
        << "\"@\" is the root of the door copy";
    // An override written in the level points from the level's root.
    EXPECT_EQ(Find("Level/Doors/Red/Frame/Left").GetComponent<TestProbe>()->target.Get(), &blue);

    auto* levelProbe = Find("Level").GetComponent<TestProbe>();
    EXPECT_EQ(levelProbe->target.Get(), &Find("Level/Doors/Red/Frame/Left"));
    // The field is declared as TestBase while the entity holds a TestDerived, so the look-up has
    // to go by inheritance and not by the exact type name.
    EXPECT_EQ(levelProbe->base.Get(), Find("Level/Doors").GetComponent<TestDerived>())
        << "a base type finds a derived";
    ASSERT_EQ(levelProbe->slots.size(), 2u);
    EXPECT_EQ(levelProbe->slots[0].name, "first");
    EXPECT_EQ(levelProbe->slots[0].weight, 2);
    EXPECT_EQ(levelProbe->slots[0].who.Get(), &red);
    // The second slot shows the struct's default weight, against 2 in the first.
    EXPECT_EQ(levelProbe->slots[1].weight, 1);
    EXPECT_EQ(levelProbe->slots[1].who.Get(), &Find("Level/Doors/Blue/Icon"));
}

// Nesting shares a template's components with every copy until an override changes a copy's
// own: the template itself, built after a level that overrides it, is as its file has it.
TEST_F(ContentTest, OverridesInANestingLeaveTheTemplateAsItsFileHasIt) {
    // The order is deliberate: the level with its overrides is parsed and built first, so any
    // change it made to the shared components would show up in the door built afterwards.
    auto level = Load("levels/level-0");
    auto door = Load("templates/door");
    ASSERT_TRUE(level && door);
    ASSERT_NE(world.Instantiate(*level), nullptr);
    Entity* alone = world.Instantiate(*door);
    ASSERT_NE(alone, nullptr);
    auto* probe = alone->GetComponent<TestProbe>();
    ASSERT_NE(probe, nullptr);
    // The level sets 5 on its red copy; the file says 1.
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(alone->components().size(), 1u) << "the level's added component stays in the level";
    Transform* left = alone->transform().Find("Frame/Left");
    ASSERT_NE(left, nullptr);
    auto* leftProbe = left->entity().GetComponent<TestProbe>();
    ASSERT_NE(leftProbe, nullptr);
    EXPECT_EQ(leftProbe->label, "left");
    EXPECT_EQ(leftProbe->target.Get(), alone) << "\"@\" is this copy's root";
    // The override must still hold in the level after the plain door has been built.
    EXPECT_EQ(Find("Level/Doors/Red/Frame/Left").GetComponent<TestProbe>()->label, "left-red");
}

TEST_F(ContentTest, TemplatesInstantiateInThreePlacements) {
    auto door = Load("templates/door");
    ASSERT_TRUE(door);
    Entity& holder = world.CreateEntity("Holder");
    holder.transform().SetPosition({10, 0, 0});

    // Without a parent the stored position is used as it is, in world space.
    Entity* atStored = world.Instantiate(*door);
    // With a parent alone, the stored position is local to it: holder at 10, 0, 0 plus 1, 2, 3
    // gives 11, 2, 3.
    Entity* underParent = world.Instantiate(*door, &holder.transform());
    // A position and rotation given by the caller are in world space even with a parent: the copy
    // ends at 5, 5, 5, not at 15, 5, 5.
    Entity* placed = world.Instantiate(*door, &holder.transform(), {5, 5, 5}, Quaternion::Euler(0, 90, 0));
    ASSERT_TRUE(atStored && underParent && placed);

    EXPECT_EQ(atStored->transform().parent(), nullptr);
    ExpectNear(atStored->transform().position(), {1, 2, 3});
    EXPECT_EQ(underParent->transform().parent(), &holder.transform());
    ExpectNear(underParent->transform().localPosition(), {1, 2, 3});
    ExpectNear(underParent->transform().position(), {11, 2, 3});
    EXPECT_EQ(placed->transform().parent(), &holder.transform());
    ExpectNear(placed->transform().position(), {5, 5, 5});
    ExpectSameRotation(placed->transform().rotation(), Quaternion::Euler(0, 90, 0));

    // The door's only journal sits on Frame, hence one entry for each of the three copies and none
    // for their other entities.
    EXPECT_EQ(calls, (std::vector<std::string>{"Frame.create", "Frame.create", "Frame.create"}))
        << "each copy is created as it is made";
    // Three copies of one template must not share a target: each has to point at the Left below
    // itself.
    for (Entity* copy : {atStored, underParent, placed}) {
        EXPECT_EQ(copy->GetComponent<TestProbe>()->target.Get(),
                  &copy->transform().Find("Frame/Left")->entity());
    }
}

TEST_F(ContentTest, CopyOfALiveEntityRemapsReferencesIntoTheCopy) {
    Entity& outside = world.CreateEntity("Outside");
    auto& outsideJournal = outside.AddComponent<TestJournal>();
    Entity& gun = world.CreateEntity("Gun");
    gun.transform().SetPosition({1, 0, 0});
    gun.SetTag("Weapon");
    gun.SetLayer(5);
    Entity& muzzle = world.CreateEntity("Muzzle", &gun);
    muzzle.transform().SetLocalPosition({0, 0, 2});
    muzzle.AddComponent<TestJournal>();
    Entity& spare = world.CreateEntity("Spare", &gun);
    spare.SetActive(false);
    auto& probe = gun.AddComponent<TestProbe>();
    probe.count = 4;
    probe.label = "gun";
    // target, anchor and the slot point inside the copied tree, journal points outside it. The
    // copy must move the first three and keep the last.
    probe.target = &muzzle;
    probe.anchor = &gun.transform();
    probe.journal = &outsideJournal;
    probe.slots = {TestSlot{"spare", 3, Ref<Entity>(spare)}};
    gun.AddComponent<TestUnlisted>();
    Entity& holder = world.CreateEntity("Holder");
    holder.transform().SetPosition({0, 10, 0});
    // Forgets the create hooks of the originals, so that only hooks of the copy are left to
    // compare.
    calls.clear();

    LogCapture log;
    Entity* copy = world.Instantiate(gun, &holder.transform());
    ASSERT_NE(copy, nullptr);
    // One hook only: Muzzle holds the single journal in the tree. The outside journal is referred
    // to, not copied.
    EXPECT_EQ(calls, std::vector<std::string>{"Muzzle.create"});
    EXPECT_EQ(copy->transform().parent(), &holder.transform());
    // The gun's local position 1, 0, 0 is kept under the holder at 0, 10, 0, which gives 1, 10, 0.
    ExpectNear(copy->transform().position(), {1, 10, 0});
    EXPECT_EQ(copy->tag(), "Weapon");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{"Muzzle", "Spare"}));
    Entity& spareCopy = copy->transform().Find("Spare")->entity();
    EXPECT_FALSE(spareCopy.activeSelf());

    auto* copied = copy->GetComponent<TestProbe>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->count, 4);
    EXPECT_EQ(copied->label, "gun");
    EXPECT_EQ(copied->target.Get(), &copy->transform().Find("Muzzle")->entity());
    EXPECT_EQ(copied->anchor.Get(), &copy->transform());
    EXPECT_EQ(copied->journal.Get(), &outsideJournal) << "outside the copied subtree: kept";
    ASSERT_EQ(copied->slots.size(), 1u);
    // The reference sits in a struct in a vector and is still moved to the copy's own Spare,
    // although that entity is inactive.
    EXPECT_EQ(copied->slots[0].who.Get(), &spareCopy);
    // A type without a registration cannot be copied, so the copy goes on without that component
    // and the log carries a warning.
    EXPECT_EQ(copy->GetComponent<TestUnlisted>(), nullptr);

    // A root copy of a child keeps the child's place in the world.
    Entity* muzzleCopy = world.Instantiate(muzzle);
    ASSERT_NE(muzzleCopy, nullptr);
    EXPECT_EQ(muzzleCopy->transform().parent(), nullptr);
    // Muzzle stands at 0, 0, 2 under a gun at 1, 0, 0. Keeping the local position would have put
    // the root copy at 0, 0, 2.
    ExpectNear(muzzleCopy->transform().position(), {1, 0, 2});

    // A second copy of the gun meets the unregistered type again; the count below must stay at 1.
    world.Instantiate(gun);
    long skipped = std::count_if(log.warnings().begin(), log.warnings().end(), [](const std::string& w) {
        return w.find("TestUnlisted") != std::string::npos;
    });
    EXPECT_EQ(skipped, 1) << "an unregistered type is reported once";

    // An entity already destroyed cannot be copied: the call returns null and logs why.
    world.Destroy(gun);
    EXPECT_EQ(world.Instantiate(gun), nullptr);
    EXPECT_TRUE(log.Contains("destroyed"));
}

TEST_F(ContentTest, DataAssetsAreLoadedOnceAndShared) {
    auto level = Load("levels/level-0");
    ASSERT_TRUE(level);
    ASSERT_NE(world.Instantiate(*level), nullptr);
    auto* levelProbe = Find("Level").GetComponent<TestProbe>();
    auto* doorProbe = Find("Level/Doors/Red").GetComponent<TestProbe>();
    ASSERT_TRUE(levelProbe->data);
    // Compares the pointers, not the contents: the level and the door name the same file and must
    // get the very same object.
    EXPECT_EQ(levelProbe->data, doorProbe->data);
    EXPECT_EQ(content().Load<TestDroneData>("data/drone-1"), levelProbe->data);
    EXPECT_FLOAT_EQ(levelProbe->data->chargeCapacity, 12.5f);
    EXPECT_EQ(levelProbe->data->droneName, "Bee");

    LogCapture log;
    // The path has already been loaded as a TestDroneData. Asking for another type must give null
    // and a fault, never the cached object under the wrong type.
    EXPECT_EQ(content().Load<TestOtherData>("data/drone-1"), nullptr);
    EXPECT_TRUE(log.Contains("wrong asset type: the file holds a TestDroneData, a TestOtherData is needed"));

    // Assets of other kinds go through their registered loader, also once per path.
    textLoads = 0;
    auto greeting = content().Load<TestText>("text/greeting");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->text, "hello from a text asset");
    // The second request must hand back the same object without another run of the loader.
    EXPECT_EQ(content().Load<TestText>("text/greeting"), greeting);
    EXPECT_EQ(textLoads, 1);
    EXPECT_EQ(content().Load<TestText>("../text/greeting"), nullptr);
    EXPECT_EQ(textLoads, 1) << "a path outside the root never reaches the loader";
}

TEST_F(ContentTest, FieldCodecsReadEveryKindOfValue) {
    auto values = Load("templates/values");
    ASSERT_TRUE(values);
    Entity* e = world.Instantiate(*values);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer(), 0);
    std::vector<TestProbe*> probes;
    // Both probes sit on one entity and come back in file order, so index 0 is the first in the
    // file.
    e->GetComponents(probes);
    ASSERT_EQ(probes.size(), 2u);
    const TestProbe& a = *probes[0];
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.count, -7);
    EXPECT_FLOAT_EQ(a.ratio, 0.25f);
    EXPECT_EQ(a.label, "text");
    EXPECT_FLOAT_EQ(a.offset.x, 3.0f);
    EXPECT_FLOAT_EQ(a.offset.y, -4.0f);
    ExpectSameRotation(a.turn, Quaternion::Euler(0, 90, 0));
    // Here the channels are bytes divided by 255, so 128 is about 0.502 and not 0.5; the second
    // probe's colour has exact fractions.
    EXPECT_EQ(a.tint, Color(1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f));
    EXPECT_EQ(a.mode, TestMode::Fly);
    EXPECT_EQ(a.numbers, (std::vector<int>{1, 2, 3}));
    const TestProbe& b = *probes[1];
    EXPECT_EQ(b.tint, Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(b.mode, TestMode::Run);
    // The largest int is still accepted. The first integer past it is too large, as 3000000000
    // among the broken files is.
    EXPECT_EQ(b.count, INT_MAX);
}

TEST_F(ContentTest, LayerNamesGoThroughTheInstalledResolver) {
    // An empty optional means that the name is unknown, which makes a file using it faulty.
    content().SetLayerResolver([](std::string_view name) -> std::optional<int> {
        return name == "Player" ? std::optional<int>(8) : std::nullopt;
    });
    auto layered = Load("templates/layered");
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered->root().layer, 8);
    // The resolver installed above knows only Player, so this answer comes from Content itself.
    EXPECT_EQ(content().ResolveLayer("Default"), 0) << "Default is always layer 0";
}

// One expected refusal. The fault line has to start with where and contain message, so wording
// around the message may change without touching the table.
struct BrokenFile {
    const char* path;
    // The start of the fault line: file and JSON location.
    const char* where;
    const char* message;
};

TEST_F(ContentTest, BrokenFilesAreRefusedWithFileLocationAndReason) {
    // The file loaded and the file named can differ: loading cycle-a finds the cycle in cycle-b,
    // where the link back is written. In the last row "~1" is the JSON pointer form of the "/" in
    // "Frame/Nope".
    const BrokenFile rows[] = {
        {"broken/unknown-type",
         "broken/unknown-type.json: /components/0/type: ", "unknown component type \"NoSuchThing\""},
        {"broken/unknown-field",
         "broken/unknown-field.json: /components/0/cuont: ", "unknown field \"cuont\" of TestProbe"},
        {"broken/unknown-key", "broken/unknown-key.json: /colour: ", "unknown key \"colour\""},
        {"broken/wrong-value",
         "broken/wrong-value.json: /components/0/count: ", "expected an integer, got the string \"three\""},
        {"broken/not-integer",
         "broken/not-integer.json: /components/0/count: ", "expected an integer, got the number 2.5"},
        {"broken/out-of-range",
         "broken/out-of-range.json: /components/0/count: ", "the integer 3000000000 is out of range"},
        {"broken/bad-colour", "broken/bad-colour.json: /components/0/tint: ", "expected a colour"},
        {"broken/bad-enum",
         "broken/bad-enum.json: /components/0/mode: ", "unknown value \"Swim\" (one of: Idle, Run, Fly)"},
        {"broken/unknown-layer", "broken/unknown-layer.json: /layer: ", "unknown layer \"Lava\""},
        {"broken/invalid-values",
         "broken/invalid-values.json: /components/0: ", "TestProbe: ratio must lie in 0..1"},
        {"broken/dangling",
         "broken/dangling.json: /components/0/target: ", "dangling reference \"@Child/Nope\""},
        {"broken/wrong-reference-type", "broken/wrong-reference-type.json: /components/0/journal: ",
         "wrong reference type: \"@Child\" has no TestJournal component"},
        {"broken/wrong-typed-reference", "broken/wrong-typed-reference.json: /components/0/journal: ",
         "wrong reference type: \"@:TestProbe\" is not a TestJournal"},
        {"broken/not-a-reference",
         "broken/not-a-reference.json: /components/0/target: ", "expected a reference"},
        {"broken/wrong-asset", "broken/wrong-asset.json: /components/0/data: ",
         "wrong asset type: the file holds a TestOtherData, a TestDroneData is needed"},
        {"broken/missing-asset", "broken/missing-asset.json: /components/0/data: ",
         "no file data/nothing.json under the content root"},
        {"broken/missing-name", "broken/missing-name.json: /: ", "missing required key \"name\""},
        {"broken/missing-type", "broken/missing-type.json: /components/0: ", "missing required key \"type\""},
        {"broken/not-there", "broken/not-there: ", "no file broken/not-there.json under the content root"},
        {"broken/syntax", "broken/syntax.json: line 3, column ", "JSON syntax error"},
        {"broken/absolute-path",
         "broken/absolute-path.json: /children/0/template: ", "an absolute path is not a resource path"},
        {"broken/climbing",
         "broken/climbing.json: /children/0/template: ", "\"..\" would climb out of the content root"},
        {"broken/cycle-a", "broken/cycle-b.json: /children/0/template: ",
         "template cycle: broken/cycle-a -> broken/cycle-b -> broken/cycle-a"},
        {"broken/missing-template", "broken/missing-template.json: /children/0/template: ",
         "template \"templates/nowhere\": no file templates/nowhere.json"},
        {"broken/bad-override", "broken/bad-override.json: /children/0/overrides/Frame~1Nope: ",
         "no entity \"Frame/Nope\" below the root of template \"templates/door\""},
    };
    for (const BrokenFile& row : rows) {
        SCOPED_TRACE(row.path);
        std::vector<std::string> errors;
        Entity* built = nullptr;
        // Some faults show up while loading and others only while building, so both steps add to
        // the same list and the row does not say which one refuses the file.
        if (auto tree = content().LoadTemplate(row.path, errors)) {
            built = content().BuildTemplate(world, *tree, nullptr, errors);
        }
        EXPECT_EQ(built, nullptr);
        bool found = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            // rfind with position 0 tests only the start of the line, so a location found further
            // along does not count.
            return e.rfind(row.where, 0) == 0 && e.find(row.message) != std::string::npos;
        });
        EXPECT_TRUE(found) << "expected " << row.where << "..." << row.message << "\ngot:\n" << Join(errors);
        EXPECT_TRUE(world.roots().empty()) << "a refused build leaves nothing behind";
    }
}

TEST_F(ContentTest, ResolveRefusesPathsThatLeaveTheRoot) {
    const std::pair<const char*, const char*> rows[] = {
        {"", "empty resource path"},
        {"/etc/hostname", "an absolute path"},
        {"..", "climb out"},
        {"templates/../../x", "climb out"},
        {"templates//door", "empty segments"},
        {"templates/door/", "empty segments"},
        {"./templates/door", "\".\" segments"},
        {"templates\\door", "'/' between folders"},
        {"templates/nowhere", "no file templates/nowhere.json"},
        {"templates", "is not a file"},
    };
    for (const auto& [path, message] : rows) {
        fs::path file;
        std::string error;
        // Files are asked for with .json, but "templates" gets no extension: the path then names
        // the folder itself and reaches the check for a plain file.
        EXPECT_FALSE(content().Resolve(path, path == std::string("templates") ? "" : ".json", file, error))
            << path;
        EXPECT_NE(error.find(message), std::string::npos) << path << ": " << error;
    }
    fs::path file;
    std::string error;
    // A plain good path must pass, or the refusals above would prove little.
    EXPECT_TRUE(content().Resolve("templates/door", ".json", file, error)) << error;

    // A link inside the root that points outside it is refused after canonicalisation, be it
    // the file or one of its folders; a link that stays inside is followed.
    fs::path scratch = fs::temp_directory_path() / ("dronerun-content-" + std::to_string(getpid()));
    fs::create_directories(scratch / "root" / "real");
    // This file lies beside the root, not in it: the target that the links must not be able to
    // reach.
    std::ofstream(scratch / "outside.json") << "{}";
    std::ofstream(scratch / "root" / "real" / "inside.json") << "{}";
    fs::create_symlink(scratch / "outside.json", scratch / "root" / "escape.json");
    // Leads to the folder above the root, so "away/outside" contains no ".." and yet ends at the
    // outside file.
    fs::create_directory_symlink(scratch, scratch / "root" / "away");
    fs::create_directory_symlink(scratch / "root" / "real", scratch / "root" / "alias");
    // Content can be used without a World when only paths are to be resolved.
    Content linked(scratch / "root");
    for (const char* path : {"escape", "away/outside"}) {
        EXPECT_FALSE(linked.Resolve(path, ".json", file, error)) << path;
        EXPECT_NE(error.find("outside the content root"), std::string::npos) << error;
    }
    EXPECT_TRUE(linked.Resolve("alias/inside", ".json", file, error)) << error;
    EXPECT_TRUE(linked.Resolve("real/inside", ".json", file, error)) << error;
    // A link is judged by what it points at: nothing, or a folder.
    fs::create_symlink(scratch / "gone.json", scratch / "root" / "dangling.json");
    fs::create_directory_symlink(scratch / "root" / "real", scratch / "root" / "folder.json");
    // The whole message is compared: a link to nothing reads like a missing file, and a link to a
    // folder like a folder.
    EXPECT_FALSE(linked.Resolve("dangling", ".json", file, error));
    EXPECT_EQ(error, "no file dangling.json under the content root");
    EXPECT_FALSE(linked.Resolve("folder", ".json", file, error));
    EXPECT_EQ(error, "folder.json is not a file");
    // Removes the links themselves and does not follow them, which matters because "away" points
    // back at this very folder.
    fs::remove_all(scratch);
}

TEST_F(ContentTest, CheckAllNamesEveryBrokenFileAndNothingElse) {
    // Needed so that the fixture using the layer name Player is valid here; without it that file
    // would be named as well and the comparison of sets would fail.
    content().SetLayerResolver([](std::string_view name) -> std::optional<int> {
        return name == "Player" ? std::optional<int>(8) : std::nullopt;
    });
    std::vector<std::string> errors;
    EXPECT_FALSE(content().CheckAll(errors));

    std::set<std::string> named;
    for (const std::string& e : errors) {
        // Cuts a fault down to its file: "scenes/refused.json: /roots/0" becomes
        // "scenes/refused.json". The set then merges several faults of one file.
        named.insert(e.substr(0, e.find(": ")));
    }
    // Materials are read as materials, not as templates: only the broken one is named.
    std::set<std::string> expected{"scenes/refused.json", "materials/smudged.json"};
    // The expected names come from the folder, so a new file put into broken is expected to be
    // named with no change here. A valid file does not belong there.
    for (const auto& entry : fs::directory_iterator(FixtureRoot() / "broken")) {
        expected.insert("broken/" + entry.path().filename().string());
    }
    // Equal sets work both ways: a broken file that goes unnoticed fails the test, and so does a
    // good file that is blamed.
    EXPECT_EQ(named, expected) << Join(errors);

    // One pass names every fault of a file, those of field values included.
    for (const char* fault :
         {"broken/many-faults.json: /components/0/count: expected an integer",
          "broken/many-faults.json: /components/0/cuont: unknown field",
          "broken/many-faults.json: /components/1/type: unknown component type \"Nothing\"",
          "broken/many-faults.json: /children/0/layer: layer 40 is out of range"}) {
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.rfind(fault, 0) == 0;
        })) << fault;
    }
    // A lost component hides nothing else: dangling and wrong references and invalid values
    // elsewhere in the file are named too; only the reference to the entity that lost a
    // component of unknown type is excused.
    std::vector<std::string> lost;
    for (const std::string& e : errors) {
        if (e.starts_with("broken/lost-component.json")) {
            lost.push_back(e);
        }
    }
    // Exactly these four, in any order. A fifth line would mean that a reference to the entity
    // with the lost component was reported too.
    EXPECT_THAT(
        lost, testing::UnorderedElementsAre(
                  "broken/lost-component.json: /children/0/components/0/type: unknown component type "
                  "\"NoSuchThing\"",
                  "broken/lost-component.json: /components/0/target: dangling reference \"@Gone\": no "
                  "entity \"Gone\" below the root of this file",
                  "broken/lost-component.json: /components/0/base: wrong reference type: \"@Kept\" has no "
                  "TestBase component",
                  "broken/lost-component.json: /children/1/components/1: TestProbe: ratio must lie in 0..1"));
    EXPECT_TRUE(world.roots().empty()) << "checking builds nothing into the caller's world";
}

} // namespace

TEST_F(ContentTest, ForgetDropsTheFilesLoadsAndEveryTemplateButKeepsOtherAssets) {
    textLoads = 0;
    auto greeting = content().Load<TestText>("text/greeting");
    auto drone = content().Load<TestDroneData>("data/drone-1");
    auto level = Load("levels/level-0");
    ASSERT_TRUE(greeting && drone && level);

    // Another file changed: its neighbours' assets stay, the templates are parsed again (one may
    // nest it or name its assets).
    content().Forget("data/drone-2");
    EXPECT_EQ(content().Load<TestText>("text/greeting"), greeting);
    EXPECT_EQ(content().Load<TestDroneData>("data/drone-1"), drone);
    EXPECT_EQ(textLoads, 1);
    auto reparsed = Load("levels/level-0");
    // The old tree is still held by level, so its address cannot be reused: a different pointer
    // does mean a new parse.
    EXPECT_NE(reparsed, level);

    // The file itself changed: its asset is read again, whatever its kind.
    content().Forget("text/greeting");
    auto again = content().Load<TestText>("text/greeting");
    ASSERT_TRUE(again);
    EXPECT_NE(again, greeting);
    // Two runs of the loader in all: the first load and the one after its own path was forgotten.
    EXPECT_EQ(textLoads, 2);
    content().Forget("data/drone-1");
    EXPECT_NE(content().Load<TestDroneData>("data/drone-1"), drone);
}

// A Content looks each path up on disk once; a file removed, moved to a folder or added later
// is seen again after Forget, as live reload calls it, with the fault naming what happened.
TEST(ContentForgetTest, FilesRemovedOrAddedAreLookedUpAgainAfterForget) {
    TempContent files;
    WorldOptions options = TestWorldOptions();
    options.contentRoot = files.root();
    // One World and so one Content for the whole test; the next look-ups can only change their
    // answer through Forget.
    World world(options);
    Content& content = world.content();
    auto load = [&](const std::string& path) {
        std::vector<std::string> errors;
        std::shared_ptr<const Template> tree = content.LoadTemplate(path, errors);
        // Gives the tree's name or the first fault as one string, so a single comparison covers
        // both outcomes.
        return tree ? tree->name() : errors.empty() ? std::string("(refused, no fault)") : errors.front();
    };
    files.Write("templates/box.json", R"({"name": "Box"})");
    EXPECT_EQ(load("templates/box"), "Box");
    // Asked for before the file exists, so that there is a failed look-up to be remembered.
    EXPECT_EQ(load("templates/crate"),
              "templates/crate: no file templates/crate.json under the content root");

    fs::remove(files.root() / "templates/box.json");
    files.Write("templates/crate.json", R"({"name": "Crate"})");
    // Only the box is named, yet the crate has to be found next: forgetting one path also drops
    // what was remembered about files not found.
    content.Forget("templates/box");
    EXPECT_EQ(load("templates/box"), "templates/box: no file templates/box.json under the content root");
    EXPECT_EQ(load("templates/crate"), "Crate") << "a path not found before is looked for again";

    fs::remove(files.root() / "templates/crate.json");
    // A folder with the file's full name, so the path exists but cannot be read as a file.
    fs::create_directories(files.root() / "templates/crate.json");
    content.Forget("templates/crate");
    EXPECT_EQ(load("templates/crate"), "templates/crate: templates/crate.json is not a file");
}

// Every World has its own Content, but a file parsed in one is not parsed again in the next
// unless its bytes changed: an edit between two Worlds, even one of the same length, is seen.
TEST(ContentAcrossWorldsTest, AFileEditedBetweenWorldsIsReadAfresh) {
    TempContent files;
    auto nameIn = [&](std::vector<std::string>& errors) {
        // A new World on every call, so a result that carries over can only have been kept outside
        // the Worlds.
        WorldOptions options = TestWorldOptions();
        options.contentRoot = files.root();
        World world(options);
        std::shared_ptr<const Template> tree = world.content().LoadTemplate("templates/box", errors);
        return tree ? tree->name() : std::string("(refused)");
    };
    // Alpha and Bravo make files of equal length, so size alone cannot tell them apart. The third
    // text breaks off after 16 characters, which puts the fault at column 17, and the first text
    // comes back after it to show that a refusal does not stick.
    const struct {
        const char* bytes;
        const char* name;
        const char* fault;
    } edits[] = {
        {R"({"name": "Alpha"})", "Alpha", nullptr},
        {R"({"name": "Bravo"})", "Bravo", nullptr},
        {R"({"name": "Bravo")", "(refused)", "templates/box.json: line 1, column 17"},
        {R"({"name": "Alpha"})", "Alpha", nullptr},
        {R"({"nome": "Alpha"})", "(refused)", "templates/box.json: /nome: unknown key"},
    };
    for (const auto& edit : edits) {
        files.Write("templates/box.json", edit.bytes);
        std::vector<std::string> errors;
        EXPECT_EQ(nameIn(errors), edit.name) << edit.bytes;
        if (edit.fault == nullptr) {
            EXPECT_TRUE(errors.empty()) << Join(errors);
        } else {
            EXPECT_THAT(Join(errors), ::testing::HasSubstr(edit.fault)) << edit.bytes;
        }
    }
}

// A tree reused by the next World stays true to what that World reads: a nested file edited
// under an unchanged outer file, or a layer name that the project's layer list now puts
// elsewhere, gives a tree parsed afresh.
TEST(ContentAcrossWorldsTest, AReusedTreeFollowsNestedFilesAndLayerNames) {
    TempContent files;
    // Written once and never changed. It has no name of its own, so the tree's name comes from the
    // nested box, and the number of its Lid comes from the project's layer list.
    files.Write("templates/crate.json",
                R"({"template": "templates/box", "children": [{"name": "Lid", "layer": "Lids"}]})");
    auto load = [&](const char* box, int lidsLayer) {
        files.Write("templates/box.json", box);
        files.Write("physics.json",
                    "{\"layers\": {\"Default\": 0, \"Lids\": " + std::to_string(lidsLayer) + "}}");
        WorldOptions options = TestWorldOptions();
        options.contentRoot = files.root();
        World world(options);
        std::vector<std::string> errors;
        std::shared_ptr<const Template> tree = world.content().LoadTemplate("templates/crate", errors);
        EXPECT_TRUE(tree) << Join(errors);
        if (!tree) {
            return std::string();
        }
        // Node 0 is the root, and the search for Lid starts from it.
        const TemplateNode& lid = tree->node(tree->FindNode(0, "Lid"));
        return tree->name() + " " + std::to_string(lid.layer);
    };
    EXPECT_EQ(load(R"({"name": "Box"})", 9), "Box 9");
    // The same input again: a reused tree must give the same answer as a fresh one.
    EXPECT_EQ(load(R"({"name": "Box"})", 9), "Box 9");
    // Only the nested file differs from here on, and in the last call only the layer list; the
    // outer file's bytes stay the same throughout.
    EXPECT_EQ(load(R"({"name": "Bin"})", 9), "Bin 9");
    EXPECT_EQ(load(R"({"name": "Bin"})", 12), "Bin 12");
}

// A file that had settled when it was read is taken again by its status alone; every way of
// changing it must still show in the next World: bytes rewritten in place at the same length,
// the same with its times set back, a new file moved over it, its removal. Each kind of change
// has its own file, read once settled (they are written, then left alone for a few seconds).
TEST(ContentAcrossWorldsTest, SettledFilesAreTakenByTheirStatusAndEveryChangeIsSeen) {
    TempContent files;
    const char* kinds[] = {"rewritten", "backdated", "replaced", "removed", "unchanged"};
    for (const char* kind : kinds) {
        files.Write("templates/" + std::string(kind) + ".json", R"({"name": "Alpha"})");
        // An outer template for each kind, so a change must also show through a file that was not
        // itself touched.
        files.Write("templates/outer-" + std::string(kind) + ".json",
                    "{\"template\": \"templates/" + std::string(kind) +
                        "\", \"children\": [{\"name\": \"Lid\"}]}");
    }
    const fs::path raw = files.Write("data/raw.bin", std::string("0123456789"));
    // All files are written before this wait and none is touched during it. The extra 300 ms keep
    // the last one written clear of the limit.
    std::this_thread::sleep_for(std::chrono::nanoseconds(FileStamp::SETTLE_NS) +
                                std::chrono::milliseconds(300));

    auto names = [&]() {
        WorldOptions options = TestWorldOptions();
        options.contentRoot = files.root();
        World world(options);
        std::string seen;
        for (const char* kind : kinds) {
            // The plain file comes first and its outer one second, so the string below holds two
            // words for each kind, in the order of the list.
            for (const std::string prefix : {"", "outer-"}) {
                std::vector<std::string> errors;
                auto tree = world.content().LoadTemplate("templates/" + prefix + kind, errors);
                seen += (tree ? tree->name() : std::string("(refused)")) + " ";
            }
        }
        return seen;
    };
    const std::string before = "Alpha Alpha Alpha Alpha Alpha Alpha Alpha Alpha Alpha Alpha ";
    EXPECT_EQ(names(), before);
    // Both readings were settled, so the status alone gives the document and the bytes.
    const fs::path unchanged = fs::canonical(files.root() / "templates/unchanged.json");
    // A result here means that the document is still on hand for the unchanged file, under its
    // canonical path.
    EXPECT_NE(ParsedDocuments::Instance().FindUnchanged(unchanged.string()), nullptr);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(raw, bytes));
    EXPECT_EQ(bytes, "0123456789");

    const fs::path dir = files.root() / "templates";
    // Taken before the rewrite, which would set a new time.
    const auto oldTime = fs::last_write_time(dir / "backdated.json");
    files.Write("templates/rewritten.json", R"({"name": "Bravo"})");
    files.Write("templates/backdated.json", R"({"name": "Delta"})");
    // Puts the modification time back, so that length and time are both as before and only the
    // content is different.
    fs::last_write_time(dir / "backdated.json", oldTime);
    files.Write("templates/fresh.json", R"({"name": "Echoo"})");
    // The new file takes over the name with a single move; the old one is not written to.
    fs::rename(dir / "fresh.json", dir / "replaced.json");
    fs::remove(dir / "removed.json");
    // Ten bytes as before, so the length gives nothing away.
    files.Write("data/raw.bin", std::string("9876543210"));

    // The removed kind is refused twice: its own file is gone, and its outer template nests a file
    // that no longer exists.
    EXPECT_EQ(names(), "Bravo Bravo Delta Delta Echoo Echoo (refused) (refused) Alpha Alpha ");
    ASSERT_TRUE(ReadFileBytes(raw, bytes));
    EXPECT_EQ(bytes, "9876543210");
    std::vector<uint8_t> start;
    uintmax_t size = 0;
    // Asks for the first 4 bytes only, while size reports the length of the whole file.
    ASSERT_TRUE(ReadFileStart(raw, 4, start, size));
    EXPECT_EQ(std::string(start.begin(), start.end()), "9876");
    EXPECT_EQ(size, 10u);
}

// Folders are resolved once for the process, but a folder link pointed elsewhere between two
// Worlds is followed there, and refused when it now leads out of the root.
TEST(ContentAcrossWorldsTest, AFolderLinkPointedElsewhereIsFollowed) {
    TempContent files;
    files.Write("first/box.json", R"({"name": "First"})");
    files.Write("second/box.json", R"({"name": "Second"})");
    TempContent outside;
    outside.Write("box.json", R"({"name": "Outside"})");
    const fs::path link = files.root() / "templates";
    auto load = [&](const fs::path& target) {
        // Removes the link and not the folder behind it. On the first call there is no link yet,
        // and remove then just returns false.
        fs::remove(link);
        fs::create_directory_symlink(target, link);
        WorldOptions options = TestWorldOptions();
        options.contentRoot = files.root();
        World world(options);
        std::vector<std::string> errors;
        auto tree = world.content().LoadTemplate("templates/box", errors);
        return tree ? tree->name() : Join(errors);
    };
    EXPECT_EQ(load(files.root() / "first"), "First");
    EXPECT_EQ(load(files.root() / "second"), "Second");
    // The file exists and is valid JSON; it is refused for where the link leads, and the path
    // asked for is the same as before.
    EXPECT_THAT(load(outside.root()), ::testing::HasSubstr("leads outside the content root"));
    // Pointing the link back inside makes the same path load again, so the refusal was not
    // remembered for it.
    EXPECT_EQ(load(files.root() / "first"), "First");
}
