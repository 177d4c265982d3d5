#pragma once
// A subsystem the world drives each frame: physics, rendering, audio, input.
// Engine modules above core plug in through this, so core depends on none of them.

namespace engine {

class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void beginFrame(World& /*world*/) {}
    /// Inside each physics step, after the components' physics hooks and routines.
    virtual void physicsStep(World& /*world*/, float /*dt*/) {}
    /// After the frame-end hooks.
    virtual void render(World& /*world*/) {}
    /// After deferred destruction, at the very end of the frame.
    virtual void endFrame(World& /*world*/) {}
    /// Before objects of the old scene are destroyed in a scene change.
    virtual void sceneUnloading(World& /*world*/) {}
};

}  // namespace engine
