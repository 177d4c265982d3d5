#pragma once
// The scene's sun, ambient light, fog and sky. The first enabled one in a
// scene is used; without one the renderer's defaults apply.

#include "engine/core/component.h"
#include "engine/render/environment.h"

namespace engine {

class SceneEnvironment : public Component {
public:
    Environment environment;

    void onCreated() override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
