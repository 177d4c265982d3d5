#pragma once
// Keeps an object turned towards a target every frame (a sign facing the
// camera, a marker pointing at a car), with a chosen world axis as up.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

#include <array>
#include <span>

namespace Torvek {

enum class Direction { up = 0, down = 1, left = 2, right = 3, forward = 4, back = 5 };

// clang-format off
inline constexpr engine::EnumEntry<Direction> kDirectionNames[] = {
    {Direction::up, "up"}, {Direction::down, "down"}, {Direction::left, "left"},
    {Direction::right, "right"}, {Direction::forward, "forward"}, {Direction::back, "back"}};
// clang-format on
inline auto enumEntries(Direction) {
    return std::span(kDirectionNames);
}

class LookAtComponent : public engine::Component {
public:
    engine::Ref<engine::Transform> LookAtTransform;  ///< the target to face
    Direction UpWorld = Direction::up;               ///< world axis taken as up
    /// The world axis of each direction.
    const std::array<engine::Vec3, 6> Directions{
        {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}}};

    void onFrame() override;
    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek
