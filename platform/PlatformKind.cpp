/*
 * Translates platform kinds to command-line names and back through one table, searched from the
 * top with exact, case-sensitive matching.
 */
#include "platform/PlatformKind.h"

#include <array>
#include <utility>

namespace {

// AndroidPlayer appears twice and PlatformKindName returns the first match, so "android" must stay
// above "phone".
constexpr std::array<std::pair<std::string_view, PlatformKind>, 5> NAMES = {{
    {"android", PlatformKind::AndroidPlayer},
    {"iphone", PlatformKind::IPhonePlayer},
    {"editor", PlatformKind::Editor},
    {"desktop", PlatformKind::Desktop},
    // The window and the headless runner behave as the Android phone, so "phone" means that.
    {"phone", PlatformKind::AndroidPlayer},
}};

} // namespace

bool IsPhonePlayer(PlatformKind kind) {
    return kind == PlatformKind::AndroidPlayer || kind == PlatformKind::IPhonePlayer;
}

std::string_view PlatformKindName(PlatformKind kind) {
    for (const auto& [name, named] : NAMES) {
        if (named == kind) {
            return name;
        }
    }
    // Reached only for a value with no row in the table; ParsePlatformKind does not read this name
    // back.
    return "unknown";
}

std::optional<PlatformKind> ParsePlatformKind(std::string_view name) {
    for (const auto& [known, kind] : NAMES) {
        if (known == name) {
            return kind;
        }
    }
    return std::nullopt;
}
