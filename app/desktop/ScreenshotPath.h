#pragma once
// Where F12 writes its screenshot: a file named by the local time,
// dronerun-YYYY-MM-DD-HH-MM-SS.png, in the pictures folder. The pictures folder is
// $XDG_PICTURES_DIR, else the XDG user-dirs setting for pictures (what `xdg-user-dir PICTURES`
// reads, when it names a folder other than home), else ~/Pictures when it exists, else the
// working folder. A second shot in the same second gets "-2", "-3", ... so none is overwritten.

#include <ctime>
#include <filesystem>
#include <string>

class ScreenshotPath {
public:
    static std::string FileName(const std::tm& localTime);
    static std::filesystem::path PicturesFolder();
    // A path in the pictures folder that does not exist yet, for the given moment.
    static std::filesystem::path Next(std::time_t now);
};
