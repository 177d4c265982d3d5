#include "game/props/cull_fixer.h"

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

void cullFixer::reflect(engine::Reflector& r) {
    r("originalValue", originalValue);
}

void cullFixer::onFirstFrame() {
    if (engine::Camera* cam = engine::Camera::main(*world())) originalValue = cam->fieldOfView;
}

void cullFixer::onFrameEnd() {
    // After the cameras have moved and before the frame is culled; the main
    // camera can change (a finish camera), so it is looked up each frame.
    if (engine::Camera* cam = engine::Camera::main(*world()))
        cam->cullFieldOfView = kCullFieldOfView;
}
