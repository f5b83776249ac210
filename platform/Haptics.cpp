/*
 * Both pulse strengths pass through one gate, which drops them unless the platform is
 * AndroidPlayer and a device is attached.
 */
#include "platform/Haptics.h"

Haptics::Haptics(PlatformKind platform, HapticDevice* device) : platform_(platform), device_(device) {}

void Haptics::Medium() {
    Pulse(MEDIUM_MILLISECONDS);
}

void Haptics::Heavy() {
    Pulse(HEAVY_MILLISECONDS);
}

void Haptics::Pulse(int milliseconds) {
    if (platform_ == PlatformKind::AndroidPlayer && device_ != nullptr) {
        device_->Pulse(milliseconds);
    }
}
