#pragma once
// `dronerun validate`: the content checker. It loads every scene, template, data asset and
// level (Content::CheckAll), then checks what the game needs of them:
// - every image decodes (the game itself decodes them only when it first draws them);
// - the scene list names a game scene, whose GameManager has valid loop bounds;
// - level files exist for every index from 0 to levelCount, load, and have a LevelContainer
//   with a path at their root;
// - in every scene, the managers are created and started in the order the game relies on:
//   DataManager before GameManager and SoundManager, UIManager before the tutorial panel and
//   every one-shot tutorial, ParticleManager and PoolManager before LevelManager;
// - every target wall has cells (with kinematic rigid bodies) under its cellParent, an intact
//   model as its first child and a trigger collider on the layer "PlayerDetector"; every bonus
//   wall has a collider on the layer "Bonus", its target wall and its label; every finish line
//   has bonus walls; every level has a finish line;
// - the tutorial panel's images and texts are not raycast targets, so they never swallow the
//   touches meant for the game;
// - finally the auto bot plays every level that passed, and must win it.
// Every fault is one line, "<file>: <location>: <message>", where the location is a JSON
// pointer or the path of names of the entity in the file.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class BuiltTemplate;
class Content;

class Validator {
public:
    explicit Validator(std::filesystem::path contentRoot);

    // The bot's plays are the slow part; structural checks alone can skip them.
    void SetPlayLevels(bool play) { playLevels_ = play; }

    // Runs every check; true when nothing was found, otherwise every fault is in `faults`.
    bool Check(std::vector<std::string>& faults);

    // Check, then the faults on `err` (exit code 1) or a line saying what passed on `out` (0).
    int Run(std::ostream& out, std::ostream& err);

    // What the last Check looked at.
    int scenesChecked() const { return scenesChecked_; }
    int levelsChecked() const { return levelsChecked_; }
    int levelsWon() const { return levelsWon_; }
    // The slowest bot play, as a speed-up over real time (0 before any play).
    double slowestSpeedUp() const { return slowestSpeedUp_; }

private:
    // The content files under `folder` with `extension`, relative to the root, sorted.
    std::vector<std::string> FilesUnder(std::string_view folder, std::string_view extension) const;
    void CheckImages(Content& content, std::vector<std::string>& faults) const;
    void CheckScene(const std::string& name, int index, std::vector<std::string>& faults);
    void CheckLevels(std::vector<std::string>& faults);
    void CheckOrder(const BuiltTemplate& tree, std::vector<std::string>& faults) const;
    void CheckTutorialGraphics(const BuiltTemplate& tree, std::vector<std::string>& faults) const;
    void CheckCourse(const BuiltTemplate& tree, std::vector<std::string>& faults) const;
    void PlayLevel(int index, const std::string& file, std::vector<std::string>& faults);

    std::filesystem::path root_;
    bool playLevels_ = true;
    // From the game scene's GameManager (its construction values when the scene sets none).
    int levelCount_ = 10;
    int levelLoopFrom_ = 3;
    int scenesChecked_ = 0;
    int levelsChecked_ = 0;
    int levelsWon_ = 0;
    double slowestSpeedUp_ = 0.0;
    std::vector<int> playableLevels_;
};
