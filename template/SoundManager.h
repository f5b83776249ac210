#pragma once
// The game's named sounds: one audio source per entry of `sounds`, made on the manager's own
// entity at creation with the entry's clip, volume, pitch and loop flag. `Play` starts the first
// sound of a name; `AllSound(true)` silences every source and `AllSound(false)` gives each its
// own volume back. At creation the saved sound setting (DataManager, which the scene creates
// first) decides which, before any sound that plays on creation starts.
//
// A persistent singleton: the first one keeps its entity, sources and volumes across loads;
// later copies remove their own component at creation.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "template/Sound.h"

#include <string>
#include <vector>

namespace TamberTemplate {

class SoundManager : public Component {
public:
    std::vector<Sound> sounds;

    static inline thread_local Ref<SoundManager> instance;

    void Construct();
    // A name that no sound has is reported and plays nothing.
    void Play(const std::string& name);
    void AllSound(bool mute);

    void OnCreate() override;

    static void Describe(TypeBuilder<SoundManager>& t);
};

} // namespace TamberTemplate
