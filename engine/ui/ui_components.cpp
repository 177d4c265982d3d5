/*
 * Adds the UI component classes to the shared component registry by name; RectTransform is
 * registered with Transform as a second type, and a new UI component needs its own line here.
 */
#include "engine/ui/ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_text.h"

namespace engine {

void registerUiComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<RectTransform, Transform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<UIImage>("UIImage");
    r.add<UIText>("UIText");
    r.add<UIButton>("UIButton");
    r.add<UIProgressBar>("UIProgressBar");
}

}  // namespace engine
