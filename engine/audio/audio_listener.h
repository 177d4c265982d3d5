#pragma once
// The ear of the world: its transform is where the player hears from. The
// world hears through the listener enabled most recently, so moving the
// player between cars is "disable the old car's listener, enable (or add)
// the new one's". With none active the listener stays where it was.

#include <cstdint>

#include "engine/core/component.h"

namespace engine {

class AudioWorld;

class AudioListener : public Component {
public:
    AudioListener() = default;
    ~AudioListener() override;

    /// The current world's listener volume, 0..1, heard from its next audio
    /// frame on. It outlives scene changes.
    static float volume();
    static void setVolume(float volume);

    /// Whether the world hears through this listener now.
    bool isActive() const;

    void onCreated() override;
    void onRemoved() override;

private:
    friend class AudioWorld;

    void leave();

    AudioWorld* audio_ = nullptr;
    std::uint64_t activation_ = 0;  ///< when it last became active; newest wins
    bool wasActive_ = false;
};

}  // namespace engine
