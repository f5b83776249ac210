/*
 * Checks where a screenshot goes: its file name from a given time, the folder chosen for it, and a
 * fresh name when the first is taken. The folder tests run against a throwaway home directory,
 * with the environment pointed at it before the first lookup. Each step adds a directory or
 * changes a setting and asks again, so later steps build on earlier ones.
 */
#include "app/desktop/ScreenshotPath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvScope {
public:
    ~EnvScope() {
        for (auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change, since setenv may invalidate the pointer
        // getenv returned; nullopt records a variable that was not set.
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct ScreenshotPathTest : testing::Test {
    ScreenshotPathTest() {
        home = std::filesystem::path(testing::TempDir()) / ("shots-home-" + std::to_string(getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / ".config");
        env.Set("HOME", home.string());
        // Unset, so the desktop settings of whoever runs the tests cannot decide the folder.
        env.Set("XDG_PICTURES_DIR", std::nullopt);
        env.Set("XDG_CONFIG_HOME", std::nullopt);
    }
    ~ScreenshotPathTest() override { std::filesystem::remove_all(home); }

    void UserDirs(const std::string& line) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next lookup reads it.
        std::ofstream(home / ".config/user-dirs.dirs") << "# made by a test\n" << line << '\n';
    }

    std::filesystem::path home;
    EnvScope env;
};

} // namespace

TEST(ScreenshotFileNameTest, IsNamedByTheLocalTime) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 comes out as 03.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(ScreenshotPath::FileName(t), "dronerun-2024-03-07-09-05-03.png");
}

TEST_F(ScreenshotPathTest, ThePicturesFolderIsFoundInOrder) {
    // Nothing set up: the working folder.
    EXPECT_EQ(ScreenshotPath::PicturesFolder(), std::filesystem::current_path());
    // The user-dirs answer of "home" means no pictures folder was chosen.
    UserDirs("XDG_PICTURES_DIR=\"$HOME/\"");
    EXPECT_EQ(ScreenshotPath::PicturesFolder(), std::filesystem::current_path());
    std::filesystem::create_directories(home / "Pictures");
    // The user-dirs line still names the home folder; Pictures is taken now only because it
    // exists.
    EXPECT_EQ(ScreenshotPath::PicturesFolder(), home / "Pictures");
    std::filesystem::create_directories(home / "Bilder");
    UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
    EXPECT_EQ(ScreenshotPath::PicturesFolder(), home / "Bilder");
    std::filesystem::create_directories(home / "Shots");
    env.Set("XDG_PICTURES_DIR", (home / "Shots").string());
    EXPECT_EQ(ScreenshotPath::PicturesFolder(), home / "Shots");
    // A folder that does not exist is passed over.
    env.Set("XDG_PICTURES_DIR", (home / "Missing").string());
    // The user-dirs choice comes next, ahead of Pictures, which exists too.
    EXPECT_EQ(ScreenshotPath::PicturesFolder(), home / "Bilder");
}

TEST_F(ScreenshotPathTest, ASecondShotInTheSameSecondDoesNotOverwriteTheFirst) {
    env.Set("XDG_PICTURES_DIR", home.string());
    std::time_t now = 1700000000;
    std::filesystem::path first = ScreenshotPath::Next(now);
    EXPECT_EQ(first.parent_path(), home);
    // The name has to be taken on disk before the second call, which gets the same time.
    std::ofstream(first) << "taken";
    std::filesystem::path second = ScreenshotPath::Next(now);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.filename().string().ends_with("-2.png")) << second;
}
