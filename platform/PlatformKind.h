#pragma once
// Which environment the game runs in. The phone players (Android, iPhone) take the level number
// from the saved values and advance it on a win; the editor and desktop builds keep the scene's
// level number. Haptic pulses exist on the Android player only. `dronerun play` and `sim` run as
// the Android player unless `--platform editor` is given.

#include <optional>
#include <string_view>

enum class PlatformKind { AndroidPlayer, IPhonePlayer, Editor, Desktop };

bool IsPhonePlayer(PlatformKind kind);

// The command-line name: "android", "iphone", "editor", "desktop".
std::string_view PlatformKindName(PlatformKind kind);

// Reads a command-line name: "phone" (the Android player) and every name PlatformKindName gives.
// Empty for anything else, so the caller can report the bad value.
std::optional<PlatformKind> ParsePlatformKind(std::string_view name);
