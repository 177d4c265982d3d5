#pragma once
// Lets input scripts aim at a UI element by its object path. The UI module
// installs one; input itself knows nothing about rectangles.

#include "engine/core/math.h"

#include <string>
#include <string_view>

namespace engine {

class World;

class UIElementLocator {
public:
    virtual ~UIElementLocator() = default;
    /// The element's centre in screen pixels; false with the reason in `why`.
    virtual bool elementCentre(World& world, std::string_view path, Vec2& centre,
                               std::string& why) = 0;
};

}  // namespace engine
