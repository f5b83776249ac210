// PNG images: the header and chunk checks, then the decoder.

#include "ContentRoot.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    std::string error;
    if (auto sprite = Sprite::DecodePng(data, size, "fuzz", error)) {
        (void)sprite->pixels();
    }
    // The same bytes go through the file loader too, so both ways in are exercised, whether or not
    // the decode from memory succeeded.
    ContentRoot::Instance().Write("sprites/fuzz-input.png", data, size);
    if (auto sprite =
            Sprite::LoadPng(ContentRoot::Instance().path() / "sprites/fuzz-input.png", "fuzz", error)) {
        (void)sprite->pixels();
    }
    return 0;
}
