#pragma once
// Scene wiring for a button that leaves a screen: Load() changes to the
// authored scene (the consent scene's continue button goes back to the menu).

#include "engine/core/component.h"

class SceneLoader : public engine::Component {
public:
    int Scene = 0;  ///< build-list index

    void Load();
    void reflect(engine::Reflector& r) override;
};
