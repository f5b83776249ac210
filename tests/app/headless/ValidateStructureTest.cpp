// `dronerun validate`'s structural checks on small content roots written by each test: the
// creation order of the managers, the tutorial's decorative graphics, the level files, and
// every fault named by file and location.

#include "app/headless/Validator.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// A scratch content root with the game's physics layers, removed at the end of the test.
class ScratchContent {
public:
    ScratchContent() {
        static int count = 0;
        root_ = fs::path(testing::TempDir()) /
                ("validate-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        fs::remove_all(root_);
        fs::create_directories(root_);
        // copy_file does not create folders, so the root must exist by now.
        fs::copy_file(fs::path(DRONERUN_CONTENT_DIR) / "physics.json", root_ / "physics.json");
    }
    ~ScratchContent() { fs::remove_all(root_); }

    // Creates the parent folders first, because opening a file for writing does not. An existing
    // file is replaced, which lets a test put a broken level over the good one from
    // WriteMinimalGame.
    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((root_ / relative).parent_path());
        // Binary mode writes the bytes unchanged, which the PNG data needs as much as the JSON
        // text.
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    const fs::path& root() const { return root_; }

    // Each call builds a new Validator over the files as they are now, so write everything before
    // calling it. Playing is switched off because these roots are too bare for it and only the
    // structure matters here.
    std::vector<std::string> Faults() {
        Validator validator(root_);
        validator.SetPlayLevels(false);
        std::vector<std::string> faults;
        validator.Check(faults);
        return faults;
    }
    // Only those naming a file under `folder`.
    std::vector<std::string> Faults(const std::string& folder) {
        std::vector<std::string> faults = Faults();
        // Faults begin with their file's path relative to the root, so a prefix test is enough.
        // This lets a test demand an exact list for one folder without naming the faults that a
        // minimal root causes elsewhere.
        std::erase_if(faults, [&](const std::string& f) { return !f.starts_with(folder); });
        return faults;
    }

private:
    fs::path root_;
};

// The smallest level accepted as a base: a LevelContainer at the root whose splineC points at the
// child "Path", a straight line of two points 50 apart.
const char* LEVEL = R"({
  "name": "Level",
  "components": [{"type": "LevelContainer", "splineC": "@Path:SplinePath", "droneStart": 0, "weaponStart": -1}],
  "children": [
    {"name": "Path", "components": [{"type": "SplinePath", "points": [{"position": [0, 0, 0]}, {"position": [0, 0, 50]}]}]}
  ]
})";

// A game scene with only what the level sequence needs: one level (index 0).
void WriteMinimalGame(ScratchContent& content, const std::string& managers) {
    // `managers` is pasted between the brackets of "roots", so it must be one or more JSON objects
    // separated by commas. Only level 0 is written, so a test with a higher levelCount has to
    // write the other levels itself or expect them to be reported.
    content.Write("scenes/index.json", R"({"scenes": ["game"]})");
    content.Write("scenes/game.json", R"({"roots": [)" + managers + "]}");
    content.Write("levels/level-0.json", LEVEL);
}

} // namespace

// Four order faults in one scene. GameManager stands before DataManager, and LevelManager before
// PoolManager. ParticleManager does stand before LevelManager, but on an inactive entity, which
// does not count. Within the canvas, the first child's TutorialPanel comes before the UIManager of
// the second child, so order is also checked between nested entities.
TEST(ValidateStructureTest, ManagersOutOfOrderAreNamedWithTheReason) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Game", "components": [{"type": "GameManager", "levelCount": 0, "levelLoopFrom": 0}]},
      {"name": "Data", "components": [{"type": "DataManager"}]},
      {"name": "Sleeping", "active": false, "components": [{"type": "ParticleManager"}]},
      {"name": "Levels", "components": [{"type": "LevelManager"}]},
      {"name": "Pools", "components": [{"type": "PoolManager"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
       "children": [
         {"name": "Tutorial", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}, {"type": "TutorialPanel"}]},
         {"name": "Hub", "components": [{"type": "RectTransform"}, {"type": "UIManager"}]}
       ]}
    )");
    std::vector<std::string> faults = content.Faults("scenes/");
    EXPECT_THAT(faults,
                Contains(AllOf(StartsWith("scenes/game.json: Game: GameManager: DataManager must come before "
                                          "GameManager in tree order"),
                               HasSubstr("copies the saved level and money"))));
    EXPECT_THAT(faults,
                Contains(StartsWith("scenes/game.json: Levels: LevelManager: ParticleManager must come "
                                    "before LevelManager in tree order, on an entity active")));
    EXPECT_THAT(faults,
                Contains(StartsWith("scenes/game.json: Levels: LevelManager: PoolManager must come before")));
    EXPECT_THAT(faults,
                Contains(StartsWith("scenes/game.json: Canvas/Tutorial: TutorialPanel: UIManager must come "
                                    "before TutorialPanel")));
    // The exact count shows that nothing else is reported, such as a correctly placed manager.
    EXPECT_EQ(faults.size(), 4u) << testing::PrintToString(faults);
}

// With no DataManager anywhere the message says that none is created, instead of asking for a
// different order. GameManager and SoundManager each get their own fault, and the matcher accepts
// no others.
TEST(ValidateStructureTest, AManagerWithNothingBeforeItIsNamed) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "GameManager", "levelCount": 0, "levelLoopFrom": 0}, {"type": "SoundManager"}]}
    )");
    EXPECT_THAT(
        content.Faults("scenes/"),
        testing::UnorderedElementsAre(
            StartsWith(
                "scenes/game.json: Managers: GameManager: no DataManager is created before GameManager"),
            StartsWith(
                "scenes/game.json: Managers: SoundManager: no DataManager is created before SoundManager")));
}

