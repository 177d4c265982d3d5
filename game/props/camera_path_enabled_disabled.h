#pragma once
// Hides a helper object (a camera path, survey marks) when the level starts.

#include "engine/core/component.h"
#include "engine/core/object.h"

class Camera_path_Enabled_disabled : public engine::Component {
public:
    engine::Ref<engine::GameObject> Camera_path_object;

    void onFirstFrame() override;
    void reflect(engine::Reflector& r) override;
};
