/*
 * Checks, against a device that records pulses, on which platforms and from what moment haptic
 * calls reach it.
 */
#include "platform/Haptics.h"

#include "platform/RecordingHapticDevice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(HapticsTest, PulsesReachTheDeviceOnlyOnTheAndroidPlayer) {
    struct Case {
        PlatformKind platform;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {PlatformKind::AndroidPlayer, {50, 75, 50}},
        {PlatformKind::IPhonePlayer, {}},
        {PlatformKind::Editor, {}},
        {PlatformKind::Desktop, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PlatformKindName(c.platform));
        // A fresh device for each platform, so no pulses carry over between cases.
        RecordingHapticDevice device;
        Haptics haptics(c.platform, &device);
        haptics.Medium();
        haptics.Heavy();
        haptics.Medium();
        EXPECT_EQ(device.pulses(), c.expected);
    }
}

TEST(HapticsTest, WithoutADeviceNothingHappensUntilOneIsAttached) {
    Haptics haptics(PlatformKind::AndroidPlayer, nullptr);
    haptics.Heavy();
    RecordingHapticDevice device;
    haptics.SetDevice(&device);
    haptics.Heavy();
    // One pulse, not two: the call made before SetDevice is dropped and not kept for later
    // delivery.
    EXPECT_EQ(device.pulses(), std::vector<int>{75});
}

} // namespace
