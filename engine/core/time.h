#pragma once
// The world's clock. Game time is scaled by timeScale; real time is not.

#include <cstdint>

namespace engine {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;  ///< s, one physics step
    static constexpr int kMaxStepsPerFrame = 8;
    static constexpr float kMaxDeltaTime = kFixedDeltaTime * kMaxStepsPerFrame;  ///< s

    double time = 0;              ///< s of game time; inside a physics step, the step's time
    double frameTime = 0;         ///< s of game time at the start of this frame's hooks
    double fixedTime = 0;         ///< s of game time of the last physics step
    float deltaTime = 0;          ///< s, frame time × time scale; the step time inside a step
    float unscaledDeltaTime = 0;  ///< s, frame time
    float fixedDeltaTime = kFixedDeltaTime;
    float timeScale = 1;              ///< 0 stops game time; frame hooks still run
    double realtimeSinceStartup = 0;  ///< s of real (unscaled) time
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
};

}  // namespace engine
