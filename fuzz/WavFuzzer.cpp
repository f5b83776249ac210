// WAV clips: the chunk walk and the sample widening.

#include "ContentRoot.h"
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    std::string error;
    if (auto clip = AudioClip::ParseWav(data, size, "fuzz", error)) {
        (void)clip->samples();
    }
    return 0;
}
