// A copy of the game's content with one level broken: `validate` names the file and the fault,
// and `sim` of that level stops with the same fault and exit code 1 instead of playing another
// level or crashing. The game's own content passes.

#include "app/headless/SimRunner.h"
#include "app/headless/Validator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The game's content copied to a scratch folder, removed at the end of the test.
class ContentCopy {
public:
    ContentCopy() {
        static int count = 0;
        // The process id separates test processes running at the same time, and the counter
        // separates the copies made within one process.
        root_ = fs::path(testing::TempDir()) /
                ("broken-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        // A leftover folder of the same name has to go first, because a plain recursive copy fails
        // on files that already exist.
        fs::remove_all(root_);
        fs::copy(DRONERUN_CONTENT_DIR, root_, fs::copy_options::recursive);
    }
    ~ContentCopy() { fs::remove_all(root_); }

    // Rewrites a JSON file of the copy.
    void Edit(const std::string& relative, const std::function<void(ordered_json&)>& edit) {
        ordered_json document;
        // The temporary stream closes at the end of this statement, so the file is fully read
        // before the write below truncates it. The ordered JSON type keeps the keys in their
        // original order, leaving the edit as the only change in content.
        std::ifstream(root_ / relative) >> document;
        edit(document);
        std::ofstream(root_ / relative) << document.dump(2);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// Checks the content without playing the levels, which keeps each broken-level test to the static
// faults. The list is the result, so the return value of Check is not needed.
std::vector<std::string> Faults(const fs::path& root) {
    Validator validator(root);
    validator.SetPlayLevels(false);
    std::vector<std::string> faults;
    validator.Check(faults);
    return faults;
}

// Sim of level number 3 (levels/level-2) on the copy: the exit code and stderr.
std::pair<int, std::string> SimLevel3(const fs::path& root) {
    SimOptions options;
    options.contentDir = root.string();
    options.level = 3;
    options.savePath = ":memory:";
    options.json = true;
    std::ostringstream out;
    std::ostringstream err;
    int code = SimRunner(options).Run(out, err);
    // This has to be EXPECT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(out.str().empty()) << "no summary for a level that did not load: " << out.str();
    return {code, err.str()};
}

// Returns a reference into `level`, so a change made through it lands in the document that Edit
// writes back. With no such component it throws, so a test cannot go on with a level it failed to
// break.
ordered_json& LevelContainer(ordered_json& level) {
    for (ordered_json& component : level["components"]) {
        if (component["type"] == "LevelContainer") {
            return component;
        }
    }
    throw std::runtime_error("the level has no LevelContainer");
}

} // namespace

// Unlike Faults, this leaves level playing at its default, so the number of levels won is checked
// as well as the number checked. Both totals must be changed when a level is added or removed.
TEST(ValidateBrokenLevelTest, TheGamesOwnContentPasses) {
    Validator validator(DRONERUN_CONTENT_DIR);
    std::vector<std::string> faults;
    EXPECT_TRUE(validator.Check(faults)) << testing::PrintToString(faults);
    EXPECT_EQ(validator.levelsChecked(), 11);
    EXPECT_EQ(validator.levelsWon(), 11);
}

TEST(ValidateBrokenLevelTest, AnUnknownComponentIsNamedAndStopsTheSim) {
    ContentCopy content;
    content.Edit("levels/level-2.json", [](ordered_json& level) {
        // The inner braces form one key and value, which makes the new element an object. It is
        // appended, so the "/components/1" expected below relies on the level having exactly one
        // component beforehand.
        level["components"].push_back({{"type", "Teleporter"}});
    });
    const std::string fault =
        "levels/level-2.json: /components/1/type: unknown component type \"Teleporter\"";
    EXPECT_THAT(Faults(content.root()), Contains(fault));
    auto [code, err] = SimLevel3(content.root());
    EXPECT_EQ(code, 1);
    EXPECT_THAT(err, HasSubstr(fault));
    EXPECT_THAT(err, HasSubstr("no level object at levels/level-2"));
}

TEST(ValidateBrokenLevelTest, ADanglingReferenceIsNamedAndStopsTheSim) {
    ContentCopy content;
    // The reference is well formed but names an entity the level does not have, so it is the
    // lookup that fails and not the parsing.
    content.Edit("levels/level-2.json",
                 [](ordered_json& level) { LevelContainer(level)["splineC"] = "@Nowhere:SplinePath"; });
    std::vector<std::string> faults = Faults(content.root());
    EXPECT_THAT(faults,
                Contains(AllOf(StartsWith("levels/level-2.json: /components/0/splineC: dangling reference "
                                          "\"@Nowhere:SplinePath\""))));
    auto [code, err] = SimLevel3(content.root());
    EXPECT_EQ(code, 1);
    EXPECT_THAT(err, HasSubstr("levels/level-2.json: /components/0/splineC: dangling reference"));
}

TEST(ValidateBrokenLevelTest, ARemovedFieldIsNamedAndStopsTheSim) {
    ContentCopy content;
    // Here the key is missing altogether, which is reported differently from a bad reference: the
    // validator says that splineC names no path, and the sim says that the level has no path.
    content.Edit("levels/level-2.json", [](ordered_json& level) { LevelContainer(level).erase("splineC"); });
    EXPECT_THAT(Faults(content.root()), Contains(AllOf(StartsWith("levels/level-2.json: "),
                                                       HasSubstr("LevelContainer: splineC names no path"))));
    auto [code, err] = SimLevel3(content.root());
    EXPECT_EQ(code, 1);
    EXPECT_THAT(err, HasSubstr("has no path"));
}

// Runs the built program as its own process to cover the command line, stderr and the exit code.
// Two levels are broken in different ways, and both must appear, so the check may not stop at the
// first fault.
TEST(ValidateBrokenLevelTest, TheExecutableListsTheFaultsAndExitsOne) {
    ContentCopy content;
    content.Edit("levels/level-2.json", [](ordered_json& level) {
        level["components"].push_back({{"type", "Teleporter"}});
    });
    fs::remove(content.root() / "levels/level-7.json");
    // The captured output lies inside the copy, so it is removed along with it.
    const std::string err = (content.root() / "validate.err").string();
    const std::string command = std::string(DRONERUN_EXECUTABLE) + " validate --content '" +
                                content.root().string() + "' >/dev/null 2>'" + err + "'";
    int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only for a process that exited normally, so this must hold before
    // the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream file(err);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_THAT(text.str(),
                HasSubstr("levels/level-2.json: /components/1/type: unknown component type \"Teleporter\""));
    EXPECT_THAT(text.str(), HasSubstr("levels/level-7.json: /: the level file is missing"));
    EXPECT_THAT(text.str(), HasSubstr("fault(s) in"));
}
