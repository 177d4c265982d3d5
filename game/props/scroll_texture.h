#pragma once
// A texture that slides across its mesh (a moving banner, flowing water):
// the offset follows real time, so it keeps moving in a paused game too.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class MeshRenderer;
}

class scroll_texture : public engine::Component {
public:
    float scrollSpeedX = 0.0f;  ///< texture widths per second
    float scrollSpeedY = 0.0f;  ///< texture heights per second

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Ref<engine::MeshRenderer> renderer_;
};
