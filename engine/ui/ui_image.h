#pragma once
// A coloured rectangle, optionally textured, optionally filled part way
// (horizontal, vertical or a radial sweep) for gauges and stat bars.

#include "engine/ui/image_fill.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_graphic.h"

#include <string>

namespace engine {

class UIImage : public UIGraphic {
public:
    std::string sprite;           ///< texture name; empty: plain colour
    Rect uvRect{{0, 0}, {1, 1}};  ///< the part of the texture shown
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  ///< 0..1
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;

    void setFillAmount(float amount);

    void populate(UISystem& ui, const UIGeometry& geometry, UIDrawList& out) override;
    void reflect(Reflector& r) override;

private:
    std::string cachedSprite_;
    uint32_t cachedTexture_ = 0;
};

}  // namespace engine
