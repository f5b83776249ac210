/*
 * Builds a path for a screenshot from the local time and the first pictures folder that exists.
 * Next takes the folder from PicturesFolder and the name from FileName, then numbers the name
 * while the path is taken. No file or folder is created here.
 */
#include "app/desktop/ScreenshotPath.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

// An unset variable and an empty one both come back as an empty string, so callers need only one
// test for "no setting".
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// With the error code overload, a missing or unreadable path counts as no folder instead of
// throwing.
bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures".
std::filesystem::path FromUserDirs(const std::string& home) {
    std::string configHome = Env("XDG_CONFIG_HOME");
    if (configHome.empty()) {
        if (home.empty()) {
            return {};
        }
        configHome = home + "/.config";
    }
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    constexpr std::string_view KEY = "XDG_PICTURES_DIR=";
    while (std::getline(file, line)) {
        // The key must be the first thing after any blanks, so a line commented out with # is
        // passed over.
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, KEY.size(), KEY) != 0) {
            continue;
        }
        std::string value = line.substr(start + KEY.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.starts_with("$HOME")) {
            // $HOME is five characters long: with a home of /home/me, $HOME/Pictures becomes
            // /home/me/Pictures.
            value = home + value.substr(5);
        }
        return value;
    }
    return {};
}

} // namespace

std::string ScreenshotPath::FileName(const std::tm& localTime) {
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024 and 01.
    std::snprintf(text, sizeof text, "dronerun-%04d-%02d-%02d-%02d-%02d-%02d.png", localTime.tm_year + 1900,
                  localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                  localTime.tm_sec);
    return text;
}

std::filesystem::path ScreenshotPath::PicturesFolder() {
    if (std::filesystem::path xdg = Env("XDG_PICTURES_DIR"); IsFolder(xdg)) {
        return xdg;
    }
    std::string home = Env("HOME");
    // The user-dirs tools answer "home" when no pictures folder is set; that is no answer here.
    std::error_code ec;
    if (std::filesystem::path configured = FromUserDirs(home);
        IsFolder(configured) && !std::filesystem::equivalent(configured, home.empty() ? "/" : home, ec)) {
        return configured;
    }
    if (!home.empty() && IsFolder(std::filesystem::path(home) / "Pictures")) {
        return std::filesystem::path(home) / "Pictures";
    }
    return std::filesystem::current_path();
}

std::filesystem::path ScreenshotPath::Next(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    std::filesystem::path folder = PicturesFolder();
    std::string name = FileName(local);
    std::filesystem::path path = folder / name;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path, ec); ++n) {
        // Cuts the four characters of ".png" off the plain name each time, so the third shot ends
        // in "-3.png" and not "-2-3.png".
        path = folder / (name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".png");
    }
    return path;
}