// Only Hand is at fault: its Image leaves raycastTarget unset, which counts as taking touches.
// Text switches it off. Skip and its Label also leave it unset but pass, because they belong to a
// Button, which needs the touches.
TEST(ValidateStructureTest, DecorativeTutorialGraphicsMustNotTakeTouches) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "DataManager"}, {"type": "GameManager", "levelCount": 0, "levelLoopFrom": 0}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "UIManager"}],
       "children": [
         {"name": "Tutorial", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
            {"type": "TutorialPanel", "hand": "@Canvas/Tutorial/Hand:Image", "instruction": "@Canvas/Tutorial/Text:Text"}],
          "children": [
            {"name": "Hand", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]},
            {"name": "Skip", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
             "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}
          ]}
       ]}
    )");
    EXPECT_THAT(
        content.Faults("scenes/"),
        testing::ElementsAre(AllOf(StartsWith("scenes/game.json: Canvas/Tutorial/Hand: a decorative tutorial "
                                              "graphic over the play area is a raycast target"),
                                   HasSubstr("set raycastTarget to false"))));
}

// levelCount is the highest level index and not a number of files, so 3 requires levels 0 to 3.
// Level 0 is good, level 1 has a container without a path, level 2 is never written, and level 3
// has a path but no container.
TEST(ValidateStructureTest, EveryLevelUpToTheLevelCountMustExistAndHaveAPath) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "DataManager"}, {"type": "GameManager", "levelCount": 3, "levelLoopFrom": 1}]}
    )");
    content.Write("levels/level-1.json", R"({"name": "Level", "components": [{"type": "LevelContainer"}]})");
    content.Write("levels/level-3.json", R"({"name": "Level", "components": [{"type": "SplinePath",
        "points": [{"position": [0, 0, 0]}, {"position": [0, 0, 5]}]}]})");
    std::vector<std::string> faults = content.Faults();
    EXPECT_THAT(
        faults,
        Contains("levels/level-1.json: Level: LevelContainer: splineC names no path for the craft to fly"));
    EXPECT_THAT(faults,
                Contains("levels/level-2.json: /: the level file is missing; GameManager.levelCount 3 needs "
                         "levels 0 to 3"));
    EXPECT_THAT(faults, Contains("levels/level-3.json: Level: the level's root has no LevelContainer, so "
                                 "LevelManager cannot use it"));
}

// The loop starts at level 1 while the last level is 0, so there is nothing to loop over. The
// location points at components/1 because GameManager is the second component of the first root.
TEST(ValidateStructureTest, LoopBoundsOutOfRangeAreNamed) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "DataManager"}, {"type": "GameManager", "levelCount": 0, "levelLoopFrom": 1}]}
    )");
    std::vector<std::string> faults = content.Faults();
    EXPECT_THAT(faults, Contains(AllOf(StartsWith("scenes/game.json: /roots/0/components/1"),
                                       HasSubstr("levelLoopFrom 1 and levelCount 0 are invalid"))));
}

TEST(ValidateStructureTest, LoaderFaultsOfABrokenLevelAreListedWithFileAndPointer) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "DataManager"}, {"type": "GameManager", "levelCount": 0, "levelLoopFrom": 0}]}
    )");
    // Replaces the good level 0 with one that has an unknown component type and a child without a
    // name. Both must be listed, so loading has to carry on past the first fault to collect the
    // rest.
    content.Write("levels/level-0.json", R"({
      "name": "Level",
      "components": [{"type": "LevelContainer", "splineC": "@Road:SplinePath"}, {"type": "Teleporter"}],
      "children": [{"components": []}]
    })");
    std::vector<std::string> faults = content.Faults();
    EXPECT_THAT(faults,
                Contains(AllOf(StartsWith("levels/level-0.json: /components/1"), HasSubstr("Teleporter"))));
    EXPECT_THAT(faults, Contains(AllOf(StartsWith("levels/level-0.json: /children/0"), HasSubstr("name"))));
}

// Calls Run directly with string streams, so the exit code and both outputs can be checked without
// starting a process. When there are faults, standard output must stay empty and the report,
// including the closing count with the content root, goes to the error stream.
TEST(ValidateStructureTest, TheExitCodeAndOutputFollowTheFaults) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "GameManager", "levelCount": 0, "levelLoopFrom": 0}]}
    )");
    Validator validator(content.root());
    validator.SetPlayLevels(false);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(validator.Run(out, err), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_THAT(err.str(), HasSubstr("scenes/game.json: Managers: GameManager: no DataManager"));
    EXPECT_THAT(err.str(), HasSubstr("fault(s) in " + content.root().string()));
}

TEST(ValidateStructureTest, EveryImageIsDecodedAndADamagedOneNamed) {
    ScratchContent content;
    WriteMinimalGame(content, R"(
      {"name": "Managers", "components": [{"type": "DataManager"}, {"type": "GameManager", "levelCount": 0, "levelLoopFrom": 0}]}
    )");
    std::ifstream in(fs::path(DRONERUN_CONTENT_DIR) / "sprites" / "coin.png", std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this check a missing marker would give npos, and the offset computed from it below
    // would wrap round to the start of the file.
    ASSERT_NE(png.find("IDAT"), std::string::npos);
    // The intact image is written too, so the single expected fault also shows that a good image
    // is not reported.
    content.Write("sprites/coin.png", png);
    // The header still reads, so only decoding the pixels finds the damage.
    png.replace(png.find("IDAT") + 4, 8, 8, '\xff');
    content.Write("sprites/torn.png", png);
    EXPECT_THAT(content.Faults("sprites/"),
                testing::ElementsAre(AllOf(StartsWith("sprites/torn.png: "), HasSubstr("broken PNG image"))));
}
